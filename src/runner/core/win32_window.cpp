/*
 * Wraps one top-level native window around a WindowPlatform. CreateNativeWindow registers the
 * window class once per process, scales the requested rectangle by the DPI of the monitor under
 * its origin and asks the platform for the window. The static WindowProcedure binds the object to
 * the handle on the creation message and sends later messages to the virtual HandleMessage. That
 * method keeps the hosted child over the client area and focused, sets the minimum size and
 * follows DPI and theme changes. A process-wide object count decides when the class is
 * unregistered.
 */
#include "win32_window.h"

#include "dpi_scaling.h"

namespace orvane::runner {

namespace {

// Counts live Win32Window objects, not native windows, so it reaches zero only after the last
// destructor's decrement.
int live_window_count = 0;

// Whether the window class is registered; made on first use and kept for the process.
class WindowClassRegistry {
 public:
  static WindowClassRegistry& instance() {
    static WindowClassRegistry registry;
    return registry;
  }
  bool registered = false;
};

}  // namespace

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme) {
  if (!appsUseLightTheme) return std::nullopt;
  // Example: 0 gives true (dark), 1 gives false.
  return *appsUseLightTheme == 0;
}

Win32Window::Win32Window(WindowPlatform& platform) : platform_(platform) { ++live_window_count; }

Win32Window::~Win32Window() {
  // Decremented before DestroyNativeWindow so that the last object's teardown sees zero and
  // unregisters the class.
  --live_window_count;
  DestroyNativeWindow();
}

int Win32Window::liveWindowCount() { return live_window_count; }

bool Win32Window::windowClassRegistered() { return WindowClassRegistry::instance().registered; }

bool Win32Window::CreateNativeWindow(const std::wstring& title, int x, int y, int width,
                                     int height) {
  // Any window this object already holds is destroyed first, so a second call replaces it.
  DestroyNativeWindow();
  WindowClassRegistry& registry = WindowClassRegistry::instance();
  if (!registry.registered) {
    platform_.registerWindowClass();
    registry.registered = true;
  }
  const unsigned dpi = platform_.monitorDpiAt(x, y);
  const WindowRect rect = scaleForDpi({x, y, width, height}, dpi);
  // window_handle is set by the creation message during createWindow, not from its return value,
  // and ApplySystemTheme below uses it.
  if (platform_.createWindow(title, rect, this) == nullptr) return false;
  ApplySystemTheme(window_handle);
  return OnCreated();
}

void Win32Window::DestroyNativeWindow() {
  OnDestroyed();
  if (window_handle != nullptr) {
    // The handle is cleared before destroyWindow, so the destroy message arriving during that call
    // finds nothing to destroy. OnDestroyed runs on every call, including that re-entry, so
    // overrides must tolerate repeats.
    NativeWindow window = window_handle;
    window_handle = nullptr;
    platform_.destroyWindow(window);
  }
  if (live_window_count == 0) {
    platform_.unregisterWindowClass();
    WindowClassRegistry::instance().registered = false;
  }
}

WindowRect Win32Window::ClientArea() const {
  return window_handle != nullptr ? platform_.clientArea(window_handle) : WindowRect{};
}

void Win32Window::SetChildWindow(NativeWindow content) {
  child_window = content;
  platform_.setParent(content, window_handle);
  fitChildToClientArea();
  platform_.setFocus(content);
}

void Win32Window::ShowNormal() {
  if (window_handle != nullptr) platform_.showNormal(window_handle);
}

void Win32Window::ApplySystemTheme(NativeWindow window) {
  if (const auto dark = darkTitleBarFor(platform_.appsUseLightTheme())) {
    platform_.setDarkTitleBar(window, *dark);
  }
}

void Win32Window::fitChildToClientArea() {
  if (child_window != nullptr) platform_.moveWindow(child_window, ClientArea());
}

MessageResult Win32Window::WindowProcedure(WindowPlatform& platform, NativeWindow window,
                                           unsigned message, WParam wparam, LParam lparam) {
  if (message == message::kNcCreate) {
    // The creation message is the first that carries the owner. Storing it as user data lets every
    // later message reach HandleMessage.
    if (Win32Window* owner = platform.creationParameter(lparam)) {
      platform.setUserData(window, owner);
      platform.enableNonClientDpiScaling(window);
      owner->window_handle = window;
    }
    return platform.defaultProcedure(window, message, wparam, lparam);
  }
  if (Win32Window* owner = platform.userData(window)) {
    return owner->HandleMessage(window, message, wparam, lparam);
  }
  return platform.defaultProcedure(window, message, wparam, lparam);
}

MessageResult Win32Window::HandleMessage(NativeWindow window, unsigned message, WParam wparam,
                                         LParam lparam) {
  switch (message) {
    case message::kDestroy:
      // The native window is already going away: clearing the handle first keeps
      // DestroyNativeWindow from destroying it twice.
      window_handle = nullptr;
      DestroyNativeWindow();
      // Only a window marked with SetQuitWhenClosed ends the message loop.
      if (quit_when_closed) platform_.postQuit(0);
      return 0;
    case message::kSize:
      fitChildToClientArea();
      return 0;
    case message::kActivate:
      if (child_window != nullptr) platform_.setFocus(child_window);
      return 0;
    case message::kGetMinMaxInfo:
      platform_.setMinimumTrackSize(lparam, kMinimumTrackWidth, kMinimumTrackHeight);
      return 0;
    case message::kDpiChanged:
      platform_.applySuggestedRect(window, lparam);
      return 0;
    case message::kDwmColorizationColorChanged:
      ApplySystemTheme(window);
      return 0;
    default:
      return platform_.defaultProcedure(window, message, wparam, lparam);
  }
}

}  // namespace orvane::runner
