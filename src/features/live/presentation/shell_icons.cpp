/*
 * Draws the shell's line icons into pixmaps. paintShellIcon makes a transparent pixmap at size
 * times the device pixel ratio, scales the painter from a 24-unit grid to the requested size, and
 * sets a round-capped, round-joined pen with no brush before handing off to one drawing function
 * per ShellIcon. Each function works in grid units with that pen. The ones that fill a shape save
 * the painter, set the brush to the pen colour and restore it afterwards.
 */
#include "features/live/presentation/shell_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace orvane {

namespace {

// Every icon is drawn on a 24-unit grid and scaled to the requested size.
constexpr double kShellGrid = 24.0;
constexpr double kShellStroke = 1.8;

void drawTelevision(QPainter& p) {
  p.drawRoundedRect(QRectF(3, 7, 18, 13), 2.5, 2.5);
  // Two strokes meeting at the top of the screen form the antenna.
  p.drawPolyline(QPolygonF({QPointF(8, 3), QPointF(12, 7), QPointF(16, 3)}));
}

void drawFilm(QPainter& p) {
  p.drawRoundedRect(QRectF(4, 3, 16, 18), 2.5, 2.5);
  p.drawLine(QPointF(8.5, 3), QPointF(8.5, 21));
  p.drawLine(QPointF(15.5, 3), QPointF(15.5, 21));
  p.drawLine(QPointF(4, 12), QPointF(20, 12));
  // Short strokes on both sides of the centre band are the film's sprocket frames.
  for (double y : {7.5, 16.5}) {
    p.drawLine(QPointF(4, y), QPointF(8.5, y));
    p.drawLine(QPointF(15.5, y), QPointF(20, y));
  }
}

void drawStackedVideos(QPainter& p) {
  p.drawRoundedRect(QRectF(3, 9, 14, 11), 2, 2);
  p.drawPolyline(QPolygonF({QPointF(7, 6), QPointF(19, 6), QPointF(19, 15)}));
  p.drawPolyline(QPolygonF({QPointF(10, 3), QPointF(22, 3), QPointF(22, 11)}));
  QPainterPath play;
  play.moveTo(8.5, 11.8);
  play.lineTo(12.8, 14.5);
  play.lineTo(8.5, 17.2);
  play.closeSubpath();
  // save and restore keep the filled brush from reaching the outline strokes drawn later.
  p.save();
  p.setBrush(p.pen().color());
  p.drawPath(play);
  p.restore();
}

void drawHeart(QPainter& p) {
  QPainterPath heart;
  heart.moveTo(12, 20);
  heart.cubicTo(5, 15, 2.5, 11.5, 3.5, 8);
  heart.cubicTo(4.5, 4.5, 9.5, 3.2, 12, 7.2);
  heart.cubicTo(14.5, 3.2, 19.5, 4.5, 20.5, 8);
  heart.cubicTo(21.5, 11.5, 19, 15, 12, 20);
  heart.closeSubpath();
  p.drawPath(heart);
}

void drawGear(QPainter& p) {
  const QPointF c(12, 12);
  p.drawEllipse(c, 6, 6);
  p.drawEllipse(c, 2.5, 2.5);
  QPen teeth = p.pen();
  // The teeth use a pen 1.7 times as thick, 3.06 units, which makes them read as blocks.
  teeth.setWidthF(kShellStroke * 1.7);
  p.save();
  p.setPen(teeth);
  // Eight teeth, one every 45 degrees, each running from radius 7.2 to 8.8, just outside the ring
  // of radius 6.
  for (int k = 0; k < 8; ++k) {
    const double a = k * std::numbers::pi / 4;
    const QPointF dir(std::cos(a), std::sin(a));
    p.drawLine(c + dir * 7.2, c + dir * 8.8);
  }
  p.restore();
}

void drawMagnifier(QPainter& p) {
  p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
  p.drawLine(QPointF(15.3, 15.3), QPointF(20.5, 20.5));
}

void drawGrid(QPainter& p) {
  p.drawRoundedRect(QRectF(3, 4, 18, 16), 2.5, 2.5);
  p.drawLine(QPointF(3, 9), QPointF(21, 9));
  p.drawLine(QPointF(3, 14.5), QPointF(21, 14.5));
  p.drawLine(QPointF(9, 9), QPointF(9, 20));
  p.drawLine(QPointF(15, 9), QPointF(15, 20));
}

void drawDashboard(QPainter& p) {
  p.drawRoundedRect(QRectF(3, 3, 8, 10), 2, 2);
  p.drawRoundedRect(QRectF(13, 3, 8, 6), 2, 2);
  p.drawRoundedRect(QRectF(3, 15, 8, 6), 2, 2);
  p.drawRoundedRect(QRectF(13, 11, 8, 10), 2, 2);
}

void drawClockArrow(QPainter& p) {
  const QRectF face(4, 4, 16, 16);
  QPainterPath arc;
  arc.arcMoveTo(face, 165);
  // A negative span turns clockwise in Qt, so the arc sweeps 315 degrees from 165 degrees and
  // leaves a gap on the left.
  arc.arcTo(face, 165, -315);
  p.drawPath(arc);
  // The arrowhead is drawn at the arc's starting point, so it points the way the arc runs.
  const QPointF start = arc.pointAtPercent(0);
  p.drawPolyline(QPolygonF({start + QPointF(-2.2, -2.2), start, start + QPointF(2.6, -1.2)}));
  p.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)}));
}

