/*
 * Keeps which notices were read and which reminders were dismissed. Each list keeps insertion
 * order, while a set (read ids) and a hash of positions (dismissals) answer lookups. The with*
 * methods copy the whole object, change the copy and return it, leaving the original untouched.
 */
#include "data/notifications/inbox_ack.h"

namespace orvane {

InboxAck::InboxAck(const QStringList& readIds, const InboxDismissed& dismissed) {
  for (const QString& id : readIds) {
    if (readSet_.contains(id)) continue;
    readSet_.insert(id);
    readIds_.append(id);
  }
  for (const auto& [id, ms] : dismissed) {
    const auto it = dismissedIndex_.constFind(id);
    // A repeated dismissal overwrites the value at its existing position, so [(a,1),(b,2),(a,3)]
    // becomes [(a,3),(b,2)].
    if (it != dismissedIndex_.cend()) {
      dismissed_[size_t(*it)].second = ms;
      continue;
    }
    dismissedIndex_.insert(id, qint64(dismissed_.size()));
    dismissed_.emplace_back(id, ms);
  }
}

std::optional<qint64> InboxAck::dismissedAt(const QString& entryId) const {
  const auto it = dismissedIndex_.constFind(entryId);
  if (it == dismissedIndex_.cend()) return std::nullopt;
  return dismissed_[size_t(*it)].second;
}

std::optional<InboxAck> InboxAck::withRead(const QStringList& ids) const {
  InboxAck next = *this;
  bool added = false;
  for (const QString& id : ids) {
    if (next.readSet_.contains(id)) continue;
    next.readSet_.insert(id);
    next.readIds_.append(id);
    added = true;
  }
  // None tells the caller that nothing changed.
  if (!added) return std::nullopt;
  return next;
}

InboxAck InboxAck::withDismissed(const QString& entryId, qint64 updatedAtMs) const {
  InboxAck next = *this;
  const auto it = next.dismissedIndex_.constFind(entryId);
  if (it != next.dismissedIndex_.cend()) {
    next.dismissed_[size_t(*it)].second = updatedAtMs;
  } else {
    next.dismissedIndex_.insert(entryId, qint64(next.dismissed_.size()));
    next.dismissed_.emplace_back(entryId, updatedAtMs);
  }
  return next;
}

}  // namespace orvane
