#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace orvane::testkit {

// The bound for anything a test waits for: long enough for a machine under heavy load, reached
// only when the awaited thing never comes.
inline constexpr std::chrono::milliseconds kLongWait{30'000};
inline constexpr int kLongWaitMs = int(kLongWait.count());

class TaskTimedOut : public std::runtime_error {
 public:
  TaskTimedOut() : std::runtime_error("task did not finish in time") {}
};

namespace detail {

template <typename T>
struct TaskState {
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr error;
  bool done = false;
  QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      state->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
  if (state->loop) state->loop->quit();
}

}  // namespace detail

// Runs a task to completion on this thread's event loop, at most `limit` long; rethrows what the
// task threw. Throws TaskTimedOut when the limit passes (the task is left suspended).
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  auto state = std::make_shared<detail::TaskState<T>>();
  auto driver = detail::drive<T>(std::move(task), state);
  if (!state->done) {
    QEventLoop loop;
    state->loop = &loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    state->loop = nullptr;
  }
  if (!state->done) throw TaskTimedOut();
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

// Spins the event loop for `ms` (for timers and deferred work in tests).
void spin(int ms);

// Spins until `done()` holds or `limit` passes; returns done().
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kLongWait);

}  // namespace orvane::testkit
