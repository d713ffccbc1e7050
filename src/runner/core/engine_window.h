#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine_api.h"
#include "plugin_table.h"
#include "project_settings.h"
#include "win32_window.h"

namespace orvane::runner {

// The top-level window that hosts the engine's view. It stays hidden until the engine has drawn
// its first frame; destroying the native window shuts the engine down.
class EngineWindow : public Win32Window {
 public:
  EngineWindow(WindowPlatform& platform, EngineApi& api, const ProjectSettings& project,
               std::array<PluginEntry, 7> plugins);
  ~EngineWindow() override;

  MessageResult HandleMessage(NativeWindow window, unsigned message, WParam wparam,
                              LParam lparam) override;
  bool OnCreated() override;
  void OnDestroyed() override;

  // Registrar names of plugins that had to be skipped at the last creation.
  const std::vector<std::string>& skippedPlugins() const { return skipped_plugins_; }

 private:
  static void showOnFirstFrame(void* self);
  void releaseViewController();

  EngineApi& api_;
  ProjectSettings project;
  std::array<PluginEntry, 7> plugins_;
  ViewControllerHandle view_controller = nullptr;
  EngineHandle engine_ = nullptr;
  std::vector<std::string> skipped_plugins_;
};

// Start-up after the process set-up: opens the window titled "Orvane" at (80, 60), 1440 x 900
// in 96-DPI units, and runs the message loop until the window is closed. Returns the exit code:
// 0 after a normal close, 1 when the window could not be made.
int RunEngineWindow(WindowPlatform& platform, EngineApi& api, const ProjectSettings& project,
                    std::array<PluginEntry, 7> plugins);

}  // namespace orvane::runner
