/*
 * Runs a connection test as one coroutine: a few latency probes, an unmeasured warm-up, then a
 * download and an upload phase, each run by parallel worker loops that repeat fixed-size transfers
 * until the phase's time box ends. Each phase shares one Measurement holding its own cancel token,
 * a ThroughputWindows that turns byte progress into window samples and a final score, and a
 * stopped flag that makes late callbacks do nothing. Timers, the user's cancel and the grace
 * timeout feed Latches, which resume waiting coroutines only from the event loop. Within a phase,
 * failures other than the user's cancel are swallowed, so one direction can still yield a result.
 */
#include "data/settings/network_speed_test.h"

#include <QCoroSignal>
#include <QObject>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace orvane {

using std::chrono::milliseconds;

namespace speed_test_detail {

// Bits per millisecond are kilobits per second, so a further division by 1000 gives megabits:
// 1,000,000 bytes in 1000 ms is 8 Mbps. Callers keep ms at 1 or more.
double mbpsOf(qint64 bytes, qint64 ms) { return double(bytes) * 8.0 / (double(ms) * 1000.0); }

// Samples are taken by value, so the sort below leaves the caller's list untouched.
double scoreMbps(qint64 totalBytes, qint64 elapsedMs, QList<double> samples) {
  const double average = mbpsOf(totalBytes, elapsedMs);
  double middle = average;
  if (samples.size() >= 2) {
    std::sort(samples.begin(), samples.end());
    // Drops the lowest fifth and takes the middle of the rest: with 10 samples, 2 are dropped and
    // index 2 + 8/2 = 6 is taken. With 2 samples none are dropped and the higher one (index 1) is
    // taken.
    const qsizetype dropped = qsizetype(std::floor(0.2 * double(samples.size())));
    const qsizetype remaining = samples.size() - dropped;
    middle = samples[dropped + remaining / 2];
  } else if (samples.size() == 1) {
    middle = samples.front();
  }
  // For example, an average of 50 and a middle window of 60 give max(50, 54) = 54.
  return std::max(average, 0.9 * middle);
}

ThroughputWindows::Noted ThroughputWindows::note(qint64 bytes, qint64 nowMs) {
  Noted noted;
  // Zero or negative counts change nothing and return neither a reading nor progress.
  if (bytes <= 0) return noted;
  total_ += bytes;
  windowBytes_ += bytes;
  const qint64 span = nowMs - windowStart_;
  // A window closes only when a note arrives at least 200 ms after its start, so a window can run
  // longer; its sample uses the real span.
  if (span >= kWindowMs) {
    // Windows ending within the settle time are not sampled, yet their bytes stay in the total and
    // the window still restarts.
    if (nowMs > kSettleMs) {
      const double sample = mbpsOf(windowBytes_, span);
      if (std::isfinite(sample) && sample > 0) {
        samples_.append(sample);
        if (nowMs - lastLive_ >= kLiveGapMs) {
          lastLive_ = nowMs;
          // The clamp bounds only the needle reading; the stored sample keeps its raw value.
          noted.live = std::clamp(sample, 0.0, kLiveCeilingMbps);
        }
      }
    }
    windowBytes_ = 0;
    windowStart_ = nowMs;
  }
  noted.progress = progressAt(nowMs);
  return noted;
}

// A duration of zero or less reports the phase as complete. Otherwise, for example, 3500 ms of
// 7000 gives 0.5.
double ThroughputWindows::progressAt(qint64 nowMs) const {
  if (durationMs_ <= 0) return 1.0;
  return std::clamp(double(nowMs) / double(durationMs_), 0.0, 1.0);
}

double ThroughputWindows::score(qint64 elapsedMs) const {
  // The score is 0 below 30,000 bytes, or when two or more transfers were refused and none was
  // accepted; a single refusal passes.
  if (total_ < kMinScoredBytes || (refused_ > kPassingRefusals && accepted_ == 0)) return 0;
  return scoreMbps(total_, std::max<qint64>(1, elapsedMs), samples_);
}

}  // namespace speed_test_detail

