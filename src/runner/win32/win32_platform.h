/*
 * Declares the Windows WindowPlatform. instance() is the object the window class's procedure
 * always uses, so every window's messages are handled through it.
 */
#pragma once

#ifdef _WIN32

#include "window_platform.h"

namespace orvane::runner {

// The window operations on the system's own windows. Holds no state: one shared instance serves
// every window, including the class's window procedure.
class Win32Platform : public WindowPlatform {
 public:
  static Win32Platform& instance();

  void registerWindowClass() override;
  void unregisterWindowClass() override;
  unsigned monitorDpiAt(int x, int y) override;
  NativeWindow createWindow(const std::wstring& title, const WindowRect& rect,
                            Win32Window* owner) override;
  void destroyWindow(NativeWindow window) override;
  WindowRect clientArea(NativeWindow window) override;
  void setParent(NativeWindow child, NativeWindow parent) override;
  void moveWindow(NativeWindow window, const WindowRect& rect) override;
  void setFocus(NativeWindow window) override;
  void showNormal(NativeWindow window) override;
  void postQuit(int exitCode) override;
  MessageResult defaultProcedure(NativeWindow window, unsigned message, WParam wparam,
                                 LParam lparam) override;
  Win32Window* userData(NativeWindow window) override;
  void setUserData(NativeWindow window, Win32Window* owner) override;
  // Reads the owner passed to createWindow from the lparam of the creation message.
  Win32Window* creationParameter(LParam createMessageLParam) override;
  void enableNonClientDpiScaling(NativeWindow window) override;
  void setMinimumTrackSize(LParam limits, int width, int height) override;
  // Applies the rectangle that the DPI-change message suggests.
  void applySuggestedRect(NativeWindow window, LParam suggested) override;
  std::optional<std::uint32_t> appsUseLightTheme() override;
  void setDarkTitleBar(NativeWindow window, bool dark) override;
  // Runs until the quit message and returns its code.
  int runMessageLoop() override;
};

}  // namespace orvane::runner

#endif  // _WIN32
