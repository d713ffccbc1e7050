#pragma once

#include <QEventLoop>

#include <QCoroTask>

#include <exception>
#include <optional>

namespace orvane::bench {

// Runs a task to its end on this thread's event loop; rethrows what it threw.
template <typename T>
T runToEnd(QCoro::Task<T> task) {
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  QEventLoop loop;
  auto drive = [](QCoro::Task<T> t, std::optional<T>& out, std::exception_ptr& err, bool& finished,
                  QEventLoop& l) -> QCoro::Task<void> {
    try {
      out.emplace(co_await std::move(t));
    } catch (...) {
      err = std::current_exception();
    }
    finished = true;
    l.quit();
  };
  auto driver = drive(std::move(task), result, error, done, loop);
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

inline void runToEnd(QCoro::Task<void> task) {
  auto wrapped = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
    co_await std::move(t);
    co_return true;
  };
  runToEnd(wrapped(std::move(task)));
}

}  // namespace orvane::bench