namespace {

using speed_test_detail::ThroughputWindows;

// isUserCancel counts "user" and "cancelled" as the user's stop, while "done" and "timeout" end a
// phase from inside and are not.
const QString kReasonUser = QStringLiteral("user");
const QString kReasonDone = QStringLiteral("done");
const QString kReasonTimeout = QStringLiteral("timeout");
const QString kReasonCancelled = QStringLiteral("cancelled");

// Opens once; a coroutine awaiting it resumes from the event loop, never inside the call that
// opened it (openers are timers, cancel signals and reply callbacks deep in other stacks).
class Latch : public QObject {
  Q_OBJECT
 public:
  // Opening twice is harmless; only the first open schedules the signal.
  void open() {
    if (open_) return;
    open_ = true;
    // Queued, so the waiter resumes on a later event-loop turn, after the opener's own stack has
    // unwound.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT opened(); }, Qt::QueuedConnection);
  }
  QCoro::Task<void> wait() {
    // An already open latch returns at once, so a wait that starts after the open does not hang.
    if (!open_) co_await qCoro(this, &Latch::opened);
  }

 Q_SIGNALS:
  void opened();

 private:
  bool open_ = false;
};

struct DeleteLater {
  // The object goes away on a later event-loop turn rather than at once.
  void operator()(QObject* object) const { object->deleteLater(); }
};

void throwIfCancelled(const HttpCancelToken& token) {
  // The reason "cancelled" is one that isUserCancel recognises, so the throw reaches run's caller.
  if (token.isCancelled()) throw HttpException::cancelled(kReasonCancelled);
}

// True when the user stopped the test, or the failure is a cancel the user caused.
bool isUserCancel(const std::exception_ptr& error, const HttpCancelToken& user) {
  // A cancelled user token decides at once, whatever the failure was; otherwise `error` must be
  // non-null for the rethrow.
  if (user.isCancelled()) return true;
  try {
    std::rethrow_exception(error);
  } catch (const HttpException& e) {
    return e.kind() == HttpFailureKind::Cancelled &&
           (e.reason() == kReasonUser || e.reason() == kReasonCancelled);
  } catch (...) {
    // Any other failure is not the viewer's cancel.
  }
  return false;
}

bool isCancelKind(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const HttpException& e) {
    // Any Cancelled failure counts, including the phase's own "done" and "timeout" cancels.
    return e.kind() == HttpFailureKind::Cancelled;
  } catch (...) {
    // Any other failure is not a cancel.
  }
  return false;
}

// Waits `delay` on `clock`; ends early when `token` (if any) is cancelled.
QCoro::Task<void> waitFor(Clock& clock, milliseconds delay,
                          std::shared_ptr<HttpCancelToken> token = nullptr) {
  auto latch = std::make_shared<Latch>();
  Latch* raw = latch.get();
  clock.callLater(delay, raw, [raw] { raw->open(); });
  if (token) {
    // A token cancelled before the connection is made would never signal it, so the latch opens at
    // once.
    if (token->isCancelled()) raw->open();
    // The latch is the connection's context, so the connection ends when the coroutine frame drops
    // the latch.
    QObject::connect(token.get(), &HttpCancelToken::cancelled, raw, [raw] { raw->open(); });
  }
  co_await latch->wait();
}

// The worker loops of one phase: the wait for all of them ends when the last one has ended.
struct WorkerGroup {
  explicit WorkerGroup(int count) : remaining(count) {}
  void finishOne(std::exception_ptr error) {
    // Only the first error is kept; later ones are dropped.
    if (error && !firstError) firstError = std::move(error);
    // Checks for zero or below, so calls after the count runs out cannot reopen anything, and
    // open() ignores repeats anyway.
    if (--remaining <= 0) latch.open();
  }
  Latch latch;
  int remaining;
  std::exception_ptr firstError;
};

}  // namespace

