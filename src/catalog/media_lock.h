#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "models/media_item.h"

namespace orvane {

// Whether an entry is locked: the session unlock lets everything through; then the entry's own
// id, its own category of its own kind (`lockedCategoryIds` in the stored form of
// category_lock.h), and (when the adult lock is in force) adult content. `adultCategoryIds` are
// those of the entry's kind.
bool isMediaLocked(const QSet<QString>& adultCategoryIds, const MediaItem& item,
                   bool adultLockInForce, const QStringList& lockedCategoryIds,
                   const QStringList& lockedChannelIds, bool sessionUnlocked);

}  // namespace orvane
