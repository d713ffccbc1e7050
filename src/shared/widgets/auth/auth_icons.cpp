/*
 * Draws the sign-in screens' line icons with QPainter. Every shape is laid out on a 24-unit grid,
 * and paintAuthIcon scales that grid onto a transparent pixmap of the requested logical size and
 * device pixel ratio. authIcon bundles several of those pixmaps into one QIcon. tintedIcon
 * recolours any existing icon to a single colour.
 */
#include "shared/widgets/auth/auth_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvane {

namespace {

// Every icon is drawn on a 24-unit grid and scaled to the requested size.
constexpr double kAuthGrid = 24.0;
// Given in grid units, so the line scales with the icon. At 48 px the scale is 2 and the stroke is
// 4 px wide.
constexpr double kStroke = 2.0;

// Wraps QPainter::drawPolyline so the callers can list points inline.
void drawPolyline(QPainter& p, std::initializer_list<QPointF> points) {
  p.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

// Shapes here use the pen that paintAuthIcon set. save and restore undo the translate and rotate
// so later drawing keeps the plain grid.
void drawLink(QPainter& p) {
  // Two rounded links crossing at 45 degrees.
  p.save();
  p.translate(12, 12);
  p.rotate(-45);
  // Each link is 10.5 wide. The first runs from -9.5 to 1 and the second from -1 to 9.5 around the
  // centre, so they overlap by 2 units in the middle.
  p.drawRoundedRect(QRectF(-9.5, -3.6, 10.5, 7.2), 3.6, 3.6);
  p.drawRoundedRect(QRectF(-1, -3.6, 10.5, 7.2), 3.6, 3.6);
  p.restore();
}

// Body from y 10.5 to 20.5, then the shackle and a short keyhole line.
void drawLock(QPainter& p) {
  p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2.5, 2.5);
  QPainterPath shackle;
  shackle.moveTo(8, 10.5);
  shackle.lineTo(8, 7.5);
  // The ellipse box spans x 8..16 with its centre at y 7.5. The arc starts at 180 degrees, the
  // left point (8, 7.5), which is exactly where the line above ended, so no stray segment is
  // added. A sweep of -180 runs over the top to (16, 7.5).
  shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
  shackle.lineTo(16, 10.5);
  p.drawPath(shackle);
  p.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
}

// Two quadratic curves make the lid outline. A quadratic curve reaches halfway toward its control
// point, so the top edge peaks at y 7.25, from 0.25*12 + 0.5*2.5 + 0.25*12.
void drawEye(QPainter& p) {
  QPainterPath lid;
  lid.moveTo(2.5, 12);
  lid.quadTo(12, 2.5, 21.5, 12);
  lid.quadTo(12, 21.5, 2.5, 12);
  p.drawPath(lid);
  p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
}

// Three finder squares are outlined, then solid dots are filled in the pen's colour.
void drawQrCode(QPainter& p) {
  for (const QPointF& at : {QPointF(4, 4), QPointF(14, 4), QPointF(4, 14)}) {
    p.drawRoundedRect(QRectF(at, QSizeF(6, 6)), 1.2, 1.2);
  }
  // Taken before the pen is removed, so the fill matches the stroke colour.
  const QColor ink = p.pen().color();
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // Each 2x2 dot sits at the centre of its 6x6 finder. For example, the finder spans 4..10 and the
  // dot spans 6..8.
  for (const QPointF& at : {QPointF(6, 6), QPointF(16, 6), QPointF(6, 16)})
    p.drawRect(QRectF(at, QSizeF(2, 2)));
  // Five slightly larger dots in a checker pattern fill the lower-right quarter.
  for (const QPointF& at :
       {QPointF(14, 14), QPointF(18, 14), QPointF(16, 16), QPointF(14, 18), QPointF(18, 18)})
    p.drawRect(QRectF(at, QSizeF(2.2, 2.2)));
  p.restore();
}

// Arc angles are in sixteenths of a degree. Start 45*16 with span 90*16 draws the upper quarter,
// from 45 to 135 degrees. All arcs share the centre (12, 19.5), with radii 4.5, 9 and 13.5.
void drawWifi(QPainter& p) {
  // Three arcs over a dot.
  for (const double r : {4.5, 9.0, 13.5})
    p.drawArc(QRectF(12 - r, 19.5 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
  // Saved so the filled brush does not leak into later outline shapes.
  p.save();
  p.setBrush(p.pen().color());
  p.drawEllipse(QPointF(12, 19.5), 1.2, 1.2);
  p.restore();
}

// The arc starts at 60 degrees and turns 300 degrees, leaving a gap at the upper right. The
// arrowhead sits by the arc's start point, about (15.75, 5.5) on the radius-7.5 circle.
void drawRefresh(QPainter& p) {
  p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 300 * 16);
  drawPolyline(p, {{13.5, 2.5}, {16.2, 5.6}, {12.8, 7.8}});
}

// The rounded body, the raised top edge as an open polyline, and the lens centred a little below
// the body's middle.
void drawCamera(QPainter& p) {
  QPainterPath body;
  body.addRoundedRect(QRectF(3, 7, 18, 13), 2.5, 2.5);
  p.drawPath(body);
  drawPolyline(p, {{8.5, 7}, {10, 4.5}, {14, 4.5}, {15.5, 7}});
  p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
}

// A closed outline of the paper plane, plus the fold line from the inner corner (11, 13) to the
// tip (21, 3).
void drawSend(QPainter& p) {
  QPainterPath plane;
  plane.moveTo(3, 11);
  plane.lineTo(21, 3);
  plane.lineTo(14, 21);
  plane.lineTo(11, 13);
  plane.closeSubpath();
  p.drawPath(plane);
  p.drawLine(QPointF(11, 13), QPointF(21, 3));
}

// Draws one icon in grid units with the painter's current pen and brush, which paintAuthIcon sets
// up.
void drawIcon(QPainter& p, AuthIcon icon) {
  switch (icon) {
    case AuthIcon::chevronLeft:
      drawPolyline(p, {{14.5, 5.5}, {8, 12}, {14.5, 18.5}});
      break;
    case AuthIcon::arrowForward:
      p.drawLine(QPointF(4.5, 12), QPointF(19, 12));
      drawPolyline(p, {{13, 6}, {19, 12}, {13, 18}});
      break;
    case AuthIcon::plus:
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case AuthIcon::check:
      drawPolyline(p, {{5.5, 12.5}, {10, 17}, {18.5, 7.5}});
      break;
    case AuthIcon::close:
      p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
      p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
      break;
    case AuthIcon::television:
      p.drawRoundedRect(QRectF(3, 6.5, 18, 12), 2.5, 2.5);
      p.drawLine(QPointF(8.5, 21), QPointF(15.5, 21));
      drawPolyline(p, {{8.5, 2.5}, {12, 6}, {15.5, 2.5}});
      break;
    case AuthIcon::link:
      drawLink(p);
      break;
    case AuthIcon::person:
      p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
      {
        QPainterPath body;
        body.moveTo(4.5, 20.5);
        body.cubicTo(5, 15.5, 8.5, 13.5, 12, 13.5);
        body.cubicTo(15.5, 13.5, 19, 15.5, 19.5, 20.5);
        p.drawPath(body);
      }
      break;
    case AuthIcon::lock:
      drawLock(p);
      break;
    case AuthIcon::eye:
      drawEye(p);
      break;
    case AuthIcon::qrCode:
      drawQrCode(p);
      break;
    case AuthIcon::wifi:
      drawWifi(p);
      break;
    // The wifi arcs plus a diagonal slash across the whole grid.
    case AuthIcon::wifiOff:
      drawWifi(p);
      p.drawLine(QPointF(4, 4), QPointF(20, 20));
      break;
    case AuthIcon::refresh:
      drawRefresh(p);
      break;
    case AuthIcon::copy:
      p.drawRoundedRect(QRectF(8.5, 8.5, 12, 12), 2, 2);
      drawPolyline(p, {{15.5, 5.5}, {15.5, 4.5}, {4.5, 4.5}, {4.5, 15.5}, {5.5, 15.5}});
      break;
    case AuthIcon::camera:
      drawCamera(p);
      break;
    case AuthIcon::send:
      drawSend(p);
      break;
  }
}

// The pixel size is rounded up so the logical square is fully covered, and is at least 1. For
// example, size 16 at dpr 1.5 gives 24 px. Setting the ratio lets callers paint in logical units.
// The fill is needed because a new QPixmap's contents are undefined.
QPixmap transparentSquare(int size, qreal dpr) {
  const int device = std::max(1, int(std::ceil(size * dpr)));
  QPixmap pm(device, device);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  return pm;
}

}  // namespace

// Renders one icon at `size` logical pixels. The scale maps the 24-unit grid onto the size, for
// example 0.5 at 12 px and 2 at 48 px.
QPixmap paintAuthIcon(AuthIcon icon, int size, const QColor& color, qreal dpr) {
  QPixmap pm = transparentSquare(size, dpr);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / kAuthGrid, size / kAuthGrid);
  // Round caps and joins smooth the line ends. With no brush, shapes are drawn as outlines unless
  // a helper fills them itself.
  QPen pen(color, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  drawIcon(p, icon);
  return pm;
}

// Adds 16, 24, 32 and 48 px pixmaps at both 1x and 2x, eight in all, so QIcon can pick a close
// match for the size and screen.
QIcon authIcon(AuthIcon icon, const QColor& color) {
  QIcon result;
  for (int size : {16, 24, 32, 48}) {
    result.addPixmap(paintAuthIcon(icon, size, color, 1.0));
    result.addPixmap(paintAuthIcon(icon, size, color, 2.0));
  }
  return result;
}

// Paints `icon` at the logical size and then keeps only its alpha. With SourceIn, the colour fill
// shows only where the icon has already drawn. A null icon gives an empty transparent square.
QPixmap tintedIcon(const QIcon& icon, int size, const QColor& color, qreal dpr) {
  QPixmap pm = transparentSquare(size, dpr);
  if (icon.isNull()) return pm;
  QPainter p(&pm);
  icon.paint(&p, QRect(0, 0, size, size));
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(QRect(0, 0, size, size), color);
  return pm;
}

}  // namespace orvane
