#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

#include "core/utils/clock.h"
#include "core/utils/date_time.h"
#include "core/utils/l10n.h"
#include "engine/engine_error.h"
#include "engine/media_engine.h"
#include "engine/video_controller.h"

namespace orvane {

class BackendApi;
class BufferProfileController;
class PlaybackController;

// Opens one stream at a time in the session's engine and sees it to its first picture: the play
// queue of candidate addresses (each with the backend's relayed twin while a session is held),
// the next candidate on an engine error or when no picture comes in time, one retry in software
// decoding, then the failure the viewer is shown. After the first picture it watches a live
// stream: one that ends, fails or stands still while playing is reported lost, and whoever opened
// it opens it again. A catch-up archive opens alone: nothing stands behind it.
//
// Each open holds a ticket (begin): a superseded open, its fallbacks and its failure stop at
// their next check, and the engine's errors before an open handed its address over belong to
// what it replaces. Everything it does is logged under "orvane.player", addresses through
// logSafe. UI thread only; timers run on the injected clock; after stop() nothing changes.
class StreamOpener : public QObject {
  Q_OBJECT
 public:
  struct Deps {
    BackendApi& backend;           // the relayed twins of the candidates
    PlaybackController& playback;  // software decoding, once needed, for every later engine
    const BufferProfileController& bufferProfile;
    std::function<L10n()> l10n;  // the texts shown for failures
    Clock& clock;
  };

  static constexpr std::chrono::milliseconds kLiveWatchdog{5000};
  static constexpr std::chrono::milliseconds kOnDemandWatchdog{12000};
  // A live picture that stands still this long while playing is a stalled stream.
  static constexpr std::chrono::milliseconds kLiveStall{5000};
  // Engine errors that call for the next candidate count once in this span.
  static constexpr std::chrono::seconds kFallbackSpacing{5};
  // Watchdog runs before a stream that shows no picture is given up.
  static constexpr int kRounds = 3;

  using Ticket = int;

  explicit StreamOpener(Deps deps, QObject* parent = nullptr);
  ~StreamOpener() override;

  // Watches `engine`, whose picture `output` draws (its decoding choice is read at each open).
  void attach(MediaEngine* engine, VideoController* output);
  // Ends everything: timers stop, engine events and awaited steps that come back change nothing.
  void stop();

  // ---- One open
  // A new open of a live or on-demand stream: what ran before stops at its next check and the
  // spinner shows until the first picture.
  Ticket begin(bool live);
  bool current(Ticket ticket) const { return active_ && ticket == generation_; }
  // The ticket of the newest open.
  Ticket latest() const { return generation_; }
  // The engine settings for this kind of stream and decoding.
  QCoro::Task<void> configure();
  // Opens the candidates of `resolved` from the first, at `startMs`; completes once the engine
  // took one (or the failure is shown). A candidate the engine refuses gives way to the next.
  QCoro::Task<void> play(Ticket ticket, QString resolved, std::optional<qint64> startMs);
  // Opens `url` alone: no queue, fallback or watchdog stands behind it.
  QCoro::Task<void> playDirect(Ticket ticket, QString url);
  // The engine already shows `address`: nothing opens; a live picture is watched for stalls.
  void adopt(Ticket ticket, QString address);
  // The engine took `address` earlier (an open the mini player held) and has shown nothing yet:
  // nothing opens again; the open is watched to its first picture from here on.
  void follow(Ticket ticket, QString address);
  // The open cannot go on: `error` was raised while it was made.
  void fail(Ticket ticket, const std::exception_ptr& error);
  // While casting, opens load paused.
  void setStartPaused(bool paused) { startPaused_ = paused; }
  // The first picture counts once `gate` says so (a resume point still to be reached holds it
  // back); call pictureMayCount when it may.
  void setPictureGate(std::function<bool()> gate) { pictureGate_ = std::move(gate); }
  void pictureMayCount();