// The state of one throughput phase, shared by the phase and its worker loops; transfers that
// outlive the phase find it stopped and count nothing more.
struct NetworkSpeedTest::Measurement {
  Measurement(Clock& c, milliseconds duration, std::shared_ptr<HttpCancelToken> userToken,
              std::function<void(double)> sample, ProgressCallback progress)
      : clock(c),
        durationMs(duration.count()),
        user(std::move(userToken)),
        start(c.steadyNow()),
        windows(duration.count()),
        onSample(std::move(sample)),
        onProgress(std::move(progress)) {}

  // The clock's steady time is in microseconds, so dividing by 1000 gives milliseconds since the
  // phase began.
  qint64 elapsedMs() const { return (clock.steadyNow() - start).count() / 1000; }
  bool going() const {
    // A worker keeps going only while neither token is cancelled and the time box has not run out.
    return !user->isCancelled() && !token->isCancelled() && elapsedMs() < durationMs;
  }
  void cancel(const QString& reason) {
    // The first cancel reason sticks; later ones do not replace it.
    if (!token->isCancelled()) token->cancel(reason);
  }
  void noteBytes(qint64 bytes) {
    if (stopped) return;
    const auto noted = windows.note(bytes, elapsedMs());
    if (noted.live && onSample) onSample(*noted.live);
    if (noted.progress && onProgress) onProgress(*noted.progress);
  }
  // The tick reports progress even while no bytes arrive, and ends the phase by time as a backup
  // to the duration timer.
  void tick() {
    if (stopped) return;
    const qint64 elapsed = elapsedMs();
    if (onProgress) onProgress(windows.progressAt(elapsed));
    if (elapsed >= durationMs) cancel(kReasonDone);
  }
  // The periodic progress timer; it ends with `context` or when the phase stops.
  static void scheduleTick(std::shared_ptr<Measurement> m, QObject* context) {
    // The lambda holds `m`, keeping the Measurement alive while a tick is pending; it reschedules
    // itself every 200 ms until the phase stops.
    m->clock.callLater(kTick, context, [m, context] {
      if (m->stopped) return;
      m->tick();
      scheduleTick(m, context);
    });
  }

  Clock& clock;
  const qint64 durationMs;
  const std::shared_ptr<HttpCancelToken> user;
  // Each phase has a fresh token, so ending a phase never cancels the user's token.
  const std::shared_ptr<HttpCancelToken> token = std::make_shared<HttpCancelToken>();
  const std::chrono::microseconds start;
  ThroughputWindows windows;
  std::function<void(double)> onSample;
  ProgressCallback onProgress;
  bool stopped = false;  // the phase has ended: timers and late byte counts do nothing
};

NetworkSpeedTest::NetworkSpeedTest(SpeedTestConfig config, Clock& clock)
    : config_(std::move(config)), clock_(clock), uploadBody_(kUploadChunkBytes, '\0') {
  HttpOptions options;
  options.connectTimeout = std::chrono::seconds(8);
  options.receiveTimeout = std::chrono::seconds(20);
  options.sendTimeout = std::chrono::seconds(20);
  options.followRedirects = true;
  // Only statuses of 500 or more are treated as failures; moveChunk handles those as refusals.
  options.validateStatus = [](int status) { return status < 500; };
  // Counted bytes must be the bytes on the wire: no compression, no decoding.
  options.headers = {{"Accept-Encoding", "identity"}};
  // Deleted from the event loop: the last owner may be a transfer finishing inside the client.
  client_ = std::shared_ptr<HttpClient>(new HttpClient(std::move(options)),
                                        [](HttpClient* client) { client->deleteLater(); });
}

NetworkSpeedTest::~NetworkSpeedTest() = default;

// For example, bytes 0 gives the latency probe's "origin/__down?bytes=0".
QUrl NetworkSpeedTest::downUrl(qint64 bytes) const {
  QUrl url(config_.origin + QStringLiteral("/__down"));
  url.setQuery(QStringLiteral("bytes=%1").arg(bytes));
  return url;
}

