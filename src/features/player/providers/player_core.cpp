/*
 * Drives one full-screen player. It opens an item through the shared playback controller and
 * resolves its stream URL into a queue of candidate URLs. When no picture arrives, it falls back
 * through that queue and then to software decoding. It also seeks to a saved resume point, saves
 * watch progress to history, and moves between channels or episodes while skipping locked items.
 * Engine signals, clock timers and native cast events all write the same member state, and each
 * change ends in rebuild(). start() must run first and dispose() last, and the handlers return
 * early once mounted_ is false; each open bumps openGeneration_, and coroutines compare the
 * generation they started with after every wait, so a superseded open leaves the newer one's state
 * alone.
 */
#include "features/player/providers/player_core.h"

#include <algorithm>

#include <coroutine>

#include "core/backend/backend_api.h"
#include "core/catalog/adult_content.h"
#include "core/catalog/dead_streams.h"
#include "core/catalog/media_lock.h"
#include "core/errors/app_exception.h"
#include "core/storage/app_storage.h"
#include "core/storage/profile_store.h"
#include "core/storage/settings_store.h"
#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "core/utils/text_rules.h"
#include "core/utils/url_redaction.h"
#include "features/auth/data/catalog_repository.h"
#include "features/player/data/playback_urls.h"
#include "features/player/data/player_native.h"
#include "features/player/engine/player_session.h"
#include "features/player/providers/playback_controller.h"
#include "shared/models/media_matching.h"
#include "shared/providers/async_value.h"
#include "shared/providers/dead_streams_controller.h"
#include "shared/providers/history_controller.h"
#include "shared/providers/setting_controllers.h"

namespace orvane {

namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;

// A resume point at or below this needs no check: the engine starts there.
constexpr qint64 kResumeCheckAboveMs = 10000;
// Only resume points above this are asked of the engine.
constexpr qint64 kResumeFromMs = 3000;
// Seeks toward a resume point are tried at most this many times, after which the point is given up
// without a banner.
constexpr int kResumeAttempts = 5;
// Less than 20 s of playback is never written to history.
constexpr qint64 kMinWatchedToSaveMs = 20000;
// At 92% of the duration or more, the item counts as watched and its history entry is removed
// instead of saved. For example, 55 min of 60 is 0.917, so it is still saved.
constexpr double kWatchedFraction = 0.92;
// On a channel or episode change, a history entry under 95% watched is resumed, and one at or past
// it starts from the beginning.
constexpr double kRewatchFraction = 0.95;
// Matching engine errors start a fallback at most once per 5 s, so a burst of such errors starts
// only one.
constexpr qint64 kFallbackSpacingSeconds = 5;

// Waits on a clock; resumes even when whoever waits is gone, so the wait's frame never leaks.
class ClockDelay {
 public:
  // The clock is held by pointer, so it must outlive every pending wait.
  ClockDelay(Clock& clock, milliseconds delay) : clock_(&clock), delay_(delay) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    // The resume is scheduled on the clock with context_ as its context object, so the coroutine
    // continues from the clock's callback and never inline inside await_suspend.
    clock_->callLater(delay_, context_.get(), [waiting] { waiting.resume(); });
  }
  void await_resume() const noexcept {}

 private:
  Clock* clock_;
  milliseconds delay_;
  // Each awaiter gets its own QObject, so separate waits never share a context.
  std::shared_ptr<QObject> context_ = std::make_shared<QObject>();
};

// Plain substring test. Callers pass text that is already lower-cased, and the needles are Latin-1
// literals.
bool containsAny(const QString& text, std::initializer_list<const char*> needles) {
  for (const char* n : needles) {
    if (text.contains(QLatin1String(n))) return true;
  }
  return false;
}

// Maps any index, negative ones included, into [0, size). For example, wrapIndex(-1, 5) is ((-1 %
// 5) + 5) % 5 = 4, and wrapIndex(7, 5) is 2. size must be positive.
int wrapIndex(int index, int size) { return ((index % size) + size) % size; }

}  // namespace

// Every timer runs on the injected clock. Their handlers are connected here but stay idle until
// start() arms them, and each handler checks mounted_ first.
PlayerCore::PlayerCore(PlayerArgs args, Deps deps, QObject* parent)
    : QObject(parent),
      args_(std::move(args)),
      deps_(std::move(deps)),
      watchdog_(deps_.clock),
      progressTimer_(deps_.clock),
      liveWatchTimer_(deps_.clock),
      resumeBannerTimer_(deps_.clock),
      sleepTimer_(deps_.clock) {
  media_ = args_.item;
  title_ = args_.title;
  // The controller pointers are kept so that dispose() and the history writes can test for them.
  playback_ = &deps_.playback;
  history_ = &deps_.history;
  connect(&liveWatchTimer_, &ClockTimer::timeout, this, [this] {
    if (mounted_) runDetached(rememberLiveWatch());
  });
  connect(&progressTimer_, &ClockTimer::timeout, this, [this] {
    if (!mounted_) return;
    if (player_ && player_->isPlaying()) runDetached(saveProgress());
    scheduleProgressSave();
  });
  connect(&watchdog_, &ClockTimer::timeout, this, [this] {
    // The stall watchdog only matters before the first picture and only for queued opens. Catch-up
    // opens (directOpen_) have no fallbacks.
    if (!mounted_ || videoReady_ || directOpen_) return;
    // A fallback runs while the queue has untried URLs, software decoding is untried, or fewer
    // than three rounds have run. Once all three are spent, the stream is declared failed.
    if (nextQueueIndex_ < playQueue_.size() || !softDecodeTried_ || fallbackRounds_ < 3) {
      runDetached(tryFallback());
    } else {
      failToStart();
    }
  });
  connect(&resumeBannerTimer_, &ClockTimer::timeout, this, [this] {
    if (!mounted_) return;
    // Hides the resume banner 6 s after triggerResumeBanner showed it.
    resumeBannerVisible_ = false;
    rebuild();
  });
  connect(&sleepTimer_, &ClockTimer::timeout, this, [this] {
    if (!mounted_) return;
    // The sleep timer pauses the engine rather than closing it. The deadline is cleared and the
    // viewer is told only once the pause has been awaited.
    [](QPointer<PlayerCore> self) -> QCoro::Task<void> {
      QPointer<MediaEngine> engine = self->player_;
      if (engine) {
        QCoro::Task<void> pausing = engine->pause();
        co_await guarded(self, std::move(pausing));
      }
      if (!self->mounted_) co_return;
      self->sleepDeadline_.reset();
      self->rebuild();
      Q_EMIT self->notice(self->t("sleep_timer_done"));
    }(QPointer<PlayerCore>(this));
  });
}

