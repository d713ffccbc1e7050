/*
 * Derives the rail layout sizes from the screen size, each one a share of a side clamped to a
 * fixed range.
 */
#include "ui/layout/tv_browse_metrics.h"

#include "ui/layout/screen_metrics.h"
#include "core/utils/text_rules.h"

namespace orvane {

TvBrowseMetrics TvBrowseMetrics::fromSize(const QSizeF& size) {
  const double w = size.width();
  const double h = size.height();
  TvBrowseMetrics m;
  m.railWidth = safeClamp(0.18 * w, 196.0, 272.0);
  // For example, height 720 gives 0.175 × 720 = 126, inside 104..148; height 1080 gives 189,
  // clamped to 148.
  m.heroHeight = safeClamp(0.175 * h, 104.0, 148.0);
  m.rowHeight = safeClamp(0.068 * h, 56.0, 70.0);
  m.headerHeight = safeClamp(0.055 * h, 44.0, 56.0);
  m.footerHeight = safeClamp(0.032 * h, 22.0, 30.0);
  m.gap = safeClamp(0.01 * h, 6.0, 10.0);
  m.sidePadding = safeClamp(0.01 * w, 8.0, 16.0);
  return m;
}

TvBrowseMetrics TvBrowseMetrics::of(const QWidget* context) {
  return fromSize(ScreenMetrics::of(context).size);
}

}  // namespace orvane
