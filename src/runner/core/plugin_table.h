#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine_api.h"

namespace orvane::runner {

using RegisterPluginFunction = void (*)(PluginRegistrar registrar);

struct PluginEntry {
  const char* registrarName;
  RegisterPluginFunction registerWith;
};

// The registration functions of the native plugins, one per plugin library.
struct PluginFunctions {
  RegisterPluginFunction firebaseCore;
  RegisterPluginFunction secureStorage;
  RegisterPluginFunction mediaLibraries;
  RegisterPluginFunction videoOutput;
  RegisterPluginFunction screenBrightness;
  RegisterPluginFunction urlLauncher;
  RegisterPluginFunction volumeController;
};

// The plugins in the order they are registered, each under its registrar name.
std::array<PluginEntry, 7> orderedPluginTable(const PluginFunctions& functions);

// Registers each plugin in table order. A plugin the engine gives no registrar for is skipped,
// never called with an empty registrar; the skipped registrar names are returned.
std::vector<std::string> RegisterAllPlugins(EngineApi& api, EngineHandle engine,
                                            std::span<const PluginEntry> table);

}  // namespace orvane::runner
