#pragma once

#include <QWidget>

#include "ui/layout/screen_metrics.h"

namespace orvane {

// Shows one child and gives its subtree the metrics set here (see ScreenMetrics::of).
class ScreenMetricsScope : public QWidget {
  Q_OBJECT

 public:
  explicit ScreenMetricsScope(QWidget* child = nullptr, QWidget* parent = nullptr);

  void setChild(QWidget* child);
  const ScreenMetrics& metrics() const { return metrics_; }
  void setMetrics(const ScreenMetrics& metrics);

 Q_SIGNALS:
  void metricsChanged(const orvane::ScreenMetrics& metrics);

 private:
  ScreenMetrics metrics_;
};

}  // namespace orvane
