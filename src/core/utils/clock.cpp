/*
 * Supplies the real clock and the sleep and timer machinery that every clock shares. A sleep
 * suspends a coroutine until callLater runs its resume. The owned form also watches the owner's
 * destroyed signal, and a shared state lets whichever of the two comes first settle the wait.
 * ClockTimer counts generations: start and stop each bump the number, and a firing with a stale
 * number is dropped, so arm may leave old callbacks pending. The system clock arms one reusable
 * precise QTimer per ClockTimer instead of queueing callLater shots.
 */
#include "core/utils/clock.h"

#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>

#include "core/utils/guarded_task.h"

namespace orvane {

namespace {

class SystemClock final : public Clock {
 public:
  DateTime now() const override { return DateTime::now(); }
  std::chrono::microseconds steadyNow() const override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
  void callLater(std::chrono::milliseconds delay, QObject* context,
                 std::function<void()> fn) override {
    // Coarse timers may fire 5 % early; a wait of the app's rules must not.
    QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(fn));
  }

 protected:
  void arm(ClockTimer& timer, std::chrono::milliseconds delay) override;
};

// What sleeping coroutines are resumed through; lives as long as the process.
QObject& sleepAnchor() {
  // Never deleted, so callLater never drops a pending resume because its context has gone.
  static QObject* anchor = new QObject();
  return *anchor;
}

class SleepAwaiter {
 public:
  SleepAwaiter(Clock& clock, std::chrono::milliseconds delay) : clock_(clock), delay_(delay) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    clock_.callLater(delay_, &sleepAnchor(), [awaiting] { awaiting.resume(); });
  }
  void await_resume() const noexcept {}

 private:
  Clock& clock_;
  std::chrono::milliseconds delay_;
};

class OwnedSleepAwaiter {
 public:
  OwnedSleepAwaiter(Clock& clock, std::chrono::milliseconds delay, const QObject* owner)
      : clock_(clock), delay_(delay), owner_(owner) {}
  // With no owner, or one already destroyed, it does not suspend; settled stays false and
  // await_resume throws OwnerGone.
  bool await_ready() const noexcept { return !owner_; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    // Copied into both callbacks so the flags outlive either of them; whichever runs first sets
    // settled, and the other then returns.
    const std::shared_ptr<State> state = state_;
    state->awaiting = awaiting;
    // The owner as the timer's context: the timer goes with it.
    clock_.callLater(delay_, const_cast<QObject*>(owner_.data()), [state] {
      if (std::exchange(state->settled, true)) return;
      // The destroyed handler must not later resume a coroutine that has already gone on.
      QObject::disconnect(state->watch);
      state->awaiting.resume();
    });
    state->watch = QObject::connect(owner_, &QObject::destroyed, [state] {
      if (std::exchange(state->settled, true)) return;
      state->gone = true;
      // Deferred so the coroutine does not run inside the owner's destruction.
      detail::resumeSoon(state->awaiting);
    });
  }
  // Not settled: there was no owner to begin with.
  void await_resume() const {
    if (state_->gone || !state_->settled) throw OwnerGone();
  }

 private:
  struct State {
    std::coroutine_handle<> awaiting;
    QMetaObject::Connection watch;
    bool settled = false;
    bool gone = false;
  };
  Clock& clock_;
  std::chrono::milliseconds delay_;
  QPointer<const QObject> owner_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

QCoro::Task<void> Clock::sleep(std::chrono::milliseconds delay) {
  co_await SleepAwaiter(*this, delay);
}

QCoro::Task<void> Clock::sleep(std::chrono::milliseconds delay, const QObject* owner) {
  OwnedSleepAwaiter wait(*this, delay, owner);
  co_await wait;
}

void Clock::arm(ClockTimer& timer, std::chrono::milliseconds delay) {
  // Captured now: a later start or stop bumps generation_, and fire then ignores this call.
  const quint64 generation = timer.generation_;
  callLater(delay, &timer, [&timer, generation] { timer.fire(generation); });
}

void SystemClock::arm(ClockTimer& timer, std::chrono::milliseconds delay) {
  // Restarting the one precise Qt timer replaces any earlier arming outright.
  qtTimerOf(timer).start(delay);
}

QTimer& Clock::qtTimerOf(ClockTimer& timer) { return timer.qtTimer(); }

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

ClockTimer::ClockTimer(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

QTimer& ClockTimer::qtTimer() {
  if (!qtTimer_) {
    qtTimer_ = new QTimer(this);
    qtTimer_->setSingleShot(true);
    qtTimer_->setTimerType(Qt::PreciseTimer);
    connect(qtTimer_, &QTimer::timeout, this, [this] { fire(generation_); });
  }
  return *qtTimer_;
}

void ClockTimer::start(std::chrono::milliseconds delay) {
  ++generation_;
  active_ = true;
  clock_.arm(*this, delay);
}

void ClockTimer::stop() {
  ++generation_;
  active_ = false;
  if (qtTimer_) qtTimer_->stop();
}

void ClockTimer::fire(quint64 generation) {
  // Example: start makes generation 1 and a restart makes 2; the pending call from the first
  // arming arrives with 1 and is dropped.
  if (!active_ || generation != generation_) return;
  active_ = false;
  Q_EMIT timeout();
}

}  // namespace orvane
