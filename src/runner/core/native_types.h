#pragma once

#include <cstdint>

namespace orvane::runner {

// Opaque handles of the native layer: a window handle, message parameters and results carry
// the same widths as on the target system, so the window logic runs unchanged in tests.
using NativeWindow = void*;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using MessageResult = std::intptr_t;

struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowRect&) const = default;
};

// The window messages the runner acts on, numbered as the system numbers them.
namespace message {
inline constexpr unsigned kDestroy = 0x0002;
inline constexpr unsigned kSize = 0x0005;
inline constexpr unsigned kActivate = 0x0006;
inline constexpr unsigned kClose = 0x0010;
inline constexpr unsigned kFontChange = 0x001D;
inline constexpr unsigned kGetMinMaxInfo = 0x0024;
inline constexpr unsigned kNcCreate = 0x0081;
inline constexpr unsigned kDpiChanged = 0x02E0;
inline constexpr unsigned kDwmColorizationColorChanged = 0x0320;
}  // namespace message

}  // namespace orvane::runner
