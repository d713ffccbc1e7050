/*
 * Keeps an in-memory copy of the stored favourites. Each change awaits the storage call through
 * guarded, then rereads the whole list and emits entriesChanged.
 */
#include "shared/providers/favorites_controller.h"

#include "core/utils/guarded_task.h"

namespace orvane {

FavoritesController::FavoritesController(std::shared_ptr<AppStorage> storage, Clock& clock,
                                         QObject* parent)
    : QObject(parent),
      storage_(std::move(storage)),
      clock_(clock),
      state_(storage_->getFavorites()) {}

// Replaces the cache from storage instead of patching it, so the state matches what storage
// returns.
void FavoritesController::reread() {
  state_ = storage_->getFavorites();
  Q_EMIT entriesChanged();
}

QCoro::Task<void> FavoritesController::toggle(MediaItem item, std::optional<QString> folder) {
  const std::shared_ptr<AppStorage> storage = storage_;
  // The entry is stamped with the clock's local time; storage decides whether the toggle adds or
  // removes it.
  FavoriteEntry entry{item.id, item.type, clock_.now().toLocal(), std::move(folder)};
  co_await guarded(this, storage->toggleFavorite(std::move(entry)));
  reread();
}

bool FavoritesController::isFavorite(const QString& id) const {
  // A linear scan over the cached list; storage is not read.
  for (const FavoriteEntry& entry : state_) {
    if (entry.id == id) return true;
  }
  return false;
}

QCoro::Task<void> FavoritesController::setFolder(QString id, std::optional<QString> folder) {
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await guarded(this, storage->setFavoriteFolder(std::move(id), std::move(folder)));
  reread();
}

QCoro::Task<void> FavoritesController::pruneOrphans(QSet<QString> keep) {
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await guarded(this, storage->pruneFavorites(std::move(keep)));
  reread();
}

}  // namespace orvane
