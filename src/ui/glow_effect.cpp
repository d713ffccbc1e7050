#include "ui/glow_effect.h"

#include <QPainter>

namespace orvane {

GlowEffect::GlowEffect(QObject* parent) : QGraphicsEffect(parent) {}

void GlowEffect::setGlow(const QRectF& box, double radius, std::vector<BoxShadow> shadows) {
  if (box == box_ && radius == radius_ && shadows == shadows_) return;
  box_ = box;
  radius_ = radius;
  shadows_ = std::move(shadows);
  cache_.clear();
  updateBoundingRect();
  update();
}

QRectF GlowEffect::boundingRectFor(const QRectF& rect) const {
  if (box_.isEmpty() || shadows_.empty()) return rect;
  // `rect` may be in the parent's coordinates; the glow is known in the widget's own, so grow
  // `rect` by how far the glow passes each edge of the widget.
  const QRectF local = sourceBoundingRect(Qt::LogicalCoordinates);
  QRectF area = local;
  for (const BoxShadow& s : shadows_) {
    const double reach = shadowReach(s);
    area |= box_.translated(s.offset).adjusted(-reach, -reach, reach, reach);
  }
  return rect.adjusted(area.left() - local.left(), area.top() - local.top(),
                       area.right() - local.right(), area.bottom() - local.bottom());
}

void GlowEffect::draw(QPainter* painter) {
  const double dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  if (!box_.isEmpty() && !shadows_.empty()) {
    // The blur is costly; the glow only changes with its box, shadows or the pixel ratio.
    if (cache_.empty() || dpr != cacheDpr_) {
      cache_.clear();
      for (const BoxShadow& s : shadows_) {
        Cached c;
        c.image = renderBoxShadow(box_.size(), radius_, s, dpr, &c.topLeft);
        cache_.push_back(std::move(c));
      }
      cacheDpr_ = dpr;
    }
    for (const Cached& c : cache_) painter->drawImage(box_.topLeft() + c.topLeft, c.image);
  }
  drawSource(painter);
}

}  // namespace orvane
