/*
 * Re-places a profile's channel locks on a newly published catalogue, and orders the locked ids.
 * placeChannelLocks turns each lock of the catalogue's profile into a SavedRef for
 * SavedEntryMatcher. A lock the matcher places is rebuilt on that channel by channelLockOn.
 * Otherwise sharing falls back to every live channel with the same name or address key.
 * lockedIdsOf then turns the resulting locks into an id list, keeping the earlier order first.
 */
#include "state/channel_lock_placement.h"

#include <QSet>

#include "models/saved_entry_match.h"

namespace orvane {

namespace {

SavedRef refOf(const ChannelLock& lock) {
  return SavedRef{lock.profile, lock.type, lock.id, lock.name, lock.addressKey};
}

// The channels that share what the lock keeps, for a lock the rule could not place on one.
QList<const MediaItem*> sharing(const ChannelLock& lock, const QList<MediaItem>& channels,
                                const AddressAccount& account) {
  QList<const MediaItem*> out;
  // A channel counts when either kept field matches. An empty name or an empty key never matches,
  // so a lock with both empty finds no candidates.
  for (const MediaItem& channel : channels) {
    if ((!lock.name.isEmpty() && channel.name == lock.name) ||
        (!lock.addressKey.isEmpty() &&
         savedAddressKey(channel.streamUrl.view(), account) == lock.addressKey))
      out.append(&channel);
  }
  return out;
}

}  // namespace

ChannelLock channelLockOn(const MediaItem& channel, const QString& profile,
                          const AddressAccount& account) {
  return ChannelLock{profile, channel.type, channel.id, channel.name,
                     savedAddressKey(channel.streamUrl.view(), account)};
}

ChannelLockPlacement placeChannelLocks(const QList<ChannelLock>& locks,
                                       const CatalogSnapshot& catalog,
                                       const AddressAccount& account, bool dropGone) {
  ChannelLockPlacement out;
  // Until the matcher runs, the result is the input unchanged with changed still false, so both
  // early returns report no change.
  out.locks = locks;
  const QString profile = catalog.playlistId.value_or(QString());
  if (profile.isEmpty() || catalog.liveStreams.isEmpty()) return out;
  QList<SavedRef> refs;
  for (const ChannelLock& lock : locks)
    if (lock.profile == profile) refs.append(refOf(lock));
  if (refs.isEmpty()) return out;

  const SavedEntryMatcher matcher(catalog, account, refs);
  // From here the list is rebuilt in lock order. Other profiles' locks are copied through, and
  // this profile's locks are replaced by fresh ones.
  out.locks.clear();
  // A channel two locks of the profile land on is locked once.
  QSet<QString> placed;
  const auto lockOn = [&](const MediaItem& channel) {
    // Example: two locks whose names both match channel id 7 yield one lock on 7, because the
    // second call returns here.
    if (placed.contains(channel.id)) return;
    placed.insert(channel.id);
    out.locks.append(channelLockOn(channel, profile, account));
  };
  for (const ChannelLock& lock : locks) {
    if (lock.profile != profile) {
      out.locks.append(lock);
      continue;
    }
    if (const MediaItem* channel = matcher.find(refOf(lock))) {
      lockOn(*channel);
      continue;
    }
    const QList<const MediaItem*> candidates = sharing(lock, catalog.liveStreams, account);
    if (!candidates.isEmpty()) {
      for (const MediaItem* channel : candidates) lockOn(*channel);
    } else if (dropGone) {
      // Named by its name, or by its id when it has none.
      out.droppedNames.append(lock.name.isEmpty() ? lock.id : lock.name);
    } else {
      out.locks.append(lock);
    }
  }
  // Whole lists are compared, so a lock rebuilt with the catalogue's current name or key also
  // counts as a change, not only a dropped one.
  out.changed = out.locks != locks;
  return out;
}

QStringList lockedIdsOf(const QList<ChannelLock>& locks, const QStringList& previous) {
  QSet<QString> locked;
  for (const ChannelLock& lock : locks) locked.insert(lock.id);
  QStringList out;
  QSet<QString> taken;
  // Example: previous [b, a, x] and locks with ids a, c, b give [b, a, c]. x is gone, b and a keep
  // their earlier order, and c is appended.
  for (const QString& id : previous) {
    if (!locked.contains(id) || taken.contains(id)) continue;
    taken.insert(id);
    out.append(id);
  }
  for (const ChannelLock& lock : locks) {
    if (taken.contains(lock.id)) continue;
    taken.insert(lock.id);
    out.append(lock.id);
  }
  return out;
}

}  // namespace orvane
