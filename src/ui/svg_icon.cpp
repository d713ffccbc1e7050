#include "ui/svg_icon.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

namespace orvane {

namespace {

// Sub-pixel offsets are kept to quarter pixels, so an icon lands where a painted one did without
// a cache entry per position.
constexpr double kOffsetSteps = 4.0;

// The icon drawn into `box` (device pixels) of a transparent image of `canvas` device pixels.
QPixmap render(const QString& path, const QSize& canvas, const QRectF& box, const QColor& color) {
  QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QSvgRenderer renderer(path);
  renderer.render(&p, box);
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(image.rect(), color);
  p.end();
  return QPixmap::fromImage(std::move(image));
}

QString cacheKey(const QString& path, double size, const QColor& color, double ratio,
                 const QPointF& offset) {
  return QStringLiteral("svg:%1:%2:%3:%4:%5:%6")
      .arg(path)
      .arg(size)
      .arg(color.rgba(), 0, 16)
      .arg(ratio)
      .arg(offset.x())
      .arg(offset.y());
}

// The cached pixmap of `size` logical pixels at `ratio`, the icon shifted by `offset` device
// pixels (each 0..1); one device pixel larger than the icon when shifted.
QPixmap cachedPixmap(const QString& path, double size, const QColor& color, double ratio,
                     const QPointF& offset) {
  const QString key = cacheKey(path, size, color, ratio, offset);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  const double device = size * ratio;
  const bool shifted = offset != QPointF();
  const int extent = std::max(1, int(std::ceil(device)) + (shifted ? 1 : 0));
  pixmap = render(path, QSize(extent, extent), QRectF(offset, QSizeF(device, device)), color);
  pixmap.setDevicePixelRatio(ratio);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

}  // namespace

QPixmap svgIconPixmap(const QString& path, double size, const QColor& color, qreal dpr) {
  return cachedPixmap(path, size, color, dpr, QPointF());
}

void paintSvgIcon(QPainter& painter, const QString& path, const QRectF& rect, double size,
                  const QColor& color) {
  if (size <= 0 || !color.isValid()) return;
  const QPointF topLeft = rect.center() - QPointF(size / 2, size / 2);
  const QTransform toDevice = painter.deviceTransform();
  const double ratio = toDevice.m11();
  const bool plain = toDevice.type() <= QTransform::TxScale && ratio > 0 && ratio == toDevice.m22();
  if (!plain) {
    // Rotated or skewed: let the painter transform the pixmap.
    const double dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap pixmap = svgIconPixmap(path, size, color, dpr);
    painter.drawPixmap(QRectF(topLeft, QSizeF(size, size)), pixmap, QRectF(pixmap.rect()));
    painter.restore();
    return;
  }
  // Drawn from a whole device pixel with the fraction baked into the pixmap, so the icon falls
  // where a vector one painted in place would.
  const QPointF device = toDevice.map(topLeft);
  const QPointF quantised(std::round(device.x() * kOffsetSteps) / kOffsetSteps,
                          std::round(device.y() * kOffsetSteps) / kOffsetSteps);
  const QPointF whole(std::floor(quantised.x()), std::floor(quantised.y()));
  const QPixmap pixmap = cachedPixmap(path, size, color, ratio, quantised - whole);
  // The pixmap's ratio matches the painter's scale, so it lands one pixel to one pixel.
  painter.drawPixmap(topLeft + (whole - device) / ratio, pixmap);
}

}  // namespace orvane
