/*
 * Decides whether one catalog entry is locked: the session unlock clears everything, and otherwise
 * a locked channel id, a locked category of the entry's kind, or adult content under the adult
 * lock locks it.
 */
#include "catalog/media_lock.h"

#include "catalog/adult_content.h"
#include "catalog/category_lock.h"

namespace orvane {

bool isMediaLocked(const QSet<QString>& adultCategoryIds, const MediaItem& item,
                   bool adultLockInForce, const QStringList& lockedCategoryIds,
                   const QStringList& lockedChannelIds, bool sessionUnlocked) {
  if (sessionUnlocked) return false;
  if (!lockedChannelIds.isEmpty() && lockedChannelIds.contains(item.id)) return true;
  // A category lock holds for the entry's own kind only (category_lock.h).
  if (item.categoryId &&
      isCategoryLocked(lockedCategoryIds, item.type, *item.categoryId, adultCategoryIds))
    return true;
  // Adult content counts only while the adult lock is in force; an entry that reaches this line
  // otherwise stays unlocked.
  return adultLockInForce && isAdultContent(item, adultCategoryIds);
}

}  // namespace orvane
