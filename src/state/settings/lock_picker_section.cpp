/*
 * Keeps a section's locked ids both as an ordered list and as a set, and turns a section's rows
 * into the filtered, sorted and capped list of row indexes the picker shows. LockedIdSet changes
 * its list and its set together, so ids() gives lock order while contains() stays a set lookup.
 * visibleLockRows uses that lookup to split rows into a locked group and an unlocked group, which
 * it sorts and joins with the locked group first.
 */
#include "state/settings/lock_picker_section.h"

#include <algorithm>

namespace orvane {

LockedIdSet::LockedIdSet(const QStringList& ids) {
  for (const QString& id : ids) add(id);
}

void LockedIdSet::add(const QString& id) {
  // A second add of the same id does nothing, so an id keeps the position of its first lock.
  if (index_.contains(id)) return;
  index_.insert(id);
  order_.append(id);
}

void LockedIdSet::remove(const QString& id) {
  // QSet::remove returns false for an absent id, so the list is only searched when the id was
  // really there.
  if (!index_.remove(id)) return;
  order_.removeOne(id);
}

void LockedIdSet::toggle(const QString& id) {
  if (contains(id)) {
    remove(id);
  } else {
    add(id);
  }
}

void LockedIdSet::clear() {
  order_.clear();
  index_.clear();
}

std::vector<qsizetype> visibleLockRows(const LockPickerSection& section, const LockedIdSet& locked,
                                       const QString& query, bool lockedOnly) {
  const QString q = query.trimmed().toLower();
  std::vector<qsizetype> lockedRows;
  std::vector<qsizetype> openRows;
  for (qsizetype i = 0; i < section.items.size(); ++i) {
    const LockPickerItem& item = section.items.at(i);
    const bool isLocked = locked.contains(item.id);
    if (lockedOnly && !isLocked) continue;
    if (!q.isEmpty() && !item.label.toLower().contains(q)) continue;
    (isLocked ? lockedRows : openRows).push_back(i);
  }
  // QString's operator< compares UTF-16 code units, so capitals sort before small letters.
  const auto byLabel = [&](qsizetype a, qsizetype b) {
    return section.items.at(a).label < section.items.at(b).label;
  };
  const int limit = section.initialLimit;
  // Without a query and outside the "locked only" filter, only the first `limit` unlocked rows by
  // label are kept; for example, 1000 channels with a limit of 250 keep 250. Locked rows are never
  // cut.
  if (q.isEmpty() && limit > 0 && !lockedOnly) {
    std::stable_sort(lockedRows.begin(), lockedRows.end(), byLabel);
    const auto keep = std::min<std::size_t>(openRows.size(), static_cast<std::size_t>(limit));
    std::partial_sort(openRows.begin(), openRows.begin() + static_cast<std::ptrdiff_t>(keep),
                      openRows.end(), [&](qsizetype a, qsizetype b) {
                        // partial_sort is not stable, so equal labels fall back to row index and
                        // keep catalogue order, as stable_sort does below.
                        return byLabel(a, b) || (!byLabel(b, a) && a < b);
                      });
    openRows.resize(keep);
    lockedRows.insert(lockedRows.end(), openRows.begin(), openRows.end());
    return lockedRows;
  }
  std::stable_sort(lockedRows.begin(), lockedRows.end(), byLabel);
  std::stable_sort(openRows.begin(), openRows.end(), byLabel);
  lockedRows.insert(lockedRows.end(), openRows.begin(), openRows.end());
  // The cut of 300 applies to the joined list, so many locked matches can push unlocked ones out;
  // only sections with a limit are cut.
  if (!q.isEmpty() && limit > 0 && lockedRows.size() > std::size_t(kLockPickerQueryCap))
    lockedRows.resize(kLockPickerQueryCap);
  return lockedRows;
}

}  // namespace orvane
