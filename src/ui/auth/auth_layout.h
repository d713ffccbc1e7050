#pragma once

#include <QSizeF>

class QWidget;

namespace orvane {

// Measures of the sign-in screens from the screen size: narrow screens (below 390 wide) are
// compact, low ones (below 700 high) short.
struct AuthLayout {
  bool compact = false;
  bool isShort = false;
  double sidePadding = 24;
  double titleSize = 34;
  double cardWidth = 0;  // a profile card's width

  bool operator==(const AuthLayout&) const = default;

  static AuthLayout fromSize(const QSizeF& size);
  // From the screen metrics that `context` sees.
  static AuthLayout of(const QWidget* context);
};

}  // namespace orvane
