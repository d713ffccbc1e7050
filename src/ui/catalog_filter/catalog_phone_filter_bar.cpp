/*
 * Provides the narrow layout's filter bar: a painted body inside a FocusableTile, with a spinner
 * animation while waiting. refresh asks for the sections, computes the bar state with
 * catalogFilterBarState, passes that state to the body, sets a tap handler only in summary mode,
 * and hides the bar when nothing is shown. open creates the filter sheet, and the bar refreshes
 * itself when the sheet emits closed. sheet_ is a QPointer, so it empties when the sheet goes
 * away, and open refuses to make a second sheet while one exists.
 */
#include "ui/catalog_filter/catalog_phone_filter_bar.h"

#include "ui/catalog_filter/catalog_filter_sheet.h"
#include "ui/catalog_filter/filter_glyphs.h"
#include "ui/elided_text.h"
#include "ui/focus/focusable_tile.h"
#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvane {

namespace {

constexpr qreal kBarRadius = 14;
constexpr qreal kBarIconSize = 18;
constexpr qreal kBarSpinnerSize = 18;
constexpr qreal kSpinnerStroke = 2;
// Horizontal inset of both the menu icon and the trailing glyph.
constexpr int kBarPaddingH = 14;

// What the bar shows: card, menu icon, one line of text, and a chevron or a spinner.
class FilterBarBody : public QWidget {
 public:
  explicit FilterBarBody(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("catalogFilterBarBody"));
    font_ = makeAppFont(kManropeFamily, 14, QFont::Bold);
    // One turn, 0 to 360 degrees, every 900 ms; a loop count of −1 repeats it without end, and
    // each value repaints the body.
    spin_ = new QVariantAnimation(this);
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(900);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }

  void show(const CatalogFilterBarState& state) {
    state_ = state;
    const bool waiting = state.mode == CatalogFilterBarMode::waiting;
    // A hidden body does not start the spinner here; showEvent starts it once the body is shown,
    // and the state check avoids restarting a running loop.
    if (waiting && isVisible() && spin_->state() != QAbstractAnimation::Running) spin_->start();
    if (!waiting) spin_->stop();
    update();
  }

  bool spinning() const { return spin_->state() == QAbstractAnimation::Running; }

 protected:
  void showEvent(QShowEvent*) override {
    if (state_.mode == CatalogFilterBarMode::waiting) spin_->start();
  }
  void hideEvent(QHideEvent*) override { spin_->stop(); }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel outline crisp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(box, kBarRadius, kBarRadius);
    painter.fillPath(card, QColor(kThemeSurfaceHighest));
    painter.setPen(QPen(QColor(kThemeOutline), 1));
    painter.drawPath(card);

    const QColor accent = paletteAccent(palette());
    const qreal midY = height() / 2.0;
    filter_glyphs::menu(painter, QRectF(kBarPaddingH, midY - kBarIconSize / 2, kBarIconSize, kBarIconSize),
                        accent);
    // A square at the right edge, centred vertically, that holds either the spinner or the
    // chevron.
    const QRectF trailing(width() - kBarPaddingH - kBarSpinnerSize, midY - kBarSpinnerSize / 2, kBarSpinnerSize,
                          kBarSpinnerSize);
    const bool waiting = state_.mode == CatalogFilterBarMode::waiting;
    if (waiting) {
      filter_glyphs::spinner(painter, trailing, accent, kSpinnerStroke,
                             spin_->currentValue().toReal());
    } else {
      filter_glyphs::chevron(painter, trailing, QColor(kThemeTextFaint), false);
    }
    const qreal textLeft = kBarPaddingH + kBarIconSize + 10;
    // E.g. a width of 300: the trailing box starts at 268, the text starts at 42 and gets 216
    // pixels.
    const qreal textWidth = trailing.left() - 10 - textLeft;
    painter.setFont(font_);
    painter.setPen(waiting ? QColor(kThemeTextFaint) : QColor(kThemeTextLight));
    // Text longer than that width is elided.
    const QString text = elidedText(QFontMetrics(font_), state_.text, int(textWidth));
    painter.drawText(QRectF(textLeft, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text);
  }

 private:
  CatalogFilterBarState state_;
  QFont font_;
  QVariantAnimation* spin_ = nullptr;
};

}  // namespace

CatalogPhoneFilterBar::CatalogPhoneFilterBar(QString title, CatalogFilterSections sections,
                                             QWidget* parent)
    : QWidget(parent), title_(std::move(title)), sections_(std::move(sections)) {
  setObjectName(QStringLiteral("catalogPhoneFilterBar"));
  setFixedHeight(kHeight);
  // Created without a parent and handed to the tile below.
  body_ = new FilterBarBody(nullptr);
  FocusableTile::Options options;
  options.borderRadius = CornerRadii::all(kBarRadius);
  tile_ = new FocusableTile(body_, std::move(options), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tile_);
  refresh();
}

void CatalogPhoneFilterBar::refresh() {
  state_ = catalogFilterBarState(title_, sections_ ? sections_() : QList<CatalogFilterSection>());
  // The cast holds because body_ is always the FilterBarBody made in the constructor.
  static_cast<FilterBarBody*>(body_)->show(state_);
  // The current options are copied so the border radius set in the constructor is kept.
  FocusableTile::Options options = tile_->options();
  if (state_.mode == CatalogFilterBarMode::summary) {
    QPointer<CatalogPhoneFilterBar> self(this);
    options.onTap = [self] {
      if (self) self->open();
    };
  } else {
    // Clearing onTap also drops a handler set by an earlier summary refresh.
    options.onTap = nullptr;  // a waiting bar is inert
  }
  tile_->setOptions(std::move(options));
  // Hidden mode takes the bar out of the layout; both other modes show it.
  setVisible(state_.mode != CatalogFilterBarMode::hidden);
}

void CatalogPhoneFilterBar::open() {
  // Also reached by a tap that was queued before a refresh changed the mode.
  if (state_.mode != CatalogFilterBarMode::summary || sheet_) return;
  sheet_ = new CatalogFilterSheet(this, title_, sections_);
  QPointer<CatalogPhoneFilterBar> self(this);
  // Refreshing after the sheet closes picks up the choices made in it.
  connect(sheet_, &CatalogFilterSheet::closed, this, [self] {
    if (self) self->refresh();
  });
}

}  // namespace orvane