// Destruction runs the same teardown as an explicit close. dispose() does nothing if it has
// already run.
PlayerCore::~PlayerCore() { dispose(); }

bool PlayerCore::isLive() const { return media_.type == ContentType::live; }

// Localisation is read at call time, so a change of language applies to every later message.
QString PlayerCore::t(const char* key) const { return deps_.l10n().t(QString::fromLatin1(key)); }

// URL secrets are redacted before the message becomes viewer text.
QString PlayerCore::friendly(const QString& text) const {
  return PlayerSession::friendlyError(redactUrlSecrets(text), deps_.l10n());
}

// ---------------------------------------------------------------- start and close

void PlayerCore::start() {
  // A second start() while mounted does nothing.
  if (mounted_) return;
  mounted_ = true;
  subscriptions_ << connect(&deps_.lifecycle, &AppLifecycle::stateChanged, this,
                            &PlayerCore::didChangeAppLifecycleState);
  PlaybackController::Session session;
  try {
    // acquire either reuses a session that already plays these args (session.reused) or makes a
    // new engine. A throw leaves the screen with an error and no engine.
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

  media_ = args_.item;
  title_ = args_.title;
  playlistItems_ = args_.playlist;
  playlistIndex_ = args_.index;
  // An explicit stream URL in the args wins over the item's own URL.
  streamUrlOverride_ =
      args_.streamUrl ? args_.streamUrl : std::optional<QString>(args_.item.streamUrl);

  // Records the channel in history once it has played for kLiveWatchAfter. rememberLiveWatch
  // ignores items that are not live.
  liveWatchTimer_.start(kLiveWatchAfter);

  // The resume point is the route's explicit start position first. Otherwise, when resume is
  // enabled, it is the history position saved for this item.
  if (args_.startPositionMs) {
    pendingResumeMs_ = args_.startPositionMs;
  } else if (deps_.resumePlayback.state()) {
    if (const auto entry = findProgressForMedia(deps_.history.state(), media_))
      pendingResumeMs_ = entry->positionMs;
  }

  // Each player opens in fit mode and stores that choice as the setting.
  aspectMode_ = PlayerAspectMode::fit;
  runDetached(deps_.storage.settings().writeSetting(settings::playerAspectMode,
                                                    storedAspectMode(aspectMode_)));
  formatOverride_ = media_.containerExtension;

  runDetached(deps_.playback.holdScreenOn());
  runDetached(deps_.playback.holdScreenOn());

  // Both background tasks hold a QPointer, so a core that closes while they wait is not written
  // to.
  QPointer<PlayerCore> self(this);
  [](QPointer<PlayerCore> me) -> QCoro::Task<void> {
    const bool available = co_await guarded(me, PlayerNative::castAvailable());
    me->castAvailable_ = available;
  }(self);
  runDetached([](QPointer<PlayerCore> me, AppStorage& storage) -> QCoro::Task<void> {
    QCoro::Task<std::optional<PlaylistProfile>> reading = storage.profiles().getActivePlaylist();
    const std::optional<PlaylistProfile> profile = co_await guarded(me, std::move(reading));
    // Only an xtream playlist profile sets panelProfile_.
    me->panelProfile_ = profile && profile->type == PlaylistType::xtream;
    me->rebuild();
  }(self, deps_.storage));
  subscriptions_ << connect(&PlayerNative::events(), &PlayerNativeEvents::event, this,
                            &PlayerCore::onNativeEvent);

  // A sleep timer already set in the settings is armed at start.
  if (const int minutes = deps_.sleepTimerMinutes.state(); minutes > 0) armSleepTimer(minutes);

  // Engine signals are connected before the opening step runs, so the first events of the open are
  // seen.
  subscribe();
  scheduleProgressSave();
  runDetached(openingStep(session.reused));
}

void PlayerCore::scheduleProgressSave() { progressTimer_.start(kProgressEvery); }

void PlayerCore::subscribe() {
  MediaEngine* engine = player_;
  if (!engine) return;
  subscriptions_ << connect(engine, &MediaEngine::errorText, this, &PlayerCore::onEngineError);
  subscriptions_ << connect(engine, &MediaEngine::bufferingChanged, this, &PlayerCore::onBuffering);
  subscriptions_ << connect(engine, &MediaEngine::playingChanged, this, &PlayerCore::onPlaying);
  // Every position change, and every positive duration, retries the pending resume. The check
  // returns at once when nothing is pending.
  subscriptions_ << connect(engine, &MediaEngine::positionChanged, this,
                            [this](qint64) { checkAndApplyPendingResume(); });
  subscriptions_ << connect(engine, &MediaEngine::durationChanged, this, [this](qint64 duration) {
    if (duration > 0) checkAndApplyPendingResume();
  });
  subscriptions_ << connect(engine, &MediaEngine::videoParamsChanged, this,
                            &PlayerCore::onVideoParams);
  subscriptions_ << connect(engine, &MediaEngine::completed, this,
                            [this] { runDetached(onPlaybackCompleted()); });
}

void PlayerCore::unsubscribe() {
  // Only the connections collected in subscriptions_ are dropped. The timer connections made in
  // the constructor stay.
  for (const QMetaObject::Connection& c : subscriptions_) disconnect(c);
  subscriptions_.clear();
}

QCoro::Task<void> PlayerCore::openingStep(bool reused) {
  // The native output is set up for live or on-demand before either branch runs.
  co_await guarded(this, configureNativeFor(isLive()));
  if (!mounted_) co_return;
  if (reused) {
    // The engine already plays this item. The route's resume point was chosen for it and must
    // not start another item later.
    pendingResumeMs_.reset();
    opening_ = false;
    videoReady_ = true;
    buffering_ = false;
    rebuild();
    co_return;
  }
  co_await open();
}

// The first call clears mounted_, which every later call and every handler checks, so teardown
// happens once.
void PlayerCore::dispose() {
  if (!mounted_) return;
  mounted_ = false;
  watchdog_.stop();
  progressTimer_.stop();
  liveWatchTimer_.stop();
  resumeBannerTimer_.stop();
  sleepTimer_.stop();
  unsubscribe();
  // Position and duration are read now, before the session may let the engine go; closing
  // saves once, by this rule, and the session does not save again.
  runDetached(saveProgress());
  // Without a playback controller, there is no session to hand back.
  if (!playback_) return;
  // keepMini is true when the close came from minify() or when the controller is already in mini
  // mode.
  const bool keepMini = minimising_ || playback_->mode() == PlaybackMode::mini;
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

// Direct candidates come first, followed by a proxied form of each candidate the backend can
// relay. For example, candidates [a, b] where only a can be relayed give [a, b, proxy(a)].
QStringList PlayerCore::buildPlayQueue(const QString& resolved) const {
  QStringList queue = PlaybackUrls::playCandidates(resolved);
  // The loop iterates a copy because proxied URLs are appended to queue during it.
  const QStringList candidates = queue;
  for (const QString& candidate : candidates) {
    if (const auto proxied = deps_.backend.proxiedPlaybackUrl(candidate)) queue << *proxied;
  }
  return queue;
}

QCoro::Task<void> PlayerCore::openUrl(QString url, std::optional<qint64> startMs) {
  QPointer<MediaEngine> engine = player_;
  // Opening after the engine is gone fails as an ordinary error, which the callers' catch blocks
  // turn into viewer text.
  if (!engine)
    throw AppException(QStringLiteral("The player has closed"), QStringLiteral("engine"));
  const PlaybackUrls::Headers headers = PlaybackUrls::httpHeaders(url);
  QCoro::Task<void> opening = engine->open(url, headers, startMs, !castDevice_);
  co_await std::move(opening);
}

QCoro::Task<void> PlayerCore::open(std::optional<qint64> resumeOverride) {
  // Each call takes a new generation. current() turns false once a later open or catch-up bumps
  // it, and every step after an await checks it.
  const int generation = ++openGeneration_;
  const auto current = [&] { return generation == openGeneration_; };
  // All fallback state is reset, so the new item gets a fresh queue, three fresh rounds and
  // another software-decoding try.
  directOpen_ = false;
  fallbackRounds_ = 0;
  softDecodeTried_ = false;
  playQueue_.clear();
  nextQueueIndex_ = 0;
  watchdog_.stop();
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
    // With a chosen format (qualityChoice_ "fmt:…") and a numeric stream id, the stored URL is
    // dropped, so the repository resolves from the id and the overriding extension.
    if (qualityChoice_.startsWith(u"fmt:") && numericId) url.reset();
    MediaItem request = media_;
    request.streamUrl = url;
    request.containerExtension =
        formatOverride_ ? formatOverride_ : std::optional<QString>(media_.containerExtension);
    // Archive playback is never asked for here. Catch-up goes through openCatchUp instead.
    request.tvArchive = false;
    QCoro::Task<QString> resolving = deps_.repository.resolveStreamUrl(request);
    const QString resolved = co_await guarded(this, std::move(resolving));
    if (!current()) co_return;

    playQueue_ = buildPlayQueue(resolved);
    QString target = resolved;
    // With an empty queue, the resolved URL itself is opened. Otherwise the first entry is opened,
    // and fallbacks start at index 1.
    if (!playQueue_.isEmpty()) {
      target = playQueue_.first();
      nextQueueIndex_ = 1;
    }
    currentUrl_ = target;

    // An explicit resume (from a format or channel change) wins over the pending one, which is
    // used up either way. Points of 3 s or less, and any point on live, are dropped; for example,
    // 2500 ms opens at the start.
    std::optional<qint64> resume = resumeOverride ? resumeOverride : pendingResumeMs_;
    pendingResumeMs_.reset();
    if (!resume || *resume <= kResumeFromMs || isLive()) resume.reset();
    // requestedResumeMs_ keeps what was asked for. resumeTargetMs_ is cleared as soon as the point
    // settles.
    requestedResumeMs_ = resume;
    resumeTargetMs_ = resume;
    resumeApplied_ = false;
    resumeAttempts_ = 0;
    resumeSeekInFlight_ = false;

    QCoro::Task<void> opening = openUrl(target, resume);
    co_await guarded(this, std::move(opening));
    if (!current()) co_return;
    // A connected cast device is sent the new URL.
    if (castDevice_) reloadCast();
    armStallWatchdog();
    // The resume is checked at once, in case the engine already reports a position.
    checkAndApplyPendingResume();
    if (isLive() && deps_.epgEnabled.state()) {
      // The guide load carries the generation, so a late answer for an earlier item is dropped.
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
  if (!mounted_) return;
  const QString text = redactUrlSecrets(raw);
  // Blank errors are ignored, and so is any error after the first picture.
  if (isBlankText(text) || videoReady_) return;
  const QString lower = text.toLower();
  // A hardware decoder that will not open is followed by the software one; only a decoder that
  // cannot be set up at all ("Failed to initialize a decoder") is the viewer's concern.
  if (lower.contains(u"out of range") || lower.contains(u"seekable") ||
      lower.contains(u"could not open codec") ||
      (lower.contains(u"option") && lower.contains(u"error setting")))
    return;
  // Errors that mean the current URL can't be reached start a fallback instead of showing text.
  // Catch-up opens have no queue, so their errors are shown.
  if (!directOpen_ &&
      containsAny(lower, {"failed to recognize", "no demux", "error opening", "failed to open",
                          "timed out", "404", "520", "521", "403"})) {
    const DateTime now = deps_.clock.now();
    // Whole seconds since the last fallback. For example, errors at 10.0 s and 13.2 s give 3,
    // which is under kFallbackSpacingSeconds, so the second error is dropped.
    const qint64 seconds =
        (now.microsecondsSinceEpoch() - lastFallbackAt_.microsecondsSinceEpoch()) / 1'000'000;
    if (seconds >= kFallbackSpacingSeconds) {
      lastFallbackAt_ = now;
      runDetached(tryFallback());
    }
    // A matching error returns here even when the spacing drops it, so its text never replaces a
    // fallback that is already running.
    return;
  }
  errorText_ = friendly(text);
  opening_ = false;
  rebuild();
}

void PlayerCore::onBuffering(bool buffering) {
  if (!mounted_) return;
  buffering_ = buffering;
  // After the first picture, buffering changes do not rebuild the view from here.
  if (!videoReady_) rebuild();
}

void PlayerCore::onPlaying(bool playing) {
  if (!mounted_) return;
  // A pause or stop saves progress at once.
  if (!playing) {
    runDetached(saveProgress());
    return;
  }
  // Playing clears a leftover opening state or error.
  if (opening_ || errorText_) {
    opening_ = false;
    errorText_.reset();
    rebuild();
  }
}

void PlayerCore::onVideoParams(const VideoParams& params) {
  if (!mounted_) return;
  // The display size wins over the coded size when both display dimensions are known.
  const bool display = params.displayWidth > 0 && params.displayHeight > 0;
  const int width = display ? params.displayWidth : params.width;
  const int height = display ? params.displayHeight : params.height;
  if (width <= 0 || height <= 0) return;
  pictureSeen_ = true;
  const double ratio = double(width) / double(height);
  // A ratio within 0.02 of the stored one does not rebuild; for example, 1.777 after 1.778.
  if (!videoAspect_ || std::abs(*videoAspect_ - ratio) > 0.02) {
    videoAspect_ = ratio;
    rebuild();
  }
  // Video parameters count as the first picture unless a resume point is still unsettled.
  markVideoReady(false);
}

// ---------------------------------------------------------------- fallbacks and watchdog

QCoro::Task<void> PlayerCore::afterFallbackOpen(int generation) {
  QPointer<MediaEngine> engine = player_;
  if (engine) {
    // The rate and volume are set again on the engine after each fallback open.
    QCoro::Task<void> rating = engine->setRate(rate_);
    co_await guarded(this, std::move(rating));
  }
  // If a newer open has started during the rate call, it owns the state from here on.
  if (generation != openGeneration_) co_return;
  applyVolume();
  if (mounted_) {
    errorText_.reset();
    opening_ = false;
    rebuild();
  }
  armStallWatchdog();
}

QCoro::Task<void> PlayerCore::tryFallback() {
  // Only one fallback runs per generation, and fallbackInFlightFor_ holds the generation of the
  // one that is running.
  if (!mounted_ || videoReady_ || directOpen_ || fallbackInFlightFor_ == openGeneration_) co_return;
  const int generation = openGeneration_;
  // Each wait may let a newer open start: this run then stops without touching anything.
  const auto current = [&] { return mounted_ && generation == openGeneration_; };
  // done() clears the in-flight mark only while it still belongs to this run, so a newer
  // generation's mark is never erased.
  const auto done = [&] {
    if (fallbackInFlightFor_ == generation) fallbackInFlightFor_.reset();
  };
  fallbackInFlightFor_ = generation;
  // Counts rounds toward the watchdog's limit of three.
  ++fallbackRounds_;

  // Walks the queue from nextQueueIndex_ and skips the URL already playing. The first URL that
  // opens ends this round, and the watchdog then waits for its picture.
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
      // A URL that fails to open moves the loop on to the next one, unless a newer open has taken
      // over.
      if (!current()) {
        done();
        co_return;
      }
      continue;
    }
    if (current()) co_await afterFallbackOpen(generation);
    done();
    co_return;
  }

  // Once the queue is spent, the current URL is retried once per open with software decoding.
  if (!softDecodeTried_ && currentUrl_ && !videoReady_) {
    softDecodeTried_ = true;
    // softDecodeTried_ makes configureNativeFor choose software decoding for the reopen below.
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
    if (current()) co_await afterFallbackOpen(generation);
    done();
    co_return;
  }

  // The queue is spent and software decoding has been tried, so the stream has failed.
  if (current() && !videoReady_) failToStart();
  done();
}

void PlayerCore::failToStart() {
  // Shows the failure and marks the item as a dead stream, which zapList can then hide.
  errorText_ = t("stream_start_failed");
  opening_ = false;
  buffering_ = false;
  rebuild();
  runDetached(deps_.deadStreams.markDead(media_));
}

void PlayerCore::armStallWatchdog() {
  // Live and on-demand items have separate stall windows.
  watchdog_.start(isLive() ? kLiveWatchdog : kOnDemandWatchdog);
}

void PlayerCore::markVideoReady(bool force) {
  if (!force && requestedResumeMs_ && !resumeApplied_) {
    // The first picture counts once the resume has settled.
    checkAndApplyPendingResume();
    return;
  }
  // Forced calls come from settleResume, once the resume has settled and a picture has been seen.
  checkAndApplyPendingResume();
  // The first picture is handled once: the watchdog stops, the item is marked alive, and
  // firstPicture is emitted.
  if (videoReady_) return;
  videoReady_ = true;
  watchdog_.stop();
  runDetached(deps_.deadStreams.markAlive(media_));
  if (mounted_) {
    opening_ = false;
    buffering_ = false;
    errorText_.reset();
    rebuild();
    Q_EMIT firstPicture();
  }
}

// ---------------------------------------------------------------- resume

void PlayerCore::checkAndApplyPendingResume() {
  if (!resumeTargetMs_ || isLive()) return;
  const qint64 target = *resumeTargetMs_;
  if (target <= kResumeCheckAboveMs) {
    // The engine started at the point: nothing to check, no banner.
    resumeApplied_ = true;
    resumeTargetMs_.reset();
    return;
  }
  // Only one seek runs at a time, and a point that has settled is final.
  if (resumeApplied_ || resumeSeekInFlight_) return;
  QPointer<MediaEngine> engine = player_;
  if (!engine) return;
  const qint64 duration = engine->durationMs();
  const qint64 position = engine->positionMs();
  // Nothing is decided until the engine reports a duration or is playing.
  if (duration <= 0 && !engine->isPlaying()) return;
  // A miss is a position at least 5 s off the target and more than 3 s short of it. For target
  // 600000, position 0 retries, while 598000, or any position past the target, counts as reached.
  if (std::abs(position - target) >= 5000 && position < target - 3000) {
    // After kResumeAttempts seeks, the point is given up without a banner.
    if (resumeAttempts_ < kResumeAttempts) {
      resumeSeekInFlight_ = true;
      ++resumeAttempts_;
      runDetached(seekAttempt(target));
    } else {
      settleResume(target, false);
    }
    return;
  }
  settleResume(target, true);
}

void PlayerCore::settleResume(qint64 target, bool reached) {
  // Settling clears the target, which also lets saveProgress write again.
  resumeApplied_ = true;
  resumeTargetMs_.reset();
  if (reached) triggerResumeBanner(target);
  // Reaching the point is no picture: before the first one arrives the watchdog keeps watching,
  // and that picture then counts at once.
  if (pictureSeen_) markVideoReady(true);
}

// Seeks, then polls every 300 ms up to 10 times (about 3 s) until the position lands in a looser
// window: under 6 s off, or no more than 4 s short.
QCoro::Task<void> PlayerCore::seekAttempt(qint64 target) {
  QPointer<PlayerCore> self(this);
  try {
    QPointer<MediaEngine> engine = player_;
    if (engine) {
      QCoro::Task<void> seeking = engine->seek(target);
      co_await guarded(this, std::move(seeking));
    }
    for (int check = 0; check < 10; ++check) {
      ClockDelay wait(deps_.clock, milliseconds(300));
      co_await wait;
      // Polling stops if the core or its engine has gone during the wait.
      if (!self || !self->player_) break;
      const qint64 position = player_->positionMs();
      if (std::abs(position - target) < 6000 || position >= target - 4000) {
        resumeSeekInFlight_ = false;
        if (!resumeApplied_) settleResume(target, true);
        co_return;
      }
    }
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
  }
  // Missed: the next position or duration event starts the next attempt.
  if (self) resumeSeekInFlight_ = false;
}

void PlayerCore::triggerResumeBanner(qint64 pointMs) {
  // No banner appears for short points, when there is no engine, or while a banner is already
  // showing.
  if (pointMs <= kResumeCheckAboveMs || !player_ || resumeBannerVisible_) return;
  resumeBannerVisible_ = true;
  rebuild();
  resumeBannerTimer_.start(milliseconds(6000));
}

// Marks the resume as applied, so it no longer blocks saving progress.
void PlayerCore::clearResumeRequest() {
  requestedResumeMs_.reset();
  resumeTargetMs_.reset();
  resumeApplied_ = true;
}

void PlayerCore::restartFromStart() {
  if (player_) runDetached(player_->seek(0));
  resumeBannerVisible_ = false;
  resumeBannerTimer_.stop();
  // Clearing both resume fields lets saveProgress write the new position.
  requestedResumeMs_.reset();
  resumeTargetMs_.reset();
  rebuild();
}

void PlayerCore::setVolume(double volume) {
  // Volume runs from 0 to 100. Zero means muted, and only a positive level is remembered for
  // unmuting.
  volume_ = std::clamp(volume, 0.0, 100.0);
  muted_ = volume_ <= 0;
  if (volume_ > 0) volumeBeforeMute_ = volume_;
  applyVolume();
  rebuild();
}

void PlayerCore::toggleMute() {
  // Unmuting restores volumeBeforeMute_, or 50 if that was never positive.
  if (!muted_ && volume_ > 0) {
    volumeBeforeMute_ = volume_;
    muted_ = true;
  } else {
    muted_ = false;
    volume_ = volumeBeforeMute_ > 0 ? volumeBeforeMute_ : 50;
  }
  applyVolume();
  rebuild();
}

// ---------------------------------------------------------------- progress

QCoro::Task<void> PlayerCore::saveProgress() {
  // Nothing is saved while a resume is pending or a seek is running, so an early position never
  // overwrites the saved point before the seek lands.
  if (isLive() || resumeTargetMs_ || (requestedResumeMs_ && !resumeApplied_) || resumeSeekInFlight_)
    co_return;
  QPointer<MediaEngine> engine = player_;
  if (!engine) co_return;
  co_await saveProgressAt(engine->positionMs(), engine->durationMs());
}

WatchProgress PlayerCore::progressEntry(qint64 position, qint64 duration) const {
  WatchProgress entry;
  entry.id = media_.id;
  entry.type = media_.type;
  entry.title = title_;
  entry.positionMs = position;
  // An unknown duration is stored as 0.
  entry.durationMs = duration > 0 ? duration : 0;
  entry.updatedAt = deps_.clock.now();
  // The cover image is preferred, then the logo.
  entry.imageUrl = media_.cover ? media_.cover : media_.logo ? media_.logo : QString();
  // A relay URL carries the session token: it never goes into the history.
  entry.streamUrl = currentUrl_ && !PlaybackUrls::isProxied(*currentUrl_)
                        ? currentUrl_
                        : std::optional<QString>(media_.streamUrl);
  entry.streamId = media_.streamId;
  entry.categoryId = media_.categoryId;
  // A chosen format is stored, so that opening from history reuses it.
  entry.containerExtension =
      formatOverride_ ? formatOverride_ : std::optional<QString>(media_.containerExtension);
  return entry;
}

QCoro::Task<void> PlayerCore::saveProgressAt(qint64 position, qint64 duration) {
  // Positions under 20 s are not saved; for example, 15 s into a film leaves history as it was.
  if (position < kMinWatchedToSaveMs || !history_) co_return;
  HistoryController& history = *history_;
  // At 92% or more the entry is removed. For example, 5520 s of 6000 s is exactly 0.92.
  if (duration > 0 && double(position) / double(duration) >= kWatchedFraction) {
    QCoro::Task<void> removing = history.remove(media_.id);
    co_await std::move(removing);
    co_return;
  }
  const WatchProgress entry = progressEntry(position, duration);
  QCoro::Task<void> saving = history.save(entry);
  co_await std::move(saving);
}

QCoro::Task<void> PlayerCore::rememberLiveWatch() {
  if (!isLive() || !history_) co_return;
  // Live entries carry no position and no duration, and failures to save them are ignored.
  const WatchProgress entry = progressEntry(0, 0);
  try {
    QCoro::Task<void> saving = history_->save(entry);
    co_await std::move(saving);
  } catch (...) {
  }
}

// ---------------------------------------------------------------- channel change and completion

QList<MediaItem> PlayerCore::zapList() const {
  QList<MediaItem> list;
  // A route playlist of two or more items is used as it is. Otherwise, live and VOD items zap
  // through the catalog's full list of their type, and other types only through whatever playlist
  // they have.
  if (playlistItems_ && playlistItems_->size() >= 2) {
    list = *playlistItems_;
  } else if (isLive() || media_.type == ContentType::vod) {
    if (const std::optional<CatalogSnapshot> catalog = deps_.catalog())
      list = isLive() ? catalog->liveStreams : catalog->vodStreams;
  } else {
    return playlistItems_.value_or(QList<MediaItem>());
  }
  // Dead streams are filtered out when the setting asks for it, based on the active playlist.
  return maybeHideDead(list, deps_.deadStreams.state(), deps_.hideDeadStreams.state(),
                       deps_.storage.profiles().activePlaylistId());
}

PlayerArgs PlayerCore::currentArgs() const {
  PlayerArgs args;
  args.title = title_;
  args.item = media_;
  args.streamUrl =
      streamUrlOverride_ ? streamUrlOverride_ : std::optional<QString>(media_.streamUrl);
  args.playlist = playlistItems_;
  args.index = playlistIndex_;
  // On-demand args carry the current position so that a reopen resumes there. Live args never
  // carry one.
  if (!isLive() && player_) args.startPositionMs = player_->positionMs();
  args.catchUp = args_.catchUp;
  return args;
}

int PlayerCore::currentIndexIn(const QList<MediaItem>& list) const {
  for (int i = 0; i < list.size(); ++i)
    if (list.at(i).id == media_.id) return i;
  // What plays is not in the list (a hidden dead stream): keep the old place.
  return list.isEmpty() ? 0 : std::clamp(playlistIndex_, 0, int(list.size()) - 1);
}

QList<MediaItem> PlayerCore::alignToZapList() {
  QList<MediaItem> list = zapList();
  if (list.size() <= 1) return list;
  // Adopts the zap list as the playlist when it is not already the same shared data, and finds the
  // current item's index in it again.
  if (!playlistItems_ || !playlistItems_->isSharedWith(list)) {
    playlistItems_ = list;
    playlistIndex_ = currentIndexIn(list);
  }
  return list;
}

QCoro::Task<bool> PlayerCore::changeChannel(int step, bool wrap) {
  if (!mounted_) co_return false;
  QList<MediaItem> list = alignToZapList();
  if (list.size() <= 1) co_return false;
  // step is both the first offset and the step past locked items. For example, from index 3 with
  // step -1 it tries 2, then 1, and so on.
  co_return co_await moveWithin(std::move(list), playlistIndex_ + step, step, wrap);
}

QCoro::Task<bool> PlayerCore::changeChannelTo(int index) {
  if (!mounted_) co_return false;
  QList<MediaItem> list = alignToZapList();
  if (list.size() <= 1 || index < 0 || index >= list.size()) co_return false;
  // Jumps to index, and if that item is locked, moves forward with wrapping.
  co_return co_await moveWithin(std::move(list), index, 1, true);
}

QCoro::Task<bool> PlayerCore::moveWithin(QList<MediaItem> list, int start, int skip, bool wrap) {
  if (!isLive()) {
    // On-demand progress is saved before media_ changes to the new item.
    co_await guarded(this, saveProgress());
    if (!mounted_) co_return false;
  }

  const int size = int(list.size());
  // The lock state is read once, before the search.
  const bool unlocked = deps_.parentalUnlocked();
  const QStringList lockedChannels = deps_.lockedChannels.state();
  const QStringList lockedCategories = deps_.lockedCategories.state();
  const std::optional<CatalogSnapshot> catalog = deps_.catalog();
  const bool adultActive = adultLockActive(deps_.lockAdult.state());

  int index = start;
  std::optional<int> found;
  // At most size candidates are tried, so a list that is all locked ends without a move.
  for (int tries = 0; tries < size; ++tries) {
    // Without wrapping (the next episode after the last one ends), the list simply ends.
    if (!wrap && (index < 0 || index >= size)) break;
    index = wrapIndex(index, size);
    const MediaItem& candidate = list.at(index);
    // Adult category ids depend on the candidate's content type.
    const QSet<QString> adultIds = adultCategoryIdsFor(catalog, candidate.type);
    if (!isMediaLocked(adultIds, candidate, adultActive, lockedCategories, lockedChannels,
                       unlocked)) {
      found = index;
      break;
    }
    index += skip;
  }
  if (!found) co_return false;

  playlistIndex_ = *found;
  media_ = list.at(*found);
  title_ = media_.name;
  // The new item's own URL and format replace any overrides, and quality goes back to automatic.
  streamUrlOverride_ = media_.streamUrl;
  formatOverride_ = media_.containerExtension;
  qualityChoice_ = QStringLiteral("auto");
  // The resume point was chosen for the item the player started with.
  pendingResumeMs_.reset();
  // Remembered once the new channel has played this long.
  liveWatchTimer_.start(kLiveWatchAfter);
  opening_ = true;
  errorText_.reset();
  shortEpg_.clear();
  rebuild();
  Q_EMIT channelChanged();
  // The session's stored args and title follow the new item.
  deps_.playback.updateSessionMeta(currentArgs(), title_);

  std::optional<qint64> resume;
  // The new item resumes from its first history entry, unless that entry is 95% watched or more.
  if (!isLive() && deps_.resumePlayback.state()) {
    for (const WatchProgress& entry : deps_.history.state()) {
      if (entry.id != media_.id) continue;
      if (entry.fraction() < kRewatchFraction) resume = entry.positionMs;
      break;
    }
  }
  co_await open(resume);
  co_return true;
}

QCoro::Task<void> PlayerCore::onPlaybackCompleted() {
  // completing_ stops a second completed event from moving again while a move is still under way.
  if (!mounted_ || isLive() || completing_) co_return;
  if (!deps_.autoplayNext.state()) {
    Q_EMIT notice(t("playback_finished"));
    co_return;
  }
  completing_ = true;
  bool moved = false;
  try {
    // Autoplay moves only forward inside a playlist, never wraps, and never goes past the last
    // item.
    if (hasPlaylist() && playlistIndex_ < playlistItems_->size() - 1)
      moved = co_await guarded(this, changeChannel(+1, false));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // The flag is cleared before the failure propagates, so later completions still work.
    completing_ = false;
    throw;
  }
  completing_ = false;
  if (!moved && mounted_) Q_EMIT notice(t("playback_finished"));
}

// ---------------------------------------------------------------- minimising and lifecycle

QCoro::Task<void> PlayerCore::minify() {
  if (!mounted_) co_return;
  // minimising_ tells dispose() to keep the mini player and its brightness.
  minimising_ = true;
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
      // Returning to the foreground asks again for the screen to stay on.
      runDetached(deps_.playback.holdScreenOn());
      break;
    case AppLifecycleState::detached:
      break;
  }
}

