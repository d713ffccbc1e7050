/*
 * Owns the app's single playback session. It creates the engine and its VideoController on demand,
 * publishes a PlaybackSnapshot that setState replaces whole, and pauses on lifecycle changes.
 * generation_ orders the work: acquire, stop, shrink and expand each bump it, and queued snapshot
 * writes carry the value they saw, so writes from calls that were overtaken are dropped. Stopping
 * detaches the engine first, clears the snapshot, saves or removes the history entry, and only
 * then disposes the engine. Background work goes through ignoreErrors, so a failed task is
 * swallowed rather than thrown.
 */
#include "features/player/providers/playback_controller.h"

#include <algorithm>

#include <QPointer>

#include "features/player/providers/screen_keep_awake.h"
#include "core/utils/clock.h"
#include "shared/providers/history_controller.h"
#include "shared/providers/playback_activity.h"
#include "shared/providers/setting_controllers.h"

namespace orvane {

namespace {

// Below this position a stop saves nothing.
constexpr qint64 kMinSaveMs = 2000;
// A resume point beyond this that the engine has not reached yet (position below the second
// value) must not be overwritten by the early position.
constexpr qint64 kResumeGuardMs = 15000;
// E.g. a resume point at 20 minutes and a stop at 3 s: the engine has not reached it, so nothing
// is saved and the old point stays.
constexpr qint64 kUnreachedMs = 10000;
// From this share on an item counts as watched to the end: it leaves the history.
constexpr double kFinishedFraction = 0.92;

// Wraps the task in a coroutine that awaits it and catches everything, then drops the wrapper, so
// callers never wait on it or see its errors.
void ignoreErrors(QCoro::Task<void> task) {
  [](QCoro::Task<void> t) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (...) {
    }
  }(std::move(task));
}

}  // namespace

PlaybackController::PlaybackController(Deps deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
  // Lifecycle changes arrive here for the controller's whole lifetime.
  connect(&deps_.lifecycle, &AppLifecycle::stateChanged, this,
          &PlaybackController::didChangeAppLifecycleState);
}

PlaybackController::~PlaybackController() {
  // The destructor cannot wait, so it detaches at once and disposes the engine without awaiting.
  Detached detached = detachSession();
  ignoreErrors(disposeEngine(std::move(detached.player)));
}

void PlaybackController::setState(PlaybackSnapshot state) {
  state_ = std::move(state);
  Q_EMIT snapshotChanged();
}

void PlaybackController::ensurePlayer() {
  // Both are needed; when either is missing, a new engine and output are built, using the current
  // buffer profile.
  if (player_ && videoController_) return;
  player_ = deps_.makeEngine(deps_.bufferProfile.state());
  deps_.activity.setSessionActive(true);
  // Hardware decoding is used only when the setting allows it and softDecode_ is not set.
  const bool hardware = deps_.hwDecode.state() && !softDecode_;
  videoController_ = std::make_unique<VideoController>(*player_, hardware);
  // Drops the subscription to any earlier engine so that only the current one can change
  // `playing`.
  disconnect(playingSubscription_);
  playingSubscription_ =
      connect(player_.get(), &MediaEngine::playingChanged, this, [this](bool playing) {
        // Equal values return early, which avoids a snapshot change and signal for nothing.
        if (playing == state_.playing) return;
        PlaybackSnapshot next = state_;
        next.playing = playing;
        setState(std::move(next));
      });
}

