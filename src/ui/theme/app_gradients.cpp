/*
 * Makes diagonal gradients from one colour: each stop function blends the colour toward white at
 * 0.0, keeps it at 0.5 and blends it toward a darker colour at 1.0, and cta and brand lay those
 * stops from the rectangle's top-left to its bottom-right corner.
 */
#include "ui/theme/app_gradients.h"

#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

QLinearGradient diagonal(const QRectF& rect, const QGradientStops& stops) {
  QLinearGradient g(rect.topLeft(), rect.bottomRight());
  g.setStops(stops);
  return g;
}

}  // namespace

QGradientStops AppGradients::ctaStops(const QColor& color) {
  // Alpha is blended as well, so a translucent colour gives more opaque end stops.
  return {{0.0, blendColor(color, Qt::white, 0.18)},
          {0.5, color.toRgb()},
          {1.0, blendColor(color, QColor::fromRgba(0xFF00A894), 0.35)}};
}

QGradientStops AppGradients::brandStops(const QColor& color) {
  return {{0.0, blendColor(color, Qt::white, 0.35)},
          {0.5, color.toRgb()},
          {1.0, blendColor(color, QColor::fromRgba(kThemeBackground), 0.25)}};
}

QLinearGradient AppGradients::cta(const QColor& color, const QRectF& rect) {
  return diagonal(rect, ctaStops(color));
}

QLinearGradient AppGradients::brand(const QColor& color, const QRectF& rect) {
  return diagonal(rect, brandStops(color));
}

}  // namespace orvane
