/*
 * Favourites on top of SavedListController. Toggling goes straight to toggleEntry, while setFolder
 * chooses where the folder change is written; each setFolder path ends in writeThenReread.
 */
#include "state/favorites_controller.h"

#include "storage/profile_store.h"
#include "storage/library_store.h"

namespace orvane {

namespace {

QCoro::Task<void> noWrite() { co_return; }

}  // namespace

FavoritesController::FavoritesController(std::shared_ptr<AppStorage> storage, Clock& clock,
                                         QObject* parent)
    : SavedListController(SavedList::favorites, std::move(storage), clock, parent) {}

QCoro::Task<void> FavoritesController::toggle(MediaItem item, std::optional<QString> folder) {
  return toggleEntry(std::move(item), std::move(folder));
}

QCoro::Task<void> FavoritesController::setFolder(QString id, std::optional<QString> folder) {
  // When entries are matched to a catalogue, the folder goes to the first stored key the list
  // shows for the id. With no such key nothing is written, but the list is still reread.
  if (matched()) {
    const QStringList keys = keysShown(id);
    if (keys.isEmpty()) return writeThenReread(noWrite());
    return writeThenReread(storage().library().setFavoriteFolderAt(keys.first(), std::move(folder)));
  }
  // Unmatched, the store is given the id and the active profile to find the entry.
  return writeThenReread(storage().library().setFavoriteFolder(
      std::move(id), std::move(folder), storage().profiles().activePlaylistId()));
}

}  // namespace orvane
