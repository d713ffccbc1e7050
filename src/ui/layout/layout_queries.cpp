/*
 * Answers layout questions: the layout mode and rail browsing are fixed, while the hub's door
 * arrangement and door block height are derived from the screen size.
 */
#include "ui/layout/layout_queries.h"

#include "ui/layout/screen_metrics.h"
#include "core/utils/text_rules.h"

namespace orvane {

AppLayoutMode layoutModeOf(const QWidget*) { return AppLayoutMode::desktop; }

bool usesRailBrowse(const QWidget*) { return true; }

bool hubUsesStackedDoors(const QSizeF& size) {
  return size.width() < 600 || size.width() < size.height();
}

bool hubUsesStackedDoors(const QWidget* context) {
  return hubUsesStackedDoors(ScreenMetrics::of(context).size);
}

// For example, stacked with base 800: 0.78 × 800 = 624, clamped to 520, then capped at limit.
double hubDoorBlockMaxHeight(bool stacked, double limit, double base) {
  const double value =
      stacked ? safeClamp(0.78 * base, 360.0, 520.0) : safeClamp(0.42 * base, 280.0, 420.0);
  return safeClamp(value, 0.0, limit);
}

}  // namespace orvane
