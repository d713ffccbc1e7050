/*
 * Finds the metrics a widget sees by walking up its parents to the first ScreenMetricsScope, or
 * else reads the window's size and pixel ratio.
 */
#include "ui/layout/screen_metrics.h"

#include <QWidget>

#include "ui/layout/screen_metrics_scope.h"

namespace orvane {

ScreenMetrics ScreenMetrics::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* scope = qobject_cast<const ScreenMetricsScope*>(w)) return scope->metrics();
  }
  return ofWindow(widget);
}

ScreenMetrics ScreenMetrics::ofWindow(const QWidget* widget) {
  ScreenMetrics metrics;
  // A null widget gets default metrics with an empty size.
  if (!widget) return metrics;
  const QWidget* window = widget->window();
  metrics.size = QSizeF(window->size());
  const qreal ratio = window->devicePixelRatioF();
  // A ratio that is not positive is reported as 1.
  metrics.devicePixelRatio = ratio > 0 ? ratio : 1.0;
  return metrics;
}

}  // namespace orvane
