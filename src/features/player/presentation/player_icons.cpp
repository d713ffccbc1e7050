/*
 * Draws the player's control icons as line art on a 24-by-24 grid centred at (12, 12).
 * paintPlayerIcon passes the rect, size and colour to paintLineIcon together with a callback into
 * draw. draw then paints one icon with whatever pen the painter carries, and reads that pen's
 * colour to fill solid parts. Small helpers build the shapes that several icons share (speaker,
 * captions box, cast screen, corners, seek ring), so paired icons differ only in their extra
 * strokes.
 */
#include "features/player/presentation/player_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "shared/widgets/kit_icons.h"

namespace orvane {

namespace {


// Ten points alternate between outer radius 9.5 and inner radius 4.2, 36° apart, starting straight
// up at -π/2. The centre sits at (12, 12.8).
void starPath(QPainter& p, bool filled) {
  QPainterPath s;
  for (int i = 0; i < 10; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? 9.5 : 4.2;
    const QPointF pt(12 + r * std::cos(angle), 12.8 + r * std::sin(angle));
    i == 0 ? s.moveTo(pt) : s.lineTo(pt);
  }
  s.closeSubpath();
  // When filled, the brush takes the pen colour, so fill and outline match.
  if (filled) p.setBrush(p.pen().color());
  p.drawPath(s);
}

// A closed outline of a box plus a flared cone, shared by all four speaker icons.
void speakerBody(QPainter& p) {
  QPainterPath b;
  b.moveTo(3.5, 9.5);
  b.lineTo(7, 9.5);
  b.lineTo(11.5, 5.5);
  b.lineTo(11.5, 18.5);
  b.lineTo(7, 14.5);
  b.lineTo(3.5, 14.5);
  b.closeSubpath();
  p.drawPath(b);
}

// Qt arc angles are in sixteenths of a degree. Both arcs are centred on 0° (pointing right) with
// spans of 100° and 110°, and a count of 0 draws no wave.
void waves(QPainter& p, int count) {
  if (count >= 1) p.drawArc(QRectF(9.5, 8.5, 7, 7), -50 * 16, 100 * 16);
  if (count >= 2) p.drawArc(QRectF(8, 5, 13, 14), -55 * 16, 110 * 16);
}

// Each 270° arc starts at 45°, leaving a gap on the right so the two arcs read as the letters
// "CC".
void captionsBox(QPainter& p) {
  p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2.5, 2.5);
  p.drawArc(QRectF(6.5, 9.5, 4.5, 5), 45 * 16, 270 * 16);
  p.drawArc(QRectF(13, 9.5, 4.5, 5), 45 * 16, 270 * 16);
}

void seekArrow(QPainter& p, bool forward) {
  // An open circle with an arrow head at its start and "10" inside.
  const QRectF ring(4, 4.5, 16, 16);
  if (forward) {
    // A negative span runs clockwise from the top, leaving a 60° gap next to the arrow head.
    // Backward uses the positive span and a mirrored head.
    p.drawArc(ring, 90 * 16, -300 * 16);
    p.drawPolyline(QPolygonF({{11, 2}, {13.5, 4.5}, {11, 7}}));
  } else {
    p.drawArc(ring, 90 * 16, 300 * 16);
    p.drawPolyline(QPolygonF({{13, 2}, {10.5, 4.5}, {13, 7}}));
  }
  QFont font = p.font();
  // The smaller bold font stays set on the painter after this call returns.
  font.setPixelSize(7);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRectF(4, 8.5, 16, 8), Qt::AlignCenter, QStringLiteral("10"));
}

// `a` is where each corner's vertex sits and `b` is where its arms end. Outward puts the vertex at
// 4 near the edge; inward puts it at 9, so the brackets point to the centre. The 24 - x terms
// mirror one corner into the other three.
void corners(QPainter& p, bool inward) {
  const double a = inward ? 9 : 4;
  const double b = inward ? 4 : 9;
  p.drawPolyline(QPolygonF({{a, b}, {a, a}, {b, a}}));
  p.drawPolyline(QPolygonF({{24 - b, a}, {24 - a, a}, {24 - a, b}}));
  p.drawPolyline(QPolygonF({{a, 24 - b}, {a, 24 - a}, {b, 24 - a}}));
  p.drawPolyline(QPolygonF({{24 - b, 24 - a}, {24 - a, 24 - a}, {24 - a, 24 - b}}));
}

