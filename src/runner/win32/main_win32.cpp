/*
 * Starts the Windows program. It attaches a console for output, starts COM for the UI thread and
 * reads the program folder and the command line into project settings. It then runs the engine
 * window with the plugin registration table until the window's message loop ends. The exit code
 * stays 1 when no settings could be made.
 */
#ifdef _WIN32

// The system headers below need windows.h first.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <io.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine_library.h"
#include "engine_window.h"
#include "orvane_engine.h"
#include "project_settings.h"
#include "wide_to_utf8.h"
#include "win32_platform.h"

namespace {

using namespace orvane::runner;

// The command line's wide strings are read as char16_t below, which needs both types to be the
// same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

// Adapts each engine register function to the PluginRegistrar handle, so every entry of the table
// has one signature.
template <void (*Register)(orvane_plugin_registrar_ref)>
void registerPlugin(PluginRegistrar registrar) {
  Register(static_cast<orvane_plugin_registrar_ref>(registrar));
}

void AttachDebugConsole() {
  // Only when a new console could be made: stdout and stderr are then pointed at it, and both the
  // C++ streams and the engine's own streams are resynced.
  if (!AllocConsole()) return;
  if (freopen("CONOUT$", "w", stdout) == nullptr) _dup2(_fileno(stdout), 1);
  if (freopen("CONOUT$", "w", stderr) == nullptr) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
  orvane_resync_output_streams();
}

std::vector<std::string> CommandLineArgumentsUtf8() {
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  if (split == nullptr) return {};
  std::vector<const char16_t*> units;
  units.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) units.push_back(reinterpret_cast<const char16_t*>(split[i]));
  std::vector<std::string> arguments = argumentsAfterProgramName(units);
  // Freed only after the conversion, since units points into split.
  LocalFree(split);
  return arguments;
}

// The folder of this program, so the program files under "data" never come from the working
// folder; "" when the system cannot say.
std::wstring programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return programFolderOf(path);
    }
    // A result equal to the buffer size means the name was cut, so the buffer doubles from
    // MAX_PATH (260, 520, 1040, ...); past 32768 characters the folder is given up as unknown.
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) AttachDebugConsole();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  int exitCode = 1;
  if (auto project = makeProjectSettings(programFolder(), CommandLineArgumentsUtf8())) {
    const PluginFunctions plugins{
        registerPlugin<orvane_firebase_core_plugin_register>,
        registerPlugin<orvane_secure_storage_plugin_register>,
        registerPlugin<orvane_media_libraries_plugin_register>,
        registerPlugin<orvane_video_output_plugin_register>,
        registerPlugin<orvane_screen_brightness_plugin_register>,
        registerPlugin<orvane_url_launcher_plugin_register>,
        registerPlugin<orvane_volume_controller_plugin_register>,
    };
    EngineLibrary engine;
    exitCode =
        RunEngineWindow(Win32Platform::instance(), engine, *project, orderedPluginTable(plugins));
  }

  // The engine object was destroyed at the end of the block above, so COM ends after it.
  CoUninitialize();
  return exitCode;
}

#endif  // _WIN32
