/*
 * Finds the metrics a widget should lay out for: those of the nearest enclosing
 * ScreenMetricsScope, otherwise its window's size and device pixel ratio.
 */
#include "core/utils/screen_metrics.h"

#include <QWidget>

#include "core/utils/screen_metrics_scope.h"
#include "core/utils/sole_child.h"

namespace orvane {

ScreenMetrics ScreenMetrics::of(const QWidget* widget) {
  // The walk starts at the widget itself, so a scope finds its own metrics.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* scope = qobject_cast<const ScreenMetricsScope*>(w)) return scope->metrics();
  }
  return ofWindow(widget);
}

ScreenMetrics ScreenMetrics::ofWindow(const QWidget* widget) {
  ScreenMetrics metrics;
  if (!widget) return metrics;
  const QWidget* window = widget->window();
  metrics.size = QSizeF(window->size());
  const qreal ratio = window->devicePixelRatioF();
  // A ratio of zero or below falls back to 1.0.
  metrics.devicePixelRatio = ratio > 0 ? ratio : 1.0;
  return metrics;
}

ScreenMetricsScope::ScreenMetricsScope(QWidget* child, QWidget* parent) : QWidget(parent) {
  if (child) setChild(child);
}

void ScreenMetricsScope::setChild(QWidget* child) { setSoleChild(this, child); }

void ScreenMetricsScope::setMetrics(const ScreenMetrics& metrics) {
  // Equal metrics change nothing and emit no signal.
  if (metrics == metrics_) return;
  metrics_ = metrics;
  Q_EMIT metricsChanged(metrics_);
}

}  // namespace orvane
