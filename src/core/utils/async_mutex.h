#pragma once

#include <QObject>

#include <QCoroTask>

#include <coroutine>
#include <deque>

#include "core/utils/guarded_task.h"

namespace orvane {

// Lets asynchronous steps on one thread run one at a time, in the order they asked. An unlock
// hands the lock to the first waiter, resumed on the next turn of the event loop: never inside
// the unlock, whose caller may be ending its own frame. (Waiting on a signal instead let the
// signal's awaiter be freed while its slot still ran.)
class AsyncMutex : public QObject {
  Q_OBJECT
 public:
  QCoro::Task<void> lock() {
    if (!locked_) {
      locked_ = true;
      co_return;
    }
    co_await Queued{this};  // resumed holding the lock
  }
  void unlock() {
    if (waiters_.empty()) {
      locked_ = false;
      return;
    }
    const std::coroutine_handle<> next = waiters_.front();
    waiters_.pop_front();
    detail::resumeSoon(next);
  }
  bool isLocked() const { return locked_; }

 private:
  struct Queued {
    AsyncMutex* mutex;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const { mutex->waiters_.push_back(waiter); }
    void await_resume() const noexcept {}
  };

  bool locked_ = false;
  std::deque<std::coroutine_handle<>> waiters_;
};

}  // namespace orvane
