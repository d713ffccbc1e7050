#pragma once

#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>

#include "core/utils/clock.h"
#include "state/async_value.h"

namespace orvane {

struct ProbeOptions {
  QUrl healthUrl;  // "/health" on the configured health host
  std::chrono::milliseconds connectTimeout{4000};
  // From the request being sent until the response headers are in.
  std::chrono::milliseconds headersTimeout{5000};

  // The health host of the backend settings, with the limits above.
  static ProbeOptions defaults();
};

// Whether the maker's site answers: one GET of its health path on a fresh client, closed at once.
// Any status below 500 is online; every failure (name, refusal, TLS, either time-out) is offline.
QCoro::Task<bool> probeOnline();
QCoro::Task<bool> probeOnline(ProbeOptions options);

// Runs a probe when started and then one more every `interval` after the previous one ended, so
// probes never overlap; hands each result on. Stops when destroyed.
class OnlineStatusProbe : public QObject {
 public:
  using Probe = std::function<QCoro::Task<bool>()>;
  static constexpr std::chrono::milliseconds kInterval{20'000};

  OnlineStatusProbe(std::function<void(bool)> deliver, Probe probe, Clock& clock,
                    QObject* parent = nullptr, std::chrono::milliseconds interval = kInterval);

  void start();

 private:
  QCoro::Task<void> runOnce();

  std::function<void(bool)> deliver_;
  Probe probe_;
  Clock& clock_;
  std::chrono::milliseconds interval_;
};

// Whether the maker's site answers: loading until the first probe ends, then the latest result.
// Probes run once started, for as long as this object lives.
class OnlineStatusProvider : public QObject {
  Q_OBJECT
 public:
  OnlineStatusProvider(OnlineStatusProbe::Probe probe, Clock& clock, QObject* parent = nullptr);

  const AsyncValue<bool>& state() const { return state_; }
  // The first probe and the schedule after it. Once.
  void start();

 Q_SIGNALS:
  void onlineStatusChanged();

 private:
  OnlineStatusProbe* probe_;
  AsyncValue<bool> state_;
  bool started_ = false;
};

}  // namespace orvane
