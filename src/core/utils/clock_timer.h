#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

#include "core/utils/clock.h"

namespace orvane {

// A one-shot timer on a Clock that can be restarted and cancelled: each start replaces the
// pending call, and neither a cancelled call nor one whose owner is gone ever runs.
class ClockTimer {
 public:
  explicit ClockTimer(Clock& clock) : clock_(&clock) {}
  ClockTimer(const ClockTimer&) = delete;
  ClockTimer& operator=(const ClockTimer&) = delete;

  void start(std::chrono::milliseconds delay, std::function<void()> fn) {
    token_ = std::make_unique<QObject>();
    QObject* token = token_.get();
    clock_->callLater(delay, token, [this, token, fn = std::move(fn)] {
      // Released before the call, so the callback may start the timer again; deleted later, as
      // the timer that calls this still refers to it.
      if (token_.get() == token) token_.release()->deleteLater();
      fn();
    });
  }
  void cancel() { token_.reset(); }
  bool isActive() const { return token_ != nullptr; }

 private:
  Clock* clock_;
  std::unique_ptr<QObject> token_;
};

}  // namespace orvane
