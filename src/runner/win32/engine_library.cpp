/*
 * Puts the engine interface on top of the engine library's C functions. Each method turns the
 * opaque handles it gets into the library's own reference types, using the two casts below or an
 * inline one for views, and forwards the call unchanged. No state is kept here. createEngine and
 * createViewController make the objects and the destroy methods end them, and a controller is made
 * from a handle that createEngine returned.
 */
#ifdef _WIN32

#include "engine_library.h"

#include "orvane_engine.h"

namespace orvane::runner {

namespace {
orvane_engine_ref engineRef(EngineHandle h) { return static_cast<orvane_engine_ref>(h); }
orvane_view_controller_ref controllerRef(ViewControllerHandle h) {
  return static_cast<orvane_view_controller_ref>(h);
}
}  // namespace

EngineHandle EngineLibrary::createEngine(const ProjectSettings& project) {
  // The engine copies what it keeps; these only live for the call.
  const EngineArgumentArray arguments(project.entryArguments);
  // Zero-initialised, so any property not set below reaches the engine as null or zero.
  orvane_engine_properties props{};
  props.assets_path = project.assetsPath.c_str();
  props.icu_data_path = project.icuDataPath.c_str();
  props.app_library_path = project.appLibraryPath.c_str();
  // An empty entry point name goes to the engine as null, not as an empty string.
  props.entry_point = project.entryPointName.empty() ? nullptr : project.entryPointName.c_str();
  // The count and the pointers come from arguments, which holds them only until this function
  // returns.
  props.argument_count = arguments.count();
  props.arguments = arguments.data();
  props.gpu_preference = project.gpuPreference;
  props.ui_thread_policy = project.uiThreadPolicy;
  return orvane_engine_create(&props);
}

ViewControllerHandle EngineLibrary::createViewController(int width, int height,
                                                         EngineHandle engine) {
  return orvane_view_controller_create(width, height, engineRef(engine));
}

ViewHandle EngineLibrary::controllerView(ViewControllerHandle controller) {
  return orvane_view_controller_view(controllerRef(controller));
}

NativeWindow EngineLibrary::viewNativeWindow(ViewHandle view) {
  return orvane_view_native_window(static_cast<orvane_view_ref>(view));
}

PluginRegistrar EngineLibrary::pluginRegistrar(EngineHandle engine, const char* name) {
  return orvane_engine_plugin_registrar(engineRef(engine), name);
}

void EngineLibrary::setNextFrameCallback(EngineHandle engine, NextFrameCallback callback,
                                         void* userData) {
  orvane_engine_set_next_frame_callback(engineRef(engine), callback, userData);
}

void EngineLibrary::forceRedraw(ViewControllerHandle controller) {
  orvane_view_controller_force_redraw(controllerRef(controller));
}

bool EngineLibrary::handleTopLevelMessage(ViewControllerHandle controller, NativeWindow window,
                                          unsigned message, WParam wparam, LParam lparam,
                                          MessageResult* result) {
  LRESULT out = 0;
  const bool handled = orvane_view_controller_handle_top_level_message(
      controllerRef(controller), static_cast<HWND>(window), message, wparam, lparam, &out);
  // The caller's result is written only when the engine took the message, so on false it keeps
  // whatever the caller put there.
  if (handled) *result = out;
  return handled;
}

void EngineLibrary::reloadSystemFonts(EngineHandle engine) {
  orvane_engine_reload_system_fonts(engineRef(engine));
}

void EngineLibrary::destroyViewController(ViewControllerHandle controller) {
  orvane_view_controller_destroy(controllerRef(controller));
}

void EngineLibrary::destroyEngine(EngineHandle engine) { orvane_engine_destroy(engineRef(engine)); }

}  // namespace orvane::runner

#endif  // _WIN32
