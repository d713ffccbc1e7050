#pragma once

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>

#include "core/utils/date_time.h"

namespace orvane {

class ClockTimer;

// Time and one-shot timers, behind one seam so that rules measured in seconds or hours can be
// driven by a clock of the caller's own (a manual one in tests). Every wait of the app's logic
// goes through a clock; only animations and the toolkit's own timers do not.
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

  // Completes `delay` from now. Always resumes the caller (the owner of the caller is the
  // caller's business: see guarded()).
  QCoro::Task<void> sleep(std::chrono::milliseconds delay);
  // Completes `delay` from now while `owner` lives. Once the owner is destroyed the wait ends on
  // the next turn of the event loop with OwnerGone, and its timer goes with the owner: nothing of
  // it is left waiting.
  QCoro::Task<void> sleep(std::chrono::milliseconds delay, const QObject* owner);

  // The real clock and Qt's precise timers.
  static Clock& system();

 protected:
  friend class ClockTimer;
  // Arms `timer` to fire `delay` from now, replacing an earlier arming. The default goes through
  // callLater; the system clock restarts one Qt timer instead of piling up single shots.
  virtual void arm(ClockTimer& timer, std::chrono::milliseconds delay);
  // The one Qt timer of `timer`, made on first use.
  static QTimer& qtTimerOf(ClockTimer& timer);
};

// A one-shot timer on a clock that can be restarted and stopped, like a single-shot QTimer.
class ClockTimer : public QObject {
  Q_OBJECT
 public:
  explicit ClockTimer(Clock& clock, QObject* parent = nullptr);

  // (Re)starts the count: timeout() follows `delay` from now unless restarted or stopped first.
  void start(std::chrono::milliseconds delay);
  void stop();
  bool isActive() const { return active_; }

 Q_SIGNALS:
  void timeout();

 private:
  friend class Clock;
  void fire(quint64 generation);
  QTimer& qtTimer();

  Clock& clock_;
  quint64 generation_ = 0;
  bool active_ = false;
  QTimer* qtTimer_ = nullptr;
};

}  // namespace orvane
