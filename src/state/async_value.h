#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <utility>
#include <variant>

namespace orvane {

// The failure an asynchronous value ended with, and the text to show for it.
struct AsyncError {
  std::exception_ptr error;
  QString message;

  // The failure of the exception being handled (call inside a catch block).
  static AsyncError current();
  static QString messageOf(const std::exception_ptr& error);
};

// A value that is still loading, has arrived, or failed. Immutable; changes replace it whole.
template <typename T>
class AsyncValue {
 public:
  AsyncValue() = default;  // loading

  static AsyncValue loading() { return AsyncValue(); }
  static AsyncValue data(T value) { return AsyncValue(std::in_place_index<1>, std::move(value)); }
  static AsyncValue failure(AsyncError error) {
    return AsyncValue(std::in_place_index<2>, std::move(error));
  }

  bool isLoading() const { return state_.index() == 0; }
  bool hasValue() const { return state_.index() == 1; }
  bool hasError() const { return state_.index() == 2; }

  // The value; throws std::logic_error unless hasValue().
  const T& value() const {
    if (!hasValue()) throw std::logic_error("asynchronous value has no data");
    return std::get<1>(state_);
  }
  const T* valueOrNull() const { return hasValue() ? &std::get<1>(state_) : nullptr; }
  // The failure; an empty one unless hasError().
  AsyncError error() const { return hasError() ? std::get<2>(state_) : AsyncError{}; }

 private:
  template <std::size_t I, typename V>
  AsyncValue(std::in_place_index_t<I> tag, V&& v) : state_(tag, std::forward<V>(v)) {}

  std::variant<std::monostate, T, AsyncError> state_;
};

}  // namespace orvane
