/*
 * Maps each SpeedIcon to its SVG resource path and passes it to the shared SVG icon helpers, which
 * either paint the icon into a given box with a painter or render it onto a pixmap.
 */
#include "features/settings/speed_icons.h"

#include <QPainter>

#include <array>

#include "ui/svg_icon.h"

namespace orvane {

namespace {

QString speedIconPath(SpeedIcon icon) {
  // In the order of SpeedIcon.
  static const std::array<QString, 5> kPaths = {
      QStringLiteral(":/assets/icons/speed/arrow_down.svg"),
      QStringLiteral(":/assets/icons/speed/arrow_up.svg"),
      QStringLiteral(":/assets/icons/speed/bolt.svg"),
      QStringLiteral(":/assets/icons/speed/signal_bars.svg"),
      QStringLiteral(":/assets/icons/speed/speed.svg"),
  };
  // Indexing by the enum's underlying value works only while the array order matches the order of
  // SpeedIcon's enumerators.
  return kPaths[size_t(icon)];
}

}  // namespace

void drawSpeedIcon(QPainter& painter, SpeedIcon icon, const QRectF& box, const QColor& color) {
  paintSvgIcon(painter, speedIconPath(icon), box, std::min(box.width(), box.height()), color);
}

QPixmap paintSpeedIcon(SpeedIcon icon, int size, const QColor& color, qreal dpr) {
  return svgIconPixmap(speedIconPath(icon), size, color, dpr);
}

}  // namespace orvane