HttpRequest NetworkSpeedTest::downloadChunk() const {
  HttpRequest request;
  request.url = downUrl(kDownloadChunkBytes);
  request.receiveTimeout = std::chrono::seconds(15);
  request.discardBody = true;
  return request;
}

HttpRequest NetworkSpeedTest::uploadChunk() const {
  HttpRequest request;
  request.method = "POST";
  request.url = QUrl(config_.origin + QStringLiteral("/__up"));
  // moveChunk tells an upload from a download by this non-empty body.
  request.body = uploadBody_;
  request.headers = {{"Content-Type", "application/octet-stream"},
                     {"Content-Length", QByteArray::number(kUploadChunkBytes)}};
  request.sendTimeout = std::chrono::seconds(12);
  request.receiveTimeout = std::chrono::seconds(12);
  request.discardBody = true;
  return request;
}

// No token is given, so a cancel during the pause is only noticed by run's check after it.
QCoro::Task<void> NetworkSpeedTest::pause(milliseconds delay) { co_await waitFor(clock_, delay); }

QCoro::Task<NetworkSpeedResult> NetworkSpeedTest::run(std::shared_ptr<HttpCancelToken> cancelToken,
                                                      LiveCallback onLive, PhaseCallback onPhase,
                                                      ProgressCallback onProgress) {
  // These wrappers let any callback be empty.
  const auto live = [onLive](double mbps, SpeedTestPhase phase) {
    if (onLive) onLive(mbps, phase);
  };
  const auto phase = [onPhase](SpeedTestPhase p) {
    if (onPhase) onPhase(p);
  };
  const auto progress = [onProgress](double p) {
    if (onProgress) onProgress(p);
  };

  // Overall progress runs 0.03 to 0.06 for latency, 0.08 to 0.50 for download, 0.55 to 0.98 for
  // upload, and then 1.0.
  progress(0.03);
  phase(SpeedTestPhase::latency);
  live(0, SpeedTestPhase::latency);
  const int latency = co_await measureLatency(cancelToken);
  throwIfCancelled(*cancelToken);
  progress(0.06);

  // Warm-up: opens the connection and lets the path settle; its answer is not measured.
  try {
    HttpRequest warmUp;
    warmUp.url = downUrl(kWarmUpBytes);
    warmUp.receiveTimeout = std::chrono::seconds(6);
    warmUp.discardBody = true;
    warmUp.cancelToken = cancelToken;
    co_await client_->send(std::move(warmUp));
  } catch (...) {
    // A failed warm-up is ignored unless it is the user's cancel.
    if (isUserCancel(std::current_exception(), *cancelToken)) throw;
  }

  phase(SpeedTestPhase::download);
  progress(0.08);
  double download = 0;
  try {
    // Named, not temporaries inside co_await: GCC 12 destroys such temporaries twice.
    const std::function<void(double)> onSample = [live](double s) {
      live(s, SpeedTestPhase::download);
    };
    // Maps phase progress into 0.08..0.50: p = 0.5 gives 0.29.
    const ProgressCallback onPart = [progress](double p) { progress(0.08 + 0.42 * p); };
    download = co_await measureThroughput(cancelToken, kDownloadWindow, onSample, onPart,
                                          kDownloadWorkers, Direction::download);
  } catch (...) {
    // Any other download failure leaves download at 0, and the test goes on to the upload.
    if (isUserCancel(std::current_exception(), *cancelToken)) throw;
  }
  // A user cancel makes the workers end quietly and measureThroughput return normally, so this
  // check is what stops the test.
  throwIfCancelled(*cancelToken);
  live(download, SpeedTestPhase::download);
  progress(0.52);

  co_await pause(kPauseBetween);
  throwIfCancelled(*cancelToken);

  phase(SpeedTestPhase::upload);
  live(0, SpeedTestPhase::upload);
  progress(0.55);
  double upload = 0;
  try {
    const std::function<void(double)> onSample = [live](double s) {
      live(s, SpeedTestPhase::upload);
    };
    const ProgressCallback onPart = [progress](double p) { progress(0.55 + 0.43 * p); };
    upload = co_await measureThroughput(cancelToken, kUploadWindow, onSample, onPart,
                                        kUploadWorkers, Direction::upload);
  } catch (...) {
    // No cancel check follows the upload, so a cancel here still returns the figures so far.
    if (isUserCancel(std::current_exception(), *cancelToken)) throw;
  }

  if (download <= 0 && upload <= 0)
    throw HttpException(HttpFailureKind::Unknown, QString::fromLatin1(kFailedMessage));
  const bool downloadMeasured = download > 0;
  // The download figure decides the grade when there is one; with download 0 and upload 12 Mbps,
  // 12 is graded, which is fair.
  const double primary = downloadMeasured ? download : upload;
  live(primary, downloadMeasured ? SpeedTestPhase::download : SpeedTestPhase::upload);
  progress(1.0);
  co_return NetworkSpeedResult{download, upload, latency, speedQualityFor(primary, latency)};
}

