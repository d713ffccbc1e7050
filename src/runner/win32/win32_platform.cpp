/*
 * Carries out the window operations on the system's own windows. A window class is registered
 * whose procedure hands every message to Win32Window::WindowProcedure along with the shared
 * platform. The other calls create, place, show and destroy windows. The owning Win32Window
 * travels as the creation parameter of CreateWindowExW, is read back from the creation message's
 * lparam, and is kept in the window's user data slot. The LParam helpers read the structures the
 * system sends with the size-limit and DPI-change messages.
 */
#ifdef _WIN32

#include "win32_platform.h"

// The system headers below need windows.h first.
#include <windows.h>

#include <dwmapi.h>

#include "orvane_engine.h"
#include "win32_window.h"

namespace orvane::runner {

// Portable code compares messages against these constants; the check keeps them equal to the
// system's numbers, so raw message numbers compare unchanged.
static_assert(message::kDestroy == WM_DESTROY && message::kSize == WM_SIZE &&
              message::kActivate == WM_ACTIVATE && message::kClose == WM_CLOSE &&
              message::kFontChange == WM_FONTCHANGE &&
              message::kGetMinMaxInfo == WM_GETMINMAXINFO && message::kNcCreate == WM_NCCREATE &&
              message::kDpiChanged == WM_DPICHANGED &&
              message::kDwmColorizationColorChanged == WM_DWMCOLORIZATIONCOLORCHANGED);

namespace {

constexpr wchar_t kWindowClassName[] = L"OrvaneRunnerWindow";
constexpr int kIconResource = 101;
constexpr DWORD kImmersiveDarkModeAttribute = 20;

HWND hwnd(NativeWindow window) { return static_cast<HWND>(window); }

// Holds no state of its own: it only forwards, with the single platform instance.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return Win32Window::WindowProcedure(Win32Platform::instance(), window, message, wparam, lparam);
}

}  // namespace

Win32Platform& Win32Platform::instance() {
  // A function-local static, made on first use and the same object for every caller.
  static Win32Platform platform;
  return platform;
}

void Win32Platform::registerWindowClass() {
  WNDCLASSW wc{};
  // The whole client area is redrawn when the width or the height changes.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = windowProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kIconResource));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kWindowClassName;
  RegisterClassW(&wc);
}

void Win32Platform::unregisterWindowClass() {
  UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
}

unsigned Win32Platform::monitorDpiAt(int x, int y) {
  return orvane_monitor_dpi(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST));
}

NativeWindow Win32Platform::createWindow(const std::wstring& title, const WindowRect& rect,
                                         Win32Window* owner) {
  // owner becomes the lpCreateParams of the creation messages, which creationParameter reads back.
  return CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, rect.x, rect.y,
                         rect.width, rect.height, nullptr, nullptr, GetModuleHandleW(nullptr),
                         owner);
}

void Win32Platform::destroyWindow(NativeWindow window) { DestroyWindow(hwnd(window)); }

WindowRect Win32Platform::clientArea(NativeWindow window) {
  RECT r{};
  GetClientRect(hwnd(window), &r);
  // Width and height are the differences of the client rectangle's edges.
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Win32Platform::setParent(NativeWindow child, NativeWindow parent) {
  SetParent(hwnd(child), hwnd(parent));
}

void Win32Platform::moveWindow(NativeWindow window, const WindowRect& rect) {
  MoveWindow(hwnd(window), rect.x, rect.y, rect.width, rect.height, TRUE);
}

void Win32Platform::setFocus(NativeWindow window) { SetFocus(hwnd(window)); }

void Win32Platform::showNormal(NativeWindow window) { ShowWindow(hwnd(window), SW_SHOWNORMAL); }

void Win32Platform::postQuit(int exitCode) { PostQuitMessage(exitCode); }

MessageResult Win32Platform::defaultProcedure(NativeWindow window, unsigned message, WParam wparam,
                                              LParam lparam) {
  return DefWindowProcW(hwnd(window), message, wparam, lparam);
}

Win32Window* Win32Platform::userData(NativeWindow window) {
  return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd(window), GWLP_USERDATA));
}

void Win32Platform::setUserData(NativeWindow window, Win32Window* owner) {
  SetWindowLongPtrW(hwnd(window), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
}

Win32Window* Win32Platform::creationParameter(LParam lparam) {
  return static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
}

void Win32Platform::enableNonClientDpiScaling(NativeWindow window) {
  // Per-monitor scaling of caption and frame where the system has it.
  HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (user32 == nullptr) return;
  using EnableFn = BOOL(WINAPI*)(HWND);
  auto enable = reinterpret_cast<EnableFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable != nullptr) enable(hwnd(window));
  FreeLibrary(user32);
}

void Win32Platform::setMinimumTrackSize(LParam limits, int width, int height) {
  // limits is the lparam of the size-limit message and points at a MINMAXINFO; only the minimum
  // tracking size is set.
  auto* info = reinterpret_cast<MINMAXINFO*>(limits);
  info->ptMinTrackSize.x = width;
  info->ptMinTrackSize.y = height;
}

void Win32Platform::applySuggestedRect(NativeWindow window, LParam suggested) {
  // The rectangle the DPI-change message suggests, in screen coordinates; the window takes it
  // without changing its Z order or activation.
  const auto* r = reinterpret_cast<const RECT*>(suggested);
  SetWindowPos(hwnd(window), nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<std::uint32_t> Win32Platform::appsUseLightTheme() {
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  // Absent when the value cannot be read or is not a DWORD, so the caller chooses the theme
  // itself.
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

void Win32Platform::setDarkTitleBar(NativeWindow window, bool dark) {
  const BOOL enabled = dark ? TRUE : FALSE;
  DwmSetWindowAttribute(hwnd(window), kImmersiveDarkModeAttribute, &enabled, sizeof(enabled));
}

int Win32Platform::runMessageLoop() {
  MSG message;
  // GetMessageW returns 0 for the quit message and -1 on failure, and the loop ends on both; the
  // quit message's wParam is the code given to postQuit.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace orvane::runner

#endif  // _WIN32
