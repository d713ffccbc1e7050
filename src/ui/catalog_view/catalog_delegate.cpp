/*
 * Caches the shapes every cell shares as one pixmap and copies it onto each cell; zoomed or empty
 * cells are drawn directly instead.
 */
#include "ui/catalog_view/catalog_delegate.h"

#include <QPainter>

#include <cmath>

namespace orvane {

void CellPicture::paint(QPainter& painter, const QRectF& rect, bool zoomed) const {
  if (zoomed || rect.isEmpty()) {
    draw_(painter, rect);
    return;
  }
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  if (picture_.isNull() || size_ != rect.size() || picture_.devicePixelRatio() != dpr) {
    // Device pixels round up, so a 99.5 px wide cell at ratio 1.5 (149.25 pixels) gets a 150-pixel
    // pixmap.
    picture_ = QPixmap(int(std::ceil(rect.width() * dpr)), int(std::ceil(rect.height() * dpr)));
    picture_.setDevicePixelRatio(dpr);
    picture_.fill(Qt::transparent);
    QPainter p(&picture_);
    p.setRenderHint(QPainter::Antialiasing);
    draw_(p, QRectF(QPointF(0, 0), rect.size()));
    size_ = rect.size();
  }
  painter.drawPixmap(rect.topLeft(), picture_);
}

}  // namespace orvane