PlaybackController::Session PlaybackController::acquire(PlayerArgs args) {
  ensurePlayer();
  // Same media is decided by item id alone, so a new PlayerArgs for the same item keeps the
  // running engine.
  const bool sameMedia = state_.args && state_.args->item.id == args.item.id;
  const int generation = ++generation_;
  // Applied to the snapshot as it stands when the write runs, so a playing change that came in
  // between is kept.
  QMetaObject::invokeMethod(
      this,
      [this, generation, args] {
        // A stop, shrink or expand after this acquire bumped the generation, so this write is
        // stale.
        if (generation != generation_) return;
        PlaybackSnapshot next = state_;
        next.mode = PlaybackMode::fullscreen;
        next.args = args;
        next.title = args.title;
        setState(std::move(next));
      },
      Qt::QueuedConnection);
  const bool reused = sameMedia && player_;
  // A reused engine that was paused resumes; a new one is left for the caller to start.
  if (reused && !player_->isPlaying()) ignoreErrors(player_->play());
  ignoreErrors(holdScreenOn());
  // Raw pointers to objects the controller owns; detachSession releases them, so they are valid
  // only until then.
  return {videoController_.get(), player_.get(), reused};
}

QCoro::Task<void> PlaybackController::stop() { return stopSession(true); }

QCoro::Task<void> PlaybackController::stopSession(bool save) {
  std::optional<WatchProgress> entry;
  std::optional<QString> finishedId;
  // Live items and stops with `save` false record no progress.
  if (save && player_ && state_.args && state_.args->item.type != ContentType::live) {
    const PlayerArgs& args = *state_.args;
    const qint64 position = player_->positionMs();
    const qint64 duration = player_->durationMs();
    const bool unreachedResume =
        args.startPositionMs && *args.startPositionMs > kResumeGuardMs && position < kUnreachedMs;
    if (position >= kMinSaveMs && !unreachedResume) {
      // E.g. 5,520,000 of 6,000,000 ms is 0.92, so the entry is removed. An unknown duration (0)
      // never counts as finished and is saved with durationMs 0.
      if (duration > 0 && double(position) / double(duration) >= kFinishedFraction) {
        // Watched to the end: an older entry must not stay behind in the history.
        finishedId = args.item.id;
      } else {
        WatchProgress p;
        p.id = args.item.id;
        p.type = args.item.type;
        p.title = args.title;
        p.positionMs = position;
        p.durationMs = duration > 0 ? duration : 0;
        p.updatedAt = deps_.clock.now();
        // Cover first, then logo, else an empty image.
        p.imageUrl = args.item.cover  ? args.item.cover
                     : args.item.logo ? args.item.logo
                                      : QString();
        // A stream URL given in the args wins over the item's own URL.
        p.streamUrl = args.streamUrl ? args.streamUrl : std::optional<QString>(args.item.streamUrl);
        p.streamId = args.item.streamId;
        p.containerExtension = args.item.containerExtension;
        p.categoryId = args.item.categoryId;
        entry = std::move(p);
      }
    }
  }
  // The engine leaves the session before the first wait, so an acquire meanwhile makes a new one
  // instead of reusing this one; the new generation drops that acquire's queued write only when
  // it came before this stop.
  ++generation_;
  Detached detached = detachSession();
  // The snapshot goes idle and the screen lock is released before any wait, so the UI does not
  // hang on the history write.
  setState(PlaybackSnapshot{});
  ignoreErrors(deps_.keepAwake.release());
  HistoryController& history = deps_.history;
  try {
    if (entry) {
      QCoro::Task<void> saving = history.save(*entry);
      co_await std::move(saving);
    } else if (finishedId) {
      QCoro::Task<void> removing = history.remove(*finishedId);
      co_await std::move(removing);
    }
  } catch (...) {
    // A history that is gone takes no entry; the engine goes all the same.
  }
  // Disposal runs after the history step whether that step succeeded or threw.
  co_await disposeEngine(std::move(detached.player));
}

PlaybackController::Detached PlaybackController::detachSession() {
  Detached detached;
  // Disconnecting the signal keeps a dying engine from writing `playing` into the next snapshot.
  deps_.activity.setSessionActive(false);
  disconnect(playingSubscription_);
  detached.videoController = std::move(videoController_);
  detached.player = std::move(player_);
  // The output's render context goes while its engine still lives.
  detached.videoController.reset();
  return detached;
}

