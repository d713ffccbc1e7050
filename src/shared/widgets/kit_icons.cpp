/*
 * Paints the kit's line icons. paintLineIcon prepares one square drawing space: a 24-unit grid
 * centred in the target rect and scaled to the requested size, with a round-capped 1.9-unit pen
 * and no brush. draw then traces the chosen icon in grid units. Filled variants reuse the pen
 * colour as the brush, and the save/restore in paintLineIcon keeps those changes from leaking to
 * the caller's painter. kitFieldIcon renders one icon into a double-density pixmap for text
 * fields.
 */
#include "shared/widgets/kit_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace orvane {

namespace {

// Side of the design grid that every path is written in; paintLineIcon scales by size / kGrid.
constexpr double kGrid = 24.0;

// Symmetric about x = 12, with the point at (12, 20) and the notch at (12, 7.2); each lobe is two
// cubic curves.
QPainterPath heartPath() {
  QPainterPath heart;
  heart.moveTo(12, 20);
  heart.cubicTo(5, 15, 2.5, 11.5, 3.5, 8);
  heart.cubicTo(4.5, 4.5, 9.5, 3.2, 12, 7.2);
  heart.cubicTo(14.5, 3.2, 19.5, 4.5, 20.5, 8);
  heart.cubicTo(21.5, 11.5, 19, 15, 12, 20);
  heart.closeSubpath();
  return heart;
}

// Shared by the outline and the filled bookmark; the point (12, 16) forms the notch in the lower
// edge.
QPainterPath bookmarkPath() {
  QPainterPath b;
  b.moveTo(6, 3.5);
  b.lineTo(18, 3.5);
  b.lineTo(18, 20.5);
  b.lineTo(12, 16);
  b.lineTo(6, 20.5);
  b.closeSubpath();
  return b;
}

// Ten vertices 36° apart, starting at the top and alternating radius 10 and 4.3 about (12, 12.6);
// i = 0 gives the tip (12, 2.6).
QPainterPath starPath() {
  QPainterPath s;
  for (int i = 0; i < 10; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? 10 : 4.3;
    const QPointF p(12 + r * std::cos(angle), 12.6 + r * std::sin(angle));
    i == 0 ? s.moveTo(p) : s.lineTo(p);
  }
  s.closeSubpath();
  return s;
}

void draw(QPainter& p, KitIcon icon) {
  // Filled variants use the pen colour as the brush; a brush set here lasts only until
  // paintLineIcon restores the painter.
  const QColor c = p.pen().color();
  switch (icon) {
    case KitIcon::inbox:
      // The tray's lip, level at y 13 on both sides and dipping 3 units in the middle.
      p.drawPolyline(QPolygonF({{3, 13}, {8, 13}, {9.5, 16}, {14.5, 16}, {16, 13}, {21, 13}}));
      p.drawPolyline(QPolygonF({{3, 13}, {6, 5}, {18, 5}, {21, 13}, {21, 19}, {3, 19}, {3, 13}}));
      break;
    case KitIcon::bookmark:
      p.drawPath(bookmarkPath());
      break;
    case KitIcon::bookmarkFilled:
      p.setBrush(c);
      p.drawPath(bookmarkPath());
      break;
    case KitIcon::movie:
      p.drawRoundedRect(QRectF(4, 3, 16, 18), 2.5, 2.5);
      p.drawLine(QPointF(8.5, 3), QPointF(8.5, 21));
      p.drawLine(QPointF(15.5, 3), QPointF(15.5, 21));
      p.drawLine(QPointF(4, 12), QPointF(20, 12));
      break;
    case KitIcon::bell: {
      QPainterPath b;
      b.moveTo(6, 17);
      b.lineTo(6, 11);
      b.cubicTo(6, 7, 8.5, 4.5, 12, 4.5);
      b.cubicTo(15.5, 4.5, 18, 7, 18, 11);
      b.lineTo(18, 17);
      b.lineTo(20, 18.5);
      b.lineTo(4, 18.5);
      b.closeSubpath();
      p.drawPath(b);
      // Angles are in sixteenths of a degree: starting at 180° and sweeping 180° draws the lower
      // half ellipse under the rim at y 18.5.
      p.drawArc(QRectF(10, 18.5, 4, 3), 180 * 16, 180 * 16);
      break;
    }
    case KitIcon::error:
      p.drawEllipse(QRectF(3, 3, 18, 18));
      p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
      p.setBrush(c);
      // A tiny disc stroked with the pen's width makes the dot under the bar.
      p.drawEllipse(QPointF(12, 16.3), 0.6, 0.6);
      break;
    case KitIcon::chevronLeft:
      p.drawPolyline(QPolygonF({{14.5, 6}, {8.5, 12}, {14.5, 18}}));
      break;
    case KitIcon::chevronUp:
      p.drawPolyline(QPolygonF({{6, 14.5}, {12, 8.5}, {18, 14.5}}));
      break;
    case KitIcon::chevronDown:
      p.drawPolyline(QPolygonF({{6, 9.5}, {12, 15.5}, {18, 9.5}}));
      break;
    case KitIcon::search:
      p.drawEllipse(QRectF(4, 4, 13, 13));
      p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
      break;
    case KitIcon::star:
      p.setBrush(c);
      p.drawPath(starPath());
      break;
    case KitIcon::play: {
      QPainterPath t;
      t.moveTo(8, 5);
      t.lineTo(19, 12);
      t.lineTo(8, 19);
      t.closeSubpath();
      p.setBrush(c);
      p.drawPath(t);
      break;
    }
    case KitIcon::heart:
      p.drawPath(heartPath());
      break;
    case KitIcon::heartFilled:
      p.setBrush(c);
      p.drawPath(heartPath());
      break;
    case KitIcon::close:
      p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
      p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
      break;
    case KitIcon::lock:
      p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
      // The upper half of an 8×12 ellipse forms the shackle; its ends at y 10 meet the body's top
      // at 10.5 through the two short lines.
      p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
      p.drawLine(QPointF(8, 10), QPointF(8, 10.5));
      p.drawLine(QPointF(16, 10), QPointF(16, 10.5));
      break;
    case KitIcon::tv:
      p.drawRoundedRect(QRectF(3, 7, 18, 13), 2.5, 2.5);
      p.drawPolyline(QPolygonF({{8, 3}, {12, 7}, {16, 3}}));
      break;
    case KitIcon::history:
      // The negative span draws 300° clockwise from 200°, leaving a 60° gap.
      p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -300 * 16);
      p.drawPolyline(QPolygonF({{3.2, 7.5}, {4.6, 10.6}, {7.8, 9.4}}));
      p.drawPolyline(QPolygonF({{12, 8}, {12, 12}, {15, 14}}));
      break;
    case KitIcon::arrows:
      p.drawLine(QPointF(12, 3), QPointF(12, 21));
      p.drawLine(QPointF(3, 12), QPointF(21, 12));
      p.drawPolyline(QPolygonF({{9.5, 5.5}, {12, 3}, {14.5, 5.5}}));
      p.drawPolyline(QPolygonF({{9.5, 18.5}, {12, 21}, {14.5, 18.5}}));
      p.drawPolyline(QPolygonF({{5.5, 9.5}, {3, 12}, {5.5, 14.5}}));
      p.drawPolyline(QPolygonF({{18.5, 9.5}, {21, 12}, {18.5, 14.5}}));
      break;
    case KitIcon::checklist:
      p.drawPolyline(QPolygonF({{3, 6.5}, {5, 8.5}, {8.5, 4.5}}));
      p.drawPolyline(QPolygonF({{3, 15.5}, {5, 17.5}, {8.5, 13.5}}));
      p.drawLine(QPointF(11.5, 7), QPointF(21, 7));
      p.drawLine(QPointF(11.5, 16), QPointF(21, 16));
      break;
    case KitIcon::selectAll:
      p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 3, 3);
      p.drawPolyline(QPolygonF({{7.5, 12}, {10.5, 15}, {16.5, 9}}));
      break;
    case KitIcon::trash:
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawPolyline(QPolygonF({{9, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {15, 6.5}}));
      p.drawPolyline(QPolygonF({{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}}));
      p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
      p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
      break;
    case KitIcon::sweep:
      p.drawLine(QPointF(3, 7), QPointF(14, 7));
      p.drawLine(QPointF(3, 12), QPointF(11, 12));
      p.drawLine(QPointF(3, 17), QPointF(9, 17));
      p.drawPolyline(QPolygonF({{14.5, 11}, {15.5, 20.5}, {20, 20.5}, {21, 11}}));
      p.drawLine(QPointF(13.5, 11), QPointF(22, 11));
      break;
    case KitIcon::repeat:
      p.drawPolyline(QPolygonF({{4, 11}, {4, 7.5}, {19, 7.5}}));
      p.drawPolyline(QPolygonF({{16, 4.5}, {19, 7.5}, {16, 10.5}}));
      p.drawPolyline(QPolygonF({{20, 13}, {20, 16.5}, {5, 16.5}}));
      p.drawPolyline(QPolygonF({{8, 13.5}, {5, 16.5}, {8, 19.5}}));
      break;
    case KitIcon::grid:
      p.drawRoundedRect(QRectF(3.5, 3.5, 7, 7), 1.5, 1.5);
      p.drawRoundedRect(QRectF(13.5, 3.5, 7, 7), 1.5, 1.5);
      p.drawRoundedRect(QRectF(3.5, 13.5, 7, 7), 1.5, 1.5);
      p.drawRoundedRect(QRectF(13.5, 13.5, 7, 7), 1.5, 1.5);
      break;
    case KitIcon::sliders:
      p.drawLine(QPointF(3, 7), QPointF(21, 7));
      p.drawLine(QPointF(3, 17), QPointF(21, 17));
      p.setBrush(c);
      p.drawEllipse(QPointF(15, 7), 2.4, 2.4);
      p.drawEllipse(QPointF(8, 17), 2.4, 2.4);
      break;
    case KitIcon::sparkle: {
      QPainterPath star;
      star.moveTo(12, 3);
      star.quadTo(13, 11, 21, 12);
      star.quadTo(13, 13, 12, 21);
      star.quadTo(11, 13, 3, 12);
      star.quadTo(11, 11, 12, 3);
      p.drawPath(star);
      break;
    }
    case KitIcon::systemUpdate:
      p.drawRoundedRect(QRectF(6, 2.5, 12, 19), 2.5, 2.5);
      p.drawLine(QPointF(12, 7.5), QPointF(12, 15));
      p.drawPolyline(QPolygonF({{9, 12.5}, {12, 15.5}, {15, 12.5}}));
      break;
    case KitIcon::megaphone:
      // drawPolygon closes the outline back to (3.5, 9.5); with no brush it stays an outline.
      p.drawPolygon(QPolygonF({{3.5, 9.5}, {8, 9.5}, {17, 4.5}, {17, 19.5}, {8, 14.5}, {3.5, 14.5}}));
      p.drawLine(QPointF(7, 14.5), QPointF(8.5, 20));
      p.drawLine(QPointF(20, 10), QPointF(20, 14));
      break;
  }
}

}  // namespace

