#include "features/player/mini_player_room.h"

#include <QObject>

#include "player/playback_controller.h"

namespace orvane {

void followMiniPlayerRoom(QObject* context, PlaybackController* playback,
                          std::function<void(int)> apply) {
  const auto room = [playback] {
    return playback && playback->mode() == PlaybackMode::mini ? kMiniPlayerRoom : 0;
  };
  apply(room());
  if (!playback) return;
  // Snapshots change often while playing: the page lays out again only when the room does.
  QObject::connect(playback, &PlaybackController::snapshotChanged, context,
                   [room, apply = std::move(apply), last = room()]() mutable {
                     if (room() == last) return;
                     last = room();
                     apply(last);
                   });
}

}  // namespace orvane
