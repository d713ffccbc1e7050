#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "data/settings/network_speed_test.h"
#include "loopback_server.h"
#include "run_task.h"
#include "manual_clock.h"

namespace orvane::testing {

using testkit::ManualClock;

// A stand-in for the public speed-test service on the loopback server: "/__down?bytes=N" answers
// N zero bytes, "/__up" takes the body and answers "ok". Each kind of request can be answered
// with another status, or only so many times before the rest hang.
class SpeedService {
 public:
  enum class Kind { latency, warmUp, download, upload };

  struct Plan {
    int status = 200;
    int answered = -1;     // answer this many, then hang; -1: answer all
    qint64 cutAfter = -1;  // send only this many body bytes of an answer, then close
    int refusedFirst = 0;  // answer the first this many with 503 "busy"
  };

  SpeedService() {
    server.route("/__down", [this](const testkit::RecordedRequest& r) {
      const qint64 bytes = r.queryValue(QStringLiteral("bytes")).toLongLong();
      const Kind kind = bytes == 0                             ? Kind::latency
                        : bytes == NetworkSpeedTest::kWarmUpBytes ? Kind::warmUp
                                                                  : Kind::download;
      return answer(kind, QByteArray(bytes, '\0'));
    });
    server.route("/__up", [this](const testkit::RecordedRequest&) {
      return answer(Kind::upload, QByteArrayLiteral("ok"));
    });
  }

  void plan(Kind kind, Plan plan) {
    QMutexLocker lock(&mutex_);
    plans_[int(kind)] = plan;
  }
  // Requests of a kind that reached the service (answered or hanging).
  int hits(Kind kind) const { return hits_[int(kind)].load(); }
  SpeedTestConfig config() const { return SpeedTestConfig{server.base()}; }

  testkit::LoopbackServer server;

 private:
  testkit::ScriptedResponse answer(Kind kind, QByteArray body) {
    Plan plan;
    {
      QMutexLocker lock(&mutex_);
      plan = plans_[int(kind)];
    }
    const int seen = ++hits_[int(kind)];
    if (plan.answered >= 0 && seen > plan.answered) return testkit::ScriptedResponse::hang();
    if (plan.status != 200 || seen <= plan.refusedFirst) return testkit::ScriptedResponse::text(plan.status != 200 ? plan.status : 503, "busy");
    testkit::ScriptedResponse r;
    r.body = std::move(body);
    r.cutAfter = plan.cutAfter;
    return r;
  }

  QMutex mutex_;
  std::array<Plan, 4> plans_{};
  std::array<std::atomic<int>, 4> hits_{};
};

// One run of a NetworkSpeedTest, started at construction and recorded as it goes.
class SpeedRun {
 public:
  explicit SpeedRun(NetworkSpeedTest& tester)
      : token(std::make_shared<HttpCancelToken>()), task_(drive(tester)) {}
  SpeedRun(const SpeedRun&) = delete;
  SpeedRun& operator=(const SpeedRun&) = delete;

  bool inPhase(SpeedTestPhase phase) const { return !phases.isEmpty() && phases.last() == phase; }
  double lastProgress() const { return progress.isEmpty() ? 0 : progress.last(); }

  std::shared_ptr<HttpCancelToken> token;
  QList<SpeedTestPhase> phases;
  QList<std::pair<double, SpeedTestPhase>> lives;
  QList<double> progress;
  std::optional<NetworkSpeedResult> result;
  std::optional<HttpException> error;
  bool done = false;

 private:
  QCoro::Task<void> drive(NetworkSpeedTest& tester) {
    const NetworkSpeedTest::LiveCallback onLive = [this](double mbps, SpeedTestPhase phase) {
      lives.append({mbps, phase});
    };
    const NetworkSpeedTest::PhaseCallback onPhase = [this](SpeedTestPhase p) { phases.append(p); };
    const NetworkSpeedTest::ProgressCallback onProgress = [this](double p) { progress.append(p); };
    try {
      auto run = tester.run(token, onLive, onPhase, onProgress);
      result = co_await std::move(run);
    } catch (const HttpException& e) {
      error = e;
    }
    done = true;
  }

  QCoro::Task<void> task_;
};

// Waits (spinning the event loop) until `done` holds; false after 10 s.
inline bool reach(const std::function<bool()>& done) {
  return testkit::spinUntil(done, testkit::kLongWait);
}

// With the service refusing `kind`, moves time in retry steps until it has seen `count` such
// requests: the refusals before them have reached the workers. False when it never does.
inline bool refusedUntil(SpeedService& service, ManualClock& clock, SpeedService::Kind kind,
                         int count) {
  // A worker whose answer is still on its way starts waiting later, so time moves on in steps.
  for (int step = 0; step < 20 && service.hits(kind) < count; ++step) {
    const int before = service.hits(kind);
    clock.advance(NetworkSpeedTest::kRetryDelay);
    testkit::spinUntil([&] { return service.hits(kind) > before; }, std::chrono::seconds(1));
  }
  return service.hits(kind) >= count;
}

}  // namespace orvane::testing
