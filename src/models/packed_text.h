#pragma once

#include <QAtomicInt>
#include <QString>
#include <QStringView>
#include <QTypeInfo>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ORVANE_LEAK_CHECK)
#define ORVANE_LEAK_CHECK 1
#endif
#ifdef ORVANE_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace orvane {

template <typename T>
concept ConvertsToText =
    std::is_convertible_v<const T&, QString> && !std::is_same_v<std::remove_cvref_t<T>, QString>;

// An optional text in one word (8 bytes), for catalogue records: 150,000 entries with fourteen
// optional texts each make every byte of the record count. A present text keeps a reference on
// the QString's own shared data and its length in the top 16 bits of the word, so copying a
// record only counts references, entries given one shared text (a group, an extension) keep
// sharing it, and copies made on other threads are safe. Texts that do not fit that form (longer
// than 65,535 units, static literal data, a view into a larger text, an address above 48 bits)
// are copied once into a shared box; a text placed in a block of TextBlocks is kept as a view
// into its block, which the word's address leads back to. Reads as std::optional<QString> does,
// except that the text is handed out by value (a reference count, no copy of the characters);
// `view()` reads without even that. A value given is present, also a null or empty QString: absent
// and empty differ.
class PackedText {
 public:
  // The size and alignment of TextBlocks' blocks: a text starting inside one finds its block's
  // start by clearing the low bits of its own address.
  static constexpr std::size_t kBlockBytes = std::size_t(2) << 20;

  PackedText() noexcept = default;
  PackedText(std::nullopt_t) noexcept {}
  PackedText(const QString& text) : bits_(pack(QString(text))) {}
  PackedText(QString&& text) : bits_(pack(std::move(text))) {}
  PackedText(const std::optional<QString>& text) : bits_(text ? pack(QString(*text)) : 0) {}
  PackedText(std::optional<QString>&& text) : bits_(text ? pack(std::move(*text)) : 0) {}
  template <typename T>
  requires ConvertsToText<T> PackedText(const T& text) : PackedText(QString(text)) {}

