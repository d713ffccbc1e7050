#include "player/player_core.h"

#include <algorithm>

#include "backend/backend_api.h"
#include "core/errors/app_exception.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "storage/settings_store.h"
#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "core/utils/text_rules.h"
#include "core/utils/url_redaction.h"
#include "data/catalog/catalog_repository.h"
#include "data/player/playback_urls.h"
#include "data/player/player_native.h"
#include "engine/player_session.h"
#include "player/playback_controller.h"
#include "models/media_matching.h"
#include "state/async_value.h"
#include "state/dead_streams_controller.h"
#include "state/history_controller.h"
#include "state/setting_controllers.h"

namespace orvane {

namespace {

constexpr qint64 kFallbackSpacingSeconds = 5;

bool containsAny(const QString& text, std::initializer_list<const char*> needles) {
  for (const char* n : needles) {
    if (text.contains(QLatin1String(n))) return true;
  }
  return false;
}

}  // namespace

PlayerCore::PlayerCore(PlayerArgs args, Deps deps, QObject* parent)
    : QObject(parent),
      args_(std::move(args)),
      deps_(std::move(deps)),
      resume_(deps_.clock),
      sleep_(deps_.clock),
      zap_(deps_.visibleCatalog),
      watchdog_(deps_.clock),
      progressTimer_(deps_.clock),
      liveStall_(deps_.clock) {
  media_ = args_.item;
  title_ = args_.title;
  playback_ = &deps_.playback;
  history_ = &deps_.history;
  watchHistory_ = &deps_.watchHistory;
  connect(&progressTimer_, &ClockTimer::timeout, this, [this] {
    if (!mounted_) return;
    if (player_ && player_->isPlaying()) runDetached(saveProgress());
    scheduleProgressSave();
  });
  connect(&watchdog_, &ClockTimer::timeout, this, [this] {
    if (!mounted_ || videoReady_ || directOpen_) return;
    if (nextQueueIndex_ < playQueue_.size() || !softDecodeTried_ || fallbackRounds_ < 3) {
      runDetached(tryFallback());
    } else {
      failToStart();
    }
  });
  connect(&liveStall_, &ClockTimer::timeout, this, [this] {
    // Playing, yet the picture has not moved on: the stream stalled.
    if (!mounted_ || !videoReady_ || !isLive() || !player_ || !player_->isPlaying()) return;
    reopenAfterLoss();
  });
  connect(&resume_, &PlayerResume::changed, this, [this] {
    if (mounted_) rebuild();
  });
  connect(&resume_, &PlayerResume::settledNow, this, &PlayerCore::onResumeSettled);
  connect(&sleep_, &PlayerSleepTimer::changed, this, [this] {
    if (mounted_) rebuild();
  });
  connect(&sleep_, &PlayerSleepTimer::elapsed, this, [this] {
    if (mounted_) runDetached(onSleepElapsed());
  });
}

PlayerCore::~PlayerCore() { dispose(); }

bool PlayerCore::isLive() const { return media_.type == ContentType::live; }

QString PlayerCore::t(const char* key) const { return deps_.l10n().t(QString::fromLatin1(key)); }

QString PlayerCore::friendly(const QString& text) const {
  return PlayerSession::friendlyError(redactUrlSecrets(text), deps_.l10n());
}

// ---------------------------------------------------------------- start and close

void PlayerCore::start() {
  if (mounted_) return;
  mounted_ = true;
  subscriptions_ << connect(&deps_.lifecycle, &AppLifecycle::stateChanged, this,
                            &PlayerCore::didChangeAppLifecycleState);
  PlaybackController::Session session;
  try {
    session = deps_.playback.acquire(args_);
  } catch (...) {
    // No engine could be made: there is nothing to play.
    opening_ = false;
    errorText_ = friendly(AsyncError::messageOf(std::current_exception()));
    rebuild();
    return;
  }
  player_ = session.player;
  controller_ = session.videoController;
  // What the viewer set on this engine before (the same item taken over), else the defaults.
  const PlayerLevels levels = deps_.playback.levels();
  rate_ = levels.rate;
  volume_ = levels.volume;
  volumeBeforeMute_ = levels.volumeBeforeMute;
  muted_ = levels.muted;

  media_ = args_.item;
  title_ = args_.title;
  playlistItems_ = args_.playlist;
  playlistIndex_ = args_.index;
  streamUrlOverride_ =
      args_.streamUrl ? args_.streamUrl : std::optional<QString>(args_.item.streamUrl);

  startWatch();

  if (args_.startPositionMs) {
    resume_.setPending(args_.startPositionMs);
  } else if (deps_.resumePlayback.state()) {
    if (const auto entry = findProgressForMedia(deps_.history.state(), media_))
      resume_.setPending(entry->positionMs);
  }

  aspectMode_ = PlayerAspectMode::fit;
  runDetached(deps_.storage.settings().writeSetting(settings::playerAspectMode,
                                                    storedAspectMode(aspectMode_)));
  formatOverride_ = media_.containerExtension;

  runDetached(deps_.playback.holdScreenOn());
  runDetached(deps_.playback.holdScreenOn());

  QPointer<PlayerCore> self(this);
  [](QPointer<PlayerCore> me) -> QCoro::Task<void> {
    const bool available = co_await guarded(me, PlayerNative::castAvailable());
    me->castAvailable_ = available;
  }(self);
  runDetached([](QPointer<PlayerCore> me, AppStorage& storage) -> QCoro::Task<void> {
    QCoro::Task<std::optional<PlaylistProfile>> reading = storage.profiles().getActivePlaylist();
    const std::optional<PlaylistProfile> profile = co_await guarded(me, std::move(reading));
    me->panelProfile_ = profile && profile->type == PlaylistType::xtream;
    me->rebuild();
  }(self, deps_.storage));
  subscriptions_ << connect(&PlayerNative::events(), &PlayerNativeEvents::event, this,
                            &PlayerCore::onNativeEvent);

  if (const int minutes = deps_.sleepTimerMinutes.state(); minutes > 0) armSleepTimer(minutes);

  subscribe();
  scheduleProgressSave();
  // The zap list of a big catalogue is filtered and indexed while the player opens, not at the
  // first zap key.
  zapList();
  zap_.index();
  runDetached(openingStep(session.reused));
}

void PlayerCore::scheduleProgressSave() { progressTimer_.start(kProgressEvery); }

void PlayerCore::subscribe() {
  MediaEngine* engine = player_;
  if (!engine) return;
  subscriptions_ << connect(engine, &MediaEngine::errorText, this, &PlayerCore::onEngineError);
  subscriptions_ << connect(engine, &MediaEngine::failed, this, &PlayerCore::onEngineFailed);
  subscriptions_ << connect(engine, &MediaEngine::bufferingChanged, this, &PlayerCore::onBuffering);
  subscriptions_ << connect(engine, &MediaEngine::playingChanged, this, &PlayerCore::onPlaying);
  subscriptions_ << connect(engine, &MediaEngine::positionChanged, this, &PlayerCore::onPosition);
  subscriptions_ << connect(engine, &MediaEngine::durationChanged, this, [this](qint64 duration) {
    if (duration > 0) checkResume();
  });
  subscriptions_ << connect(engine, &MediaEngine::videoParamsChanged, this,
                            &PlayerCore::onVideoParams);
  subscriptions_ << connect(engine, &MediaEngine::audioOnlyStarted, this, &PlayerCore::onAudioOnly);
  subscriptions_ << connect(engine, &MediaEngine::completed, this, &PlayerCore::onCompleted);
}

void PlayerCore::unsubscribe() {
  for (const QMetaObject::Connection& c : subscriptions_) disconnect(c);
  subscriptions_.clear();
}

QCoro::Task<void> PlayerCore::openingStep(bool reused) {
  co_await guarded(this, configureNativeFor(isLive()));
  if (!mounted_) co_return;
  if (reused) {
    // The engine already plays this item. The route's resume point was chosen for it and must
    // not start another item later. The audio boost may have changed since: the levels apply.
    resume_.takePending();
    opening_ = false;
    videoReady_ = true;
    buffering_ = false;
    engineOpenGeneration_ = openGeneration_;
    applyVolume();
    rebuild();
    co_return;
  }
  co_await open();
}

void PlayerCore::dispose() {
  if (!mounted_) return;
  mounted_ = false;
  watchdog_.stop();
  progressTimer_.stop();
  liveStall_.stop();
  resume_.stop();
  sleep_.stop();
  ++watchGeneration_;
  unsubscribe();
  if (!playback_) return;
  const bool keepMini = minimising_ || playback_->mode() == PlaybackMode::mini;
  // Position and duration are read now, before the session may let the engine go; closing
  // saves once, by the closing rule, and the session does not save again.
  runDetached(
      saveProgressFor(keepMini ? WatchHistory::Moment::playing : WatchHistory::Moment::closing));
  // The picture's brightness stays with the mini player and goes with the player otherwise.
  if (!keepMini) playback_->resetAppBrightness();
  playback_->onFullscreenClosed(keepMini);
}

// ---------------------------------------------------------------- opening

QCoro::Task<void> PlayerCore::configureNativeFor(bool live) {
  QPointer<MediaEngine> engine = player_;
  if (!engine) co_return;
  // An output made without hardware acceleration (the setting, or software decoding chosen
  // earlier in this run) keeps the engine on software decoding at every open.
  const bool soft = softDecodeTried_ || (controller_ && !controller_->hardwareAcceleration());
  QCoro::Task<void> configuring =
      PlayerSession::configureNative(*engine, live, soft, deps_.bufferProfile.state());
  co_await std::move(configuring);
}

QStringList PlayerCore::buildPlayQueue(const QString& resolved) const {
  QStringList queue = PlaybackUrls::playCandidates(resolved);
  const QStringList candidates = queue;
  for (const QString& candidate : candidates) {
    if (const auto proxied = deps_.backend.proxiedPlaybackUrl(candidate)) queue << *proxied;
  }
  return queue;
}

QCoro::Task<void> PlayerCore::openUrl(QString url, std::optional<qint64> startMs) {
  QPointer<MediaEngine> engine = player_;
  if (!engine)
    throw AppException(QStringLiteral("The player has closed"), QStringLiteral("engine"));
  const PlaybackUrls::Headers headers = PlaybackUrls::httpHeaders(url);
  QCoro::Task<void> opening = engine->open(url, headers, startMs, !castDevice_);
  co_await std::move(opening);
}

QCoro::Task<void> PlayerCore::open(std::optional<qint64> resumeOverride) {
  const int generation = ++openGeneration_;
  const auto current = [&] { return generation == openGeneration_; };
  directOpen_ = false;
  fallbackRounds_ = 0;
  softDecodeTried_ = false;
  fallbackInFlightFor_.reset();
  playQueue_.clear();
  nextQueueIndex_ = 0;
  watchdog_.stop();
  liveStall_.stop();
  opening_ = true;
  errorText_.reset();
  videoReady_ = false;
  pictureSeen_ = false;
  buffering_ = false;
  rebuild();
  try {
    co_await guarded(this, configureNativeFor(isLive()));
    if (!current()) co_return;

    std::optional<QString> url =
        streamUrlOverride_ ? streamUrlOverride_ : std::optional<QString>(media_.streamUrl);
    bool numericId = false;
    if (media_.streamId) media_.streamId->toLongLong(&numericId);
    if (qualityChoice_.startsWith(u"fmt:") && numericId) url.reset();
    MediaItem request = media_;
    request.streamUrl = url;
    request.containerExtension =
        formatOverride_ ? formatOverride_ : std::optional<QString>(media_.containerExtension);
    request.tvArchive = false;
    QCoro::Task<QString> resolving = deps_.repository.resolveStreamUrl(request);
    const QString resolved = co_await guarded(this, std::move(resolving));
    if (!current()) co_return;

    playQueue_ = buildPlayQueue(resolved);
    QString target = resolved;
    if (!playQueue_.isEmpty()) {
      target = playQueue_.first();
      nextQueueIndex_ = 1;
    }
    currentUrl_ = target;

    std::optional<qint64> resume = resumeOverride ? resumeOverride : resume_.takePending();
    if (!resume || *resume <= PlayerResume::kFromMs || isLive()) resume.reset();
    resume_.begin(resume);

    bool handedOver = false;
    try {
      QCoro::Task<void> opening = openUrl(target, resume);
      co_await guarded(this, std::move(opening));
      handedOver = true;
    } catch (const OwnerGone&) {
      throw;
    } catch (...) {
      // The engine refused this candidate: the others may still play.
      if (!current() || !mounted_) co_return;
      if (playQueue_.size() <= 1) throw;
    }
    if (!current()) co_return;
    engineOpenGeneration_ = generation;
    if (!handedOver) {
      co_await tryFallback();
      if (!current() || !mounted_) co_return;
    } else {
      co_await afterEngineOpen(generation, false);
      if (!current()) co_return;
      if (castDevice_) reloadCast();
      armStallWatchdog();
      checkResume();
    }
    if (isLive() && deps_.epgEnabled.state()) {
      runDetached(loadShortEpg(generation, media_));
    } else {
      shortEpg_.clear();
    }
    if (mounted_) {
      opening_ = false;
      rebuild();
    }
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // A failure of an open that a newer one replaced must not overwrite the newer one's state.
    if (!current() || !mounted_) co_return;
    watchdog_.stop();
    opening_ = false;
    buffering_ = false;
    errorText_ = friendly(AsyncError::messageOf(std::current_exception()));
    rebuild();
  }
}

QCoro::Task<void> PlayerCore::loadShortEpg(int generation, MediaItem item) {
  try {
    QCoro::Task<QList<EpgProgram>> loading = deps_.repository.loadShortEpg(item);
    QList<EpgProgram> programs = co_await guarded(this, std::move(loading));
    // A guide that arrives after a newer open belongs to another item.
    if (!mounted_ || generation != openGeneration_) co_return;
    shortEpg_ = std::move(programs);
    rebuild();
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
  }
}

// ---------------------------------------------------------------- engine events

void PlayerCore::onEngineError(const QString& raw) {
  // Before this open has handed its address over, the engine still plays what it replaces.
  if (!mounted_ || engineOpenGeneration_ != openGeneration_) return;
  const QString text = redactUrlSecrets(raw);
  if (isBlankText(text) || videoReady_) return;
  const QString lower = text.toLower();
  // A hardware decoder that will not open is followed by the software one; only a decoder that
  // cannot be set up at all ("Failed to initialize a decoder") is the viewer's concern.
  if (lower.contains(u"out of range") || lower.contains(u"seekable") ||
      lower.contains(u"could not open codec") ||
      (lower.contains(u"option") && lower.contains(u"error setting")))
    return;
  if (!directOpen_ &&
      containsAny(lower, {"failed to recognize", "no demux", "error opening", "failed to open",
                          "timed out", "404", "520", "521", "403"})) {
    const DateTime now = deps_.clock.now();
    const qint64 seconds =
        (now.microsecondsSinceEpoch() - lastFallbackAt_.microsecondsSinceEpoch()) / 1'000'000;
    if (seconds >= kFallbackSpacingSeconds) {
      lastFallbackAt_ = now;
      runDetached(tryFallback());
    }
    return;
  }
  errorText_ = friendly(text);
  opening_ = false;
  rebuild();
}

void PlayerCore::onEngineFailed(const QString& text) {
  if (!mounted_ || engineOpenGeneration_ != openGeneration_ || !videoReady_) return;
  if (directOpen_) {
    // A catch-up archive has nothing behind it: the viewer is told.
    videoReady_ = false;
    errorText_ = friendly(text);
    opening_ = false;
    rebuild();
    return;
  }
  reopenAfterLoss();
}

void PlayerCore::onCompleted() {
  if (!mounted_) return;
  // A live stream has no end: one that ends has stopped.
  if (isLive()) {
    if (videoReady_ && !directOpen_ && engineOpenGeneration_ == openGeneration_) reopenAfterLoss();
    return;
  }
  runDetached(onPlaybackCompleted());
}

void PlayerCore::reopenAfterLoss() {
  liveStall_.stop();
  // The same item goes through the open's rules again: its queue, watchdog, fallbacks and
  // failure; an on-demand item from where it stopped.
  std::optional<qint64> from;
  if (!isLive() && player_) from = player_->positionMs();
  runDetached(open(from));
}

void PlayerCore::onBuffering(bool buffering) {
  if (!mounted_) return;
  buffering_ = buffering;
  if (!videoReady_) rebuild();
}

void PlayerCore::onPlaying(bool playing) {
  if (!mounted_) return;
  if (!playing) {
    liveStall_.stop();
    runDetached(saveProgress());
    return;
  }
  armLiveStall();
  if (errorText_ && engineOpenGeneration_ == openGeneration_) {
    errorText_.reset();
    rebuild();
  }
}

void PlayerCore::onPosition(qint64 position) {
  if (!mounted_) return;
  checkResume();
  if (position != lastLivePosition_) {
    lastLivePosition_ = position;
    armLiveStall();
  }
}

void PlayerCore::armLiveStall() {
  if (!isLive() || !videoReady_ || directOpen_ || !player_ || !player_->isPlaying()) return;
  liveStall_.start(kLiveStall);
}

void PlayerCore::onVideoParams(const VideoParams& params) {
  if (!mounted_ || engineOpenGeneration_ != openGeneration_) return;
  const bool display = params.displayWidth > 0 && params.displayHeight > 0;
  const int width = display ? params.displayWidth : params.width;
  const int height = display ? params.displayHeight : params.height;
  if (width <= 0 || height <= 0) return;
  pictureSeen_ = true;
  const double ratio = double(width) / double(height);
  if (!videoAspect_ || std::abs(*videoAspect_ - ratio) > 0.02) {
    videoAspect_ = ratio;
    rebuild();
  }
  markVideoReady(false);
}

void PlayerCore::onAudioOnly() {
  if (!mounted_ || engineOpenGeneration_ != openGeneration_) return;
  // A radio channel: its first sound is what a picture is to a television channel.
  pictureSeen_ = true;
  markVideoReady(false);
}

// ---------------------------------------------------------------- fallbacks and watchdog

QCoro::Task<void> PlayerCore::afterEngineOpen(int generation, bool fallback) {
  QPointer<MediaEngine> engine = player_;
  if (engine) {
    QCoro::Task<void> rating = engine->setRate(rate_);
    co_await guarded(this, std::move(rating));
  }
  if (generation != openGeneration_) co_return;
  applyVolume();
  if (!fallback) co_return;
  if (mounted_) {
    errorText_.reset();
    opening_ = false;
    rebuild();
  }
  armStallWatchdog();
}

QCoro::Task<void> PlayerCore::tryFallback() {
  if (!mounted_ || videoReady_ || directOpen_ || fallbackInFlightFor_ == openGeneration_ ||
      engineOpenGeneration_ != openGeneration_)
    co_return;
  const int generation = openGeneration_;
  // Each wait may let a newer open start: this run then stops without touching anything.
  const auto current = [&] { return mounted_ && generation == openGeneration_; };
  const auto done = [&] {
    if (fallbackInFlightFor_ == generation) fallbackInFlightFor_.reset();
  };
  fallbackInFlightFor_ = generation;
  ++fallbackRounds_;

  while (nextQueueIndex_ < playQueue_.size()) {
    if (videoReady_) {
      done();
      co_return;
    }
    const QString next = playQueue_.at(nextQueueIndex_++);
    if (next == currentUrl_) continue;
    currentUrl_ = next;
    try {
      QCoro::Task<void> opening = openUrl(next, std::nullopt);
      co_await guarded(this, std::move(opening));
    } catch (const OwnerGone&) {
      throw;
    } catch (...) {
      if (!current()) {
        done();
        co_return;
      }
      continue;
    }
    if (current()) co_await afterEngineOpen(generation, true);
    done();
    co_return;
  }

  if (!softDecodeTried_ && currentUrl_ && !videoReady_) {
    softDecodeTried_ = true;
    deps_.playback.setSoftDecode();
    co_await guarded(this, configureNativeFor(isLive()));
    if (!current()) {
      done();
      co_return;
    }
    try {
      QCoro::Task<void> opening = openUrl(*currentUrl_, std::nullopt);
      co_await guarded(this, std::move(opening));
    } catch (const OwnerGone&) {
      throw;
    } catch (...) {
      if (current()) {
        errorText_ = friendly(AsyncError::messageOf(std::current_exception()));
        opening_ = false;
        buffering_ = false;
        rebuild();
      }
      done();
      co_return;
    }
    if (current()) co_await afterEngineOpen(generation, true);
    done();
    co_return;
  }

  if (current() && !videoReady_) failToStart();
  done();
}

void PlayerCore::failToStart() {
  watchdog_.stop();
  errorText_ = t("stream_start_failed");
  opening_ = false;
  buffering_ = false;
  rebuild();
  runDetached(deps_.deadStreams.markDead(media_));
}

void PlayerCore::armStallWatchdog() {
  watchdog_.start(isLive() ? kLiveWatchdog : kOnDemandWatchdog);
}

void PlayerCore::markVideoReady(bool force) {
  if (!force && !resume_.settled()) {
    // The first picture counts once the resume has settled.
    checkResume();
    return;
  }
  checkResume();
  if (videoReady_) return;
  videoReady_ = true;
  watchdog_.stop();
  runDetached(deps_.deadStreams.markAlive(media_));
  if (mounted_) {
    opening_ = false;
    buffering_ = false;
    errorText_.reset();
    armLiveStall();
    rebuild();
    Q_EMIT firstPicture();
  }
}

}  // namespace orvane
