/*
 * Keeps one session flag behind PlaybackController's static accessors and registers the provider
 * that makes the controller.
 */
#include "features/player/playback_controller.h"

namespace orvane {

namespace {
// One flag for the whole process, shared by every controller rather than held per instance.
bool sessionActiveFlag = false;
}  // namespace

bool PlaybackController::sessionActive() { return sessionActiveFlag; }
void PlaybackController::setSessionActive(bool active) { sessionActiveFlag = active; }

// The factory ignores its AppScope and makes a new PlaybackController under the name
// "playbackController".
const Provider<NotifierNode<PlaybackController>> playbackControllerProvider =
    notifierProvider<PlaybackController>(
        "playbackController", [](AppScope&) { return std::make_unique<PlaybackController>(); });

}  // namespace orvane
