/*
 * Hosts the engine's view in a top-level window. OnCreated creates the engine, then the view
 * controller that takes it over. It embeds the view's native window as a child, registers the
 * plugins and shows the window once the first frame is drawn. Messages reach the engine before the
 * base window, and destruction releases the controller.
 */
#include "engine_window.h"

namespace orvane::runner {

EngineWindow::EngineWindow(WindowPlatform& platform, EngineApi& api, const ProjectSettings& project,
                           std::array<PluginEntry, 7> plugins)
    : Win32Window(platform), api_(api), project(project), plugins_(plugins) {}

EngineWindow::~EngineWindow() { releaseViewController(); }

void EngineWindow::releaseViewController() {
  if (view_controller == nullptr) return;
  ViewControllerHandle controller = view_controller;
  // Both fields are cleared before the destroy call, so a later call finds nothing to free. The
  // engine is only dropped, since the controller owns it.
  view_controller = nullptr;
  engine_ = nullptr;
  api_.destroyViewController(controller);
}

bool EngineWindow::OnCreated() {
  if (!Win32Window::OnCreated()) return false;
  // A repeated creation frees the previous controller first.
  releaseViewController();
  const WindowRect client = ClientArea();
  EngineHandle engine = api_.createEngine(project);
  if (engine == nullptr) return false;
  view_controller = api_.createViewController(client.width, client.height, engine);
  if (view_controller == nullptr) {
    // No controller took the engine over: it is still ours to free.
    api_.destroyEngine(engine);
    return false;
  }
  engine_ = engine;
  ViewHandle view = api_.controllerView(view_controller);
  NativeWindow content = view != nullptr ? api_.viewNativeWindow(view) : nullptr;
  // The controller stays held here and is freed later by OnDestroyed or the destructor.
  if (content == nullptr) return false;
  skipped_plugins_ = RegisterAllPlugins(api_, engine_, plugins_);
  SetChildWindow(content);
  // `this` is the user data that showOnFirstFrame casts back, so the window must outlive the
  // engine's callback.
  api_.setNextFrameCallback(engine_, &EngineWindow::showOnFirstFrame, this);
  api_.forceRedraw(view_controller);
  return true;
}

void EngineWindow::showOnFirstFrame(void* self) { static_cast<EngineWindow*>(self)->ShowNormal(); }

void EngineWindow::OnDestroyed() {
  releaseViewController();
  Win32Window::OnDestroyed();
}

MessageResult EngineWindow::HandleMessage(NativeWindow window, unsigned message, WParam wparam,
                                          LParam lparam) {
  if (view_controller != nullptr) {
    MessageResult result = 0;
    if (api_.handleTopLevelMessage(view_controller, window, message, wparam, lparam, &result)) {
      return result;
    }
    // A font change reaches the engine only when it did not handle the message itself. The message
    // then still goes on to the base window.
    if (message == message::kFontChange) api_.reloadSystemFonts(engine_);
  }
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

int RunEngineWindow(WindowPlatform& platform, EngineApi& api, const ProjectSettings& project,
                    std::array<PluginEntry, 7> plugins) {
  EngineWindow window(platform, api, project, plugins);
  // If creation fails, no loop runs and the exit code is 1.
  if (!window.CreateNativeWindow(L"Orvane", 80, 60, 1440, 900)) return 1;
  window.SetQuitWhenClosed(true);
  platform.runMessageLoop();
  return 0;
}

}  // namespace orvane::runner
