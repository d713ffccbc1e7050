// The player core's resume, progress saving, levels, sleep timer, lifecycle and closing into the
// mini player (see player_core.h).
#include "player/player_core.h"

#include <algorithm>

#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "core/utils/text_rules.h"
#include "data/player/playback_urls.h"
#include "data/player/player_native.h"
#include "engine/player_session.h"
#include "player/playback_controller.h"
#include "state/app_settings.h"
#include "state/setting_controllers.h"
#include "storage/app_storage.h"
#include "storage/settings_store.h"

namespace orvane {

// ---------------------------------------------------------------- resume

void PlayerCore::checkResume() {
  // A live stream has no position to come back to, so only other items are checked for a resume.
  if (isLive()) return;
  resume_.check(player_);
}

void PlayerCore::clearResumeRequest() { resume_.clearRequest(); }

void PlayerCore::restartFromStart() { resume_.restartFromStart(player_); }

// ---------------------------------------------------------------- progress

WatchHistory::Watched PlayerCore::watched() const {
  std::optional<QString> profile;
  // With no playback controller the entry is saved without a profile.
  if (playback_) profile = playback_->profileId();
  // The address is the one the opener actually played, and the container is the one chosen in the
  // quality sheet.
  return WatchHistory::Watched{media_, title_, opener_.currentUrl(), formatOverride_,
                               std::move(profile)};
}

QCoro::Task<void> PlayerCore::saveProgress() {
  // Ordinary saves during play; other moments pass their own Moment to saveProgressFor.
  return saveProgressFor(WatchHistory::Moment::playing);
}

QCoro::Task<void> PlayerCore::saveProgressFor(WatchHistory::Moment moment) {
  // Before this item shows its picture the position is nothing of its own (the previous item's,
  // or the start).
  if (isLive() || resume_.blocksSaving() || !opener_.videoReady()) co_return;
  QPointer<MediaEngine> engine = player_;
  QPointer<WatchHistory> writer = watchHistory_;
  if (!engine || !writer) co_return;
  // Position and duration are read when the save begins, not when the writer finishes.
  QCoro::Task<void> saving =
      writer->saveProgress(watched(), engine->positionMs(), engine->durationMs(), moment);
  co_await std::move(saving);
}

void PlayerCore::startWatch() {
  // Remembered once the item has played this long, unless another has started meanwhile.
  const int generation = ++watchGeneration_;
  if (!isLive()) return;
  deps_.clock.callLater(kLiveWatchAfter, this, [this, generation] {
    if (mounted_ && generation == watchGeneration_) runDetached(rememberLiveWatch(generation));
  });
}

QCoro::Task<void> PlayerCore::rememberLiveWatch(int generation) {
  QPointer<WatchHistory> writer = watchHistory_;
  // Checked again when the task runs: catch-up and other direct opens are never remembered as a
  // live watch.
  if (!isLive() || opener_.direct() || generation != watchGeneration_ || !writer) co_return;
  QCoro::Task<void> remembering = writer->rememberLive(watched());
  co_await std::move(remembering);
}

// ---------------------------------------------------------------- levels

void PlayerCore::storeLevels() {
  if (playback_) playback_->setLevels(PlayerLevels{rate_, volume_, volumeBeforeMute_, muted_});
}

void PlayerCore::applyRate() {
  if (player_) runDetached(player_->setRate(rate_));
}

void PlayerCore::applyVolume() {
  if (!player_) return;
  // Muted sends 0 to the engine; otherwise the stored 0 to 100 level goes through the audio-boost
  // setting first.
  const double volume =
      muted_ ? 0 : PlayerSession::effectiveVolume(deps_.settings.audioBoost().state(), volume_);
  runDetached(player_->setVolume(volume));
}

void PlayerCore::setVolume(double volume) {
  // Out-of-range levels are clamped, so setVolume(-10) stores 0 and counts as muted. Only a level
  // above 0 is kept as the one to return to after unmuting.
  volume_ = std::clamp(volume, 0.0, 100.0);
  muted_ = volume_ <= 0;
  if (volume_ > 0) volumeBeforeMute_ = volume_;
  storeLevels();
  applyVolume();
  rebuild();
}

void PlayerCore::toggleMute() {
  // Muting leaves volume_ as it is and only raises the flag. Unmuting restores the remembered
  // level, or 50 when none above 0 was ever kept.
  if (!muted_ && volume_ > 0) {
    volumeBeforeMute_ = volume_;
    muted_ = true;
  } else {
    muted_ = false;
    volume_ = volumeBeforeMute_ > 0 ? volumeBeforeMute_ : 50;
  }
  storeLevels();
  applyVolume();
  rebuild();
}

QCoro::Task<void> PlayerCore::setRate(double rate) {
  // The rate is stored before the engine is asked, so it is kept even when no engine is open.
  rate_ = rate;
  storeLevels();
  QPointer<MediaEngine> engine = player_;
  if (engine) {
    QCoro::Task<void> rating = engine->setRate(rate);
    co_await std::move(rating);
  }
}

// ---------------------------------------------------------------- sleep timer

void PlayerCore::armSleepTimer(int minutes) { sleep_.arm(minutes); }

QCoro::Task<void> PlayerCore::onSleepElapsed() {
  QPointer<MediaEngine> engine = player_;
  if (engine) {
    QCoro::Task<void> pausing = engine->pause();
    co_await guarded(this, std::move(pausing));
  }
  // The pause is awaited first, so the player may have closed by the time it returns.
  if (!mounted_) co_return;
  sleep_.clear();
  Q_EMIT notice(t("sleep_timer_done"));
}

// ---------------------------------------------------------------- minimising and lifecycle

QCoro::Task<void> PlayerCore::minify() {
  if (!mounted_) co_return;
  minimising_ = true;
  // The save is not awaited: the session's details and the shrink to the mini player happen
  // straight away.
  runDetached(saveProgress());
  deps_.playback.updateSessionMeta(currentArgs(), title_);
  if (!mounted_) co_return;
  deps_.playback.setMiniOffset(QPointF());
  deps_.playback.shrinkToMini();
  Q_EMIT minimised();
}

void PlayerCore::didChangeAppLifecycleState(AppLifecycleState state) {
  if (!mounted_) return;
  switch (state) {
    case AppLifecycleState::inactive:
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden:
      // The playing event that follows saves progress.
      if (player_ && player_->isPlaying()) runDetached(player_->pause());
      break;
    case AppLifecycleState::resumed:
      // Coming back to the foreground asks the playback controller to keep the screen on again.
      runDetached(deps_.playback.holdScreenOn());
      break;
    case AppLifecycleState::detached:
      break;
  }
}

// ---------------------------------------------------------------- casting

void PlayerCore::onNativeEvent(const QVariantMap& event) {
  if (!mounted_) return;
  const QString type = event.value(QStringLiteral("type")).toString();
  if (type == u"cast") {
    if (event.value(QStringLiteral("connected")).toBool()) {
      const QString device = event.value(QStringLiteral("device")).toString();
      // A receiver without a readable name is shown as TV.
      castDevice_ = isBlankText(device) ? QStringLiteral("TV") : device;
      if (player_) runDetached(player_->pause());
      pausedForCast_ = true;
    } else {
      castDevice_.reset();
      // Playback resumes on disconnect only when the cast was what paused it.
      if (pausedForCast_) {
        pausedForCast_ = false;
        if (player_) runDetached(player_->play());
      }
    }
    // While the picture goes to the receiver, what opens here loads paused.
    opener_.setStartPaused(castDevice_.has_value());
    rebuild();
  } else if (type == u"castFailed") {
    Q_EMIT notice(t("cast_failed"));
  }
}

void PlayerCore::reloadCast() {
  // The address falls back from the one the opener played, to the override, to the item's own, to
  // empty, and an empty result shows no cast picker.
  QString url = opener_.currentUrl().value_or(
      streamUrlOverride_.value_or(media_.streamUrl.value_or(QString())));
  url = PlaybackUrls::preferredCastUrl(url);
  if (url.isEmpty()) return;
  // The values are passed as the coroutine's parameters, so they are kept in its frame and outlive
  // this call.
  runDetached([](bool live, QString u, QString title) -> QCoro::Task<void> {
    co_await PlayerNative::showCastPicker(live, u, PlaybackUrls::castContentType(u), title);
  }(isLive(), url, title_));
}

// ---------------------------------------------------------------- aspect

void PlayerCore::setAspectMode(PlayerAspectMode mode) {
  // Choosing the current mode again writes nothing and rebuilds nothing.
  if (mode == aspectMode_) return;
  aspectMode_ = mode;
  runDetached(
      deps_.storage.settings().writeSetting(settings::playerAspectMode, storedAspectMode(mode)));
  rebuild();
}

}  // namespace orvane
