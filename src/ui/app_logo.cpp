/*
 * Paints the bundled app icon as a rounded square, optionally with an accent glow drawn by a
 * graphics effect. Rendered icons are cached by device edge and logical size, so repaints reuse
 * one pixmap. The corner radius and glow helpers are static and also serve the brand lockup.
 */
#include "ui/app_logo.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>

#include "ui/theme/app_theme.h"
#include "core/utils/text_rules.h"
#include "ui/glow_effect.h"

namespace orvane {

namespace {

const QString kIconPath = QStringLiteral(":/assets/images/brand/app_icon.png");

}  // namespace

AppLogo::AppLogo(double size, bool glow, QWidget* parent)
    : QWidget(parent), size_(std::max(1.0, size)), glow_(glow) {
  // The widget is fixed to the size rounded up: 120.4 gives 121 square.
  setFixedSize(sizeHint());
  setAttribute(Qt::WA_TranslucentBackground);
  if (glow_) {
    glowEffect_ = new GlowEffect(this);
    setGraphicsEffect(glowEffect_);
    syncGlow();
  }
}

QSize AppLogo::sizeHint() const {
  const int edge = int(std::ceil(size_));
  return {edge, edge};
}

double AppLogo::cornerRadius(double size) { return safeClamp(0.22 * size, 6.0, 16.0); }

BoxShadow AppLogo::glowShadow(const QColor& accent, double size) {
  return {withOpacity(accent, 0.38), QPointF(0, 0), 0.42 * size, 1};
}

QPixmap AppLogo::roundedIcon(double size, double dpr) {
  // The edge is in device pixels: size 40 at ratio 1.5 gives 60.
  const int edge = std::max(1, int(std::ceil(size * dpr)));
  // The key holds the logical size as well as the edge, since the corner radius follows the
  // logical size.
  const QString key = QStringLiteral("orvane-app-icon-%1-%2").arg(edge).arg(size);
  QPixmap cached;
  if (QPixmapCache::find(key, &cached)) return cached;

  QImage source(kIconPath);
  QPixmap out(edge, edge);
  out.fill(Qt::transparent);
  // An unreadable resource still gives a transparent pixmap, cached like a drawn one.
  if (!source.isNull()) {
    const QImage scaled =
        source.scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // With the scaled image as the brush, the rounded rectangle fills with the icon and its
    // corners are cut away.
    p.setBrush(QBrush(scaled));
    const double radius = cornerRadius(size) * dpr;
    p.drawRoundedRect(QRectF(0, 0, edge, edge), radius, radius);
  }
  // With the ratio set, the pixmap draws at its logical size.
  out.setDevicePixelRatio(dpr);
  QPixmapCache::insert(key, out);
  return out;
}

void AppLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Centred, so the fraction added by rounding the widget up is split on both sides.
  const QRectF square((width() - size_) / 2, (height() - size_) / 2, size_, size_);
  p.drawPixmap(square.topLeft(), roundedIcon(size_, devicePixelRatioF()));
}

void AppLogo::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) syncGlow();
  QWidget::changeEvent(event);
}

void AppLogo::syncGlow() {
  if (!glowEffect_) return;
  const QRectF square(0, 0, size_, size_);
  glowEffect_->setGlow(square, cornerRadius(size_), {glowShadow(paletteAccent(palette()), size_)});
}

}  // namespace orvane
