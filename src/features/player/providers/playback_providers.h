#pragma once

#include "features/player/providers/playback_controller.h"
#include "features/player/providers/player_core.h"
#include "features/player/providers/screen_keep_awake.h"
#include "shared/providers/app_scope.h"

namespace orvane {

// The display's keep-awake request on the session bus.
extern const Provider<ValueNode<std::shared_ptr<ScreenKeepAwake>>> screenKeepAwakeProvider;

// The app's playback session, made on first use with the engines of PlayerSession.
extern const Provider<NotifierNode<PlaybackController>> playbackControllerProvider;

// What a full-screen player's core takes, from the app's providers; for whoever builds the player
// screen.
PlayerCore::Deps playerCoreDeps(AppScope& scope);

}  // namespace orvane
