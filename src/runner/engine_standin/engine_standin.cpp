// A small stand-in for the engine library and the plugin libraries: a plain child window that
// "draws" a frame when asked and then runs the next-frame callback, enough for the runner to
// start, show and close. With ORVANE_STANDIN_REPORT set it writes what it was given to that file
// after the first frame and then closes the top-level window, so a smoke run can check it.
#ifdef _WIN32

#include "orvane_engine.h"

#include <shellscalingapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Handed out by orvane_engine_plugin_registrar. It keeps the engine and the name so a registration
// function can record the plugin on the right engine.
struct orvane_plugin_registrar {
  orvane_engine* engine;
  std::string name;
};

// Records what creation and later calls were given, for the report. callback and userData hold at
// most one pending next-frame callback.
struct orvane_engine {
  std::vector<std::string> arguments;
  bool argumentArrayWasNull = false;
  std::wstring appLibraryPath;
  orvane_next_frame_callback callback = nullptr;
  void* userData = nullptr;
  // Held by unique_ptr, so each registrar's address stays fixed as the vector grows, and each
  // lives as long as the engine.
  std::vector<std::unique_ptr<orvane_plugin_registrar>> registrars;
  std::vector<std::string> registeredPlugins;
};

struct orvane_view {
  HWND window = nullptr;
};

// Owns the engine once creation succeeds. holder is the hidden first parent of the view, and
// reported limits the first-frame report to one.
struct orvane_view_controller {
  std::unique_ptr<orvane_engine> engine;
  orvane_view view;
  HWND holder = nullptr;
  bool reported = false;
};

