#pragma once

#include <QHashFunctions>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvane {

// Results of a pure text function keyed by the input text, emptied whole when it holds more than
// `bound` entries and a new result comes in. The classification runs over catalogues of mostly
// unique names and cycles through its memos constantly, so this one keeps that cheap: keys are
// copied into one character buffer (no reference counts to take now and drop, cache-cold, at
// emptying), the tables keep their capacity when emptied, and a small tag table answers most
// probes. Not thread-safe: keep one per thread.
template <typename V>
class TextMemo {
 public:
  explicit TextMemo(qsizetype bound) : bound_(bound) {}

  static size_t hashOf(QStringView key) { return qHash(key, QHashSeed::globalSeed()); }

  const V* find(QStringView key, size_t hash) const {
    if (tags_.empty()) return nullptr;
    const std::uint16_t tag = tagOf(hash);
    for (size_t i = hash & mask(); tags_[i] != 0; i = (i + 1) & mask()) {
      if (tags_[i] == tag && sameKey(slots_[i], key)) return &slots_[i].value;
    }
    return nullptr;
  }

  // The remembered result for `key`, or `compute()` stored and returned.
  template <typename Compute>
  V valueFor(QStringView key, Compute&& compute) {
    const size_t hash = hashOf(key);
    if (const V* known = find(key, hash)) return *known;
    V value = compute();
    store(key, hash, value);
    return value;
  }

  // Empties the memo first when it already holds more than the bound.
  void store(QStringView key, size_t hash, V value) {
    if (size_ > bound_) clear();
    storeUnbounded(key, hash, std::move(value));
  }

  void storeUnbounded(QStringView key, size_t hash, V value) {
    if ((size_ + 1) * 8 > static_cast<qsizetype>(tags_.size()) * 5) grow();
    const size_t i = probe(key, hash);
    if (tags_[i] == 0) {
      tags_[i] = tagOf(hash);
      slots_[i].hash = hash;
      slots_[i].offset = chars_.size();
      slots_[i].length = static_cast<size_t>(key.size());
      chars_.insert(chars_.end(), key.utf16(), key.utf16() + key.size());
      ++size_;
    }
    slots_[i].value = std::move(value);
  }

  qsizetype size() const { return size_; }

  void clear() {
    if (size_ == 0) return;
    if constexpr (!std::is_trivially_destructible_v<V>) {
      for (size_t i = 0; i < tags_.size(); ++i) {
        if (tags_[i] != 0) slots_[i].value = V{};
      }
    }
    std::fill(tags_.begin(), tags_.end(), std::uint16_t{0});
    chars_.clear();
    if (chars_.capacity() > kKeptChars) std::vector<char16_t>().swap(chars_);
    size_ = 0;
  }

 private:
  // The key buffer keeps its capacity when emptied, up to this (a few very long texts must not
  // pin memory for good).
  static constexpr size_t kKeptChars = size_t{1} << 20;

  struct Slot {
    size_t hash = 0;
    size_t offset = 0;  // into chars_
    size_t length = 0;
    V value{};
  };

  // Never 0, which marks a free slot.
  static std::uint16_t tagOf(size_t hash) { return static_cast<std::uint16_t>(hash >> 48) | 1; }

  size_t mask() const { return tags_.size() - 1; }

  bool sameKey(const Slot& slot, QStringView key) const {
    return slot.length == static_cast<size_t>(key.size()) &&
           (slot.length == 0 ||
            std::memcmp(chars_.data() + slot.offset, key.utf16(), slot.length * 2) == 0);
  }

  // The slot of the key, or the free slot where it would go.
  size_t probe(QStringView key, size_t hash) const {
    const std::uint16_t tag = tagOf(hash);
    size_t i = hash & mask();
    while (tags_[i] != 0 && !(tags_[i] == tag && sameKey(slots_[i], key))) i = (i + 1) & mask();
    return i;
  }

  void grow() {
    const size_t capacity = tags_.empty() ? 64 : tags_.size() * 2;
    std::vector<std::uint16_t> oldTags(capacity, 0);
    std::vector<Slot> oldSlots(capacity);
    oldTags.swap(tags_);
    oldSlots.swap(slots_);
    for (size_t i = 0; i < oldTags.size(); ++i) {
      if (oldTags[i] == 0) continue;
      const Slot& slot = oldSlots[i];
      size_t j = slot.hash & mask();
      while (tags_[j] != 0) j = (j + 1) & mask();
      tags_[j] = oldTags[i];
      slots_[j] = std::move(oldSlots[i]);
    }
  }

  qsizetype bound_;
  qsizetype size_ = 0;
  // Parallel tables, their size a power of two, at most 5/8 full.
  std::vector<std::uint16_t> tags_;
  std::vector<Slot> slots_;
  std::vector<char16_t> chars_;  // the keys, one after another
};

}  // namespace orvane
