#pragma once

#include <QDBusConnection>

#include <memory>

#include "player/playback_controller.h"
#include "player/player_core.h"

namespace orvane {

class ScreenKeepAwake;
class StateScope;
class WatchHistory;

// The player's objects over the app's state, made once at boot in dependency order: the
// display's keep-awake request, the one writer of history entries and the one playback session.
// A full-screen player's core takes its dependencies from here. The session ends when the
// profile it plays from is removed.
class PlayerRoot {
 public:
  struct Inputs {
    // The engines of PlayerSession when none is given.
    PlaybackController::EngineFactory makeEngine;
    QDBusConnection bus = QDBusConnection::sessionBus();
  };

  PlayerRoot(StateScope& state, Inputs inputs);
  ~PlayerRoot();
  PlayerRoot(const PlayerRoot&) = delete;
  PlayerRoot& operator=(const PlayerRoot&) = delete;

  ScreenKeepAwake& screenKeepAwake() const { return *keepAwake_; }
  PlaybackController& playbackController() const { return *playback_; }
  // Every history entry of what was watched is written through it.
  WatchHistory& watchHistory() const { return *watchHistory_; }
  // What a full-screen player's core takes; for whoever builds the player screen.
  PlayerCore::Deps playerCoreDeps() const;

 private:
  // Playback from a profile that was removed stops, the mini player's too.
  void stopIfProfileGone();

  StateScope& state_;
  std::unique_ptr<ScreenKeepAwake> keepAwake_;
  std::unique_ptr<WatchHistory> watchHistory_;
  std::unique_ptr<PlaybackController> playback_;
};

}  // namespace orvane
