#pragma once

#include <QString>
#include <QTypeInfo>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvane {

template <typename T>
concept ConvertsToText =
    std::is_convertible_v<const T&, QString> && !std::is_same_v<std::remove_cvref_t<T>, QString>;

// An optional text in the size of one QString (24 bytes against 32 for std::optional<QString>):
// a null QString is "absent", any other one (also a non-null empty one) is "present". Catalogue
// records hold many of these, so the 8 bytes count at 150,000 entries. Whatever is assigned as
// present stays present: a null QString assigned as a value becomes a non-null empty one.
class OptionalText {
 public:
  OptionalText() noexcept = default;
  OptionalText(std::nullopt_t) noexcept {}
  OptionalText(const QString& text) : text_(present(text)) {}
  OptionalText(QString&& text) : text_(present(std::move(text))) {}
  OptionalText(const std::optional<QString>& text) {
    if (text) text_ = present(*text);
  }
  OptionalText(std::optional<QString>&& text) {
    if (text) text_ = present(std::move(*text));
  }
  // Other texts a QString takes (literals, Latin-1 views, string builders).
  template <typename T>
  requires ConvertsToText<T> OptionalText(const T& text) : OptionalText(QString(text)) {}

  OptionalText& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  OptionalText& operator=(const QString& text) {
    text_ = present(text);
    return *this;
  }
  OptionalText& operator=(QString&& text) {
    text_ = present(std::move(text));
    return *this;
  }
  OptionalText& operator=(const std::optional<QString>& text) {
    return text ? (*this = *text) : (*this = std::nullopt);
  }
  OptionalText& operator=(std::optional<QString>&& text) {
    return text ? (*this = std::move(*text)) : (*this = std::nullopt);
  }
  template <typename T>
  requires ConvertsToText<T> OptionalText& operator=(const T& text) {
    return *this = QString(text);
  }

  operator std::optional<QString>() const {
    return has_value() ? std::optional<QString>(text_) : std::nullopt;
  }

  bool has_value() const noexcept { return !text_.isNull(); }
  explicit operator bool() const noexcept { return has_value(); }

  // As std::optional: only meaningful when a value is present.
  const QString& operator*() const& noexcept { return text_; }
  QString&& operator*() && noexcept { return std::move(text_); }
  const QString* operator->() const noexcept { return &text_; }

  const QString& value() const& {
    if (!has_value()) throw std::bad_optional_access();
    return text_;
  }
  QString value_or(const QString& fallback) const { return has_value() ? text_ : fallback; }
  void reset() noexcept { text_ = QString(); }

  friend bool operator==(const OptionalText& a, const OptionalText& b) {
    return a.has_value() == b.has_value() && a.text_ == b.text_;
  }
  friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a.has_value(); }
  friend bool operator==(const OptionalText& a, const QString& b) {
    return a.has_value() && a.text_ == b;
  }
  template <typename T>
  requires ConvertsToText<T>
  friend bool operator==(const OptionalText& a, const T& b) { return a == QString(b); }
  friend bool operator==(const OptionalText& a, const std::optional<QString>& b) {
    return b ? a == *b : !a.has_value();
  }

 private:
  static QString present(QString text) {
    if (text.isNull()) return QStringLiteral("");
    return text;
  }

  QString text_{};
};

}  // namespace orvane

Q_DECLARE_TYPEINFO(orvane::OptionalText, Q_RELOCATABLE_TYPE);
