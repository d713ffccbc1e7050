/*
 * Maps each ShellIcon to an SVG resource path and passes that path to svgIconPixmap, which renders
 * it at the requested logical size, tint and device pixel ratio.
 */
#include "features/live/shell_icons.h"

#include <array>

#include "ui/svg_icon.h"

namespace orvane {

namespace {

// The path table is built once, on the first call, and every later call shares it.
QString shellIconPath(ShellIcon icon) {
  // In the order of ShellIcon.
  static const std::array<QString, 13> kPaths = {
      QStringLiteral(":/assets/icons/shell/television.svg"),
      QStringLiteral(":/assets/icons/shell/film.svg"),
      QStringLiteral(":/assets/icons/shell/stacked_videos.svg"),
      QStringLiteral(":/assets/icons/shell/heart.svg"),
      QStringLiteral(":/assets/icons/shell/gear.svg"),
      QStringLiteral(":/assets/icons/shell/magnifier.svg"),
      QStringLiteral(":/assets/icons/shell/grid.svg"),
      QStringLiteral(":/assets/icons/shell/dashboard.svg"),
      QStringLiteral(":/assets/icons/shell/clock_arrow.svg"),
      QStringLiteral(":/assets/icons/shell/bookmark.svg"),
      QStringLiteral(":/assets/icons/shell/wifi_off.svg"),
      QStringLiteral(":/assets/icons/shell/devices.svg"),
      QStringLiteral(":/assets/icons/shell/close.svg"),
  };
  // Indexes by the enumerator's integer value, so the table must hold exactly one path per
  // ShellIcon, listed in declaration order; adding an enumerator means adding its path at the same
  // position.
  return kPaths[size_t(icon)];
}

}  // namespace

QPixmap paintShellIcon(ShellIcon icon, int size, const QColor& color, qreal dpr) {
  return svgIconPixmap(shellIconPath(icon), size, color, dpr);
}

}  // namespace orvane
