/*
 * Builds the catalogue pages' header rows, featured-strip heading and footer from Qt layouts and
 * kit labels, and hands taps to the given callbacks. Two local widgets carry the custom parts. The
 * first is a round focusable icon button used for back and search in the immersive header. The
 * second is a title that paints its own dot or glowing bar and elides to the width it gets.
 * Colours come from the theme constants, and the accent is read from each widget's palette when it
 * is built or painted.
 */
#include "ui/catalog_chrome.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/utils/text_rules.h"
#include "ui/elided_text.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_icon_button.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

QColor light() { return QColor::fromRgba(kThemeTextLight); }
QColor muted() { return QColor::fromRgba(kThemeTextFaint); }

// A 48 px circle on the card fill with a soft shadow and a 26 px icon, as a tile whose ring
// (3 wide) fits around the circle exactly, with a pixel of room for the focus zoom.
class CircleIconButton : public QWidget {
 public:
  CircleIconButton(KitIcon icon, std::function<void()> onPressed, const QString& tooltip,
                   QWidget* parent)
      : QWidget(parent) {
    // The 56 px widget leaves a pixel on each side of the 54 px tile. The tile holds the 48 px
    // disc inside its 3 px ring: 48 + 2·3 = 54.
    setFixedSize(56, 56);
    auto* face = new KitIconDisc(icon, 48, 24, 26);
    FocusableTile::Options options;
    options.onTap = std::move(onPressed);
    // A radius of 27 is half of 54, so the tile's outline is a full circle.
    options.borderRadius = CornerRadii::all(27);
    options.focusBorderWidth = 3;
    auto* tile = new FocusableTile(face, std::move(options), this);
    tile->setGeometry(1, 1, 54, 54);
    // An empty tooltip is left unset.
    if (!tooltip.isEmpty()) tile->setToolTip(tooltip);
  }
};

// The title with its mark: a dot after it or a glowing bar before it.
class MarkedTitle : public QWidget {
 public:
  MarkedTitle(const QString& title, CatalogTitleMark mark, QWidget* parent)
      : QWidget(parent),
        title_(title),
        mark_(mark),
        font_(kitFont(type::displayLargeBoldHeading, -1.8)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height is 34 × 1.05 × the text scale, rounded up, plus 8: at scale 1 that is 36 + 8 =
    // 44.
    setFixedHeight(int(std::ceil(34 * 1.05 * appTextScale())) + 8);
  }
  QSize sizeHint() const override {
    // The extra width matches what paintEvent sets aside: 16 for a bar before the title and 18 for
    // a dot after it, plus 2 px of slack.
    const double mark = mark_ == CatalogTitleMark::bar ? 16 : mark_ == CatalogTitleMark::dot ? 18 : 0;
    return QSize(int(std::ceil(QFontMetricsF(font_).horizontalAdvance(title_) + mark)) + 2,
                 height());
  }
  // Layouts may squeeze the title down to 60 px, and paintEvent elides it to whatever width
  // results.
  QSize minimumSizeHint() const override { return QSize(60, height()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = paletteAccent(palette());
    const QFontMetricsF m(font_);
    double x = 0;
    const double mid = height() / 2.0;
    if (mark_ == CatalogTitleMark::bar) {
      // The bar is 4×28, centred on the row's middle, and is painted over a 0.55-opacity accent
      // shadow.
      const QRectF bar(0, mid - 14, 4, 28);
      paintBoxShadows(p, bar, 2, {BoxShadow{withOpacity(accent, 0.55), {0, 0}, 14, 0}});
      p.setPen(Qt::NoPen);
      p.setBrush(accent);
      p.drawRoundedRect(bar, 2, 2);
      x = 16;
    }
    // This is the room left for text after the bar's 16 px or the dot's 18 px, and the title is
    // elided to fit it.
    const double room = width() - x - (mark_ == CatalogTitleMark::dot ? 18 : 0);
    const QString shown = elidedText(m, title_, room);
    p.setFont(font_);
    p.setPen(light());
    // Setting the baseline this way centres the span from ascent to descent on the middle line.
    const double baseline = mid + (m.ascent() - m.descent()) / 2;
    p.drawText(QPointF(x, baseline), shown);
    if (mark_ == CatalogTitleMark::dot) {
      p.setPen(Qt::NoPen);
      p.setBrush(accent);
      // The 6 px dot sits 12 px after the shown text and rests on the baseline, so 12 + 6 fills
      // the 18 px that was reserved.
      p.drawEllipse(QRectF(x + m.horizontalAdvance(shown) + 12, baseline - 6, 6, 6));
    }
  }

 private:
  QString title_;
  CatalogTitleMark mark_;
  QFont font_;
};

}  // namespace

