#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/platform/app_lifecycle.h"
#include "engine/media_engine.h"
#include "engine/video_controller.h"
#include "models/player_args.h"

namespace orvane {

class BoolSettingController;
class BufferProfileController;
class Clock;
class PlaybackActivity;
class ScreenKeepAwake;
class WatchHistory;

enum class PlaybackMode { idle, mini, fullscreen };

// How the one playback session is shown, as the app outside the player sees it.
struct PlaybackSnapshot {
  PlaybackMode mode = PlaybackMode::idle;
  std::optional<PlayerArgs> args{};  // none while idle
  QString title{};
  bool playing = false;
  QPointF miniOffset{};  // top-left of the mini player card; zero for its default place
};

// What the viewer set on the session's engine: the full-screen player shows it and the engine
// gets it at every open, so a player that takes the engine over shows what it does.
struct PlayerLevels {
  double rate = 1.0;
  double volume = 100;  // 0..100, before the audio boost
  double volumeBeforeMute = 100;
  bool muted = false;
};

// The app's one playback session: the engine, the picture output bound to it, and the snapshot
// of how it is shown. The full-screen player takes it (acquire) and hands it on when it closes
// (onFullscreenClosed); the mini player, the settings and multiview end it (stop). The engine
// lives from the first acquire until stop or the controller's end; every acquire in between
// reuses it. Deferred writes carry the generation they were made in and are dropped once a
// newer acquire, shrink, expand or stop has run. Everything runs on the UI thread.
class PlaybackController : public QObject {
  Q_OBJECT
 public:
  using EngineFactory = std::function<std::unique_ptr<MediaEngine>(const QString& bufferProfile)>;

  struct Deps {
    EngineFactory makeEngine;  // PlayerSession::createPlayer in the app
    const BufferProfileController& bufferProfile;
    const BoolSettingController& hwDecode;
    WatchHistory& watchHistory;
    PlaybackActivity& activity;
    ScreenKeepAwake& keepAwake;
    AppLifecycle& lifecycle;
    Clock& clock;
    // The playlist profile active now, if any; the session remembers the one it plays from.
    std::function<std::optional<QString>()> activeProfileId = {};
  };

  // What acquire hands the full-screen player.
  struct Session {
    VideoController* videoController = nullptr;
    MediaEngine* player = nullptr;
  };

  explicit PlaybackController(Deps deps, QObject* parent = nullptr);
  ~PlaybackController() override;

  const PlaybackSnapshot& state() const { return state_; }
  PlaybackMode mode() const { return state_.mode; }
  MediaEngine* player() const { return player_.get(); }
  VideoController* videoController() const { return videoController_.get(); }
  bool softDecode() const { return softDecode_; }
  int generation() const { return generation_; }

  // Takes the session for the full-screen player, making the engine when there is none. Fails
  // only when the engine cannot be made. The player decides whether the engine plays on as it
  // is (playingAddress, pictureShown) or opens anew.
  Session acquire(PlayerArgs args);
  const PlayerLevels& levels() const { return levels_; }
  void setLevels(PlayerLevels levels) { levels_ = levels; }
  // The address the engine was last given, as the player resolved it (never an item's id: ids
  // repeat across profiles), and whether its picture shows now. A failed stream and a live
  // stream that ended show none and are opened anew; a shown one, or one the engine has taken
  // and still opens (streamUnderWay), is kept as it is.
  const std::optional<QString>& playingAddress() const { return playingAddress_; }
  bool pictureShown() const { return stream_ == StreamState::shown; }
  bool streamUnderWay() const { return stream_ == StreamState::opening; }
  void setPlayingAddress(std::optional<QString> address);
  void setPictureShown(bool shown);
  // The engine took the playing address and opens it: its first picture (or sound) marks it
  // shown from here on, whoever shows the session then; a failure or a live end marks it lost.
  void setStreamTaken();
  // The open of the playing address failed: it is to be opened anew.
  void setStreamFailed();
  // The profile that was active when the session was last taken.
  const std::optional<QString>& profileId() const { return profileId_; }
  // Saves on-demand progress, lets the engine go and shows nothing.
  QCoro::Task<void> stop();
  void shrinkToMini();
  void expandToFullscreen();
  void setMiniOffset(QPointF offset);
  QCoro::Task<void> togglePlay();
  void updateSessionMeta(PlayerArgs args, QString title);
  // The full-screen player went away, having saved progress by the closing rule: the session
  // stays as the mini player (`keepMini`) or stops without saving again.
  void onFullscreenClosed(bool keepMini);
  // Every engine made from now on decodes in software.
  void setSoftDecode() { softDecode_ = true; }
  QCoro::Task<void> holdScreenOn();
  void didChangeAppLifecycleState(AppLifecycleState state);

  // The application's own brightness 0.05..1, drawn as black over the picture. It outlives the
  // full-screen player while the session shows as the mini player; none until a player sets it
  // (the system's own level).
  std::optional<double> appBrightness() const { return appBrightness_; }
  void setAppBrightness(double brightness);
  void resetAppBrightness();

 Q_SIGNALS:
  void snapshotChanged();
  void appBrightnessChanged();

 private:
  struct Detached {
    std::unique_ptr<MediaEngine> player;
    std::unique_ptr<VideoController> videoController;
  };

  void ensurePlayer();
  void setState(PlaybackSnapshot state);
  QCoro::Task<void> stopSession(bool save);
  // Takes the engine and its output out of the session and frees the output.
  Detached detachSession();
  static QCoro::Task<void> disposeEngine(std::unique_ptr<MediaEngine> player);
  QCoro::Task<void> pauseAudioOnly();
  QCoro::Task<void> onEnterBackground();

  Deps deps_;
  PlaybackSnapshot state_;
  std::unique_ptr<MediaEngine> player_;
  std::unique_ptr<VideoController> videoController_;
  QMetaObject::Connection playingSubscription_;
  QList<QMetaObject::Connection> streamSubscriptions_;
  enum class StreamState { none, opening, shown };
  std::optional<QString> playingAddress_;
  StreamState stream_ = StreamState::none;
  std::optional<QString> profileId_;
  bool softDecode_ = false;
  int generation_ = 0;
  bool backgrounding_ = false;
  std::optional<double> appBrightness_;
  PlayerLevels levels_;
};

}  // namespace orvane
