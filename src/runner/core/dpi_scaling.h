#pragma once

#include "native_types.h"

namespace orvane::runner {

// Dots per inch at 100 % scaling; window geometry is given in these units.
inline constexpr unsigned kBaseDpi = 96;

// Scales a rectangle given in 96-DPI units to a monitor's DPI, each value truncated toward zero.
WindowRect scaleForDpi(const WindowRect& logical, unsigned dpi);

}  // namespace orvane::runner
