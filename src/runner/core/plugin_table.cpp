/*
 * Pairs each native plugin's registration function with its registrar name in one fixed order.
 * RegisterAllPlugins then walks such a table, asks the engine for a registrar per entry and calls
 * the function with it.
 */
#include "plugin_table.h"

namespace orvane::runner {

std::array<PluginEntry, 7> orderedPluginTable(const PluginFunctions& f) {
  return {{
      {"FirebaseCorePlugin", f.firebaseCore},
      {"SecureStoragePlugin", f.secureStorage},
      {"MediaLibrariesPlugin", f.mediaLibraries},
      {"VideoOutputPlugin", f.videoOutput},
      {"ScreenBrightnessPlugin", f.screenBrightness},
      {"UrlLauncherPlugin", f.urlLauncher},
      {"VolumeControllerPlugin", f.volumeController},
  }};
}

std::vector<std::string> RegisterAllPlugins(EngineApi& api, EngineHandle engine,
                                            std::span<const PluginEntry> table) {
  std::vector<std::string> skipped;
  for (const PluginEntry& plugin : table) {
    PluginRegistrar registrar = api.pluginRegistrar(engine, plugin.registrarName);
    // An entry with no function still gets a registrar request first, and either gap puts its name
    // in the returned list.
    if (registrar == nullptr || plugin.registerWith == nullptr) {
      skipped.emplace_back(plugin.registrarName);
      continue;
    }
    plugin.registerWith(registrar);
  }
  return skipped;
}

}  // namespace orvane::runner
