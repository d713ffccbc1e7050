#pragma once

#include <QSize>

namespace orvane {

// The physical sizes pictures are decoded at: the size they are shown at times the device pixel
// ratio, kept within each element's bounds, so that long lists keep the memory cache small.
struct ImageSizes {
  // A poster of `width` × `height` logical pixels: width 48..640 (180 when not finite), height
  // 64..800.
  static QSize poster(double width, double height, double dpr);
  // A cover picture as wide as `available`: 64..720, or 360 × dpr when unbounded or not positive.
  static int coverWidth(double available, double dpr);
  // A channel logo in a square well of `side`: 44..168 on both sides.
  static QSize tileLogo(double side, double dpr);
  // A logo of a wide channel row.
  static QSize rowLogo() { return {112, 112}; }
};

}  // namespace orvane