  PackedText(const PackedText& other) noexcept : bits_(other.bits_) { retain(); }
  PackedText(PackedText&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
  ~PackedText() { release(); }

  PackedText& operator=(const PackedText& other) noexcept {
    PackedText copy(other);
    std::swap(bits_, copy.bits_);
    return *this;
  }
  PackedText& operator=(PackedText&& other) noexcept {
    PackedText taken(std::move(other));
    std::swap(bits_, taken.bits_);
    return *this;
  }
  PackedText& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  // Texts, optionals and literals.
  template <typename T>
  requires(std::is_constructible_v<PackedText, T&&> &&
           !std::is_same_v<std::remove_cvref_t<T>, PackedText> &&
           !std::is_same_v<std::remove_cvref_t<T>, std::nullopt_t>) PackedText&
  operator=(T&& text) {
    return *this = PackedText(std::forward<T>(text));
  }

  bool has_value() const noexcept { return bits_ != 0; }
  explicit operator bool() const noexcept { return has_value(); }
  // A null QString when absent.
  QString text() const;
  // As std::optional: only meaningful when a value is present.
  QString operator*() const { return text(); }
  // A copy of the text that lives as long as the expression.
  auto operator->() const {
    struct Held {
      QString text;
      const QString* operator->() const noexcept { return &text; }
    };
    return Held{text()};
  }
  QString value() const {
    if (!has_value()) throw std::bad_optional_access();
    return text();
  }
  QString value_or(const QString& fallback) const { return has_value() ? text() : fallback; }
  operator std::optional<QString>() const {
    return has_value() ? std::optional<QString>(text()) : std::nullopt;
  }
  // The characters without taking a reference; valid while this text is unchanged.
  QStringView view() const noexcept;

  void reset() noexcept {
    release();
    bits_ = 0;
  }

  friend bool operator==(const PackedText& a, const PackedText& b) noexcept {
    return a.has_value() == b.has_value() && a.view() == b.view();
  }
  friend bool operator==(const PackedText& a, std::nullopt_t) noexcept { return !a.has_value(); }
  friend bool operator==(const PackedText& a, const QString& b) noexcept {
    return a.has_value() && a.view() == b;
  }
  template <typename T>
  requires ConvertsToText<T>
  friend bool operator==(const PackedText& a, const T& b) { return a == QString(b); }
  friend bool operator==(const PackedText& a, const std::optional<QString>& b) noexcept {
    return b ? a == *b : !a.has_value();
  }

 private:
  using Data = QTypedArrayData<char16_t>;
  struct Box {
    explicit Box(QString given) : text(std::move(given)) {}
    QAtomicInt refs{1};
    const QString text;
  };

  static constexpr quintptr kBoxed = 1;  // the rest of the word points to a Box
  static constexpr quintptr kEmpty = 2;  // present and empty; never an aligned address
  // The rest of the word points to the characters, inside a block (see kBlockBytes); they start
  // on four bytes, and a view is never empty, so the word differs from kEmpty.
  static constexpr quintptr kView = 2;
  static constexpr int kSizeShift = 48;
  static constexpr qsizetype kMaxPackedSize = 0xFFFF;
  static constexpr quintptr kAddressMask = (quintptr(1) << kSizeShift) - 1;
  static_assert(alignof(Box) >= 4 && alignof(Data) >= 4);

  static quintptr pack(QString&& text);
  static char16_t* start(Data* d) noexcept {
    return Data::dataStart(d, alignof(typename Data::AlignmentDummy));
  }
  bool boxed() const noexcept { return bits_ & kBoxed; }
  bool inBlock() const noexcept { return (bits_ & 3) == kView && bits_ != kEmpty; }
  Box* box() const noexcept { return reinterpret_cast<Box*>(bits_ & ~kBoxed); }
  // Not boxed: the shared data and the first character.
  Data* data() const noexcept {
    const quintptr address = bits_ & kAddressMask;
    return reinterpret_cast<Data*>(inBlock() ? address & ~quintptr(kBlockBytes - 1) : address);
  }
  char16_t* chars() const noexcept {
    return inBlock() ? reinterpret_cast<char16_t*>(bits_ & kAddressMask & ~quintptr(3))
                     : start(data());
  }
  qsizetype size() const noexcept { return qsizetype(bits_ >> kSizeShift); }
  bool shared() const noexcept { return bits_ != 0 && bits_ != kEmpty; }

  void retain() noexcept {
    if (!shared()) return;
    if (boxed())
      box()->refs.ref();
    else
      data()->ref();
  }
  void release() noexcept;

  quintptr bits_ = 0;
};

inline QString PackedText::text() const {
  if (bits_ == 0) return QString();
  if (bits_ == kEmpty) return QStringLiteral("");
  if (boxed()) return box()->text;
  Data* d = data();
  d->ref();
  return QString(QString::DataPointer(d, chars(), size()));
}

inline QStringView PackedText::view() const noexcept {
  if (bits_ == 0) return {};
  if (bits_ == kEmpty) return QStringView(u"", 0);
  if (boxed()) return box()->text;
  return QStringView(chars(), size());
}

inline void PackedText::release() noexcept {
  if (!shared()) return;
  if (boxed()) {
    if (!box()->refs.deref()) delete box();
    return;
  }
  // Hands the reference back to a QString, which frees the data if it was the last.
  const QString::DataPointer adopted(data(), chars(), size());
}

// A packed word keeps the only pointer to its text's data with the length in its top bits, where
// the leak checker cannot see it: the data is marked as held, so that a record still alive at
// exit is not reported as a leak of its texts. Nothing outside the leak-check build.
inline void markHeldInWord([[maybe_unused]] const void* data) {
#ifdef ORVANE_LEAK_CHECK
  __lsan_ignore_object(data);
#endif
}

inline quintptr PackedText::pack(QString&& text) {
  if (text.isEmpty()) return kEmpty;  // whatever is given as a value is present
  QString::DataPointer& p = text.data_ptr();
  const bool fits = sizeof(quintptr) == 8 && p.size <= kMaxPackedSize;
  if (fits && p.d && p.freeSpaceAtBegin() == 0 &&
      (reinterpret_cast<quintptr>(p.d) & ~kAddressMask) == 0) {
    const quintptr bits = reinterpret_cast<quintptr>(p.d) | (quintptr(p.size) << kSizeShift);
    markHeldInWord(p.d);
    // Keeps the text's reference: the QString lets go of its data without releasing it.
    p.d = nullptr;
    p.ptr = nullptr;
    p.size = 0;
    return bits;
  }
  const auto at = reinterpret_cast<quintptr>(p.ptr);
  if (fits && p.d && p.size > 0 && (at & 3) == 0 && (at & ~kAddressMask) == 0 &&
      (at & ~quintptr(kBlockBytes - 1)) == reinterpret_cast<quintptr>(p.d)) {
    // A text inside a block: its address leads back to the block, whose reference it keeps.
    const quintptr bits = at | kView | (quintptr(p.size) << kSizeShift);
    markHeldInWord(p.d);
    p.d = nullptr;
    p.ptr = nullptr;
    p.size = 0;
    return bits;
  }
  if (fits && (!p.d || p.freeSpaceAtBegin() != 0)) {
    // Literal data or a text that starts inside its block: one exact copy of its own packs.
    QString own(text.constData(), text.size());
    if (own.data_ptr().freeSpaceAtBegin() == 0) return pack(std::move(own));
  }
  return reinterpret_cast<quintptr>(new Box(std::move(text))) | kBoxed;
}

}  // namespace orvane

// One word that never points into itself.
Q_DECLARE_TYPEINFO(orvane::PackedText, Q_RELOCATABLE_TYPE);
