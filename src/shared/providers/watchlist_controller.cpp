/*
 * Holds the watchlist in memory and changes it only through storage. Each toggle or prune first
 * awaits the storage write and then rereads the whole list from storage. The shown list therefore
 * matches what storage holds and is not patched by hand.
 */
#include "shared/providers/watchlist_controller.h"

#include "core/utils/guarded_task.h"

namespace orvane {

WatchlistController::WatchlistController(std::shared_ptr<AppStorage> storage, Clock& clock,
                                         QObject* parent)
    : QObject(parent),
      storage_(std::move(storage)),
      clock_(clock),
      state_(storage_->getWatchlist()) {}

// Emits on every reread, even when the list read back is unchanged.
void WatchlistController::reread() {
  state_ = storage_->getWatchlist();
  Q_EMIT entriesChanged();
}

QCoro::Task<void> WatchlistController::toggle(MediaItem item) {
  // The local copy holds its own reference, so the storage object lives for the whole awaited
  // write whatever happens to the member.
  const std::shared_ptr<AppStorage> storage = storage_;
  // The entry is stamped with the clock's current time in local time and has no folder.
  FavoriteEntry entry{item.id, item.type, clock_.now().toLocal(), std::nullopt};
  co_await guarded(this, storage->toggleWatchlist(std::move(entry)));
  reread();
}

QCoro::Task<void> WatchlistController::pruneOrphans(QSet<QString> keep) {
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await guarded(this, storage->pruneWatchlist(std::move(keep)));
  reread();
}

}  // namespace orvane