void paintLineIcon(QPainter& painter, const QRectF& rect, double size, const QColor& color,
                   const std::function<void(QPainter&)>& draw) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Moves the origin to the top-left of a size×size square centred in rect. For example, rect (0,
  // 0, 20, 20) at size 18 gives (1, 1) and a scale of 0.75, so the 1.9-unit pen is about 1.4 px
  // wide.
  painter.translate(rect.center().x() - size / 2, rect.center().y() - size / 2);
  painter.scale(size / kGrid, size / kGrid);
  QPen pen(color, 1.9);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  draw(painter);
  painter.restore();
}

void paintKitIcon(QPainter& painter, KitIcon icon, const QRectF& rect, double size,
                  const QColor& color) {
  paintLineIcon(painter, rect, size, color, [icon](QPainter& p) { draw(p, icon); });
}

QIcon kitFieldIcon(KitIcon icon, const QColor& color) {
  // 40×40 device pixels at ratio 2 make a 20×20 logical icon; the glyph fills 18 of it, centred.
  QPixmap pixmap(QSize(40, 40));
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paintKitIcon(p, icon, QRectF(0, 0, 20, 20), 18, color);
  // Finishes painting before QIcon takes the pixmap.
  p.end();
  return QIcon(pixmap);
}

}  // namespace orvane
