#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace orvane {

// Results of a pure text function keyed by the input text, emptied whole when it holds more than
// `bound` entries and a new result comes in. Open addressing over a table that keeps its capacity
// when emptied, so refilling it allocates nothing (the classification runs over catalogues of
// mostly unique names and cycles through its memos constantly). Not thread-safe: keep one per
// thread.
template <typename V>
class TextMemo {
 public:
  explicit TextMemo(qsizetype bound) : bound_(bound) {}

  static size_t hashOf(const QString& key) { return qHash(key, QHashSeed::globalSeed()); }

  const V* find(const QString& key, size_t hash) const {
    if (tags_.empty()) return nullptr;
    const std::uint16_t tag = tagOf(hash);
    for (size_t i = hash & mask(); tags_[i] != 0; i = (i + 1) & mask()) {
      if (tags_[i] == tag && slots_[i].hash == hash && slots_[i].key == key)
        return &slots_[i].value;
    }
    return nullptr;
  }

  // Empties the memo first when it already holds more than the bound.
  void store(const QString& key, size_t hash, V value) {
    if (size_ > bound_) clear();
    storeUnbounded(key, hash, std::move(value));
  }

  void storeUnbounded(const QString& key, size_t hash, V value) {
    if ((size_ + 1) * 8 > static_cast<qsizetype>(tags_.size()) * 5) grow();
    const size_t i = probe(key, hash);
    if (tags_[i] == 0) {
      tags_[i] = tagOf(hash);
      slots_[i].hash = hash;
      slots_[i].key = key;
      ++size_;
    }
    slots_[i].value = std::move(value);
  }

  qsizetype size() const { return size_; }

  void clear() {
    if (size_ == 0) return;
    for (size_t i = 0; i < tags_.size(); ++i) {
      if (tags_[i] != 0) {
        tags_[i] = 0;
        slots_[i] = Slot();
      }
    }
    size_ = 0;
  }

 private:
  struct Slot {
    QString key;
    size_t hash = 0;
    V value{};
  };

  // Never 0, which marks a free slot.
  static std::uint16_t tagOf(size_t hash) { return static_cast<std::uint16_t>(hash >> 48) | 1; }

  size_t mask() const { return tags_.size() - 1; }

  // The slot of the key, or the free slot where it would go.
  size_t probe(const QString& key, size_t hash) const {
    const std::uint16_t tag = tagOf(hash);
    size_t i = hash & mask();
    while (tags_[i] != 0 && !(tags_[i] == tag && slots_[i].hash == hash && slots_[i].key == key)) {
      i = (i + 1) & mask();
    }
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
      const size_t j = probe(oldSlots[i].key, oldSlots[i].hash);
      tags_[j] = oldTags[i];
      slots_[j] = std::move(oldSlots[i]);
    }
  }

  qsizetype bound_;
  qsizetype size_ = 0;
  // Parallel tables, their size a power of two, at most 5/8 full. The small tags answer most
  // probes without touching the slots.
  std::vector<std::uint16_t> tags_;
  std::vector<Slot> slots_;
};

}  // namespace orvane
