#pragma once

#include <memory>

#include "core/platform/app_lifecycle.h"
#include "core/platform/screen_keep_awake.h"
#include "shared/providers/app_scope.h"
#include "shared/providers/playback_activity.h"

namespace orvane {

// Whether the playback session holds an engine; set by the session, read by the catalogue.
extern const Provider<ValueNode<std::shared_ptr<PlaybackActivity>>> playbackActivityProvider;
// The app's lifecycle notifications, reported by whoever watches the app's window.
extern const Provider<ValueNode<std::shared_ptr<AppLifecycle>>> appLifecycleProvider;
// The display's keep-awake request on the session bus.
extern const Provider<ValueNode<std::shared_ptr<ScreenKeepAwake>>> screenKeepAwakeProvider;

}  // namespace orvane
