#pragma once

#include <QAtomicInt>
#include <QString>
#include <QTypeInfo>
#include <optional>
#include <utility>

#include "shared/models/optional_text.h"

namespace orvane {

// An optional text in one pointer (8 bytes), for the record fields most entries leave out (a
// playlist's channels carry no plot or cast): absent costs the pointer alone. A present text,
// empty ones included, lives in a shared box that is never changed once made, so copying a
// record only counts a reference and copies made on other threads are safe. Reads as
// OptionalText does.
class BoxedText : public OptionalTextReading<BoxedText> {
 public:
  BoxedText() noexcept = default;
  BoxedText(std::nullopt_t) noexcept {}
  BoxedText(const QString& text) : box_(new Box(present(text))) {}
  BoxedText(QString&& text) : box_(new Box(present(std::move(text)))) {}
  BoxedText(const std::optional<QString>& text) {
    if (text) box_ = new Box(present(*text));
  }
  template <typename T>
  requires ConvertsToText<T> BoxedText(const T& text) : BoxedText(QString(text)) {}

  BoxedText(const BoxedText& other) noexcept : box_(other.box_) {
    if (box_) box_->refs.ref();
  }
  BoxedText(BoxedText&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  ~BoxedText() { release(); }

  BoxedText& operator=(BoxedText other) noexcept {
    std::swap(box_, other.box_);
    return *this;
  }
  BoxedText& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  // Texts, optionals and other optional texts go through a new box.
  template <typename T>
  requires std::is_constructible_v<BoxedText, const T&> BoxedText& operator=(const T& text) {
    return *this = BoxedText(text);
  }
  BoxedText& operator=(QString&& text) { return *this = BoxedText(std::move(text)); }

  bool has_value() const noexcept { return box_ != nullptr; }
  const QString& text() const noexcept { return box_ ? box_->text : absent(); }

  // As std::optional: only meaningful when a value is present (a null QString otherwise).
  const QString& operator*() const noexcept { return text(); }

  void reset() noexcept {
    release();
    box_ = nullptr;
  }

 private:
  struct Box {
    explicit Box(QString given) : text(std::move(given)) {}
    QAtomicInt refs{1};
    const QString text;
  };

  static const QString& absent() noexcept {
    static const QString none;
    return none;
  }
  void release() noexcept {
    if (box_ && !box_->refs.deref()) delete box_;
  }

  Box* box_ = nullptr;
};

}  // namespace orvane

// One pointer that never points into itself.
Q_DECLARE_TYPEINFO(orvane::BoxedText, Q_RELOCATABLE_TYPE);