  // ---- What the current open shows
  bool live() const { return live_; }
  // The address the open started from, before the queue's alternatives.
  const std::optional<QString>& address() const { return address_; }
  // The candidate last handed to the engine.
  const std::optional<QString>& currentUrl() const { return currentUrl_; }
  const QStringList& playQueue() const { return playQueue_; }
  bool opening() const { return opening_; }
  bool buffering() const { return buffering_; }
  bool videoReady() const { return videoReady_; }
  bool direct() const { return direct_; }
  // What the viewer is told of a failure: its kind and facts, then their texts in the language
  // of the moment (the kind's sentence, and the facts line, empty when there are none).
  const std::optional<EngineError>& error() const { return error_; }
  std::optional<QString> errorText() const;
  QString errorFacts() const;
  std::optional<double> videoAspect() const { return videoAspect_; }

 Q_SIGNALS:
  void changed();
  // The engine took an address of the current open: rate and volume follow it.
  void handedOver();
  // A picture (or, without one, sound) of the current open arrived; it may not count yet.
  void pictureArrived();
  // The first picture counts: the stream plays.
  void firstPicture();
  // No candidate showed a picture: the stream is given up.
  void gaveUp();
  // The current open shows a failure instead of a picture.
  void failedToShow();
  // A stream that played stopped (ended, failed or stalled): it should be opened again.
  void lost();

 private:
  void subscribe();
  void unsubscribe();
  QStringList buildPlayQueue(const QString& resolved) const;
  // Hands `url` to the engine; gives the engine's refusal, none once it took it.
  QCoro::Task<std::optional<std::exception_ptr>> handOver(QString url,
                                                          std::optional<qint64> startMs);
  void tookAddress(Ticket ticket, bool fallback);
  QCoro::Task<void> tryFallback(QString why);
  void failToStart(const QString& why);
  void showError(const EngineError& error, const QString& why);
  void armWatchdog();
  void armLiveStall();
  void onWatchdog();
  void onEngineError(const QString& text);
  void onEngineFailed(const QString& text);
  void onCompleted();
  void onBuffering(bool buffering);
  void onPlaying(bool playing);
  void onPosition(qint64 position);
  void onVideoParams(const VideoParams& params);
  void onPicture();
  void markReady();
  void reportLost(const char* why);
  // The engine has taken the current open's address (what it plays is this open's stream).
  bool engineHasCurrent() const { return engineGeneration_ == generation_; }
  // The candidate of this open last handed to the engine; empty before the open has one.
  QString openedAddress() const;
  // The error of an engine sentence about the address being opened.
  EngineError friendly(const QString& text) const;
  EngineError friendly(const std::exception_ptr& refusal) const;

  Deps deps_;
  QPointer<MediaEngine> engine_;
  QPointer<VideoController> output_;
  QList<QMetaObject::Connection> subscriptions_;
  std::function<bool()> pictureGate_;
  bool active_ = true;
  bool startPaused_ = false;

  int generation_ = 0;
  // The open whose address the engine has: errors before that belong to what it replaces.
  int engineGeneration_ = -1;
  bool live_ = false;
  bool direct_ = false;
  std::optional<QString> address_;
  std::optional<QString> currentUrl_;
  QStringList playQueue_;
  int nextQueueIndex_ = 0;
  int fallbackRounds_ = 0;
  bool softDecodeTried_ = false;
  // The open whose fallback runs; a newer open's fallback is not held up by it.
  std::optional<int> fallbackInFlightFor_;
  DateTime lastFallbackAt_ = DateTime::local(2000);

  bool opening_ = true;
  bool buffering_ = false;
  bool videoReady_ = false;
  bool gaveUp_ = false;  // the open was given up: its failure line is final
  bool pictureSeen_ = false;  // a picture (or sound without one) arrived during this open
  std::optional<EngineError> error_;
  std::optional<double> videoAspect_;
  qint64 lastLivePosition_ = -1;

  ClockTimer watchdog_;
  ClockTimer liveStall_;
};

}  // namespace orvane
