/*
 * Owns the media engine and video output behind both the fullscreen and the mini player, and
 * publishes the session as a snapshot. acquire makes the engine on demand and queues the switch to
 * fullscreen; stopping detaches the engine, saves progress where allowed and disposes of it. A
 * generation counter, bumped by acquire, stop, shrink and expand, makes queued snapshot writes
 * that were overtaken do nothing. A small stream state (none, opening, shown) follows whether a
 * picture is on screen, fed by the engine's signals and by its setters.
 */
#include "player/playback_controller.h"

#include <algorithm>
#include <utility>

#include <QPointer>

#include "core/utils/background.h"
#include "core/utils/clock.h"
#include "core/utils/guarded_task.h"
#include "core/utils/log.h"
#include "player/screen_keep_awake.h"
#include "player/watch_history.h"
#include "state/playback_activity.h"
#include "state/setting_controllers.h"

namespace orvane {

PlaybackController::PlaybackController(Deps deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
  // Lifecycle changes pause playback when the window goes inactive or to the background.
  connect(&deps_.lifecycle, &AppLifecycle::stateChanged, this,
          &PlaybackController::didChangeAppLifecycleState);
}

PlaybackController::~PlaybackController() {
  // Detaching drops the video output while the engine still lives; the engine is then disposed
  // without waiting, as the controller is going away.
  Detached detached = detachSession();
  fireAndForget(disposeEngine(std::move(detached.player)), "closing the engine");
}

void PlaybackController::setState(PlaybackSnapshot state) {
  state_ = std::move(state);
  Q_EMIT snapshotChanged();
}

void PlaybackController::ensurePlayer() {
  if (player_ && videoController_) return;
  player_ = deps_.makeEngine(deps_.bufferProfile.state());
  deps_.activity.setSessionActive(true);
  const bool hardware = deps_.hwDecode.state() && !softDecode_;
  videoController_ = std::make_unique<VideoController>(*player_, hardware);
  // The old link goes first, so a replaced engine's signals no longer reach this controller.
  disconnect(playingSubscription_);
  playingSubscription_ =
      connect(player_.get(), &MediaEngine::playingChanged, this, [this](bool playing) {
        // Skips the write, and so the signal, when the engine reports what the snapshot already
        // holds.
        if (playing == state_.playing) return;
        PlaybackSnapshot next = state_;
        next.playing = playing;
        setState(std::move(next));
      });
  // Also while only the mini player shows it, nobody watching: a stream that stopped is no
  // picture to keep.
  for (const QMetaObject::Connection& c : std::exchange(streamSubscriptions_, {})) disconnect(c);
  streamSubscriptions_ << connect(player_.get(), &MediaEngine::failed, this,
                                  [this] { stream_ = StreamState::none; });
  streamSubscriptions_ << connect(player_.get(), &MediaEngine::completed, this, [this] {
    // Only the end of a live stream resets the stream state; a completed film or episode keeps it.
    if (state_.args && state_.args->item.type == ContentType::live) stream_ = StreamState::none;
  });
  // A stream that got its first picture while only the mini player showed it is shown.
  const auto arrived = [this] {
    if (stream_ == StreamState::opening) stream_ = StreamState::shown;
  };
  streamSubscriptions_ << connect(player_.get(), &MediaEngine::videoParamsChanged, this,
                                  [arrived](const VideoParams& params) {
                                    // A zero width or height carries no picture yet, so it does
                                    // not count as an arrival.
                                    if (params.width > 0 && params.height > 0) arrived();
                                  });
  streamSubscriptions_ << connect(player_.get(), &MediaEngine::audioOnlyStarted, this, arrived);
}

void PlaybackController::setPlayingAddress(std::optional<QString> address) {
  playingAddress_ = std::move(address);
  stream_ = StreamState::none;
}

void PlaybackController::setPictureShown(bool shown) {
  stream_ = shown && playingAddress_ && player_ ? StreamState::shown : StreamState::none;
}

void PlaybackController::setStreamTaken() {
  // Moves only from none to opening, so a stream already shown is not set back.
  if (playingAddress_ && player_ && stream_ == StreamState::none) stream_ = StreamState::opening;
}

void PlaybackController::setStreamFailed() { stream_ = StreamState::none; }

PlaybackController::Session PlaybackController::acquire(PlayerArgs args) {
  ensurePlayer();
  // Taken at acquire, so a later profile switch does not change whose history the stop writes to.
  if (deps_.activeProfileId) profileId_ = deps_.activeProfileId();
  const int generation = ++generation_;
  // Applied to the snapshot as it stands when the write runs, so a playing change that came in
  // between is kept.
  QMetaObject::invokeMethod(
      this,
      [this, generation, args] {
        // A stop, shrink, expand or newer acquire since this call bumped the generation, so this
        // stale fullscreen switch is dropped.
        if (generation != generation_) return;
        PlaybackSnapshot next = state_;
        next.mode = PlaybackMode::fullscreen;
        next.args = args;
        next.title = args.title;
        setState(std::move(next));
      },
      Qt::QueuedConnection);
  runDetached(holdScreenOn());
  return {videoController_.get(), player_.get()};
}

QCoro::Task<void> PlaybackController::stop() { return stopSession(true); }

QCoro::Task<void> PlaybackController::stopSession(bool save) {
  std::optional<WatchHistory::Watched> watched;
  qint64 position = 0;
  qint64 duration = 0;
  // Progress is saved only when asked, with an engine and a session, and never for live channels.
  if (save && player_ && state_.args && state_.args->item.type != ContentType::live) {
    const PlayerArgs& args = *state_.args;
    position = player_->positionMs();
    duration = player_->durationMs();
    // Position and duration are read before the detach below; an entry is built only when
    // resumeUnreached is false.
    if (!WatchHistory::resumeUnreached(args.startPositionMs, position))
      watched =
          WatchHistory::Watched{args.item, args.title, args.streamUrl, std::nullopt, profileId_};
  }
  // The engine leaves the session before the first wait, so an acquire meanwhile makes a new one
  // instead of reusing this one; the new generation drops that acquire's queued write only when
  // it came before this stop.
  ++generation_;
  Detached detached = detachSession();
  // Cleared before any wait, so views see the session end at once.
  setState(PlaybackSnapshot{});
  levels_ = PlayerLevels{};
  runDetached(deps_.keepAwake.release());
  // A failed save is swallowed, so the engine below is disposed either way.
  try {
    if (watched) {
      QCoro::Task<void> saving = deps_.watchHistory.saveProgress(
          std::move(*watched), position, duration, WatchHistory::Moment::closing);
      co_await std::move(saving);
    }
  } catch (...) {
    // A history that is gone takes no entry; the engine goes all the same.
  }
  co_await disposeEngine(std::move(detached.player));
}

PlaybackController::Detached PlaybackController::detachSession() {
  Detached detached;
  // Marked inactive first, then every signal link is cut so the engine's late signals cannot touch
  // the cleared state.
  deps_.activity.setSessionActive(false);
  disconnect(playingSubscription_);
  for (const QMetaObject::Connection& c : std::exchange(streamSubscriptions_, {})) disconnect(c);
  playingAddress_.reset();
  stream_ = StreamState::none;
  profileId_.reset();
  detached.videoController = std::move(videoController_);
  detached.player = std::move(player_);
  // The output's render context goes while its engine still lives.
  detached.videoController.reset();
  return detached;
}

QCoro::Task<void> PlaybackController::disposeEngine(std::unique_ptr<MediaEngine> player) {
  if (!player) co_return;
  try {
    co_await player->dispose();
  } catch (...) {
    // Logged, not rethrown, so callers that run this unawaited see no exception.
    qCWarning(lcPlayer, "closing the engine failed: %s",
              qUtf8Printable(failureText(std::current_exception())));
  }
}

void PlaybackController::shrinkToMini() {
  if (!player_ || !state_.args) return;
  // Voids a queued fullscreen switch from acquire or a queued close, either of which would
  // otherwise undo this.
  ++generation_;
  PlaybackSnapshot next = state_;
  next.mode = PlaybackMode::mini;
  // A null point, so a place the card had in an earlier mini session does not carry over.
  next.miniOffset = QPointF();
  setState(std::move(next));
  runDetached(holdScreenOn());
}

void PlaybackController::expandToFullscreen() {
  if (!state_.args) return;
  ++generation_;
  PlaybackSnapshot next = state_;
  next.mode = PlaybackMode::fullscreen;
  setState(std::move(next));
  runDetached(holdScreenOn());
  deps_.clock.callLater(std::chrono::milliseconds(250), this,
                        [this] { runDetached(holdScreenOn()); });
}

void PlaybackController::setMiniOffset(QPointF offset) {
  PlaybackSnapshot next = state_;
  next.miniOffset = offset;
  setState(std::move(next));
}

void PlaybackController::setAppBrightness(double brightness) {
  // E.g. 0 becomes 0.05 and 1.4 becomes 1.
  appBrightness_ = std::clamp(brightness, 0.05, 1.0);
  Q_EMIT appBrightnessChanged();
}

void PlaybackController::resetAppBrightness() {
  if (!appBrightness_) return;
  appBrightness_.reset();
  Q_EMIT appBrightnessChanged();
}

QCoro::Task<void> PlaybackController::togglePlay() {
  QPointer<MediaEngine> player(player_.get());
  if (player) co_await player->playOrPause();
}

void PlaybackController::updateSessionMeta(PlayerArgs args, QString title) {
  PlaybackSnapshot next = state_;
  next.args = std::move(args);
  next.title = std::move(title);
  setState(std::move(next));
}

void PlaybackController::onFullscreenClosed(bool keepMini) {
  // Captured so that a shrink, expand, stop or acquire before the queued call runs cancels it.
  const int generation = generation_;
  QMetaObject::invokeMethod(
      this,
      [this, generation, keepMini] {
        if (generation != generation_) return;
        if (!keepMini) {
          // Ends the session without writing progress, unlike stop.
          runDetached(stopSession(false));
        } else if (state_.mode == PlaybackMode::fullscreen) {
          PlaybackSnapshot next = state_;
          next.mode = PlaybackMode::mini;
          setState(std::move(next));
        }
      },
      Qt::QueuedConnection);
}

QCoro::Task<void> PlaybackController::holdScreenOn() {
  try {
    co_await deps_.keepAwake.hold();
  } catch (...) {
    qCWarning(lcPlayer, "keeping the screen on failed: %s",
              qUtf8Printable(failureText(std::current_exception())));
  }
}

void PlaybackController::didChangeAppLifecycleState(AppLifecycleState state) {
  // Inactive and background states only pause a playing engine; resumed does nothing, so playback
  // does not restart by itself.
  switch (state) {
    case AppLifecycleState::inactive:
      fireAndForget(pauseAudioOnly(), "pausing for an inactive window");
      break;
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden:
    case AppLifecycleState::detached:
      fireAndForget(onEnterBackground(), "pausing for the background");
      break;
    case AppLifecycleState::resumed:
      break;
  }
}

QCoro::Task<void> PlaybackController::pauseAudioOnly() {
  QPointer<MediaEngine> player(player_.get());
  if (player && player->isPlaying()) co_await player->pause();
}

QCoro::Task<void> PlaybackController::onEnterBackground() {
  // A background pause already under way makes further ones do nothing until it finishes.
  if (backgrounding_) co_return;
  backgrounding_ = true;
  QPointer<PlaybackController> self(this);
  try {
    co_await pauseAudioOnly();
  } catch (...) {
    qCWarning(lcPlayer, "pausing for the background failed: %s",
              qUtf8Printable(failureText(std::current_exception())));
  }
  // The guard tells whether the controller outlived the wait before the flag is cleared.
  if (self) backgrounding_ = false;
}

}  // namespace orvane
