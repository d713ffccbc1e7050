#include "state/saved_list_controller.h"

#include <algorithm>

#include "storage/library_store.h"
#include "storage/profile_store.h"
#include "core/utils/guarded_task.h"

namespace orvane {

SavedListController::SavedListController(SavedList list, std::shared_ptr<AppStorage> storage,
                                         Clock& clock, QObject* parent)
    : QObject(parent), list_(list), storage_(std::move(storage)), clock_(clock), state_(read()) {}

QList<FavoriteEntry> SavedListController::read() {
  shownFor_ = storage_->profiles().activePlaylistId();
  const QList<FavoriteEntry> all = list_ == SavedList::favorites
                                       ? storage_->library().getFavorites()
                                       : storage_->library().getWatchlist();
  return entriesShownTo(all, shownFor_);
}

void SavedListController::profilesChanged() {
  if (storage_->profiles().activePlaylistId() == shownFor_) return;
  state_ = read();
  Q_EMIT entriesChanged();
}

bool SavedListController::contains(const QString& id) const {
  return std::any_of(state_.cbegin(), state_.cend(),
                     [&id](const FavoriteEntry& entry) { return entry.id == id; });
}

QCoro::Task<void> SavedListController::writeThenReread(QCoro::Task<void> write) {
  // The storage stays alive until the write is done, whatever happens to this object meanwhile.
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await guarded(this, std::move(write));
  state_ = read();
  Q_EMIT entriesChanged();
}

QCoro::Task<void> SavedListController::toggleEntry(MediaItem item,
                                                   std::optional<QString> folder) {
  const std::shared_ptr<AppStorage> storage = storage_;
  FavoriteEntry entry{item.id, item.type, clock_.now().toLocal(), std::move(folder),
                      storage->profiles().activePlaylistId()};
  QCoro::Task<void> write = list_ == SavedList::favorites
                                ? storage->library().toggleFavorite(std::move(entry))
                                : storage->library().toggleWatchlist(std::move(entry));
  co_await writeThenReread(std::move(write));
}

QCoro::Task<void> SavedListController::pruneOrphans(QString playlistId, QSet<QString> keep) {
  const std::shared_ptr<AppStorage> storage = storage_;
  QCoro::Task<void> write =
      list_ == SavedList::favorites
          ? storage->library().pruneFavorites(std::move(playlistId), std::move(keep))
          : storage->library().pruneWatchlist(std::move(playlistId), std::move(keep));
  co_await writeThenReread(std::move(write));
}

}  // namespace orvane
