#pragma once

#include <QObject>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <type_traits>
#include <variant>

namespace orvane {

// A dialog's one answer, awaited. A signal awaited with the dialog as its context would be lost
// when the dialog is deleted before it answers (its own destructor answers), so the answer is
// kept here and the waiter resumed on the next turn of the event loop, never inside the
// dialog's teardown. `closed` is the dialog's signal carrying the answer: one value of type T,
// several values that make a T (a tuple), or none for T = void.
template <typename T>
class DialogReply {
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

 public:
  template <typename Dialog, typename Signal>
  DialogReply(Dialog* dialog, Signal closed) {
    QObject::connect(dialog, closed, [state = state_](const auto&... values) -> void {
      if (state->done) return;
      state->value = Value{values...};
      state->done = true;
      if (const auto waiter = state->waiter) {
        state->waiter = {};
        QTimer::singleShot(0, [waiter] { waiter.resume(); });
      }
    });
  }

  bool await_ready() const noexcept { return state_->done; }
  void await_suspend(std::coroutine_handle<> waiter) noexcept { state_->waiter = waiter; }
  T await_resume() const {
    if constexpr (!std::is_void_v<T>) return state_->value;
  }

 private:
  struct State {
    Value value{};
    bool done = false;
    std::coroutine_handle<> waiter;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace orvane
