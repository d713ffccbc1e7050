/*
 * Lays out a logo above or beside a wordmark, with sizes and gap derived from the logo size, and
 * draws the logo's glow through a graphics effect on the whole lockup. The glow follows the logo:
 * an event filter on the logo's moves and resizes and palette changes on the lockup both call
 * syncGlow, which also takes the accent from the palette.
 */
#include "ui/app_brand_lockup.h"

#include <QBoxLayout>
#include <QEvent>

#include <cmath>

#include "ui/theme/app_theme.h"
#include "core/utils/text_rules.h"
#include "ui/app_logo.h"
#include "ui/app_wordmark.h"
#include "ui/glow_effect.h"

namespace orvane {

AppBrandLockup::AppBrandLockup(double size, std::optional<double> wordmarkSize,
                               AppBrandLayout layout, QWidget* parent)
    : QWidget(parent),
      size_(size),
      layout_(layout),
      logo_(new AppLogo(size, false, this)),
      wordmark_(new AppWordmark(wordmarkSizeFor(size, wordmarkSize, layout),
                                layout == AppBrandLayout::stack, this)),
      glow_(new GlowEffect(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  const bool stacked = layout == AppBrandLayout::stack;
  auto* box = new QBoxLayout(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  box->addWidget(logo_, 0, stacked ? Qt::AlignHCenter : Qt::AlignVCenter);
  // The gap is fractional; the layout spacing is whole pixels.
  box->addSpacing(qRound(gapFor(size, layout)));
  box->addWidget(wordmark_, 0, stacked ? Qt::AlignHCenter : (Qt::AlignVCenter | Qt::AlignLeading));
  // Maximum lets the width shrink below the hint; Fixed keeps the height at it.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

  // The logo's glow reaches past the lockup's edges, so the lockup draws it rather than the logo.
  setGraphicsEffect(glow_);
  logo_->installEventFilter(this);
  syncGlow();
}

double AppBrandLockup::wordmarkSizeFor(double size, std::optional<double> wordmarkSize,
                                       AppBrandLayout layout) {
  if (wordmarkSize) return *wordmarkSize;
  // E.g. size 150 gives 42 stacked, clamped to 34, and 75 in a row, clamped to 22.
  return layout == AppBrandLayout::stack ? safeClamp(0.28 * size, 18.0, 34.0)
                                         : safeClamp(0.5 * size, 15.0, 22.0);
}

double AppBrandLockup::gapFor(double size, AppBrandLayout layout) {
  return layout == AppBrandLayout::stack ? safeClamp(0.18 * size, 12.0, 22.0)
                                         : safeClamp(0.28 * size, 8.0, 14.0);
}

bool AppBrandLockup::eventFilter(QObject* watched, QEvent* event) {
  // Layout moves or resizes of the logo shift where the glow must be drawn.
  if (watched == logo_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    syncGlow();
  return QWidget::eventFilter(watched, event);
}

void AppBrandLockup::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) syncGlow();
  QWidget::changeEvent(event);
}

void AppBrandLockup::syncGlow() {
  // The glow square is size_ wide at the logo's top-left in lockup coordinates.
  const QRectF square(QPointF(logo_->geometry().topLeft()), QSizeF(size_, size_));
  glow_->setGlow(square, AppLogo::cornerRadius(size_),
                 {AppLogo::glowShadow(paletteAccent(palette()), size_)});
}

}  // namespace orvane