// Both quarter arcs are centred on (4, 16) and sweep from 0° to 90°, forming the cast waves above
// the dot.
void castBase(QPainter& p) {
  p.drawPolyline(QPolygonF({{3, 8}, {3, 5}, {21, 5}, {21, 19}, {14, 19}}));
  p.drawArc(QRectF(-1, 11, 10, 10), 0, 90 * 16);
  p.drawArc(QRectF(-5, 7, 18, 18), 0, 90 * 16);
  p.setBrush(p.pen().color());
  p.drawEllipse(QPointF(3.6, 18.4), 1.2, 1.2);
  // Resets the brush so later strokes, such as the connected icon's shapes, stay hollow unless
  // they set it again.
  p.setBrush(Qt::NoBrush);
}

void draw(QPainter& p, PlayerIcon icon) {
  // Solid parts below, such as note heads, play and pause, fill with the pen colour by setting the
  // brush to it.
  const QColor c = p.pen().color();
  switch (icon) {
    case PlayerIcon::back:
      p.drawLine(QPointF(19.5, 12), QPointF(5, 12));
      p.drawPolyline(QPolygonF({{11, 5.5}, {4.5, 12}, {11, 18.5}}));
      break;
    case PlayerIcon::highQuality: {
      p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2.5, 2.5);
      QFont font = p.font();
      font.setPixelSize(8);
      font.setBold(true);
      p.setFont(font);
      // "HD" in bold 8-pixel text, centred in the same rect as the rounded border.
      p.drawText(QRectF(2.5, 5, 19, 14), Qt::AlignCenter, QStringLiteral("HD"));
      break;
    }
    case PlayerIcon::captions:
      captionsBox(p);
      break;
    case PlayerIcon::captionsOff:
      captionsBox(p);
      p.drawLine(QPointF(3, 3), QPointF(21, 21));
      break;
    case PlayerIcon::audioTrack:
      p.drawLine(QPointF(9, 17.5), QPointF(9, 5));
      p.drawLine(QPointF(9, 5), QPointF(19, 3.5));
      p.drawLine(QPointF(19, 3.5), QPointF(19, 15.5));
      p.setBrush(c);
      p.drawEllipse(QPointF(6.5, 17.5), 2.6, 2.2);
      p.drawEllipse(QPointF(16.5, 15.5), 2.6, 2.2);
      break;
    case PlayerIcon::moon: {
      QPainterPath m;
      m.moveTo(15, 3.5);
      // Starts the outer arc at 70° and sweeps 250°, then a curve back to the start point cuts out
      // the crescent.
      m.arcTo(QRectF(3.5, 3.5, 17, 17), 70, 250);
      m.cubicTo(13, 19, 9.5, 13.5, 15, 3.5);
      p.drawPath(m);
      break;
    }
    case PlayerIcon::cast:
      castBase(p);
      break;
    case PlayerIcon::castConnected:
      castBase(p);
      p.setBrush(c);
      // The filled rect inside the screen is the only thing that separates this icon from the
      // plain cast icon.
      p.drawRect(QRectF(8, 8, 10, 8));
      break;
    case PlayerIcon::star:
      starPath(p, false);
      break;
    case PlayerIcon::starFilled:
      starPath(p, true);
      break;
    case PlayerIcon::fullscreen:
      corners(p, false);
      break;
    case PlayerIcon::fullscreenExit:
      corners(p, true);
      break;
    case PlayerIcon::fitScreen:
      p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
      p.drawRect(QRectF(7, 8.5, 10, 7));
      break;
    case PlayerIcon::crop:
      p.drawPolyline(QPolygonF({{6, 2.5}, {6, 18}, {21.5, 18}}));
      p.drawPolyline(QPolygonF({{2.5, 6}, {18, 6}, {18, 21.5}}));
      break;
    case PlayerIcon::expand:
      p.drawLine(QPointF(4, 12), QPointF(20, 12));
      p.drawPolyline(QPolygonF({{8, 8}, {4, 12}, {8, 16}}));
      p.drawPolyline(QPolygonF({{16, 8}, {20, 12}, {16, 16}}));
      break;
    case PlayerIcon::aspectRatio:
      p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
      p.drawPolyline(QPolygonF({{6, 11}, {6, 8.5}, {9, 8.5}}));
      p.drawPolyline(QPolygonF({{15, 15.5}, {18, 15.5}, {18, 13}}));
      break;
    case PlayerIcon::minimise:
      p.drawPolyline(QPolygonF({{5.5, 9}, {12, 15.5}, {18.5, 9}}));
      break;
    case PlayerIcon::skipPrevious:
      p.setBrush(c);
      p.drawPolygon(QPolygonF({{18.5, 5.5}, {18.5, 18.5}, {8.5, 12}}));
      p.drawLine(QPointF(6, 5.5), QPointF(6, 18.5));
      break;
    case PlayerIcon::skipNext:
      p.setBrush(c);
      p.drawPolygon(QPolygonF({{5.5, 5.5}, {5.5, 18.5}, {15.5, 12}}));
      p.drawLine(QPointF(18, 5.5), QPointF(18, 18.5));
      break;
    case PlayerIcon::replay10:
      seekArrow(p, false);
      break;
    case PlayerIcon::forward10:
      seekArrow(p, true);
      break;
    case PlayerIcon::play:
      p.setBrush(c);
      p.drawPolygon(QPolygonF({{8, 4.5}, {8, 19.5}, {19.5, 12}}));
      break;
    case PlayerIcon::pause:
      p.setBrush(c);
      p.drawRoundedRect(QRectF(6.5, 5, 3.8, 14), 1, 1);
      p.drawRoundedRect(QRectF(13.7, 5, 3.8, 14), 1, 1);
      break;
    case PlayerIcon::list:
      // Three rows, each a line with a point at x = 4.5 as its bullet.
      for (double y : {6.5, 12.0, 17.5}) {
        p.drawLine(QPointF(9, y), QPointF(20.5, y));
        p.drawPoint(QPointF(4.5, y));
      }
      break;
    case PlayerIcon::speakerOff:
      speakerBody(p);
      p.drawLine(QPointF(15, 9.5), QPointF(20, 14.5));
      p.drawLine(QPointF(20, 9.5), QPointF(15, 14.5));
      break;
    case PlayerIcon::speaker:
      speakerBody(p);
      break;
    case PlayerIcon::speakerLow:
      speakerBody(p);
      waves(p, 1);
      break;
    case PlayerIcon::speakerHigh:
      speakerBody(p);
      waves(p, 2);
      break;
    case PlayerIcon::sun:
      p.drawEllipse(QPointF(12, 12), 4, 4);
      // Eight rays every 45°, each running from radius 6.5 to radius 9 around a disc of radius 4.
      for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a)),
                   QPointF(12 + 9 * std::cos(a), 12 + 9 * std::sin(a)));
      }
      break;
    case PlayerIcon::history:
      // A clockwise arc of 320° from 200°, with an arrow head at its left end and clock hands
      // inside.
      p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -320 * 16);
      p.drawPolyline(QPolygonF({{2.5, 8.5}, {4.3, 11.5}, {7.3, 9.8}}));
      p.drawPolyline(QPolygonF({{12, 7.5}, {12, 12}, {15, 14}}));
      break;
  }
}

}  // namespace

// Level 0 is muted, 1 is the speaker with no waves, 2 has one wave, and any other value, negative
// ones included, gives two waves.
PlayerIcon speakerIcon(int level) {
  switch (level) {
    case 0:
      return PlayerIcon::speakerOff;
    case 1:
      return PlayerIcon::speaker;
    case 2:
      return PlayerIcon::speakerLow;
    default:
      return PlayerIcon::speakerHigh;
  }
}

void paintPlayerIcon(QPainter& painter, PlayerIcon icon, const QRectF& rect, double size,
                     const QColor& color) {
  paintLineIcon(painter, rect, size, color, [icon](QPainter& p) { draw(p, icon); });
}

}  // namespace orvane