namespace {

constexpr wchar_t kViewClass[] = L"OrvaneStandInView";
// A private message in the WM_APP range that asks the view to draw one frame.
constexpr UINT kRenderFrame = WM_APP + 1;

std::string toUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring reportPath() {
  wchar_t buffer[1024];
  // The call returns 0 for an unset variable and the needed size for a value too long for the
  // buffer, so both cases turn reporting off.
  const DWORD n = GetEnvironmentVariableW(L"ORVANE_STANDIN_REPORT", buffer, 1024);
  return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

void appendReport(const std::string& text) {
  const std::wstring path = reportPath();
  if (path.empty()) return;
  // Opened in append mode on every call, so the report and the later shutdown line land in order
  // in one file.
  if (FILE* file = _wfopen(path.c_str(), L"ab")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

UINT windowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    auto fn = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    if (fn != nullptr) return fn(window);
  }
  return 96;
}

void reportFirstFrame(orvane_view_controller* controller) {
  if (controller->reported || reportPath().empty()) return;
  controller->reported = true;
  const orvane_engine& engine = *controller->engine;
  // GA_ROOT gives the top-level window the view sits in, which is the runner's window after the
  // view has been reparented.
  HWND top = GetAncestor(controller->view.window, GA_ROOT);
  RECT rect{};
  GetWindowRect(top, &rect);
  std::string text = "argument_count=" + std::to_string(engine.arguments.size()) + "\n";
  text += std::string("argument_array=") + (engine.argumentArrayWasNull ? "none" : "set") + "\n";
  for (const std::string& argument : engine.arguments) text += "argument=" + argument + "\n";
  text += "app_library=" + toUtf8(engine.appLibraryPath) + "\n";
  text += "plugins=";
  // Each name is followed by a comma, the last included, e.g. "plugins=A,B,".
  for (const std::string& name : engine.registeredPlugins) text += name + ",";
  text += "\nvisible=" + std::to_string(IsWindowVisible(top) ? 1 : 0) + "\n";
  text += "window=" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
          std::to_string(rect.right - rect.left) + "," + std::to_string(rect.bottom - rect.top) +
          "\n";
  text += "dpi=" + std::to_string(windowDpi(top)) + "\n";
  appendReport(text);
  // Closing the top-level window ends the run once the report is written.
  PostMessageW(top, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null for messages that arrive before orvane_view_controller_create stores the controller, such
  // as those sent during CreateWindowExW.
  auto* controller =
      reinterpret_cast<orvane_view_controller*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kRenderFrame:
      // Frames are drawn off screen, so the first one arrives while the top-level window is
      // still hidden; the callback runs once, after the frame.
      if (controller != nullptr) {
        orvane_engine& engine = *controller->engine;
        // std::exchange clears the callback before calling it. It fires once, and a callback set
        // from inside it is kept for the next frame.
        if (auto callback = std::exchange(engine.callback, nullptr)) callback(engine.userData);
        InvalidateRect(window, nullptr, FALSE);
        reportFirstFrame(controller);
      }
      return 0;
    case WM_SIZE:
      // Posted rather than drawn here, so each resize queues one frame that runs after the current
      // message.
      PostMessageW(window, kRenderFrame, 0, 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // A fresh brush per paint, deleted before EndPaint, so no GDI object outlives the message.
      HBRUSH brush = CreateSolidBrush(RGB(14, 17, 22));
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void registerViewClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = viewProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kViewClass;
  RegisterClassW(&wc);  // a second registration fails harmlessly
}

void registerPlugin(orvane_plugin_registrar_ref registrar) {
  // Records the name the registrar was made with; a null registrar is ignored.
  if (registrar != nullptr) registrar->engine->registeredPlugins.push_back(registrar->name);
}

}  // namespace

extern "C" {

orvane_engine_ref orvane_engine_create(const orvane_engine_properties* props) {
  if (props == nullptr || props->app_library_path == nullptr) return nullptr;
  auto engine = std::make_unique<orvane_engine>();
  // The strings are copied, so props and its arrays may be freed after this call.
  engine->appLibraryPath = props->app_library_path;
  engine->argumentArrayWasNull = props->arguments == nullptr;
  for (int i = 0; i < props->argument_count; ++i)
    engine->arguments.emplace_back(props->arguments[i]);
  return engine.release();
}

bool orvane_engine_destroy(orvane_engine_ref engine) {
  // Deleting null does nothing, and the result is always true.
  delete engine;
  return true;
}

orvane_plugin_registrar_ref orvane_engine_plugin_registrar(orvane_engine_ref engine,
                                                           const char* name) {
  if (engine == nullptr || name == nullptr) return nullptr;
  // Each call makes a new registrar, even for a repeated name, and the engine keeps it until it is
  // destroyed.
  engine->registrars.push_back(
      std::make_unique<orvane_plugin_registrar>(orvane_plugin_registrar{engine, name}));
  return engine->registrars.back().get();
}

void orvane_engine_set_next_frame_callback(orvane_engine_ref engine,
                                           orvane_next_frame_callback callback, void* user_data) {
  // Replaces any pending callback, which then runs at most once, on the next kRenderFrame.
  engine->callback = callback;
  engine->userData = user_data;
}

void orvane_engine_reload_system_fonts(orvane_engine_ref) {}

orvane_view_controller_ref orvane_view_controller_create(int width, int height,
                                                         orvane_engine_ref engine) {
  if (engine == nullptr) return nullptr;
  // Called on every creation; only the first registration succeeds.
  registerViewClass();
  auto controller = std::make_unique<orvane_view_controller>();
  // The view needs a parent until the runner adopts it; the holder is never shown.
  controller->holder = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
  controller->view.window =
      CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                      controller->holder, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (controller->holder == nullptr || controller->view.window == nullptr) {
    if (controller->holder != nullptr) DestroyWindow(controller->holder);
    return nullptr;
  }
  // Stored only after creation. A frame posted by the WM_SIZE during CreateWindowExW is handled
  // later and finds the controller.
  SetWindowLongPtrW(controller->view.window, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(controller.get()));
  // The engine is adopted last, so each failure path above leaves it with the caller.
  controller->engine.reset(engine);
  return controller.release();
}

void orvane_view_controller_destroy(orvane_view_controller_ref controller) {
  if (controller == nullptr) return;
  // The view goes first, then the hidden holder. Deleting the controller then destroys the engine
  // through its unique_ptr.
  if (controller->view.window != nullptr) DestroyWindow(controller->view.window);
  if (controller->holder != nullptr) DestroyWindow(controller->holder);
  // Written only after a report, so a run can see that shutdown followed the first frame.
  if (controller->reported) appendReport("engine shut down\n");
  delete controller;
}

orvane_view_ref orvane_view_controller_view(orvane_view_controller_ref controller) {
  return controller != nullptr ? &controller->view : nullptr;
}

void orvane_view_controller_force_redraw(orvane_view_controller_ref controller) {
  // Queued, so the frame and its callback run from the message loop, not inside this call.
  PostMessageW(controller->view.window, kRenderFrame, 0, 0);
}

bool orvane_view_controller_handle_top_level_message(orvane_view_controller_ref, HWND, UINT, WPARAM,
                                                     LPARAM, LRESULT*) {
  // Always false, so the caller handles every top-level message itself.
  return false;
}

HWND orvane_view_native_window(orvane_view_ref view) {
  return view != nullptr ? view->window : nullptr;
}

UINT orvane_monitor_dpi(HMONITOR monitor) {
  UINT x = 96, y = 96;
  // Effective DPI, horizontal value only; 96 when the query fails.
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y))) return 96;
  return x;
}

void orvane_resync_output_streams(void) {}

// All seven registration functions only record their registrar's name on its engine.
void orvane_firebase_core_plugin_register(orvane_plugin_registrar_ref r) { registerPlugin(r); }
void orvane_secure_storage_plugin_register(orvane_plugin_registrar_ref r) { registerPlugin(r); }
void orvane_media_libraries_plugin_register(orvane_plugin_registrar_ref r) { registerPlugin(r); }
void orvane_video_output_plugin_register(orvane_plugin_registrar_ref r) { registerPlugin(r); }
void orvane_screen_brightness_plugin_register(orvane_plugin_registrar_ref r) { registerPlugin(r); }
void orvane_url_launcher_plugin_register(orvane_plugin_registrar_ref r) { registerPlugin(r); }
void orvane_volume_controller_plugin_register(orvane_plugin_registrar_ref r) { registerPlugin(r); }

}  // extern "C"

#endif  // _WIN32
