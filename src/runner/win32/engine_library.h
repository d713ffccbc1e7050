/*
 * Declares the Windows-only EngineApi that calls the engine library directly. Each method
 * overrides one of the interface, so code written against EngineApi can be handed an instance of
 * it.
 */
#pragma once

#ifdef _WIN32

#include "engine_api.h"

namespace orvane::runner {

// EngineApi over the engine library's C functions.
class EngineLibrary : public EngineApi {
 public:
  EngineHandle createEngine(const ProjectSettings& project) override;
  ViewControllerHandle createViewController(int width, int height, EngineHandle engine) override;
  ViewHandle controllerView(ViewControllerHandle controller) override;
  NativeWindow viewNativeWindow(ViewHandle view) override;
  PluginRegistrar pluginRegistrar(EngineHandle engine, const char* name) override;
  void setNextFrameCallback(EngineHandle engine, NextFrameCallback callback,
                            void* userData) override;
  void forceRedraw(ViewControllerHandle controller) override;
  // Returns true only when the engine handled the message, and only then fills result.
  bool handleTopLevelMessage(ViewControllerHandle controller, NativeWindow window, unsigned message,
                             WParam wparam, LParam lparam, MessageResult* result) override;
  void reloadSystemFonts(EngineHandle engine) override;
  void destroyViewController(ViewControllerHandle controller) override;
  void destroyEngine(EngineHandle engine) override;
};

}  // namespace orvane::runner

#endif  // _WIN32
