#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <memory>

#include "core/utils/clock.h"
#include "models/catalog_snapshot.h"
#include "models/favorite_entry.h"
#include "models/media_item.h"
#include "state/saved_placement.h"
#include "storage/app_storage.h"

namespace orvane {

// The lists of saved entries that the viewer toggles items on and off.
enum class SavedList { favorites, watchlist };

// One saved list, newest first: the entries of the active profile and those stored without a
// profile. Once the profile's catalogue is known, each entry as it names its item there now
// (placeEntries: entries that moved are stored again that way, older entries without a profile
// are claimed by it, entries of no item are not offered); before, as stored (the profile's own
// entry of an id hides one without a profile). `profilesChanged()` reads the
// list again after the active profile changed. Each operation writes through storage and then reads
// the list back; a failed write leaves the state as it was. The favourites and the watchlist are
// this mechanism with their own few extra operations.
class SavedListController : public QObject {
  Q_OBJECT
 public:
  const QList<FavoriteEntry>& state() const { return state_; }
  bool contains(const QString& id) const;
  // Deletes every entry added under the profile whose id is not in `keep`.
  QCoro::Task<void> pruneOrphans(QString playlistId, QSet<QString> keep);
  void profilesChanged();
  // Where the profiles' accounts are read: new entries keep their address key without them.
  void setAccountLookup(AccountLookup lookup) { accountOf_ = std::move(lookup); }
  // A placement of the list on a catalogue made off the UI thread (placeSavedLists): shown, and
  // what moved stored, unless the list changed meanwhile (`current` false) or another profile is
  // active now: then it is placed again here with the same matcher. The matcher serves every
  // later read while its catalogue is the active profile's.
  void adopt(std::shared_ptr<const SavedEntryMatcher> matcher, Placement<FavoriteEntry> placement,
             bool current);
  // Removes the profile's own entries that find no item in `catalog` (its fresh catalogue) in a
  // kind it brought; gives how many went.
  QCoro::Task<int> dropUnmatched(CatalogSnapshot catalog, AddressAccount account);

 Q_SIGNALS:
  void entriesChanged();

 protected:
  SavedListController(SavedList list, std::shared_ptr<AppStorage> storage, Clock& clock,
                      QObject* parent);

  // Adds an entry for the item made now under the active profile, or removes the item's entry
  // when it is on the list.
  QCoro::Task<void> toggleEntry(MediaItem item, std::optional<QString> folder);
  // Runs a write of the storage, then reads the list back.
  QCoro::Task<void> writeThenReread(QCoro::Task<void> write);

  AppStorage& storage() const { return *storage_; }
  // The keys the shown entries of `id` are stored under.
  QStringList keysShown(const QString& id) const;
  bool matched() const { return matched_; }

 private:
  QList<FavoriteEntry> read(bool place = true);
  AddressAccount accountFor(const std::optional<QString>& profile) const;
  // The matcher while its catalogue is the profile's the list is read for.
  const SavedEntryMatcher* matcherNow() const;
  QList<Placed<FavoriteEntry>> stored() const;
  QCoro::Task<void> storePlacement(QList<Placed<FavoriteEntry>> moves, QStringList vacated);

  SavedList list_;
  std::shared_ptr<AppStorage> storage_;
  Clock& clock_;
  std::optional<QString> shownFor_;  // the profile the list was read for
  std::shared_ptr<const SavedEntryMatcher> matcher_;
  AccountLookup accountOf_;
  QList<Placed<FavoriteEntry>> shown_;
  QList<FavoriteEntry> state_;
  bool matched_ = false;
  bool placing_ = false;
};

}  // namespace orvane
