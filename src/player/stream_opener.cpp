/*
 * Takes one stream from its address to the first picture on a shared engine. begin starts an open
 * and returns a ticket; play, playDirect, adopt or follow then carry it on. Each step checks the
 * ticket after every await, so a newer open stops an older one. When a candidate is refused,
 * reports a load error, or shows no picture before the watchdog, tryFallback walks the rest of the
 * play queue, then retries once in software decoding, then gives up. After the first picture, a
 * live stream is watched for stalls, failures and ends, which are reported as lost.
 */
#include "player/stream_opener.h"

#include <initializer_list>

#include "backend/backend_api.h"
#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "core/utils/log.h"
#include "core/utils/text_rules.h"
#include "core/utils/url_redaction.h"
#include "data/player/playback_urls.h"
#include "engine/engine_exception.h"
#include "engine/player_session.h"
#include "player/playback_controller.h"
#include "state/async_value.h"
#include "state/setting_controllers.h"

namespace orvane {

namespace {

// The match is a plain, case-sensitive substring test, so callers pass lowered text.
bool containsAny(const QString& text, std::initializer_list<const char*> needles) {
  for (const char* n : needles) {
    if (text.contains(QLatin1String(n))) return true;
  }
  return false;
}

// What goes to the log: addresses without their paths' secrets.
QByteArray safe(const std::optional<QString>& text) {
  return text ? logSafe(*text).toUtf8() : QByteArrayLiteral("(no address)");
}
QByteArray safe(const QString& text) { return logSafe(text).toUtf8(); }

QString messageOf(const std::exception_ptr& error) { return AsyncError::messageOf(error); }

// For example, 8 000 ms gives "8" and 2 500 ms gives "2.5".
QString secondsText(std::chrono::milliseconds span) {
  return QString::number(double(span.count()) / 1000.0);
}

}  // namespace

StreamOpener::StreamOpener(Deps deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), watchdog_(deps_.clock), liveStall_(deps_.clock) {
  connect(&watchdog_, &ClockTimer::timeout, this, &StreamOpener::onWatchdog);
  connect(&liveStall_, &ClockTimer::timeout, this, [this] {
    // Playing, yet the picture has not moved on: the stream stalled.
    if (!active_ || !videoReady_ || !live_ || !engine_ || !engine_->isPlaying()) return;
    reportLost("the live picture stood still while playing");
  });
}

StreamOpener::~StreamOpener() { stop(); }

void StreamOpener::attach(MediaEngine* engine, VideoController* output) {
  // Connections to the old engine are dropped first, so its late signals never reach this opener.
  unsubscribe();
  engine_ = engine;
  output_ = output;
  subscribe();
}

void StreamOpener::stop() {
  active_ = false;
  watchdog_.stop();
  liveStall_.stop();
  unsubscribe();
}

void StreamOpener::subscribe() {
  MediaEngine* engine = engine_;
  if (!engine) return;
  subscriptions_ << connect(engine, &MediaEngine::errorText, this, &StreamOpener::onEngineError);
  subscriptions_ << connect(engine, &MediaEngine::failed, this, &StreamOpener::onEngineFailed);
  subscriptions_ << connect(engine, &MediaEngine::completed, this, &StreamOpener::onCompleted);
  subscriptions_ << connect(engine, &MediaEngine::bufferingChanged, this,
                            &StreamOpener::onBuffering);
  subscriptions_ << connect(engine, &MediaEngine::playingChanged, this, &StreamOpener::onPlaying);
  subscriptions_ << connect(engine, &MediaEngine::positionChanged, this, &StreamOpener::onPosition);
  subscriptions_ << connect(engine, &MediaEngine::videoParamsChanged, this,
                            &StreamOpener::onVideoParams);
  // Audio-only streams take the same path as a first picture, including the picture gate.
  subscriptions_ << connect(engine, &MediaEngine::audioOnlyStarted, this, [this] {
    // A radio channel: its first sound is what a picture is to a television channel.
    if (active_ && engineHasCurrent()) onPicture();
  });
}

void StreamOpener::unsubscribe() {
  for (const QMetaObject::Connection& c : subscriptions_) disconnect(c);
  subscriptions_.clear();
}

// begin clears address_ but not currentUrl_, so the address_ check keeps an earlier open's
// candidate out.
QString StreamOpener::openedAddress() const {
  // Before this open has an address, the candidate before belongs to an earlier one.
  return address_ ? currentUrl_.value_or(*address_) : QString();
}

EngineError StreamOpener::friendly(const QString& text) const {
  return EngineError::ofSentence(text).about(openedAddress());
}

EngineError StreamOpener::friendly(const std::exception_ptr& refusal) const {
  return EngineError::ofException(refusal).about(openedAddress());
}

std::optional<QString> StreamOpener::errorText() const {
  if (!error_) return std::nullopt;
  return error_->describe(deps_.l10n()).headline;
}

QString StreamOpener::errorFacts() const {
  return error_ ? error_->describe(deps_.l10n()).detail : QString();
}

// ---------------------------------------------------------------- one open

StreamOpener::Ticket StreamOpener::begin(bool live) {
  // Every later step compares against this ticket. currentUrl_, videoAspect_ and lastLivePosition_
  // carry over from the open before.
  const Ticket ticket = ++generation_;
  live_ = live;
  direct_ = false;
  address_.reset();
  fallbackRounds_ = 0;
  softDecodeTried_ = false;
  fallbackInFlightFor_.reset();
  playQueue_.clear();
  nextQueueIndex_ = 0;
  watchdog_.stop();
  liveStall_.stop();
  opening_ = true;
  error_.reset();
  videoReady_ = false;
  gaveUp_ = false;
  pictureSeen_ = false;
  buffering_ = false;
  Q_EMIT changed();
  return ticket;
}

QCoro::Task<void> StreamOpener::configure() {
  QPointer<MediaEngine> engine = engine_;
  if (!engine) co_return;
  // An output made without hardware acceleration (the setting, or software decoding chosen
  // earlier in this run) keeps the engine on software decoding at every open.
  const bool soft = softDecodeTried_ || (output_ && !output_->hardwareAcceleration());
  QCoro::Task<void> configuring =
      PlayerSession::configureNative(*engine, live_, soft, deps_.bufferProfile.state());
  co_await std::move(configuring);
}

QStringList StreamOpener::buildPlayQueue(const QString& resolved) const {
  // Relayed forms come after every direct candidate. For example, candidates a and b, both
  // relayable, give a, b, relay of a, relay of b.
  QStringList queue = PlaybackUrls::playCandidates(resolved);
  const QStringList candidates = queue;
  // The loop runs over a copy because the queue grows inside it.
  for (const QString& candidate : candidates) {
    if (const auto relayed = deps_.backend.proxiedPlaybackUrl(candidate)) queue << *relayed;
  }
  return queue;
}

QCoro::Task<std::optional<std::exception_ptr>> StreamOpener::handOver(
    QString url, std::optional<qint64> startMs) {
  QPointer<MediaEngine> engine = engine_;
  // Wrapped, as a bare exception_ptr given to co_return would be taken for the task's own failure.
  using Refusal = std::optional<std::exception_ptr>;
  // With no engine, the refusal is returned as a value, like any other refused candidate.
  if (!engine)
    co_return Refusal(std::make_exception_ptr(EngineException(QStringLiteral("The player has closed"))));
  const PlaybackUrls::Headers headers = PlaybackUrls::httpHeaders(url);
  try {
    QCoro::Task<void> opening = engine->open(url, headers, startMs, !startPaused_);
    co_await guarded(this, std::move(opening));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    co_return Refusal(std::current_exception());
  }
  co_return std::nullopt;
}

QCoro::Task<void> StreamOpener::play(Ticket ticket, QString resolved,
                                     std::optional<qint64> startMs) {
  if (!current(ticket)) co_return;
  address_ = resolved;
  playQueue_ = buildPlayQueue(resolved);
  // With an empty queue, the resolved address itself is opened.
  QString target = resolved;
  if (!playQueue_.isEmpty()) {
    target = playQueue_.first();
    nextQueueIndex_ = 1;
  }
  currentUrl_ = target;
  qCDebug(lcPlayer, "open %s (%s, %d candidates)", safe(target).constData(),
          live_ ? "live" : "on demand", int(playQueue_.size()));

  QCoro::Task<std::optional<std::exception_ptr>> opening = handOver(target, startMs);
  const std::optional<std::exception_ptr> refused = co_await std::move(opening);
  if (!current(ticket)) co_return;
  // The others may still play.
  if (refused && playQueue_.size() <= 1) {
    watchdog_.stop();
    buffering_ = false;
    showError(friendly(*refused), QStringLiteral("the engine refused it: ") + messageOf(*refused));
    co_return;
  }
  // The open is recorded as the engine's before tryFallback, which returns early unless
  // engineHasCurrent holds.
  engineGeneration_ = ticket;
  if (refused) {
    QCoro::Task<void> falling = tryFallback(
        QStringLiteral("the engine refused the first candidate: ") + messageOf(*refused));
    co_await std::move(falling);
    if (!current(ticket)) co_return;
  } else {
    // The first candidate only signals handedOver; the watchdog armed next waits for its picture.
    tookAddress(ticket, false);
    armWatchdog();
  }
  // opening_ drops after a fallback run too, even when it ended in an error.
  opening_ = false;
  Q_EMIT changed();
}

QCoro::Task<void> StreamOpener::playDirect(Ticket ticket, QString url) {
  if (!current(ticket)) co_return;
  // direct_ turns off every fallback and watchdog reaction and the live-stall check, and no
  // watchdog is armed.
  direct_ = true;
  address_ = url;
  currentUrl_ = url;
  qCDebug(lcPlayer, "open %s alone (catch-up)", safe(url).constData());
  QCoro::Task<std::optional<std::exception_ptr>> opening = handOver(url, std::nullopt);
  const std::optional<std::exception_ptr> refused = co_await std::move(opening);
  if (!current(ticket)) co_return;
  if (refused) {
    buffering_ = false;
    showError(friendly(*refused), QStringLiteral("the engine refused it: ") + messageOf(*refused));
    co_return;
  }
  engineGeneration_ = ticket;
  tookAddress(ticket, false);
  opening_ = false;
  Q_EMIT changed();
}

// The engine already shows this address, so the open is ready at once, with no watchdog.
void StreamOpener::adopt(Ticket ticket, QString address) {
  if (!current(ticket)) return;
  qCDebug(lcPlayer, "the engine already shows %s: nothing opens", safe(address).constData());
  address_ = std::move(address);
  engineGeneration_ = ticket;
  opening_ = false;
  videoReady_ = true;
  buffering_ = false;
  // A live picture that stood still while nobody watched it is caught from here on.
  armLiveStall();
  Q_EMIT changed();
}

void StreamOpener::follow(Ticket ticket, QString address) {
  if (!current(ticket)) return;
  qCDebug(lcPlayer, "the engine is opening %s already: nothing opens again",
          safe(address).constData());
  address_ = address;
  // Which candidate the engine has is not known here: the fallbacks start after the first.
  playQueue_ = buildPlayQueue(address);
  currentUrl_ = playQueue_.isEmpty() ? address : playQueue_.first();
  nextQueueIndex_ = playQueue_.isEmpty() ? 0 : 1;
  engineGeneration_ = ticket;
  opening_ = false;
  armWatchdog();
  Q_EMIT changed();
}

void StreamOpener::fail(Ticket ticket, const std::exception_ptr& error) {
  if (!current(ticket)) return;
  watchdog_.stop();
  buffering_ = false;
  showError(friendly(error), messageOf(error));
}

// handedOver fires for every accepted candidate. Only a fallback that is still current also clears
// the earlier error and restarts the watchdog for the new candidate.
void StreamOpener::tookAddress(Ticket ticket, bool fallback) {
  Q_EMIT handedOver();
  if (!fallback || !current(ticket)) return;
  error_.reset();
  opening_ = false;
  Q_EMIT changed();
  armWatchdog();
}

void StreamOpener::showError(const EngineError& error, const QString& why) {
  qCWarning(lcPlayer, "showing \"%s\" for %s: %s", qUtf8Printable(errorTextKey(error.kind)),
            safe(address_).constData(), safe(why).constData());
  error_ = error;
  opening_ = false;
  Q_EMIT changed();
  // failedToShow follows changed, so listeners already see the new error state.
  Q_EMIT failedToShow();
}

// ---------------------------------------------------------------- fallbacks and watchdog

QCoro::Task<void> StreamOpener::tryFallback(QString why) {
  // fallbackInFlightFor_ keeps a watchdog and an error event of the same open from running two
  // walks at once.
  if (!active_ || videoReady_ || direct_ || fallbackInFlightFor_ == generation_ ||
      !engineHasCurrent())
    co_return;
  const Ticket ticket = generation_;
  // Each wait may let a newer open start: this run then stops without touching anything.
  const auto done = [&] {
    if (fallbackInFlightFor_ == ticket) fallbackInFlightFor_.reset();
  };
  fallbackInFlightFor_ = ticket;
  ++fallbackRounds_;

  while (nextQueueIndex_ < playQueue_.size()) {
    if (videoReady_) {
      done();
      co_return;
    }
    const QString next = playQueue_.at(nextQueueIndex_++);
    // A candidate equal to the one already tried is skipped without opening it.
    if (next == currentUrl_) continue;
    currentUrl_ = next;
    qCDebug(lcPlayer, "fallback to candidate %d of %d, %s: %s", nextQueueIndex_,
            int(playQueue_.size()), safe(next).constData(), safe(why).constData());
    QCoro::Task<std::optional<std::exception_ptr>> opening = handOver(next, std::nullopt);
    const std::optional<std::exception_ptr> refusal = co_await std::move(opening);
    // An accepted candidate ends this run. Its picture, or a later watchdog or error, decides what
    // happens next. For example, with queue a, b, ra, rb and a refused, b is opened; if b shows
    // nothing, the watchdog's next run opens ra.
    if (!refusal && current(ticket)) tookAddress(ticket, true);
    if (!refusal || !current(ticket)) {
      done();
      co_return;
    }
    why = QStringLiteral("the engine refused the candidate before: ") + messageOf(*refusal);
  }

  // Software decoding is tried at most once per open, on the last candidate opened.
  if (!softDecodeTried_ && currentUrl_ && !videoReady_) {
    softDecodeTried_ = true;
    qCDebug(lcPlayer, "retry %s in software decoding: %s", safe(currentUrl_).constData(),
            safe(why).constData());
    // The playback controller is told first, then configure reads softDecodeTried_ and sets up the
    // engine for software decoding.
    deps_.playback.setSoftDecode();
    co_await guarded(this, configure());
    if (!current(ticket)) {
      done();
      co_return;
    }
    QCoro::Task<std::optional<std::exception_ptr>> opening = handOver(*currentUrl_, std::nullopt);
    const std::optional<std::exception_ptr> refusal = co_await std::move(opening);
    if (current(ticket) && !refusal) {
      tookAddress(ticket, true);
    } else if (current(ticket)) {
      buffering_ = false;
      showError(friendly(*refusal), QStringLiteral("the engine refused it in software decoding: ") +
                                        messageOf(*refusal));
    }
    done();
    co_return;
  }

  // The open is given up only after the queue and software decoding are both spent and still no
  // picture came.
  if (current(ticket) && !videoReady_) failToStart(why);
  done();
}

void StreamOpener::failToStart(const QString& why) {
  gaveUp_ = true;
  watchdog_.stop();
  buffering_ = false;
  showError(EngineError{ErrorKind::streamStartFailed, {}},
            QStringLiteral("no candidate showed a picture, software decoding included (last: ") +
                why + u')');
  Q_EMIT gaveUp();
}

void StreamOpener::armWatchdog() { watchdog_.start(live_ ? kLiveWatchdog : kOnDemandWatchdog); }

void StreamOpener::onWatchdog() {
  if (!active_ || videoReady_ || direct_) return;
  const QString why = QStringLiteral("no picture within %1 s")
                          .arg(secondsText(live_ ? kLiveWatchdog : kOnDemandWatchdog));
  qCDebug(lcPlayer, "watchdog: %s of %s (round %d)", qUtf8Printable(why),
          safe(currentUrl_).constData(), fallbackRounds_ + 1);
  // The watchdog starts another fallback run while candidates remain, software decoding is
  // untried, or fewer than kRounds runs happened.
  if (nextQueueIndex_ < playQueue_.size() || !softDecodeTried_ || fallbackRounds_ < kRounds) {
    runDetached(tryFallback(why));
  } else {
    failToStart(why);
  }
}

void StreamOpener::armLiveStall() {
  // The stall timer runs only for a live, ready, non-direct stream that plays, so a pause never
  // counts as a stall.
  if (!live_ || !videoReady_ || direct_ || !engine_ || !engine_->isPlaying()) return;
  liveStall_.start(kLiveStall);
}

void StreamOpener::reportLost(const char* why) {
  liveStall_.stop();
  qCWarning(lcPlayer, "%s stopped after its picture (%s): opening it again",
            safe(address_).constData(), why);
  Q_EMIT lost();
}

// ---------------------------------------------------------------- engine events

void StreamOpener::onEngineError(const QString& raw) {
  // Before this open has handed its address over, the engine still plays what it replaces.
  if (!active_ || !engineHasCurrent()) return;
  // Secrets in addresses are removed before the text is matched, logged or shown.
  const QString text = redactUrlSecrets(raw);
  // Once given up, the engine's late words about the last candidate change nothing: the viewer
  // keeps the line that says the stream could not be started.
  if (isBlankText(text) || videoReady_ || gaveUp_) return;
  const QString lower = text.toLower();
  // A hardware decoder that will not open is followed by the software one; only a decoder that
  // cannot be set up at all ("Failed to initialize a decoder") is the viewer's concern.
  if (lower.contains(u"out of range") || lower.contains(u"seekable") ||
      lower.contains(u"could not open codec") ||
      (lower.contains(u"option") && lower.contains(u"error setting")))
    return;
  // Load failures start a fallback rather than an error, at most one per kFallbackSpacing; a
  // repeat within that span is dropped.
  if (!direct_ && containsAny(lower, {"failed to recognize", "no demux", "error opening",
                                      "failed to open", "timed out", "404", "520", "521", "403"})) {
    const DateTime now = deps_.clock.now();
    const qint64 seconds =
        (now.microsecondsSinceEpoch() - lastFallbackAt_.microsecondsSinceEpoch()) / 1'000'000;
    if (seconds >= kFallbackSpacing.count()) {
      lastFallbackAt_ = now;
      runDetached(tryFallback(QStringLiteral("the engine reported: ") + text));
    }
    return;
  }
  // Any other engine message before the first picture is shown to the viewer as it is.
  showError(friendly(text), text);
}

void StreamOpener::onEngineFailed(const QString& text) {
  // Failures before the picture are left to the watchdog and onEngineError.
  if (!active_ || !engineHasCurrent() || !videoReady_) return;
  if (direct_) {
    // A catch-up archive has nothing behind it: the viewer is told.
    videoReady_ = false;
    showError(friendly(redactUrlSecrets(text)), text);
    return;
  }
  reportLost("it failed");
}

void StreamOpener::onCompleted() {
  // A live stream has no end: one that ends has stopped.
  if (!active_ || !live_) return;
  if (videoReady_ && !direct_ && engineHasCurrent()) reportLost("it ended");
}

void StreamOpener::onBuffering(bool buffering) {
  if (!active_) return;
  buffering_ = buffering;
  // Buffering matters to the screen only until the first picture, so later changes emit nothing.
  if (!videoReady_) Q_EMIT changed();
}

void StreamOpener::onPlaying(bool playing) {
  if (!active_) return;
  if (!playing) {
    liveStall_.stop();
    return;
  }
  armLiveStall();
  // A stream that plays again after an error of this open drops the error.
  if (error_ && engineHasCurrent()) {
    error_.reset();
    Q_EMIT changed();
  }
}

void StreamOpener::onPosition(qint64 position) {
  // A repeated position does not restart the stall timer, so a live picture stuck on one position
  // while playing runs into kLiveStall.
  if (!active_ || position == lastLivePosition_) return;
  lastLivePosition_ = position;
  armLiveStall();
}

void StreamOpener::onVideoParams(const VideoParams& params) {
  if (!active_ || !engineHasCurrent()) return;
  // Display size wins over the coded size. For example, coded 1440 by 1080 shown as 1920 by 1080
  // gives about 1.78.
  const bool display = params.displayWidth > 0 && params.displayHeight > 0;
  const int width = display ? params.displayWidth : params.width;
  const int height = display ? params.displayHeight : params.height;
  if (width <= 0 || height <= 0) return;
  const double ratio = double(width) / double(height);
  // Changes of 0.02 or less emit nothing, so rounding jitter between frames does not redraw.
  if (!videoAspect_ || std::abs(*videoAspect_ - ratio) > 0.02) {
    videoAspect_ = ratio;
    Q_EMIT changed();
  }
  onPicture();
}

void StreamOpener::onPicture() {
  pictureSeen_ = true;
  Q_EMIT pictureArrived();
  // A gate that says no holds readiness back until pictureMayCount is called.
  if (!pictureGate_ || pictureGate_()) markReady();
}

void StreamOpener::pictureMayCount() {
  if (active_ && pictureSeen_) markReady();
}

void StreamOpener::markReady() {
  // markReady acts only once per open: begin clears videoReady_, and firstPicture fires once.
  if (videoReady_) return;
  videoReady_ = true;
  watchdog_.stop();
  opening_ = false;
  buffering_ = false;
  error_.reset();
  armLiveStall();
  qCDebug(lcPlayer, "first picture of %s", safe(currentUrl_).constData());
  Q_EMIT changed();
  Q_EMIT firstPicture();
}

}  // namespace orvane