void drawBookmark(QPainter& p) {
  QPainterPath mark;
  mark.moveTo(6, 5);
  mark.quadTo(6, 3, 8, 3);
  mark.lineTo(16, 3);
  mark.quadTo(18, 3, 18, 5);
  mark.lineTo(18, 21);
  mark.lineTo(12, 16.5);
  mark.lineTo(6, 21);
  mark.closeSubpath();
  p.drawPath(mark);
}

void drawWifiOff(QPainter& p) {
  const QPointF c(12, 19);
  for (double r : {7.0, 12.5}) {
    QPainterPath arc;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    arc.arcMoveTo(box, 45);
    // Each arc spans 45 to 135 degrees around a centre at the bottom, giving two wave bands above
    // the dot. The diagonal line strikes them through.
    arc.arcTo(box, 45, 90);
    p.drawPath(arc);
  }
  p.save();
  p.setBrush(p.pen().color());
  p.drawEllipse(c, 1.4, 1.4);
  p.restore();
  p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
}

// A monitor with a phone standing in front of it.
void drawDevices(QPainter& p) {
  // The monitor's outline stops short on the right, leaving room for the phone drawn in front of
  // it.
  p.drawPolyline(QPolygonF({QPointF(13, 15), QPointF(4, 15), QPointF(4, 6), QPointF(4.5, 5),
                            QPointF(18.5, 5), QPointF(19, 6), QPointF(19, 8)}));
  p.drawLine(QPointF(8, 19), QPointF(13, 19));
  p.drawLine(QPointF(10, 15), QPointF(10, 19));
  p.drawRoundedRect(QRectF(15, 10, 6, 10), 1.5, 1.5);
}

void drawClose(QPainter& p) {
  p.drawLine(QPointF(6, 6), QPointF(18, 18));
  p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

}  // namespace

QPixmap paintShellIcon(ShellIcon icon, int size, const QColor& color, qreal dpr) {
  // The pixmap has size × dpr device pixels, and setting the ratio keeps its logical size at size:
  // 20 at a ratio of 2 is 40 by 40 pixels drawn as 20.
  QPixmap pixmap(QSize(size, size) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Scaling by size / 24 lets every drawing function use grid coordinates whatever the requested
  // size.
  p.scale(size / kShellGrid, size / kShellGrid);
  QPen pen(color, kShellStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case ShellIcon::television: drawTelevision(p); break;
    case ShellIcon::film: drawFilm(p); break;
    case ShellIcon::stackedVideos: drawStackedVideos(p); break;
    case ShellIcon::heart: drawHeart(p); break;
    case ShellIcon::gear: drawGear(p); break;
    case ShellIcon::magnifier: drawMagnifier(p); break;
    case ShellIcon::grid: drawGrid(p); break;
    case ShellIcon::dashboard: drawDashboard(p); break;
    case ShellIcon::clockArrow: drawClockArrow(p); break;
    case ShellIcon::bookmark: drawBookmark(p); break;
    case ShellIcon::wifiOff: drawWifiOff(p); break;
    case ShellIcon::devices: drawDevices(p); break;
    case ShellIcon::close: drawClose(p); break;
  }
  return pixmap;
}

}  // namespace orvane
