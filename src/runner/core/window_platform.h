#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "native_types.h"

namespace orvane::runner {

class Win32Window;

// The native window operations the window logic stands on. The program binds them to the
// system; tests drive them by hand. Everything runs on the thread that made the window.
class WindowPlatform {
 public:
  virtual ~WindowPlatform() = default;
  virtual void registerWindowClass() = 0;
  virtual void unregisterWindowClass() = 0;
  // DPI of the monitor nearest to a point given in physical pixels.
  virtual unsigned monitorDpiAt(int x, int y) = 0;
  // Creates the hidden top-level window; the system delivers the creation message to
  // Win32Window::WindowProcedure with `owner` as the creation parameter.
  virtual NativeWindow createWindow(const std::wstring& title, const WindowRect& rect,
                                    Win32Window* owner) = 0;
  virtual void destroyWindow(NativeWindow window) = 0;
  virtual WindowRect clientArea(NativeWindow window) = 0;
  virtual void setParent(NativeWindow child, NativeWindow parent) = 0;
  virtual void moveWindow(NativeWindow window, const WindowRect& rect) = 0;
  virtual void setFocus(NativeWindow window) = 0;
  virtual void showNormal(NativeWindow window) = 0;
  virtual void postQuit(int exitCode) = 0;
  virtual MessageResult defaultProcedure(NativeWindow window, unsigned message, WParam wparam,
                                         LParam lparam) = 0;
  // The window object stored with a native window, and the one passed at creation.
  virtual Win32Window* userData(NativeWindow window) = 0;
  virtual void setUserData(NativeWindow window, Win32Window* owner) = 0;
  virtual Win32Window* creationParameter(LParam createMessageLParam) = 0;
  virtual void enableNonClientDpiScaling(NativeWindow window) = 0;
  // Writes the minimum tracking size into the size-limits record of a limits message.
  virtual void setMinimumTrackSize(LParam limits, int width, int height) = 0;
  // Moves the window to the rectangle suggested by a DPI change message.
  virtual void applySuggestedRect(NativeWindow window, LParam suggested) = 0;
  // The user's "AppsUseLightTheme" value; none when missing or not a 4-byte number.
  virtual std::optional<std::uint32_t> appsUseLightTheme() = 0;
  virtual void setDarkTitleBar(NativeWindow window, bool dark) = 0;
  // Runs the thread's message loop until the quit message; returns its code.
  virtual int runMessageLoop() = 0;
};

}  // namespace orvane::runner
