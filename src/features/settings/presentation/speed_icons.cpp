/*
 * Draws the five speed-test icons as strokes on a 24-unit grid. drawSpeedIcon maps that grid onto
 * any box and sets a round-capped pen in the given colour, then hands the painter to one shape
 * helper. paintSpeedIcon renders the same drawing into a transparent pixmap at a device pixel
 * ratio.
 */
#include "features/settings/presentation/speed_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace orvane {

namespace {

// Every icon is drawn on a 24-unit grid and scaled to the box.
constexpr double kGrid = 24.0;
// The stroke width is in grid units, so it scales with the box: a 48-pixel box draws 4-pixel
// lines.
constexpr double kStroke = 2.0;

void drawArrow(QPainter& p, bool down) {
  const double tip = down ? 19.5 : 4.5;
  const double tail = down ? 4.5 : 19.5;
  const double wing = down ? 13 : 11;
  p.drawLine(QPointF(12, tail), QPointF(12, tip));
  p.drawPolyline(QPolygonF({QPointF(6, wing), QPointF(12, tip), QPointF(18, wing)}));
}

void drawBolt(QPainter& p) {
  QPainterPath bolt;
  bolt.moveTo(13.5, 2.5);
  bolt.lineTo(4.5, 13.5);
  bolt.lineTo(11, 13.5);
  bolt.lineTo(10, 21.5);
  bolt.lineTo(19.5, 9.5);
  bolt.lineTo(13, 9.5);
  bolt.closeSubpath();
  // The bolt is filled with the pen colour as well as stroked, so it is solid with rounded
  // corners.
  p.setBrush(p.pen().color());
  p.drawPath(bolt);
}

void drawSignalBars(QPainter& p, const QColor& color) {
  // The bars have no outline. Four filled bars stand on y 20.5, 4.6 apart from x 3.5, so the
  // tallest (17 high) starts at x 17.3 and spans y 3.5 to 20.5.
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  const double heights[] = {5, 9, 13, 17};
  for (int i = 0; i < 4; ++i) {
    const double x = 3.5 + i * 4.6;
    p.drawRoundedRect(QRectF(x, 20.5 - heights[i], 3.2, heights[i]), 1.2, 1.2);
  }
}

void drawSpeed(QPainter& p) {
  const QRectF face(3, 5, 18, 18);
  QPainterPath arc;
  // The face is centred at (12, 14), where the needle starts. A negative span runs clockwise, so
  // the arc goes from 200 degrees over the top to -20 degrees.
  arc.arcMoveTo(face, 200);
  arc.arcTo(face, 200, -220);
  p.drawPath(arc);
  p.drawLine(QPointF(12, 14), QPointF(16.2, 9.4));
  // Saving and restoring keeps the hub's fill from staying on the painter for later strokes.
  p.save();
  p.setBrush(p.pen().color());
  p.drawEllipse(QPointF(12, 14), 1.7, 1.7);
  p.restore();
}

}  // namespace

void drawSpeedIcon(QPainter& painter, SpeedIcon icon, const QRectF& box, const QColor& color) {
  // Saving and restoring returns the caller's painter with its transform, pen and brush untouched.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  painter.scale(box.width() / kGrid, box.height() / kGrid);
  painter.setPen(QPen(color, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  switch (icon) {
    case SpeedIcon::arrowDown: drawArrow(painter, true); break;
    case SpeedIcon::arrowUp: drawArrow(painter, false); break;
    case SpeedIcon::bolt: drawBolt(painter); break;
    case SpeedIcon::signalBars: drawSignalBars(painter, color); break;
    case SpeedIcon::speed: drawSpeed(painter); break;
  }
  painter.restore();
}

QPixmap paintSpeedIcon(SpeedIcon icon, int size, const QColor& color, qreal dpr) {
  // The pixmap holds size times dpr physical pixels, but drawing uses logical units. The
  // transparent fill gives the icon a clear background instead of whatever the new pixmap holds.
  QPixmap pixmap(QSize(size, size) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  drawSpeedIcon(p, icon, QRectF(0, 0, size, size), color);
  return pixmap;
}

}  // namespace orvane
