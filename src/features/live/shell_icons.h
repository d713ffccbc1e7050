#pragma once

#include <QColor>
#include <QPixmap>

namespace orvane {

// The shell's own line icons (SVG files in assets/icons/shell), so the rail never depends on an
// installed icon theme.
enum class ShellIcon {
  television,
  film,
  stackedVideos,
  heart,
  gear,
  magnifier,
  grid,
  dashboard,
  clockArrow,
  bookmark,
  wifiOff,
  devices,
  close,
};

// The icon drawn in `color` on a transparent square of `size` logical pixels at ratio `dpr`.
QPixmap paintShellIcon(ShellIcon icon, int size, const QColor& color, qreal dpr = 1.0);

}  // namespace orvane