// Re-arming replaces any running timer, and zero or fewer minutes cancel it. For example, 30 sets
// the deadline to now plus 1800 s, and the engine pauses then.
void PlayerCore::armSleepTimer(int minutes) {
  sleepTimer_.stop();
  if (minutes <= 0) {
    sleepDeadline_.reset();
    rebuild();
    return;
  }
  sleepDeadline_ = deps_.clock.now().addSeconds(qint64(minutes) * 60);
  rebuild();
  sleepTimer_.start(std::chrono::minutes(minutes));
}

// ---------------------------------------------------------------- casting and volume

void PlayerCore::onNativeEvent(const QVariantMap& event) {
  if (!mounted_) return;
  const QString type = event.value(QStringLiteral("type")).toString();
  if (type == u"cast") {
    // A connected cast pauses local playback. On disconnect, only a pause made for the cast is
    // undone.
    if (event.value(QStringLiteral("connected")).toBool()) {
      const QString device = event.value(QStringLiteral("device")).toString();
      // A blank device name is shown as "TV".
      castDevice_ = isBlankText(device) ? QStringLiteral("TV") : device;
      if (player_) runDetached(player_->pause());
      pausedForCast_ = true;
    } else {
      castDevice_.reset();
      if (pausedForCast_) {
        pausedForCast_ = false;
        if (player_) runDetached(player_->play());
      }
    }
    rebuild();
  } else if (type == u"castFailed") {
    Q_EMIT notice(t("cast_failed"));
  }
}

