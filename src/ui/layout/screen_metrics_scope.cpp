/*
 * Holds one child and the metrics its subtree reads, and signals when they change.
 */
#include "ui/layout/screen_metrics_scope.h"

#include "ui/focus/sole_child.h"

namespace orvane {

ScreenMetricsScope::ScreenMetricsScope(QWidget* child, QWidget* parent) : QWidget(parent) {
  if (child) setChild(child);
}

void ScreenMetricsScope::setChild(QWidget* child) { setSoleChild(this, child); }

void ScreenMetricsScope::setMetrics(const ScreenMetrics& metrics) {
  // Equal metrics return early, so metricsChanged fires only when a field actually differs.
  if (metrics == metrics_) return;
  metrics_ = metrics;
  Q_EMIT metricsChanged(metrics_);
}

}  // namespace orvane