// The row holds the back button, a 20 px gap, a stretching text block, the optional hint and
// action, and then the search button at the far end.
CatalogImmersiveHeader::CatalogImmersiveHeader(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(32, 12, 32, 8);
  row->setSpacing(0);
  row->addWidget(new CircleIconButton(KitIcon::chevronLeft, params_.onBack, params_.backTooltip,
                                      this));
  row->addSpacing(20);

  auto* block = new QVBoxLayout();
  block->setSpacing(0);
  auto* titleLine = new QHBoxLayout();
  titleLine->setSpacing(0);
  titleLine->addWidget(new MarkedTitle(params_.title, params_.titleMark, this));
  // The count label is created only for a non-empty count, so countLabel() returns null otherwise.
  if (!params_.countLabel.isEmpty()) {
    count_ = new KitLabel(params_.countLabel, kitFont(type::captionHeavy, 2.2),
                          paletteAccent(palette()), Qt::AlignLeft | Qt::AlignVCenter, this);
    count_->setObjectName(QStringLiteral("headerCount"));
    // Below the title, the count gets its own line, indented by countIndent() to line up with the
    // title text after a bar. Beside the title, it sits 16 px after it, aligned to the bottom.
    if (params_.countBelowTitle) {
      block->addLayout(titleLine);
      block->addSpacing(6);
      auto* countLine = new QHBoxLayout();
      countLine->setSpacing(0);
      countLine->addSpacing(int(countIndent()));
      countLine->addWidget(count_, 1);
      // The stretch keeps the title at its hinted width, pinned to the left.
      titleLine->addStretch(1);
      block->addLayout(countLine);
    } else {
      titleLine->addSpacing(16);
      titleLine->addWidget(count_, 0, Qt::AlignBottom);
      titleLine->addStretch(1);
      block->addLayout(titleLine);
    }
  } else {
    titleLine->addStretch(1);
    block->addLayout(titleLine);
  }
  // An empty subtitle adds nothing, the same as no subtitle at all.
  if (params_.subtitle && !params_.subtitle->isEmpty()) {
    block->addSpacing(4);
    block->addWidget(new KitLabel(*params_.subtitle, kitFont(type::bodyMedium), muted(),
                                  Qt::AlignLeft | Qt::AlignVCenter, this));
  }
  row->addLayout(block, 1);
  if (params_.trailingHint) {
    auto* hint = new KitLabel(*params_.trailingHint, kitFont(type::labelMedium), muted(),
                              Qt::AlignRight | Qt::AlignVCenter, this);
    hint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(hint, 0, Qt::AlignVCenter);
    row->addSpacing(16);
  }
  if (params_.action) {
    // Reparenting makes the header own the action and delete it along with itself.
    params_.action->setParent(this);
    row->addWidget(params_.action, 0, Qt::AlignVCenter);
    row->addSpacing(12);
  }
  row->addWidget(new CircleIconButton(KitIcon::search, params_.onSearch, params_.searchTooltip,
                                      this));
}

double CatalogImmersiveHeader::countIndent() const {
  // With the count below a bar title this gives 16, the bar's share of MarkedTitle. A count beside
  // the title, a dot or no mark gives 0.
  return params_.countBelowTitle && params_.titleMark == CatalogTitleMark::bar ? 16 : 0;
}

