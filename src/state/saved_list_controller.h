#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <memory>

#include "storage/app_storage.h"
#include "core/utils/clock.h"
#include "models/favorite_entry.h"
#include "models/media_item.h"

namespace orvane {

// The lists of saved entries that the viewer toggles items on and off.
enum class SavedList { favorites, watchlist };

// One saved list, newest first: the entries of the active profile and those stored without a
// profile (the profile's own entry of an id hides such an entry). `profilesChanged()` reads the
// list again after the active profile changed. Each operation writes through storage and then reads the list
// back; a failed write leaves the state as it was. The favourites and the watchlist are this
// mechanism with their own few extra operations.
class SavedListController : public QObject {
  Q_OBJECT
 public:
  const QList<FavoriteEntry>& state() const { return state_; }
  bool contains(const QString& id) const;
  // Deletes every entry added under the profile whose id is not in `keep`.
  QCoro::Task<void> pruneOrphans(QString playlistId, QSet<QString> keep);
  void profilesChanged();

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

 private:
  QList<FavoriteEntry> read();

  SavedList list_;
  std::shared_ptr<AppStorage> storage_;
  Clock& clock_;
  std::optional<QString> shownFor_;  // the profile the list was read for
  QList<FavoriteEntry> state_;
};

}  // namespace orvane
