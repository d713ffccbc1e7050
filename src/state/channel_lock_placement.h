#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "models/catalog_snapshot.h"
#include "models/channel_lock.h"
#include "models/media_item.h"
#include "models/saved_address_key.h"

namespace orvane {

// A lock of `profile` on a channel of its catalogue, naming it as the catalogue does now.
ChannelLock channelLockOn(const MediaItem& channel, const QString& profile,
                          const AddressAccount& account);

// The locks after the catalogue of one profile is published (`account` is that profile's):
// - the profile's own locks each follow their channel by SavedEntryMatcher;
// - where the rule finds no one channel but several share what the lock keeps (its address key or
//   its name), each of those is locked: a lock never comes off a channel it may have meant;
// - a lock whose channel the catalogue does not hold at all stays, unless `dropGone` (a refresh
//   of the profile that brought every kind), which drops it and names it;
// - the locks of other profiles, and those an older version kept, stay as they are.
// A catalogue without channels, or without a profile, changes nothing.
struct ChannelLockPlacement {
  QList<ChannelLock> locks;
  QStringList droppedNames;
  bool changed = false;
};
ChannelLockPlacement placeChannelLocks(const QList<ChannelLock>& locks,
                                       const CatalogSnapshot& catalog,
                                       const AddressAccount& account, bool dropGone);

// The locked ids of `locks`, each once: those of `previous` that are still locked in their order,
// then the new ones in the order of the locks.
QStringList lockedIdsOf(const QList<ChannelLock>& locks, const QStringList& previous);

}  // namespace orvane
