#pragma once

#include <QStringView>

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace orvane {

// Which keywords of a scanner's table a text holds: anywhere; as a token (no a-z or 0-9 right
// before or after); as a word the way ECMAScript's \b bounds one (no A-Z, a-z, 0-9 or "_" right
// before or after; meaningful for keywords that begin and end with such a character).
struct KeywordHits {
  static constexpr int kMaxKeywords = 256;
  std::bitset<kMaxKeywords> any;
  std::bitset<kMaxKeywords> token;
  std::bitset<kMaxKeywords> word;
};

// Finds every keyword of a fixed table in one pass over a text (an Aho-Corasick automaton over
// the UTF-16 code units the keywords use), so a classifier asks a bit where it would otherwise
// search the text once per keyword. Immutable once built; share one per table.
class KeywordScanner {
 public:
  explicit KeywordScanner(std::span<const std::u16string_view> keywords);

  KeywordHits scan(QStringView text) const;

 private:
  int classOf(char16_t c) const { return c < 0x80 ? ascii_[c] : otherClassOf(c); }
  int otherClassOf(char16_t c) const;
  std::uint32_t newState();

  std::vector<std::uint16_t> keywordLength_;
  std::array<std::uint8_t, 128> ascii_{};  // code unit -> class; 0 for units no keyword uses
  std::vector<std::pair<char16_t, std::uint8_t>> other_;  // the same beyond ASCII, sorted
  int classes_ = 1;
  std::vector<std::uint32_t> next_;         // state * classes_ + class -> state
  std::vector<std::uint32_t> outputStart_;  // state -> range in outputs_
  std::vector<std::uint16_t> outputs_;      // keyword ids ending in a state
};

// The position of a keyword in its table, found at compile time: a keyword that is not in the
// table does not compile.
template <std::size_t N>
consteval int keywordIndex(const std::array<std::u16string_view, N>& table,
                           std::u16string_view keyword) {
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i] == keyword) return int(i);
  }
  throw "keyword missing from its table";
}

}  // namespace orvane
