#pragma once

#include <QTypeInfo>
#include <QtGlobal>
#include <limits>
#include <optional>

namespace orvane {

// An optional whole number in 8 bytes, against 16 for std::optional<qint64>: catalogue records
// carry one each. The lowest 64-bit value stands for "absent", so a number given as exactly that
// (a catch-up window of minus nine quintillion) reads as absent. Reads as std::optional does.
class OptionalCount {
 public:
  constexpr OptionalCount() noexcept = default;
  constexpr OptionalCount(std::nullopt_t) noexcept {}
  constexpr OptionalCount(qint64 value) noexcept : value_(value) {}
  constexpr OptionalCount(const std::optional<qint64>& value) noexcept
      : value_(value ? *value : kAbsent) {}

  constexpr bool has_value() const noexcept { return value_ != kAbsent; }
  constexpr explicit operator bool() const noexcept { return has_value(); }
  // Only meaningful when a value is present.
  constexpr qint64 operator*() const noexcept { return value_; }
  qint64 value() const {
    if (!has_value()) throw std::bad_optional_access();
    return value_;
  }
  constexpr qint64 value_or(qint64 fallback) const noexcept {
    return has_value() ? value_ : fallback;
  }
  constexpr operator std::optional<qint64>() const noexcept {
    return has_value() ? std::optional<qint64>(value_) : std::nullopt;
  }
  constexpr void reset() noexcept { value_ = kAbsent; }

  friend constexpr bool operator==(OptionalCount a, OptionalCount b) noexcept {
    return a.value_ == b.value_;
  }
  friend constexpr bool operator==(OptionalCount a, std::nullopt_t) noexcept {
    return !a.has_value();
  }
  friend constexpr bool operator==(OptionalCount a, qint64 b) noexcept {
    return a.has_value() && a.value_ == b;
  }
  friend constexpr bool operator==(OptionalCount a, const std::optional<qint64>& b) noexcept {
    return a == OptionalCount(b);
  }

 private:
  static constexpr qint64 kAbsent = std::numeric_limits<qint64>::min();
  qint64 value_ = kAbsent;
};

}  // namespace orvane

Q_DECLARE_TYPEINFO(orvane::OptionalCount, Q_PRIMITIVE_TYPE);
