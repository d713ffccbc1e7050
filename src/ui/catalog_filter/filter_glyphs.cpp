/*
 * Draws the filter control's line glyphs, each scaled to the box it is given: a menu icon, a
 * chevron, a check, a cross and a spinner arc. Every function saves and restores the painter, so
 * the caller's pen survives. Each draws with a round-capped, round-joined pen from linePen.
 */
#include "ui/catalog_filter/filter_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace orvane::filter_glyphs {

namespace {

QPen linePen(const QColor& color, qreal width) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

}  // namespace

void menu(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.save();
  // The stroke is 11% of the box width; in a 24 box that is 2.64.
  painter.setPen(linePen(color, box.width() * 0.11));
  const qreal left = box.left() + box.width() * 0.15;
  const qreal full = box.width() * 0.7;
  for (int i = 0; i < 3; ++i) {
    // The lines sit at 28%, 50% and 72% of the height, with lengths of 70%, 52.5% and 35% of the
    // width (16.8, 12.6 and 8.4 in a 24 box).
    const qreal y = box.top() + box.height() * (0.28 + 0.22 * i);
    painter.drawLine(QPointF(left, y), QPointF(left + full * (1.0 - 0.25 * i), y));
  }
  painter.restore();
}

void chevron(QPainter& painter, const QRectF& box, const QColor& color, bool up) {
  painter.save();
  painter.setPen(linePen(color, box.width() * 0.11));
  const qreal cx = box.center().x();
  const qreal half = box.width() * 0.25;
  // Pointing down, the tip is 13% of the height below the centre and the ends are 13% above it; up
  // swaps the two.
  const qreal tip = box.center().y() + (up ? -1 : 1) * box.height() * 0.13;
  const qreal ends = box.center().y() - (up ? -1 : 1) * box.height() * 0.13;
  QPainterPath path;
  path.moveTo(cx - half, ends);
  path.lineTo(cx, tip);
  path.lineTo(cx + half, ends);
  painter.drawPath(path);
  painter.restore();
}

void check(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setPen(linePen(color, box.width() * 0.12));
  QPainterPath path;
  path.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.52);
  path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
  path.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.3);
  painter.drawPath(path);
  painter.restore();
}

void cross(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setPen(linePen(color, box.width() * 0.1));
  // The cross spans the middle half of the box.
  const QRectF inner = box.adjusted(box.width() * 0.25, box.height() * 0.25, -box.width() * 0.25,
                                    -box.height() * 0.25);
  painter.drawLine(inner.topLeft(), inner.bottomRight());
  painter.drawLine(inner.topRight(), inner.bottomLeft());
  painter.restore();
}

void spinner(QPainter& painter, const QRectF& box, const QColor& color, qreal stroke,
             qreal degrees) {
  painter.save();
  painter.setPen(linePen(color, stroke));
  // Insetting by half the stroke keeps the whole stroke inside the box.
  const QRectF ring = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  // Qt angles are in sixteenths of a degree and run counter-clockwise. A start of −degrees
  // therefore turns the arc clockwise as degrees grows, and a 270-degree span leaves a quarter
  // gap.
  painter.drawArc(ring, int(-degrees * 16), 270 * 16);
  painter.restore();
}

}  // namespace orvane::filter_glyphs
