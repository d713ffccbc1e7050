#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace orvane {

// Line icons of the speed test (SVG files in assets/icons/speed), so they never depend on an icon
// theme.
enum class SpeedIcon {
  arrowDown,
  arrowUp,
  bolt,
  signalBars,
  speed,
};

// Draws the icon in `color` into `box` (a square looks best).
void drawSpeedIcon(QPainter& painter, SpeedIcon icon, const QRectF& box, const QColor& color);

// The icon on a transparent square of `size` logical pixels at ratio `dpr`.
QPixmap paintSpeedIcon(SpeedIcon icon, int size, const QColor& color, qreal dpr = 1.0);

}  // namespace orvane
