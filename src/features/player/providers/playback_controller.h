#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

#include <optional>

#include "shared/models/player_args.h"
#include "shared/providers/app_scope.h"

namespace orvane {

enum class PlaybackMode { idle, mini, fullscreen };

// What the one playback session shows, as the app outside the player sees it.
struct PlaybackSnapshot {
  PlaybackMode mode = PlaybackMode::idle;
  std::optional<PlayerArgs> args{};  // none while idle
  QString title{};
  bool playing = false;
  QPointF miniOffset{};
};

// The one playback session of the app. Its state is the snapshot; the player replaces it whole.
class PlaybackController : public QObject {
  Q_OBJECT
 public:
  explicit PlaybackController(QObject* parent = nullptr) : QObject(parent) {}

  const PlaybackSnapshot& state() const { return state_; }

 Q_SIGNALS:
  void changed();

 protected:
  void setState(PlaybackSnapshot state) {
    state_ = std::move(state);
    Q_EMIT changed();
  }

 private:
  PlaybackSnapshot state_;
};

extern const Provider<NotifierNode<PlaybackController>> playbackControllerProvider;

}  // namespace orvane
