#pragma once

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/utils/log.h"

// How asynchronous work stays safe when the object it runs for goes away, in one way:
//  - an object that starts a task keeps alive (by shared ownership) what the task itself uses;
//  - a coroutine that belongs to a QObject awaits through guarded(this, ...), so nothing after
//    the await runs once the object is gone;
//  - a task nobody waits for is started with fireAndForget(), which logs its failure under the
//    category of the layer that started it.

namespace orvane {

// The object a task ran for was destroyed while the task waited; the rest of the task does not
// run. Thrown by guarded(); a catch-all handler in a guarded coroutine must let it pass
// (`catch (const OwnerGone&) { throw; }`) before it touches the object.
class OwnerGone final : public std::exception {
 public:
  const char* what() const noexcept override { return "owner gone"; }
};

namespace detail {

// Resumes a waiter on the next turn of the event loop: never inside the destruction of the object
// whose end it was waiting for.
void resumeSoon(std::coroutine_handle<> waiter);

}  // namespace detail

// Awaits `task` on behalf of `owner` (usually `this` of a member coroutine). Once the task has
// finished, the caller resumes only while `owner` lives; otherwise the caller ends with OwnerGone.
// While the owner lives the task's own result or failure passes through unchanged.
template <typename T>
QCoro::Task<T> guarded(const QObject* owner, QCoro::Task<T> task) {
  const QPointer<const QObject> alive(owner);
  std::exception_ptr failure;
  if constexpr (std::is_void_v<T>) {
    try {
      co_await std::move(task);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!alive) throw OwnerGone();
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<T> result;
    try {
      result.emplace(co_await std::move(task));
    } catch (...) {
      failure = std::current_exception();
    }
    if (!alive) throw OwnerGone();
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*result);
  }
}

// Gives the event loop one turn: a posted call, which every loop and a closing drain of posted
// events run, unlike a timer, which needs time to pass (a coroutine left on a timer when the loop
// stops never ends, and never frees what its frames hold). With an `owner`, ends with OwnerGone
// when the owner went away meanwhile, so the work it waited for stops there.
QCoro::Task<void> nextTurn(const QObject* owner = nullptr);

// Whether a failure is only the end of a task whose owner went away.
bool isOwnerGone(const std::exception_ptr& failure);

// The category of the layer a source file belongs to, by its folder (".../src/features/..." is
// lcFeatures, ".../src/data/..." lcPanel); lcCore for a file outside the layers.
LogCategory layerCategoryOf(const char* file);

// Starts `task` without waiting for it. A failure is logged as a warning under the category of
// the layer whose code started it, naming `what` (or, without one, the file and line of the
// start); a task whose owner went away ends quietly. `what` must be a literal. `file` and `line`
// are the caller's (the builtins std::source_location is made of; the sanitizer build's Clang
// has no std::source_location).
void fireAndForget(QCoro::Task<void> task, const char* what = nullptr,
                   const char* file = __builtin_FILE(), int line = __builtin_LINE());

template <typename T>
  requires(!std::is_void_v<T>)
void fireAndForget(QCoro::Task<T> task, const char* what = nullptr,
                   const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  // The result goes nowhere; only a failure is of interest.
  auto resultless = [](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); };
  fireAndForget(resultless(std::move(task)), what, file, line);
}

}  // namespace orvane