QCoro::Task<void> PlaybackController::disposeEngine(std::unique_ptr<MediaEngine> player) {
  // A session that never built an engine has nothing to dispose; errors from dispose are
  // swallowed.
  if (!player) co_return;
  try {
    co_await player->dispose();
  } catch (...) {
  }
}

void PlaybackController::shrinkToMini() {
  // Needs both a running engine and args.
  if (!player_ || !state_.args) return;
  // Bumping the generation drops a pending acquire write that would set the mode back to
  // fullscreen. The offset is reset to the origin.
  ++generation_;
  PlaybackSnapshot next = state_;
  next.mode = PlaybackMode::mini;
  next.miniOffset = QPointF();
  setState(std::move(next));
  ignoreErrors(holdScreenOn());
}

void PlaybackController::expandToFullscreen() {
  // Needs only args, unlike shrinkToMini.
  if (!state_.args) return;
  ++generation_;
  PlaybackSnapshot next = state_;
  next.mode = PlaybackMode::fullscreen;
  setState(std::move(next));
  ignoreErrors(holdScreenOn());
  // Asks to keep the screen awake a second time, 250 ms later, with `this` as the context of the
  // delayed call.
  deps_.clock.callLater(std::chrono::milliseconds(250), this,
                        [this] { ignoreErrors(holdScreenOn()); });
}

void PlaybackController::setMiniOffset(QPointF offset) {
  PlaybackSnapshot next = state_;
  next.miniOffset = offset;
  setState(std::move(next));
}

void PlaybackController::setAppBrightness(double brightness) {
  // E.g. 0 becomes 0.05, so the app never dims to full black.
  appBrightness_ = std::clamp(brightness, 0.05, 1.0);
  Q_EMIT appBrightnessChanged();
}

void PlaybackController::resetAppBrightness() {
  // Emits only when an override was set.
  if (!appBrightness_) return;
  appBrightness_.reset();
  Q_EMIT appBrightnessChanged();
}

QCoro::Task<void> PlaybackController::togglePlay() {
  // Checks before the await that the engine still exists, since a stop may have disposed it.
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
  // Captures the generation without bumping it, so any acquire, stop or mode change before the
  // queued call runs cancels it.
  const int generation = generation_;
  QMetaObject::invokeMethod(
      this,
      [this, generation, keepMini] {
        if (generation != generation_) return;
        // Closing without keeping the mini player stops without saving progress. Otherwise only a
        // snapshot still in fullscreen drops to mini.
        if (!keepMini) {
          ignoreErrors(stopSession(false));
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
    // A failed wake lock is ignored; playback goes on.
    co_await deps_.keepAwake.hold();
  } catch (...) {
  }
}

void PlaybackController::didChangeAppLifecycleState(AppLifecycleState state) {
  switch (state) {
    // Inactive pauses at once. The three background states share one guarded path. Resuming does
    // not restart playback.
    case AppLifecycleState::inactive:
      ignoreErrors(pauseAudioOnly());
      break;
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden:
    case AppLifecycleState::detached:
      ignoreErrors(onEnterBackground());
      break;
    case AppLifecycleState::resumed:
      break;
  }
}

QCoro::Task<void> PlaybackController::pauseAudioOnly() {
  QPointer<MediaEngine> player(player_.get());
  // Only an engine that is playing is paused.
  if (player && player->isPlaying()) co_await player->pause();
}

QCoro::Task<void> PlaybackController::onEnterBackground() {
  // backgrounding_ keeps overlapping lifecycle events from starting a second pause.
  if (backgrounding_) co_return;
  backgrounding_ = true;
  QPointer<PlaybackController> self(this);
  try {
    co_await pauseAudioOnly();
  } catch (...) {
  }
  // The controller may have been destroyed during the await, so the flag is written only when
  // `self` still points to it.
  if (self) backgrounding_ = false;
}

}  // namespace orvane
