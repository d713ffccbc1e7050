#pragma once

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

#include "core/utils/clock.h"

namespace orvane {

// A wait without a time-out.
inline constexpr std::chrono::milliseconds kNoLimit = std::chrono::milliseconds::max();

namespace detail {

// Suspends until the source's signal leaves `ready` true, the source is destroyed, or the time-out
// passes on the clock; resumes exactly once. The connections live on a context object of their
// own and share their state with it, so nothing refers to the awaiter once the caller resumed.
template <typename Source, typename Signal>
class SignalWait {
 public:
  SignalWait(Source* source, Signal signal, std::function<bool()> ready,
             std::chrono::milliseconds limit, Clock& clock)
      : source_(source), signal_(signal), limit_(limit), clock_(clock) {
    state_->ready = std::move(ready);
  }

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> awaiting) {
    const std::shared_ptr<State> state = state_;
    state->awaiting = awaiting;
    auto* context = new QObject();
    state->context = context;
    QObject::connect(source_, signal_, context, [state] {
      if (state->ready()) finish(state, true);
    });
    QObject::connect(source_, &QObject::destroyed, context, [state] { finish(state, false); });
    if (limit_ != kNoLimit) {
      clock_.callLater(limit_, context, [state] { finish(state, state->ready()); });
    }
  }

  bool await_resume() const noexcept { return state_->result; }

 private:
  struct State {
    std::function<bool()> ready;
    std::coroutine_handle<> awaiting;
    QObject* context = nullptr;
    bool done = false;
    bool result = false;
  };

  static void finish(const std::shared_ptr<State>& state, bool result) {
    if (state->done) return;
    state->done = true;
    state->result = result;
    // Deferred: this may run inside a call whose context it is.
    state->context->deleteLater();
    state->awaiting.resume();
  }

  Source* source_;
  Signal signal_;
  std::chrono::milliseconds limit_;
  Clock& clock_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace detail

// Completes with true as soon as `ready()` holds (checked at once and after each `signal` of
// `source`), or with what `ready()` says once `limit` has passed on `clock`. A source destroyed
// meanwhile ends the wait with false; kNoLimit waits without a time-out. Replaces polling wherever
// a change is announced.
template <typename Source, typename Signal>
QCoro::Task<bool> waitFor(Source* source, Signal signal, std::function<bool()> ready,
                          std::chrono::milliseconds limit, Clock& clock) {
  if (!source) co_return false;
  if (ready()) co_return true;
  // A named awaiter: GCC 12 destroys some temporaries of a co_await expression twice.
  detail::SignalWait<Source, Signal> wait(source, signal, std::move(ready), limit, clock);
  const bool result = co_await wait;
  co_return result;
}

}  // namespace orvane
