/*
 * A transparent wrapper holds a FocusableTile around AuthCtaBody, which paints the bar and owns
 * the spinner child, while a GlowEffect on the wrapper draws the teal glow. Every change of
 * options goes through apply. It gives the tile a tap handler only while the button is active,
 * shows the spinner while busy, repaints the bar and resyncs the glow. The glow's rectangle is the
 * body's position inside the wrapper, so the body calls syncGlow whenever it moves or resizes.
 */
#include "ui/auth/auth_cta.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/auth/auth_icons.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/busy_spinner.h"
#include "ui/elided_text.h"
#include "ui/focus/focusable_tile.h"
#include "ui/glow_effect.h"
#include "ui/theme/app_decorations.h"

namespace orvane {

namespace {
constexpr int kIconSize = 22;
constexpr int kCtaSpinnerSize = 22;
constexpr double kIconGap = 10;
constexpr double kFadedOpacity = 0.35;
}  // namespace

// The bar itself: teal fill with the label and icon (or the spinner) in dark ink.
class AuthCtaBody : public QWidget {
 public:
  explicit AuthCtaBody(AuthCta* owner) : owner_(owner) {
    setFixedHeight(AuthCta::kBarHeight);
    setMinimumWidth(120);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AuthCta::Options& o = owner_->options();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), AuthCta::kRadius, AuthCta::kRadius);
    // An inactive bar (no action, or busy) keeps its shape but is filled at 35 % opacity.
    p.fillPath(bar, owner_->isActive() ? authTeal() : withOpacity(authTeal(), kFadedOpacity));
    if (o.busy) return;  // the spinner child is all the content

    const TextStyle style = authHeading(17, authInk());
    const QFont font = style.font(appTextScale());
    const QFontMetricsF fm(font);
    const bool hasIcon = !o.icon.isNull();
    const double iconPart = hasIcon ? kIconGap + kIconSize : 0;
    // 16 px is kept free on each side, and the icon's share is removed as well. For example, a 300
    // px bar with an icon leaves 300 − 32 − 32 = 236 px for the label.
    const double room = std::max(0.0, width() - 32 - iconPart);
    const QString label = elidedText(fm, o.label, room);
    const double textWidth = fm.horizontalAdvance(label);
    const double contentWidth = textWidth + iconPart;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Text, gap and icon are centred as one block. Right-to-left puts the icon at the block's left
    // and moves the text past it.
    double x = (width() - contentWidth) / 2;
    const double textX = rtl ? x + iconPart : x;
    // This places the midpoint between ascent and descent on the bar's vertical centre.
    const double baseline = height() / 2.0 + (fm.ascent() - fm.descent()) / 2;
    p.setFont(font);
    p.setPen(style.color);
    p.drawText(QPointF(textX, baseline), label);
    if (hasIcon) {
      const double iconX = rtl ? x : x + textWidth + kIconGap;
      const QPixmap icon = tintedIcon(o.icon, kIconSize, authInk(), devicePixelRatioF());
      p.drawPixmap(QPointF(iconX, (height() - kIconSize) / 2.0), icon);
    }
  }

 void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The only direct child is the spinner, which is re-centred on every resize.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      child->move((width() - child->width()) / 2, (height() - child->height()) / 2);
    owner_->syncGlow();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    owner_->syncGlow();
  }

 private:
  AuthCta* owner_;
};

AuthCta::AuthCta(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* body = new AuthCtaBody(this);
  body_ = body;
  spinner_ = new BusySpinner(kCtaSpinnerSize, authInk(), 2.6, body_);
  FocusableTile::Options tileOptions;
  // The ring's radius is the bar's 20 plus the ring's 3 plus the 2 px gap, so the ring's corners
  // stay parallel to the bar's corners across the padding.
  tileOptions.borderRadius = CornerRadii::all(kRadius + kFocusBorderWidth + kRingGap);
  tileOptions.scaleOnFocus = false;
  tileOptions.focusBorderWidth = kFocusBorderWidth;
  tileOptions.padding = QMargins(kRingGap, kRingGap, kRingGap, kRingGap);
  tile_ = new FocusableTile(body_, std::move(tileOptions), this);
  tile_->setObjectName(QStringLiteral("authCtaTile"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tile_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  glow_ = new GlowEffect(this);
  setGraphicsEffect(glow_);
  // The first apply sets the initial tap handler, spinner visibility and glow from the
  // constructor's options.
  apply();
}

void AuthCta::setOptions(Options options) {
  options_ = std::move(options);
  apply();
}

void AuthCta::setBusy(bool busy) {
  // An unchanged value returns early and skips the rebuild of the tile options and the repaint.
  if (options_.busy == busy) return;
  options_.busy = busy;
  apply();
}

void AuthCta::apply() {
  FocusableTile::Options tileOptions = tile_->options();
  // An inactive button gets an empty handler instead of losing focusability, so taps do nothing
  // while focus stays put.
  tileOptions.onTap = isActive() ? options_.onPressed : std::function<void()>();
  tile_->setOptions(std::move(tileOptions));
  tile_->setAccessibleName(options_.label);
  spinner_->setVisible(options_.busy);
  body_->update();
  syncGlow();
}

void AuthCta::syncGlow() {
  glow_->setEnabled(isActive());
  if (!isActive()) return;
  // The body's origin is mapped into wrapper coordinates, which includes the tile's ring-gap
  // padding, so the glow hugs the bar itself.
  const QRectF bar(QPointF(body_->mapTo(this, QPoint(0, 0))), QSizeF(body_->size()));
  glow_->setGlow(bar, kRadius, AppDecorations::glow(authTeal(), 0.85));
}

}  // namespace orvane
