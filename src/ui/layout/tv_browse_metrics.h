#pragma once

#include <QSizeF>

class QWidget;

namespace orvane {

// Sizes of the rail layouts of the live, movie and series screens, in logical pixels; each is a
// share of the screen's width or height kept within a range.
struct TvBrowseMetrics {
  double railWidth = 0;     // the left rail
  double heroHeight = 0;    // the last-watched hero card
  double rowHeight = 0;     // one channel row; a list item takes rowHeight + gap
  double headerHeight = 0;  // a pane's header row
  double footerHeight = 0;  // a pane's footer line
  double gap = 0;           // vertical spacing
  double sidePadding = 0;   // horizontal inset of pane contents

  bool operator==(const TvBrowseMetrics&) const = default;

  static TvBrowseMetrics fromSize(const QSizeF& size);
  // From the screen metrics that `context` sees.
  static TvBrowseMetrics of(const QWidget* context);
};

}  // namespace orvane
