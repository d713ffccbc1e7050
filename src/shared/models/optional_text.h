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

// What every optional text of a record offers besides its storage: the reading side of
// std::optional<QString> and equality with texts, nullopt and optionals. `Text` provides
// `has_value()` and `text()` (a null QString when absent).
template <typename Text>
class OptionalTextReading {
 public:
  explicit operator bool() const noexcept { return self().has_value(); }
  const QString* operator->() const noexcept { return &self().text(); }

  const QString& value() const& {
    if (!self().has_value()) throw std::bad_optional_access();
    return self().text();
  }
  QString value_or(const QString& fallback) const {
    return self().has_value() ? self().text() : fallback;
  }
  operator std::optional<QString>() const {
    return self().has_value() ? std::optional<QString>(self().text()) : std::nullopt;
  }

  friend bool operator==(const Text& a, const Text& b) {
    return a.has_value() == b.has_value() && a.text() == b.text();
  }
  friend bool operator==(const Text& a, std::nullopt_t) noexcept { return !a.has_value(); }
  friend bool operator==(const Text& a, const QString& b) { return a.has_value() && a.text() == b; }
  template <typename T>
  requires ConvertsToText<T>
  friend bool operator==(const Text& a, const T& b) { return a == QString(b); }
  friend bool operator==(const Text& a, const std::optional<QString>& b) {
    return b ? a == *b : !a.has_value();
  }

 protected:
  // Whatever is given as a value is present: a null QString becomes a non-null empty one.
  static QString present(QString text) {
    if (text.isNull()) return QStringLiteral("");
    return text;
  }

 private:
  const Text& self() const noexcept { return static_cast<const Text&>(*this); }
};

// An optional text in the size of one QString (24 bytes against 32 for std::optional<QString>):
// a null QString is "absent", any other one (also a non-null empty one) is "present". Catalogue
// records hold many of these, so the 8 bytes count at 150,000 entries. Whatever is assigned as
// present stays present: a null QString assigned as a value becomes a non-null empty one.
class OptionalText : public OptionalTextReading<OptionalText> {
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

  bool has_value() const noexcept { return !text_.isNull(); }
  const QString& text() const noexcept { return text_; }

  // As std::optional: only meaningful when a value is present.
  const QString& operator*() const& noexcept { return text_; }
  QString&& operator*() && noexcept { return std::move(text_); }

  void reset() noexcept { text_ = QString(); }

 private:
  QString text_{};
};

}  // namespace orvane

Q_DECLARE_TYPEINFO(orvane::OptionalText, Q_RELOCATABLE_TYPE);