void PlayerCore::reloadCast() {
  // The cast URL comes from the URL now playing, then the override, then the item's own URL.
  QString url =
      currentUrl_.value_or(streamUrlOverride_.value_or(media_.streamUrl.value_or(QString())));
  url = PlaybackUrls::preferredCastUrl(url);
  // An empty URL casts nothing.
  if (url.isEmpty()) return;
  runDetached([](bool live, QString u, QString title) -> QCoro::Task<void> {
    co_await PlayerNative::showCastPicker(live, u, PlaybackUrls::castContentType(u), title);
  }(isLive(), url, title_));
}

void PlayerCore::applyVolume() {
  if (!player_) return;
  // Muted sends 0. Otherwise PlayerSession combines the boost setting with the level.
  const double volume =
      muted_ ? 0 : PlayerSession::effectiveVolume(deps_.audioBoost.state(), volume_);
  runDetached(player_->setVolume(volume));
}

// ---------------------------------------------------------------- sheet choices

QCoro::Task<void> PlayerCore::setRate(double rate) {
  // The rate is kept so that afterFallbackOpen can set it again on a reopened engine.
  rate_ = rate;
  QPointer<MediaEngine> engine = player_;
  if (engine) {
    QCoro::Task<void> rating = engine->setRate(rate);
    co_await std::move(rating);
  }
}

