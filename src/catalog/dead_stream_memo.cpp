/*
 * Works out a catalogue's shown lists once per set of marks and answers later questions from them.
 * keysOf hashes every item across the worker threads, shownOf drops the marked ones, and build
 * files each shown list's id hashes in a sorted table. Keys and id tables are held by shared
 * pointer, so a later build reuses keys when the source lists share storage and a table when its
 * shown list does.
 */
#include "catalog/dead_stream_memo.h"

#include <QHashFunctions>

#include <algorithm>

#include "core/utils/spread_work.h"

namespace orvane {

namespace {

using KeyLists = std::array<std::vector<DeadItemKey>, 3>;

// Items per piece of the keying: big enough that a piece outweighs handing it out.
constexpr qsizetype kKeyChunk = 2048;

// The seed used when filing ids and in indexOf; the two must agree or no lookup finds its slot.
constexpr std::size_t kIdSeed = 0;

bool sameList(const QList<MediaItem>& a, const QList<MediaItem>& b) {
  // Same size and same storage, not equal content: an implicitly shared copy matches, while an
  // equal list built anew does not and is simply worked out again.
  return a.size() == b.size() && a.constData() == b.constData();
}

bool sameLists(const DeadStreamMemo::Lists& a, const DeadStreamMemo::Lists& b) {
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!sameList(a[k], b[k])) return false;
  return true;
}

// Every item's key, the pieces of all three lists spread over the worker threads.
std::shared_ptr<const KeyLists> keysOf(const DeadStreamMemo::Lists& lists) {
  auto keys = std::make_shared<KeyLists>();
  struct Piece {
    std::size_t list;
    qsizetype start;
  };
  std::vector<Piece> pieces;
  for (std::size_t k = 0; k < lists.size(); ++k) {
    (*keys)[k].resize(std::size_t(lists[k].size()));
    for (qsizetype start = 0; start < lists[k].size(); start += kKeyChunk)
      pieces.push_back({k, start});
  }
  // Plain reads of shared lists and writes to separate slots: nothing is shared but the input.
  spreadWork(qsizetype(pieces.size()), [&lists, &keys, &pieces](qsizetype p, int) {
    const Piece piece = pieces[std::size_t(p)];
    const QList<MediaItem>& list = lists[piece.list];
    std::vector<DeadItemKey>& out = (*keys)[piece.list];
    // A list of 5000 items gives pieces starting at 0, 2048 and 4096; the last ends at min(5000,
    // 6144) = 5000.
    const qsizetype end = std::min(list.size(), piece.start + kKeyChunk);
    for (qsizetype i = piece.start; i < end; ++i) out[std::size_t(i)] = deadItemKey(list[i]);
  });
  return keys;
}

// The source without the items whose key is marked; the source itself when none is.
QList<MediaItem> shownOf(const QList<MediaItem>& source, const std::vector<DeadItemKey>& keys,
                         const DeadItemKeySet& marks) {
  qsizetype dead = 0;
  // Counting first lets an untouched list come back as the same shared list, which sameList in a
  // later build then recognises.
  for (const DeadItemKey& key : keys) dead += marks.contains(key) ? 1 : 0;
  if (dead == 0) return source;
  QList<MediaItem> shown;
  shown.reserve(source.size() - dead);
  for (qsizetype i = 0; i < source.size(); ++i)
    if (!marks.contains(keys[std::size_t(i)])) shown.append(source[i]);
  return shown;
}

}  // namespace

DeadStreamMemo::DeadStreamMemo() : marks_(std::make_shared<DeadItemKeySet>()) {}

DeadStreamMemo::~DeadStreamMemo() = default;

