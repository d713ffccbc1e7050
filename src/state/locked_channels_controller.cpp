#include "state/locked_channels_controller.h"

#include <QSet>

#include <algorithm>

#include "core/utils/guarded_task.h"
#include "models/saved_address_key.h"
#include "state/channel_lock_placement.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "storage/settings_store.h"

namespace orvane {

namespace {

QList<ChannelLock> olderLocksOf(const QStringList& ids) {
  QList<ChannelLock> out;
  QSet<QString> seen;
  for (const QString& id : ids) {
    if (id.isEmpty() || seen.contains(id)) continue;
    seen.insert(id);
    out.append(ChannelLock{QString(), ContentType::live, id, QString(), QString()});
  }
  return out;
}

// The account the addresses of the profile's catalogue may carry; none for a profile no longer
// kept (its channels are then keyed by their whole addresses, which are never stored for one).
QCoro::Task<AddressAccount> accountOf(std::shared_ptr<AppStorage> storage, QString profile) {
  const QList<PlaylistProfile> profiles = co_await storage->profiles().loadPlaylists();
  for (const PlaylistProfile& p : profiles)
    if (p.id == profile) co_return addressAccountOf(p);
  co_return AddressAccount{};
}

}  // namespace

LockedChannelsController::LockedChannelsController(std::shared_ptr<AppStorage> storage)
    : storage_(std::move(storage)) {
  const QStringList stored = storage_->settings().setting(settings::lockedChannels);
  locks_ = storage_->settings().channelLocks().value_or(olderLocksOf(stored));
  ids_ = lockedIdsOf(locks_, stored);
  idsStale_ = ids_ != stored;
}

QStringList LockedChannelsController::idsShownTo(const QString& profile,
                                                 const QList<MediaItem>& channels) const {
  QSet<QString> listed;
  for (const MediaItem& channel : channels) listed.insert(channel.id);
  QSet<QString> shown;
  for (const ChannelLock& lock : locks_) {
    if ((!profile.isEmpty() && lock.profile == profile) ||
        (!lock.hasIdentity() && listed.contains(lock.id)))
      shown.insert(lock.id);
  }
  QStringList out;
  for (const QString& id : ids_)
    if (shown.contains(id)) out.append(id);
  return out;
}

QCoro::Task<void> LockedChannelsController::setIds(QStringList ids) {
  const QSet<QString> wanted(ids.begin(), ids.end());
  QList<ChannelLock> locks;
  QSet<QString> held;
  for (const ChannelLock& lock : locks_) {
    if (!wanted.contains(lock.id)) continue;
    locks.append(lock);
    held.insert(lock.id);
  }
  QStringList older;
  for (const QString& id : ids)
    if (!held.contains(id)) older.append(id);
  locks += olderLocksOf(older);
  co_await store(std::move(locks));
}

QCoro::Task<void> LockedChannelsController::setProfileIds(CatalogSnapshot catalog,
                                                          QStringList shown, QStringList chosen) {
  const QString profile = catalog.playlistId.value_or(QString());
  const std::shared_ptr<AppStorage> storage = storage_;
  AddressAccount account;
  if (!profile.isEmpty()) account = co_await guarded(this, accountOf(storage, profile));
  const QSet<QString> unlocked =
      QSet<QString>(shown.begin(), shown.end()) - QSet<QString>(chosen.begin(), chosen.end());
  QList<ChannelLock> locks;
  QSet<QString> own;  // the ids the profile's locks (or older ones shown to it) hold
  for (const ChannelLock& lock : locks_) {
    const bool shownHere = lock.profile == profile || !lock.hasIdentity();
    if (shownHere && unlocked.contains(lock.id)) continue;
    locks.append(lock);
    if (shownHere) own.insert(lock.id);
  }
  const QSet<QString> wanted(chosen.begin(), chosen.end());
  for (const MediaItem& channel : catalog.liveStreams) {
    if (!wanted.contains(channel.id) || own.contains(channel.id)) continue;
    own.insert(channel.id);
    // A catalogue of no profile names its channels by their ids alone.
    locks.append(profile.isEmpty() ? ChannelLock{QString(), channel.type, channel.id, {}, {}}
                                   : channelLockOn(channel, profile, account));
  }
  co_await store(std::move(locks));
}

QCoro::Task<QStringList> LockedChannelsController::placeOn(CatalogSnapshot catalog, bool dropGone) {
  const QString profile = catalog.playlistId.value_or(QString());
  const bool owns = std::any_of(locks_.cbegin(), locks_.cend(),
                                [&](const ChannelLock& l) { return l.profile == profile; });
  if (profile.isEmpty() || catalog.liveStreams.isEmpty() || !owns) {
    if (idsStale_) co_await store(locks_);
    co_return QStringList();
  }
  const std::shared_ptr<AppStorage> storage = storage_;
  const AddressAccount account = co_await guarded(this, accountOf(storage, profile));
  // Placed from the locks as they are now: a change made while the account was read stays.
  ChannelLockPlacement placed = placeChannelLocks(locks_, catalog, account, dropGone);
  if (placed.changed || idsStale_) co_await store(std::move(placed.locks));
  co_return placed.droppedNames;
}

QCoro::Task<void> LockedChannelsController::store(QList<ChannelLock> locks) {
  const std::shared_ptr<AppStorage> storage = storage_;
  const QList<ChannelLock> before = locks_;
  // Shown at once, so a change that starts while this one is written builds on it.
  locks_ = locks;
  // While it is written, the ids it locks are locked already and those it unlocks still are.
  const QStringList during = lockedIdsOf(locks + before, ids_);
  if (during != ids_) {
    ids_ = during;
    Q_EMIT valueChanged();
  }
  try {
    // The locks first: the ids are read from them at the next start whatever comes after.
    co_await guarded(this, storage->settings().setChannelLocks(locks));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    if (locks_ == locks) {
      locks_ = before;
      ids_ = lockedIdsOf(before, ids_);
      Q_EMIT valueChanged();
    }
    throw;
  }
  // Kept: these are the ids from now on, also when the copy the gate reads at once is not.
  const QStringList ids = lockedIdsOf(locks, ids_);
  if (ids_ != ids) {
    ids_ = ids;
    Q_EMIT valueChanged();
  }
  idsStale_ = true;
  co_await guarded(this, storage->settings().writeSetting(settings::lockedChannels, ids));
  if (ids_ == ids) idsStale_ = false;
}

}  // namespace orvane
