#pragma once

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>
#include <QRectF>

namespace orvane {

// Three-stop diagonal gradients (top left to bottom right) made from one colour.
struct AppGradients {
  // Calls to action: lighter, the colour, then toward a deep teal.
  static QGradientStops ctaStops(const QColor& color);
  // Brand surfaces: lighter, the colour, then toward the page background.
  static QGradientStops brandStops(const QColor& color);

  // The gradients laid over `rect`, corner to corner.
  static QLinearGradient cta(const QColor& color, const QRectF& rect);
  static QLinearGradient brand(const QColor& color, const QRectF& rect);
};

}  // namespace orvane