// The text block fills the row. When a hint is given, an 18 px arrows icon in the accent and the
// hint caption sit at the bottom right.
CatalogFeaturedHeader::CatalogFeaturedHeader(const QString& title, const QString& subtitle,
                                             std::optional<QString> hint, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(32, 8, 32, 20);
  row->setSpacing(0);
  auto* block = new QVBoxLayout();
  block->setSpacing(4);
  block->addWidget(new KitLabel(title, kitFont(type::headlineSmallBoldHeading, -0.6), light(),
                                Qt::AlignLeft | Qt::AlignVCenter, this));
  if (!subtitle.isEmpty())
    block->addWidget(new KitLabel(subtitle, kitFont(type::bodyMedium), muted(),
                                  Qt::AlignLeft | Qt::AlignVCenter, this));
  row->addLayout(block, 1);
  if (hint) {
    auto* icon = new KitIconDisc(KitIcon::arrows, 18, 0, 18, this);
    icon->setColors(Qt::transparent, QColor(), paletteAccent(palette()));
    row->addWidget(icon, 0, Qt::AlignBottom);
    row->addSpacing(8);
    row->addWidget(new KitLabel(*hint, kitFont(type::captionMedium), muted(),
                                Qt::AlignLeft | Qt::AlignVCenter, this),
                   0, Qt::AlignBottom);
  }
}

CatalogHintFooter::CatalogHintFooter(const QString& hint, const QString& tag, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  // The top margin of 28 is the 12 px above the rule painted in paintEvent plus 16 px below it.
  row->setContentsMargins(32, 12 + 16, 32, 16);
  row->setSpacing(12);
  row->addWidget(new KitLabel(hint, kitFont(type::captionMedium), muted(),
                              Qt::AlignLeft | Qt::AlignVCenter, this),
                 1);
  row->addWidget(new KitLabel(tag, kitFont(type::captionSemibold, 1.6), muted(),
                              Qt::AlignRight | Qt::AlignVCenter, this));
}

void CatalogHintFooter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A 1 px rule at y 12, spanning the space between the 32 px side margins.
  p.fillRect(QRectF(32, 12, width() - 64, 1), QColor::fromRgba(kThemeOutline));
}

// The row holds a 40 px back button, a 12 px gap, the title block, and then the actions in a group
// spaced 8 px apart.
CatalogPageHeader::CatalogPageHeader(const QString& title, std::optional<QString> subtitle,
                                     std::function<void()> onBack, QList<QWidget*> actions,
                                     QMargins padding, QString backTooltip, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(padding);
  row->setSpacing(0);
  row->addWidget(new HubIconButton(KitIcon::chevronLeft, std::move(onBack),
                                   backTooltip.isEmpty() ? std::nullopt
                                                         : std::optional<QString>(backTooltip),
                                   0, 40, this),
                 0, Qt::AlignVCenter);
  row->addSpacing(12);
  auto* block = new QVBoxLayout();
  block->setSpacing(4);
  block->addWidget(new KitLabel(title, kitFont(type::headlineLargeHeavyHeading, -1.2), light(),
                                Qt::AlignLeft | Qt::AlignVCenter, this));
  // An empty subtitle counts as none, and hasSubtitle() reports the result.
  hasSubtitle_ = subtitle && !subtitle->isEmpty();
  if (hasSubtitle_)
    block->addWidget(new KitLabel(*subtitle, kitFont(type::captionSemibold, 0.4), muted(),
                                  Qt::AlignLeft | Qt::AlignVCenter, this));
  row->addLayout(block, 1);
  // The count is taken before the actions are reparented into the header, so actionCount() is 0
  // for an empty list.
  actionCount_ = int(actions.size());
  if (!actions.isEmpty()) {
    auto* side = new QHBoxLayout();
    side->setSpacing(8);
    for (QWidget* action : actions) {
      action->setParent(this);
      side->addWidget(action);
    }
    row->addLayout(side);
  }
}

}  // namespace orvane
