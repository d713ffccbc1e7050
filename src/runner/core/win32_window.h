#pragma once

#include <optional>
#include <string>

#include "native_types.h"
#include "window_platform.h"

namespace orvane::runner {

// Minimum tracking size in raw pixels; not scaled by DPI.
inline constexpr int kMinimumTrackWidth = 360;
inline constexpr int kMinimumTrackHeight = 640;

// The title-bar decision from the user's app theme value: dark for 0, light for any other
// value, none (keep the system default) when it could not be read.
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// The plain top-level window: one window class per process, DPI-scaled creation, one hosted
// child kept over the client area, a minimum size, and the title bar following the app theme.
// Single-threaded: every call comes from the thread that made the window.
class Win32Window {
 public:
  explicit Win32Window(WindowPlatform& platform);
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  virtual MessageResult HandleMessage(NativeWindow window, unsigned message, WParam wparam,
                                      LParam lparam);
  virtual bool OnCreated() { return true; }
  virtual void OnDestroyed() {}

  // Origin and size in 96-DPI units, scaled by the DPI of the monitor that holds the origin.
  bool CreateNativeWindow(const std::wstring& title, int x, int y, int width, int height);
  void DestroyNativeWindow();
  WindowRect ClientArea() const;
  void SetChildWindow(NativeWindow content);
  void SetQuitWhenClosed(bool quitWhenClosed) { quit_when_closed = quitWhenClosed; }
  void ShowNormal();
  void ApplySystemTheme(NativeWindow window);

  static MessageResult WindowProcedure(WindowPlatform& platform, NativeWindow window,
                                       unsigned message, WParam wparam, LParam lparam);

  NativeWindow windowHandle() const { return window_handle; }
  NativeWindow childWindow() const { return child_window; }
  static int liveWindowCount();
  static bool windowClassRegistered();

 protected:
  WindowPlatform& platform() const { return platform_; }

 private:
  void fitChildToClientArea();

  WindowPlatform& platform_;
  bool quit_when_closed = false;
  NativeWindow window_handle = nullptr;
  NativeWindow child_window = nullptr;
};

}  // namespace orvane::runner
