/*
 * Builds an Aho-Corasick automaton over a fixed keyword list and runs it once over a text. The
 * constructor first maps each distinct UTF-16 code unit of the keywords to a small class number,
 * which keeps every transition row short. It then builds a trie and adds breadth-first failure
 * links, which turn it into a complete transition table. It also flattens each state's matched
 * keyword ids into one array indexed by per-state offsets. scan() follows one transition per code
 * unit and checks each reported match's neighbouring units to set the any, token and word bits.
 */
#include "catalog/keyword_scanner.h"

#include "catalog/catalog_text.h"

#include <QtGlobal>

#include <algorithm>
#include <queue>

namespace orvane {

using catalog_text::isWordChar;

KeywordScanner::KeywordScanner(std::span<const std::u16string_view> keywords) {
  Q_ASSERT(keywords.size() <= std::size_t(KeywordHits::kMaxKeywords));
  // Classes: one per distinct code unit of the keywords; class 0 for every other unit.
  std::vector<char16_t> units;
  for (std::u16string_view keyword : keywords) units.insert(units.end(), keyword.begin(), keyword.end());
  std::sort(units.begin(), units.end());
  units.erase(std::unique(units.begin(), units.end()), units.end());
  for (const char16_t unit : units) {
    // Classes start at 1 because classes_ starts at 1, leaving 0 for units no keyword uses; for
    // keywords "ab" and "b", 'a' gets 1, 'b' gets 2 and classes_ ends at 3.
    const auto cls = std::uint8_t(classes_++);
    if (unit < 0x80) {
      ascii_[unit] = cls;
    } else {
      other_.emplace_back(unit, cls);
    }
  }
  Q_ASSERT(classes_ < 256);

  // The trie, with the ids of the keywords that end in each state.
  std::vector<std::vector<std::uint16_t>> ends;
  // State 0 is the root; ends grows alongside next_, one list per state.
  newState();
  ends.emplace_back();
  constexpr std::uint32_t kNone = 0xFFFFFFFF;
  for (std::size_t id = 0; id < keywords.size(); ++id) {
    keywordLength_.push_back(std::uint16_t(keywords[id].size()));
    std::uint32_t state = 0;
    for (const char16_t unit : keywords[id]) {
      std::uint32_t& edge = next_[state * std::uint32_t(classes_) + std::uint32_t(classOf(unit))];
      if (edge == kNone) {
        const std::uint32_t created = newState();
        ends.emplace_back();
        // Re-indexes rather than writing through edge, because newState resized next_ and that
        // reference may no longer be valid.
        next_[state * std::uint32_t(classes_) + std::uint32_t(classOf(unit))] = created;
      }
      state = next_[state * std::uint32_t(classes_) + std::uint32_t(classOf(unit))];
    }
    // Duplicate keywords end in the same state, so both ids are reported together.
    ends[state].push_back(std::uint16_t(id));
  }

  // Failure links turn the trie into a complete transition table; each state also reports the
  // keywords of the states its failure chain reaches.
  const std::size_t states = ends.size();
  std::vector<std::uint32_t> fail(states, 0);
  std::queue<std::uint32_t> queue;
  // Missing root edges loop back to the root, and depth-1 states keep failure link 0; class 0
  // therefore always returns to the root.
  for (int c = 0; c < classes_; ++c) {
    std::uint32_t& edge = next_[std::size_t(c)];
    if (edge == kNone) {
      edge = 0;
    } else {
      queue.push(edge);
    }
  }
  std::vector<std::uint32_t> order;
  while (!queue.empty()) {
    const std::uint32_t r = queue.front();
    queue.pop();
    order.push_back(r);
    for (int c = 0; c < classes_; ++c) {
      std::uint32_t& edge = next_[r * std::uint32_t(classes_) + std::uint32_t(c)];
      // Breadth-first order means fail[r] is shallower and its row is already complete, so
      // fallback is never kNone.
      const std::uint32_t fallback = next_[fail[r] * std::uint32_t(classes_) + std::uint32_t(c)];
      if (edge == kNone) {
        edge = fallback;
      } else {
        fail[edge] = fallback;
        queue.push(edge);
      }
    }
  }
  // In breadth-first order a failure state's list already holds its own inherited ids, so one
  // append per state collects the whole chain.
  for (const std::uint32_t state : order) {
    const auto& inherited = ends[fail[state]];
    ends[state].insert(ends[state].end(), inherited.begin(), inherited.end());
  }
  // States plus one offsets, so state s owns outputs_[outputStart_[s], outputStart_[s + 1]).
  outputStart_.reserve(states + 1);
  for (const auto& list : ends) {
    outputStart_.push_back(std::uint32_t(outputs_.size()));
    outputs_.insert(outputs_.end(), list.begin(), list.end());
  }
  outputStart_.push_back(std::uint32_t(outputs_.size()));
}

std::uint32_t KeywordScanner::newState() {
  next_.resize(next_.size() + std::size_t(classes_), 0xFFFFFFFF);
  return std::uint32_t(next_.size() / std::size_t(classes_) - 1);
}

// other_ was filled from sorted units, so it is sorted by unit; a lower_bound on (c, 0) finds c's
// entry if it has one.
int KeywordScanner::otherClassOf(char16_t c) const {
  if (other_.empty()) return 0;
  const auto found = std::lower_bound(other_.begin(), other_.end(), std::make_pair(c, std::uint8_t(0)));
  return found != other_.end() && found->first == c ? found->second : 0;
}

KeywordHits KeywordScanner::scan(QStringView text) const {
  KeywordHits hits;
  const qsizetype n = text.size();
  const char16_t* units = text.utf16();
  std::uint32_t state = 0;
  for (qsizetype i = 0; i < n; ++i) {
    state = next_[state * std::uint32_t(classes_) + std::uint32_t(classOf(units[i]))];
    for (std::uint32_t o = outputStart_[state]; o < outputStart_[state + 1]; ++o) {
      const std::uint16_t id = outputs_[o];
      // A match ends after unit i; for keyword "b" in text "a b", i = 2 gives end 3 and start 2.
      const qsizetype end = i + 1;
      const qsizetype start = end - keywordLength_[id];
      hits.any.set(id);
      // The text's ends count as a space, so a keyword at either edge is bounded on that side.
      const char16_t before = start > 0 ? units[start - 1] : u' ';
      const char16_t after = end < n ? units[end] : u' ';
      if (!catalog_text::isLowerAlnum(before) && !catalog_text::isLowerAlnum(after)) {
        hits.token.set(id);
      }
      if (!isWordChar(before) && !isWordChar(after)) hits.word.set(id);
    }
  }
  return hits;
}

}  // namespace orvane
