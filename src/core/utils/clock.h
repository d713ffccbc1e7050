#pragma once

#include <QObject>

#include <chrono>
#include <functional>

#include "core/utils/date_time.h"

namespace orvane {

// Time and one-shot timers, behind one seam so that rules measured in seconds or hours can be
// driven by a clock of the caller's own (a manual one in tests).
class Clock {
 public:
  virtual ~Clock() = default;

  // The current time in local time.
  virtual DateTime now() const = 0;
  // A reading for measuring spans (stopwatches): steady on the real clock, which wall-clock
  // changes do not move; by default the time of now().
  virtual std::chrono::microseconds steadyNow() const {
    return std::chrono::microseconds(now().microsecondsSinceEpoch());
  }
  // Calls `fn` once, `delay` from now, on the UI event loop; never when `context` is gone first.
  virtual void callLater(std::chrono::milliseconds delay, QObject* context,
                         std::function<void()> fn) = 0;

  // The real clock and Qt's timers.
  static Clock& system();
};

}  // namespace orvane
