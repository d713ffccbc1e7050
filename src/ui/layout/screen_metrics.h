#pragma once

#include <QSizeF>

class QWidget;

namespace orvane {

// How input is expected to arrive: pointer and keyboard, or a directional pad only.
enum class NavigationMode { Traditional, Directional };

// The screen metrics that content lays itself out by: the logical size it may fill, the device
// pixel ratio, the text scale and the navigation mode. Wrappers (ScreenMetricsScope) replace
// them for their subtree; outside any wrapper they come from the window.
struct ScreenMetrics {
  QSizeF size;
  qreal devicePixelRatio = 1.0;
  qreal textScale = 1.0;
  NavigationMode navigationMode = NavigationMode::Traditional;

  bool operator==(const ScreenMetrics&) const = default;

  // The metrics that `widget` sees: those of its nearest ScreenMetricsScope, else its window's.
  static ScreenMetrics of(const QWidget* widget);
  // The metrics of the widget's window itself.
  static ScreenMetrics ofWindow(const QWidget* widget);
};

}  // namespace orvane
