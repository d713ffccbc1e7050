#pragma once

#include <functional>

class QObject;

namespace orvane {

class PlaybackController;

// While the mini player shows, a scrolled page leaves this much room free at its end, so that a
// scroll can bring its last controls clear of the card.
inline constexpr int kMiniPlayerRoom = 220;

// Calls `apply` at once with the room the page leaves at its end (none, or kMiniPlayerRoom while
// the mini player shows), then each time the mini player shows or goes, as long as `context`
// lives. `playback` may be null: no room then.
void followMiniPlayerRoom(QObject* context, PlaybackController* playback,
                          std::function<void(int)> apply);

}  // namespace orvane
