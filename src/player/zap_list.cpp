/*
 * Keeps the player's zap lists free of hidden streams. visible caches one filtered result, keyed
 * by the memo's revision and by list identity. index builds an id table for that result only when
 * needed, and indexOf picks the memo's tables, the local table or a plain scan.
 */
#include "player/zap_list.h"

#include "state/visible_catalog.h"

namespace orvane {

ZapList::ZapList(const VisibleCatalog& visible, QObject* parent)
    : QObject(parent), visible_(visible) {}

// Identity, not content: lists match only when they share data (a QList copy does), or when both
// are empty. An equal list built separately is filtered again.
bool ZapList::sameList(const QList<MediaItem>& a, const QList<MediaItem>& b) {
  return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

QList<MediaItem> ZapList::visible(const QList<MediaItem>& items) {
  const quint64 revision = visible_.revision();
  if (revision == revision_ && (sameList(items, source_) || sameList(items, result_)))
    return result_;
  revision_ = revision;
  source_ = items;
  result_ = visible_.filter(items);
  // A new result makes the old table stale.
  indexed_ = false;
  return result_;
}

void ZapList::index() {
  if (indexed_) return;
  resultIndex_.clear();
  // A result the memo owns gets no table here; indexOf asks the memo for it.
  if (!visible_.owns(result_)) {
    resultIndex_.reserve(result_.size());
    // The first place of an id counts, as in a scan from the front.
    for (qsizetype i = result_.size() - 1; i >= 0; --i) resultIndex_.insert(result_.at(i).id, i);
  }
  indexed_ = true;
}

std::optional<int> ZapList::indexOf(const QList<MediaItem>& list, const QString& id) {
  if (visible_.owns(list)) {
    const std::optional<qsizetype> at = visible_.indexOf(list, id);
    return at ? std::optional<int>(int(*at)) : std::nullopt;
  }
  // Any list other than the cached result is scanned from the front.
  if (!sameList(list, result_)) {
    for (qsizetype i = 0; i < list.size(); ++i)
      if (list.at(i).id == id) return int(i);
    return std::nullopt;
  }
  index();
  const auto found = resultIndex_.constFind(id);
  if (found == resultIndex_.cend()) return std::nullopt;
  return int(*found);
}

}  // namespace orvane
