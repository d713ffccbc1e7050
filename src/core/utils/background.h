#pragma once

#include <QException>
#include <QFuture>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <type_traits>
#include <utility>

#include "core/utils/guarded_task.h"

namespace orvane {

namespace detail {

// Resumes the awaiting coroutine on its own thread once the future has finished, without
// copying the result (the caller takes it).
template <typename T>
class FutureFinished {
 public:
  explicit FutureFinished(QFuture<T> future) : future_(std::move(future)) {}
  bool await_ready() const noexcept { return future_.isFinished(); }
  void await_suspend(std::coroutine_handle<> awaiting) {
    auto* watcher = new QFutureWatcher<T>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, awaiting]() {
      watcher->deleteLater();
      awaiting.resume();
    });
    watcher->setFuture(future_);
  }
  void await_resume() const noexcept {}

 private:
  QFuture<T> future_;
};

}  // namespace detail

// Waits for a future without blocking the thread and takes its result out (no copy); an
// exception thrown by the worker is rethrown to the awaiting caller as it was.
template <typename R>
QCoro::Task<R> takeFuture(QFuture<R> future) {
  co_await detail::FutureFinished<R>(future);
  try {
    if constexpr (std::is_void_v<R>) {
      future.waitForFinished();
    } else {
      co_return future.takeResult();
    }
  } catch (const QUnhandledException& e) {
    if (e.exception()) std::rethrow_exception(e.exception());
    throw;
  }
}

// Runs `fn` (a plain function over plain values) on `pool` and hands its result back on the
// calling thread.
//
// GCC 12 destroys a capturing lambda twice when it is written as a temporary inside a co_await
// expression; bind it to a local first: `auto job = [..] {..}; co_await runInPool(p,
// std::move(job));`
template <typename F>
QCoro::Task<std::invoke_result_t<F>> runInPool(QThreadPool* pool, F fn) {
  return takeFuture(QtConcurrent::run(pool, std::move(fn)));
}

// The shared worker pool, for pure functions that must not hold up the UI thread.
template <typename F>
QCoro::Task<std::invoke_result_t<F>> runInBackground(F fn) {
  return runInPool(QThreadPool::globalInstance(), std::move(fn));
}

// Runs a task to its end with nobody waiting on it: fireAndForget without a name, so a failure is
// logged with the file and line that started it, under that layer's category. No caller is left
// to act on it; the task's own code reports what the viewer must see.
template <typename T>
void runDetached(QCoro::Task<T> task, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE()) {
  fireAndForget(std::move(task), nullptr, file, line);
}

}  // namespace orvane
