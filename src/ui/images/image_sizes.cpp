/*
 * Turns logical sizes into decode sizes: each is multiplied by the pixel ratio, rounded and
 * clamped to its element's bounds.
 */
#include "ui/images/image_sizes.h"

#include <QtGlobal>

#include <cmath>

namespace orvane {

namespace {

int roundedWithin(double value, int low, int high) {
  // A non-finite product gives the upper bound, so a NaN poster height gives 800. A width of 100
  // at ratio 2.0 gives 200.
  if (!std::isfinite(value)) return high;
  return qBound(low, int(std::lround(value)), high);
}

}  // namespace

QSize ImageSizes::poster(double width, double height, double dpr) {
  const double w = std::isfinite(width) ? width : 180;
  return {roundedWithin(w * dpr, 48, 640), roundedWithin(height * dpr, 64, 800)};
}

int ImageSizes::coverWidth(double available, double dpr) {
  if (!std::isfinite(available) || available <= 0) return int(std::lround(360 * dpr));
  return roundedWithin(available * dpr, 64, 720);
}

QSize ImageSizes::tileLogo(double side, double dpr) {
  const int s = roundedWithin(dpr * side, 44, 168);
  return {s, s};
}

}  // namespace orvane