QCoro::Task<int> NetworkSpeedTest::measureLatency(std::shared_ptr<HttpCancelToken> user) {
  QList<int> kept;
  for (int i = 0; i < kLatencyProbes; ++i) {
    throwIfCancelled(*user);
    HttpRequest probe;
    probe.url = downUrl(0);
    probe.receiveTimeout = std::chrono::seconds(5);
    probe.discardBody = true;
    probe.cancelToken = user;
    const auto begin = clock_.steadyNow();
    try {
      co_await client_->send(std::move(probe));
      // Failed probes are dropped rather than counted.
      kept.append(int((clock_.steadyNow() - begin).count() / 1000));
    } catch (...) {
      if (isUserCancel(std::current_exception(), *user)) throw;
    }
  }
  if (kept.isEmpty()) co_return kNoLatency;
  std::sort(kept.begin(), kept.end());
  // The median is taken at index size/2: [20, 25, 90] gives 25, and [30, 45] gives the higher, 45.
  const int median = kept[kept.size() / 2];
  co_return median;
}

QCoro::Task<double> NetworkSpeedTest::measureThroughput(std::shared_ptr<HttpCancelToken> user,
                                                        milliseconds duration,
                                                        std::function<void(double)> onSample,
                                                        ProgressCallback onProgress, int workers,
                                                        Direction direction) {
  auto m = std::make_shared<Measurement>(clock_, duration, user, std::move(onSample),
                                         std::move(onProgress));
  // Context of this phase's timers and of its link to the user's token.
  std::unique_ptr<QObject, DeleteLater> timers(new QObject);
  // The user's cancel is passed on to the phase token with the reason "user", so in-flight
  // transfers stop.
  QObject::connect(user.get(), &HttpCancelToken::cancelled, timers.get(),
                   [m] { m->cancel(kReasonUser); });
  clock_.callLater(duration, timers.get(), [m] { m->cancel(kReasonDone); });
  Measurement::scheduleTick(m, timers.get());

  auto group = std::make_shared<WorkerGroup>(workers);
  const HttpRequest chunk = direction == Direction::download ? downloadChunk() : uploadChunk();
  for (int i = 0; i < workers; ++i) {
    // Captureless, with everything passed as parameters: parameters are copied into the coroutine
    // frame, while captures would dangle once the lambda object is gone.
    auto worker = [](std::shared_ptr<WorkerGroup> g, std::shared_ptr<HttpClient> client,
                     std::shared_ptr<Measurement> mm, HttpRequest request) -> QCoro::Task<void> {
      std::exception_ptr error;
      try {
        // Every failure is caught, so finishOne always runs and the group's count always reaches
        // zero.
        co_await workerLoop(std::move(client), std::move(mm), std::move(request));
      } catch (...) {
        error = std::current_exception();
      }
      g->finishOne(std::move(error));
    };
    // Runs on by itself; the group tells when it has ended.
    auto task = worker(group, client_, m, chunk);
    Q_UNUSED(task);
  }
  // Transfers deaf to the cancel must not hold the phase: give up on them after a grace time.
  clock_.callLater(duration + kGrace, timers.get(), [m, group] {
    m->cancel(kReasonTimeout);
    group->latch.open();
  });
  co_await group->latch.wait();

  // From here on, late byte counts, ticks and transfer results leave the windows untouched.
  m->stopped = true;
  // Dropping the context ends the tick, duration and grace timers and the link to the user's
  // token.
  timers.reset();
  // When every worker ended before the time box, this still stops any transfer in flight.
  m->cancel(kReasonDone);
  // Only the user's cancel escapes; any other first error is dropped and the score stands.
  if (group->firstError && isUserCancel(group->firstError, *user))
    std::rethrow_exception(group->firstError);
  // Elapsed time includes any grace wait. For example, 35,000,000 bytes in 7000 ms average 40
  // Mbps.
  const double score = m->windows.score(std::max<qint64>(1, m->elapsedMs()));
  co_return score;
}

