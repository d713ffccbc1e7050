#include "features/player/providers/playback_controller.h"

namespace orvane {

const Provider<NotifierNode<PlaybackController>> playbackControllerProvider =
    notifierProvider<PlaybackController>(
        "playbackController", [](AppScope&) { return std::make_unique<PlaybackController>(); });

}  // namespace orvane
