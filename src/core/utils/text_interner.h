#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/utils/utf8_text.h"

namespace orvane {

// One decoded text per distinct short UTF-8 value during one read of a catalogue: category ids,
// extensions, ratings and years repeat across thousands of entries, and sharing one copy saves an
// allocation, a decoding and a free for each repeat. Longer texts (names, addresses) are mostly
// unique and decoded fresh. Not thread-safe: one per read.
class TextInterner {
 public:
  static constexpr size_t kMaxBytes = 24;
  static constexpr size_t kMaxTexts = 4096;

  QString text(std::string_view utf8) {
    if (utf8.size() > kMaxBytes) return decode(utf8);
    if (const auto it = seen_.find(utf8); it != seen_.end()) return it->second;
    QString value = decode(utf8);
    if (seen_.size() < kMaxTexts) seen_.emplace(std::string(utf8), value);
    return value;
  }

 private:
  static QString decode(std::string_view utf8) {
    return utf8Text(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
  }

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Owns its keys: the text they come from is often reused piece after piece.
  std::unordered_map<std::string, QString, Hash, std::equal_to<>> seen_;
};

}  // namespace orvane
