#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <algorithm>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/utils/clock.h"
#include "core/utils/http_client.h"
#include "data/settings/network_speed_result.h"
#include "data/settings/speed_test_config.h"

namespace orvane {

// The stages of a speed test, in the order they run.
enum class SpeedTestPhase { latency, download, upload };

namespace speed_test_detail {

// Megabits per second of `bytes` moved in `ms` milliseconds.
double mbpsOf(qint64 bytes, qint64 ms);

// The figure of one direction from its byte total, its duration and its window samples: the
// average, unless 0.9 times a robust middle window (the lowest fifth of the windows dropped) is
// higher, so a slow start or a short stall does not drag the figure down.
double scoreMbps(qint64 totalBytes, qint64 elapsedMs, QList<double> samples);

// The bytes of one direction cut into measurement windows of at least 200 ms by the times of
// its stopwatch. Windows that end within the first 250 ms are dropped (connection set-up).
class ThroughputWindows {
 public:
  static constexpr qint64 kWindowMs = 200;
  static constexpr qint64 kSettleMs = 250;
  static constexpr qint64 kLiveGapMs = 60;       // live readings at most this often
  static constexpr double kLiveCeilingMbps = 1200;
  static constexpr qint64 kMinScoredBytes = 30'000;  // fewer bytes measure nothing
  static constexpr int kPassingRefusals = 1;  // refusals that do not yet mark a refusing service

  explicit ThroughputWindows(qint64 durationMs) : durationMs_(durationMs) {}

  struct Noted {
    std::optional<double> live;      // a reading for the needle, when one is due
    std::optional<double> progress;  // the phase's progress 0..1, when bytes were counted
  };
  // Counts `bytes` moved at `nowMs` after the start.
  Noted note(qint64 bytes, qint64 nowMs);
  // The phase's progress at `nowMs`, 0..1.
  double progressAt(qint64 nowMs) const;
  // Takes back `bytes` counted for a transfer the service refused (an error page is no
  // throughput). Windows already sampled keep them; the total, which gates the score, does not.
  void forget(qint64 bytes) { total_ = std::max<qint64>(0, total_ - std::max<qint64>(0, bytes)); }
  // A transfer the service answered: accepted, or refused with a status of 500 or more. A
  // transfer cut by the window's end or broken off on the way is neither.
  void noteTransfer(bool accepted) { ++(accepted ? accepted_ : refused_); }

  qint64 totalBytes() const { return total_; }
  const QList<double>& samples() const { return samples_; }
  // The figure after `elapsedMs` (at least 1 is taken), from every byte that arrived, also of
  // transfers the window cut short or that broke off; 0 below kMinScoredBytes, and 0 when the
  // service refused again and again and accepted nothing (it measured its refusals, not the
  // link). A lone refusal is a passing fault: the bytes that arrived still count.
  double score(qint64 elapsedMs) const;

 private:
  qint64 durationMs_;
  qint64 total_ = 0;
  qint64 windowBytes_ = 0;
  qint64 windowStart_ = 0;
  qint64 lastLive_ = 0;
  int accepted_ = 0;
  int refused_ = 0;
  QList<double> samples_;
};

}  // namespace speed_test_detail

// Measures the connection against the public speed-test service: the latency of a minimal
// request, then download and upload throughput in time-boxed phases of parallel transfers, and
// grades the result.
//
// Runs on the calling thread's event loop, callbacks included. The object must outlive its runs
// (keep it in a shared_ptr across a run); transfers still in flight when a phase ends hold the
// HTTP client alive themselves. Phase windows, pauses and stopwatches go through the clock given,
// so the rules can be driven by a manual clock.
class NetworkSpeedTest {
 public:
  using LiveCallback = std::function<void(double mbps, SpeedTestPhase phase)>;
  using PhaseCallback = std::function<void(SpeedTestPhase phase)>;
  using ProgressCallback = std::function<void(double progress)>;

  static constexpr std::chrono::milliseconds kDownloadWindow{7000};
  static constexpr std::chrono::milliseconds kUploadWindow{5000};
  static constexpr std::chrono::milliseconds kPauseBetween{450};
  static constexpr std::chrono::milliseconds kGrace{2500};  // for transfers deaf to the cancel
  static constexpr std::chrono::milliseconds kRetryDelay{60};
  static constexpr std::chrono::milliseconds kTick{200};
  static constexpr int kDownloadWorkers = 3;
  static constexpr int kUploadWorkers = 2;
  static constexpr int kLatencyProbes = 3;
  static constexpr int kNoLatency = 999;
  static constexpr qint64 kWarmUpBytes = 512'000;
  static constexpr qint64 kDownloadChunkBytes = 4'194'304;
  static constexpr qint64 kUploadChunkBytes = 2'097'152;
  // The message of the failure when neither direction measured anything.
  static constexpr const char* kFailedMessage = "speed_test_failed";

  explicit NetworkSpeedTest(SpeedTestConfig config = SpeedTestConfig::fromEnvironment(),
                            Clock& clock = Clock::system());
  ~NetworkSpeedTest();
  NetworkSpeedTest(const NetworkSpeedTest&) = delete;
  NetworkSpeedTest& operator=(const NetworkSpeedTest&) = delete;

  // One full test. Fails with HttpException: of kind Cancelled when `cancelToken` is cancelled
  // before the upload phase (a cancel during the upload still yields the figures so far, so a
  // caller that stopped the test checks its token before using the result); with the message
  // kFailedMessage (not of kind Cancelled) when neither direction measured anything.
  QCoro::Task<NetworkSpeedResult> run(std::shared_ptr<HttpCancelToken> cancelToken,
                                      LiveCallback onLive = {}, PhaseCallback onPhase = {},
                                      ProgressCallback onProgress = {});

  const HttpOptions& clientOptions() const { return client_->options(); }
  const QString& origin() const { return config_.origin; }

 private:
  struct Measurement;
  enum class Direction { download, upload };

  QCoro::Task<int> measureLatency(std::shared_ptr<HttpCancelToken> user);
  QCoro::Task<double> measureThroughput(std::shared_ptr<HttpCancelToken> user,
                                        std::chrono::milliseconds duration,
                                        std::function<void(double)> onSample,
                                        ProgressCallback onProgress, int workers,
                                        Direction direction);
  // One worker loop of a throughput phase; it keeps what it uses alive itself.
  static QCoro::Task<void> workerLoop(std::shared_ptr<HttpClient> client,
                                      std::shared_ptr<Measurement> m, HttpRequest chunk);
  static QCoro::Task<void> moveChunk(std::shared_ptr<HttpClient> client,
                                     std::shared_ptr<Measurement> m, HttpRequest chunk);
  HttpRequest downloadChunk() const;
  HttpRequest uploadChunk() const;
  QUrl downUrl(qint64 bytes) const;
  QCoro::Task<void> pause(std::chrono::milliseconds delay);

  SpeedTestConfig config_;
  Clock& clock_;
  std::shared_ptr<HttpClient> client_;
  QByteArray uploadBody_;  // zero bytes, shared by every upload chunk
};

}  // namespace orvane
