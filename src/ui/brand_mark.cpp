/*
 * Shows the stacked app lockup above a wrapped, muted subtitle, and draws the logo's glow on the
 * whole mark rather than on the logo itself. The lockup's own effect is turned off and the mark's
 * glow effect is aimed at the logo's square. An event filter on the lockup and the logo, plus
 * palette changes, keeps that square and the accent colour current.
 */
#include "ui/brand_mark.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/app_theme_host.h"
#include "core/utils/text_rules.h"
#include "ui/app_brand_lockup.h"
#include "ui/app_logo.h"
#include "ui/glow_effect.h"

namespace orvane {

BrandMark::BrandMark(double size, const QString& label, const QString& subtitle, QWidget* parent)
    : QWidget(parent),
      lockup_(new AppBrandLockup(size, safeClamp(0.28 * size, 20.0, 32.0), AppBrandLayout::stack,
                                 this)),
      subtitle_(new QLabel(subtitle, this)),
      glow_(new GlowEffect(this)) {
  setAccessibleName(label);
  setAttribute(Qt::WA_TranslucentBackground);
  subtitle_->setFont(currentAppTheme().font(TextRole::titleMedium));
  QPalette pal = subtitle_->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(kThemeTextMuted));
  subtitle_->setPalette(pal);
  subtitle_->setAlignment(Qt::AlignHCenter);
  subtitle_->setWordWrap(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(lockup_, 0, Qt::AlignHCenter);
  column->addWidget(subtitle_);

  // The mark hugs its content, so the logo's glow would be cut at the mark's edges: the mark
  // draws the glow itself.
  lockup_->graphicsEffect()->setEnabled(false);
  setGraphicsEffect(glow_);
  // Both are watched because the logo's place inside the mark changes when either one moves or
  // resizes.
  lockup_->installEventFilter(this);
  lockup_->logo()->installEventFilter(this);
  syncGlow();
}

bool BrandMark::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) syncGlow();
  // The events are only watched and are always passed on.
  return QWidget::eventFilter(watched, event);
}

void BrandMark::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) syncGlow();
  QWidget::changeEvent(event);
}

void BrandMark::syncGlow() {
  const AppLogo* logo = lockup_->logo();
  const double size = logo->logoSize();
  // The logo's top-left corner is mapped into the mark's coordinates, and the square's side is the
  // logo size.
  const QRectF square(QPointF(logo->mapTo(this, QPoint(0, 0))), QSizeF(size, size));
  glow_->setGlow(square, AppLogo::cornerRadius(size),
                 {AppLogo::glowShadow(paletteAccent(palette()), size)});
}

}  // namespace orvane
