#pragma once

#include "features/player/providers/playback_controller.h"
#include "shared/providers/app_scope.h"

namespace orvane {

// The app's playback session, made on first use with the engines of PlayerSession.
extern const Provider<NotifierNode<PlaybackController>> playbackControllerProvider;


}  // namespace orvane