void PlayerCore::setQualityChoice(QString choice) {
  // The choice is only stored here, and open() reads it in the fmt: case.
  qualityChoice_ = std::move(choice);
  rebuild();
}

QCoro::Task<void> PlayerCore::chooseFormat(QString extension) {
  if (!mounted_) co_return;
  // Reopens at the current position with the new extension. For example, 125000 ms reaches open()
  // as an explicit resume above 3 s.
  const qint64 position = player_ ? player_->positionMs() : 0;
  formatOverride_ = extension;
  qualityChoice_ = QStringLiteral("fmt:") + extension;
  rebuild();
  co_await open(position);
}

QCoro::Task<void> PlayerCore::openCatchUp(QString url, QString title) {
  if (!mounted_) co_return;
  // A new open: whatever the previous one still has running stops at its next check.
  const int generation = ++openGeneration_;
  // directOpen_ turns off the watchdog's fallbacks and the error-driven queue for this URL.
  directOpen_ = true;
  watchdog_.stop();
  playQueue_.clear();
  nextQueueIndex_ = 0;
  // A fallback of the previous generation no longer blocks new ones.
  fallbackInFlightFor_.reset();
  pendingResumeMs_.reset();
  requestedResumeMs_.reset();
  resumeTargetMs_.reset();
  title_ = std::move(title);
  currentUrl_ = url;
  opening_ = true;
  errorText_.reset();
  videoReady_ = false;
  pictureSeen_ = false;
  rebuild();
  try {
    // The URL is opened as given, without resolving or queuing.
    QCoro::Task<void> opening = openUrl(url, std::nullopt);
    co_await guarded(this, std::move(opening));
    if (generation != openGeneration_ || !mounted_) co_return;
    opening_ = false;
    rebuild();
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    if (generation != openGeneration_ || !mounted_) co_return;
    opening_ = false;
    buffering_ = false;
    errorText_ = friendly(AsyncError::messageOf(std::current_exception()));
    rebuild();
  }
}

void PlayerCore::setAspectMode(PlayerAspectMode mode) {
  // An unchanged mode neither writes the setting nor rebuilds.
  if (mode == aspectMode_) return;
  aspectMode_ = mode;
  runDetached(
      deps_.storage.settings().writeSetting(settings::playerAspectMode, storedAspectMode(mode)));
  rebuild();
}

}  // namespace orvane
