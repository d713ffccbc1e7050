#include "catalog/media_lock.h"

#include "catalog/adult_content.h"

namespace orvane {

bool isMediaLocked(const QSet<QString>& adultCategoryIds, const MediaItem& item,
                   bool adultLockInForce, const QStringList& lockedCategoryIds,
                   const QStringList& lockedChannelIds, bool sessionUnlocked) {
  if (sessionUnlocked) return false;
  if (!lockedChannelIds.isEmpty() && lockedChannelIds.contains(item.id)) return true;
  if (item.categoryId && !item.categoryId->isEmpty() && lockedCategoryIds.contains(*item.categoryId))
    return true;
  return adultLockInForce && isAdultContent(item, adultCategoryIds);
}

}  // namespace orvane