std::shared_ptr<const DeadStreamMemo> DeadStreamMemo::build(Inputs in) {
  auto memo = std::make_shared<DeadStreamMemo>();
  memo->source_ = std::move(in.lists);
  memo->marks_ = std::make_shared<DeadItemKeySet>(in.marks, in.playlistId);
  const DeadStreamMemo* previous = in.previous.get();
  const bool sameSource = previous && sameLists(previous->source_, memo->source_);
  // Keys depend only on the items, so they carry over when all three source lists are the same;
  // they stay null if the earlier memo never needed them.
  if (sameSource) memo->keys_ = previous->keys_;
  memo->visible_ = memo->source_;
  if (!memo->marks_->isEmpty()) {
    if (!memo->keys_) memo->keys_ = keysOf(memo->source_);
    for (std::size_t k = 0; k < memo->source_.size(); ++k)
      memo->visible_[k] = shownOf(memo->source_[k], (*memo->keys_)[k], *memo->marks_);
  }
  for (std::size_t k = 0; k < memo->visible_.size(); ++k) {
    // A shown list sharing storage with the earlier one keeps its id table, provided that memo had
    // one (a withoutLists memo has none).
    if (previous && previous->ids_[k] && sameList(previous->visible_[k], memo->visible_[k])) {
      memo->ids_[k] = previous->ids_[k];
      continue;
    }
    const QList<MediaItem>& shown = memo->visible_[k];
    auto table = std::make_shared<IdTable>(std::size_t(shown.size()));
    for (qsizetype i = 0; i < shown.size(); ++i)
      (*table)[std::size_t(i)] = IdSlot{qHash(shown[i].id, kIdSeed), i};
    // Equal hashes stay in place order, so indexOf, walking them from the first, returns the
    // earliest place of an id.
    std::sort(table->begin(), table->end(), [](const IdSlot& a, const IdSlot& b) {
      return a.hash != b.hash ? a.hash < b.hash : a.at < b.at;
    });
    memo->ids_[k] = std::move(table);
  }
  return memo;
}

std::shared_ptr<const DeadStreamMemo> DeadStreamMemo::withoutLists() const {
  auto memo = std::make_shared<DeadStreamMemo>();
  memo->marks_ = marks_;
  return memo;
}

const QList<MediaItem>& DeadStreamMemo::source(ContentType kind) const {
  return source_[std::size_t(kind)];
}

const QList<MediaItem>& DeadStreamMemo::visible(ContentType kind) const {
  return visible_[std::size_t(kind)];
}

bool DeadStreamMemo::hidesAny() const { return !marks_->isEmpty(); }

bool DeadStreamMemo::isDead(const MediaItem& item) const {
  return !marks_->isEmpty() && marks_->contains(deadItemKey(item));
}

QList<MediaItem> DeadStreamMemo::withoutDead(const QList<MediaItem>& list) const {
  if (marks_->isEmpty() || list.isEmpty()) return list;
  for (std::size_t k = 0; k < source_.size(); ++k) {
    // A list sharing storage with a source or shown list is answered with the already filtered
    // list, skipping the per-item hashing below.
    if (sameList(list, source_[k]) || sameList(list, visible_[k])) return visible_[k];
  }
  QList<MediaItem> shown;
  shown.reserve(list.size());
  for (const MediaItem& item : list)
    if (!isDead(item)) shown.append(item);
  return shown.size() == list.size() ? list : shown;
}

std::optional<qsizetype> DeadStreamMemo::indexOf(ContentType kind, const QString& id) const {
  const std::shared_ptr<const IdTable>& table = ids_[std::size_t(kind)];
  if (!table) return std::nullopt;
  const QList<MediaItem>& shown = visible_[std::size_t(kind)];
  const std::size_t hash = qHash(id, kIdSeed);
  auto it = std::lower_bound(table->begin(), table->end(), hash,
                             [](const IdSlot& slot, std::size_t h) { return slot.hash < h; });
  // Different ids can share a hash, so each slot of that hash is checked against the actual id.
  for (; it != table->end() && it->hash == hash; ++it)
    if (shown[it->at].id == id) return it->at;
  return std::nullopt;
}

}  // namespace orvane
