#pragma once

#include "native_types.h"
#include "project_settings.h"

namespace orvane::runner {

using EngineHandle = void*;
using ViewControllerHandle = void*;
using ViewHandle = void*;
using PluginRegistrar = void*;
using NextFrameCallback = void (*)(void* userData);

// The engine library's operations the runner calls. The program binds it to the library's C
// functions; tests script it.
class EngineApi {
 public:
  virtual ~EngineApi() = default;
  virtual EngineHandle createEngine(const ProjectSettings& project) = 0;
  // Takes the engine over on success; none on failure (the caller still owns the engine).
  virtual ViewControllerHandle createViewController(int width, int height, EngineHandle engine) = 0;
  virtual ViewHandle controllerView(ViewControllerHandle controller) = 0;
  virtual NativeWindow viewNativeWindow(ViewHandle view) = 0;
  virtual PluginRegistrar pluginRegistrar(EngineHandle engine, const char* name) = 0;
  virtual void setNextFrameCallback(EngineHandle engine, NextFrameCallback callback,
                                    void* userData) = 0;
  virtual void forceRedraw(ViewControllerHandle controller) = 0;
  virtual bool handleTopLevelMessage(ViewControllerHandle controller, NativeWindow window,
                                     unsigned message, WParam wparam, LParam lparam,
                                     MessageResult* result) = 0;
  virtual void reloadSystemFonts(EngineHandle engine) = 0;
  virtual void destroyViewController(ViewControllerHandle controller) = 0;
  virtual void destroyEngine(EngineHandle engine) = 0;
};

}  // namespace orvane::runner
