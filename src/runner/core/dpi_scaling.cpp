/*
 * Example: 144 DPI scales by 1.5, so a width of 1441 becomes 2161.
 */
#include "dpi_scaling.h"

namespace orvane::runner {

WindowRect scaleForDpi(const WindowRect& logical, unsigned dpi) {
  const double scale = static_cast<double>(dpi) / kBaseDpi;
  auto scaled = [scale](int v) { return static_cast<int>(v * scale); };
  return {scaled(logical.x), scaled(logical.y), scaled(logical.width), scaled(logical.height)};
}

}  // namespace orvane::runner
