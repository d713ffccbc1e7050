// C interface of the engine library the runner hosts, and of the native plugin libraries.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#ifdef ORVANE_ENGINE_BUILDING
// Defined while building the library so these functions are exported; users of the header import
// them instead.
#define ORVANE_ENGINE_EXPORT __declspec(dllexport)
#else
#define ORVANE_ENGINE_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Opaque handles that callers only pass back to these functions.
typedef struct orvane_engine* orvane_engine_ref;
typedef struct orvane_view_controller* orvane_view_controller_ref;
typedef struct orvane_view* orvane_view_ref;
typedef struct orvane_plugin_registrar* orvane_plugin_registrar_ref;
// Called with the user_data given alongside it.
typedef void (*orvane_next_frame_callback)(void* user_data);

// Creation parameters. engine_standin.cpp copies the strings and arguments, so they need only last
// through orvane_engine_create.
typedef struct {
  const wchar_t* assets_path;
  const wchar_t* icu_data_path;
  const wchar_t* app_library_path;
  const char* entry_point;  // NULL: the app library's default entry
  int argument_count;
  const char* const* arguments;  // NULL when argument_count is 0
  int32_t gpu_preference;
  int32_t ui_thread_policy;
} orvane_engine_properties;

// In engine_standin.cpp, NULL when props or its app_library_path is NULL.
ORVANE_ENGINE_EXPORT orvane_engine_ref orvane_engine_create(const orvane_engine_properties* props);
ORVANE_ENGINE_EXPORT bool orvane_engine_destroy(orvane_engine_ref engine);
// A registrar owned by the engine, valid until the engine is destroyed; NULL for a NULL engine or
// name.
ORVANE_ENGINE_EXPORT orvane_plugin_registrar_ref
orvane_engine_plugin_registrar(orvane_engine_ref engine, const char* name);
// One pending callback, run once after the next frame is drawn.
ORVANE_ENGINE_EXPORT void orvane_engine_set_next_frame_callback(orvane_engine_ref engine,
                                                                orvane_next_frame_callback callback,
                                                                void* user_data);
ORVANE_ENGINE_EXPORT void orvane_engine_reload_system_fonts(orvane_engine_ref engine);

// Takes the engine over on success; NULL on failure, leaving the engine with the caller.
ORVANE_ENGINE_EXPORT orvane_view_controller_ref
orvane_view_controller_create(int width, int height, orvane_engine_ref engine);
// Destroys the view and, with it, the engine the controller took over.
ORVANE_ENGINE_EXPORT void orvane_view_controller_destroy(orvane_view_controller_ref controller);
ORVANE_ENGINE_EXPORT orvane_view_ref
orvane_view_controller_view(orvane_view_controller_ref controller);
ORVANE_ENGINE_EXPORT void orvane_view_controller_force_redraw(
    orvane_view_controller_ref controller);
// Returns whether the controller handled the message and, if so, its result in result; on false
// the caller handles it.
ORVANE_ENGINE_EXPORT bool orvane_view_controller_handle_top_level_message(
    orvane_view_controller_ref controller, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
    LRESULT* result);
// The child window the runner reparents into its top-level window.
ORVANE_ENGINE_EXPORT HWND orvane_view_native_window(orvane_view_ref view);

// Effective DPI of a monitor, 96 when it cannot be read.
ORVANE_ENGINE_EXPORT UINT orvane_monitor_dpi(HMONITOR monitor);
ORVANE_ENGINE_EXPORT void orvane_resync_output_streams(void);

// Registration functions of the native plugins, one per plugin library.
ORVANE_ENGINE_EXPORT void orvane_firebase_core_plugin_register(orvane_plugin_registrar_ref r);
ORVANE_ENGINE_EXPORT void orvane_secure_storage_plugin_register(orvane_plugin_registrar_ref r);
ORVANE_ENGINE_EXPORT void orvane_media_libraries_plugin_register(orvane_plugin_registrar_ref r);
ORVANE_ENGINE_EXPORT void orvane_video_output_plugin_register(orvane_plugin_registrar_ref r);
ORVANE_ENGINE_EXPORT void orvane_screen_brightness_plugin_register(orvane_plugin_registrar_ref r);
ORVANE_ENGINE_EXPORT void orvane_url_launcher_plugin_register(orvane_plugin_registrar_ref r);
ORVANE_ENGINE_EXPORT void orvane_volume_controller_plugin_register(orvane_plugin_registrar_ref r);

#ifdef __cplusplus
}
#endif
