#pragma once

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "core/utils/clock.h"

namespace orvane::testkit {

// A clock that moves only when the test says so; timers fire in due order while it moves, and
// sleeping coroutines resume inside advance().
class ManualClock : public Clock {
 public:
  explicit ManualClock(DateTime start = DateTime::local(2024, 5, 1, 12)) : now_(start) {}

  DateTime now() const override { return now_; }
  void callLater(std::chrono::milliseconds delay, QObject* context,
                 std::function<void()> fn) override {
    timers_.push_back({now_.addMilliseconds(delay.count()), QPointer<QObject>(context),
                       std::move(fn), nextSeq_++});
  }

  // Moves time forward, running each timer that falls due on the way (also ones they start).
  void advance(std::chrono::milliseconds by) {
    const DateTime target = now_.addMilliseconds(by.count());
    while (true) {
      auto due = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
        return a.at.isBefore(b.at) || (a.at.isAtSameMomentAs(b.at) && a.seq < b.seq);
      });
      if (due == timers_.end() || due->at.isAfter(target)) break;
      Timer timer = std::move(*due);
      timers_.erase(due);
      now_ = timer.at;
      if (timer.context) timer.fn();
    }
    now_ = target;
  }

  // Timers waiting whose context is still alive.
  int pending() const {
    return int(std::count_if(timers_.begin(), timers_.end(),
                             [](const Timer& t) { return !t.context.isNull(); }));
  }

 private:
  struct Timer {
    DateTime at;
    QPointer<QObject> context;
    std::function<void()> fn;
    int seq;
  };
  DateTime now_;
  std::vector<Timer> timers_;
  int nextSeq_ = 0;
};

}  // namespace orvane::testkit
