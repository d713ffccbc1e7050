#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

#include "models/catalog_snapshot.h"
#include "models/channel_lock.h"
#include "models/media_item.h"
#include "state/setting_notifier.h"

namespace orvane {

class AppStorage;

// The channels locked behind the parental PIN. Its state is every locked id, of every profile,
// kept as the preference "locked_channels" that the gate reads. Beside it each lock keeps its
// profile and what names its channel (ChannelLock, in the settings box): those locks are the
// record, and the ids are written from them and read from them at every start, so a write cut
// short by a kill leaves the ids of the locks last kept. Until a lock is kept so, the stored ids
// are older locks without a profile. While a change is written the state holds the ids it locks
// and those it unlocks alike, then the change's ids once it is kept; a failed change leaves the
// locks as they were and reaches the caller. UI thread only.
class LockedChannelsController : public SettingNotifier {
 public:
  explicit LockedChannelsController(std::shared_ptr<AppStorage> storage);

  const QStringList& state() const { return ids_; }
  const QList<ChannelLock>& locks() const { return locks_; }

  // The ids locked for the profile's channels: its own locks, and the older locks of ids among
  // `channels`. What the lock picker shows locked, and all its save may unlock.
  QStringList idsShownTo(const QString& profile, const QList<MediaItem>& channels) const;

  // Locks exactly these ids: a lock of an id among them stays as it is, an id without one
  // becomes a lock without a profile.
  QCoro::Task<void> setIds(QStringList ids);
  // The lock picker's save for the catalogue's profile: of the ids it showed locked (`shown`),
  // those not `chosen` are unlocked; the chosen channels of the catalogue not yet locked for the
  // profile are locked as they are named there. Every other lock stays.
  QCoro::Task<void> setProfileIds(CatalogSnapshot catalog, QStringList shown, QStringList chosen);
  // Places the locks of the catalogue's profile on its channels (placeChannelLocks); gives the
  // names of the locks dropped, only with `dropGone`. Also writes the ids again when the stored
  // ones differ from the locks'.
  QCoro::Task<QStringList> placeOn(CatalogSnapshot catalog, bool dropGone);

 private:
  QCoro::Task<void> store(QList<ChannelLock> locks);

  std::shared_ptr<AppStorage> storage_;
  QList<ChannelLock> locks_;
  QStringList ids_;
  bool idsStale_ = false;  // the stored ids are not the locks'
};

}  // namespace orvane