QCoro::Task<void> NetworkSpeedTest::workerLoop(std::shared_ptr<HttpClient> client,
                                               std::shared_ptr<Measurement> m,
                                               HttpRequest chunk) {
  while (m->going()) {
    std::exception_ptr failure;
    try {
      co_await moveChunk(client, m, chunk);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) continue;
    // Any cancel, whether from the phase's end, the grace timeout or the user through the phase
    // token, ends the loop without an error.
    if (isCancelKind(failure)) break;
    if (isUserCancel(failure, *m->user)) std::rethrow_exception(failure);
    // Other failures are retried after 60 ms; the wait is cut short if the phase token is
    // cancelled.
    co_await waitFor(m->clock, kRetryDelay, m->token);
  }
}

QCoro::Task<void> NetworkSpeedTest::moveChunk(std::shared_ptr<HttpClient> client,
                                              std::shared_ptr<Measurement> m, HttpRequest chunk) {
  // Shared between the progress callback and the code after the send, so both see one running
  // count.
  auto reported = std::make_shared<qint64>(0);
  auto refused = std::make_shared<bool>(false);
  // Progress reports the cumulative bytes moved; only the growth is counted, so reports of 1000
  // then 3000 note 1000 then 2000.
  const auto note = [m, reported, refused](qint64 moved, qint64) {
    // Progress that trails a refusal is the error page's too.
    if (*refused || moved <= *reported) return;
    const qint64 grown = moved - *reported;
    *reported = moved;
    m->noteBytes(grown);
  };
  const bool upload = !chunk.body.isEmpty();
  // Read before the chunk is moved into send.
  const qint64 sending = chunk.body.size();
  if (upload) {
    chunk.onSendProgress = note;
  } else {
    chunk.onReceiveProgress = note;
  }
  chunk.cancelToken = m->token;
  HttpResponse response;
  try {
    response = co_await client->send(std::move(chunk));
  } catch (const HttpException& e) {
    // A refusal (a status of 500 or more) moved an error page, not the test's bytes.
    if (e.kind() == HttpFailureKind::BadResponse) {
      *refused = true;
      if (!m->stopped) {
        // The refused transfer's counted bytes leave the total, unless the phase has already
        // stopped.
        m->windows.forget(*reported);
        m->windows.noteTransfer(false);
      }
    }
    // The failure goes up to workerLoop, which retries after its delay.
    throw;
  }
  // An upload counts its whole body once it is answered; a download counts the response's body
  // length.
  const qint64 moved = upload ? sending : response.bodyLength;
  // Tops up to the final count, in case progress reports fell short of it.
  if (moved > *reported) m->noteBytes(moved - *reported);
  if (!m->stopped) m->windows.noteTransfer(true);
}

}  // namespace orvane

#include "network_speed_test.moc"
