#include "shared/providers/watchlist_controller.h"

#include <QPointer>

namespace orvane {

WatchlistController::WatchlistController(std::shared_ptr<AppStorage> storage, Clock& clock,
                                         QObject* parent)
    : QObject(parent),
      storage_(std::move(storage)),
      clock_(clock),
      state_(storage_->getWatchlist()) {}

void WatchlistController::reread() {
  state_ = storage_->getWatchlist();
  Q_EMIT changed();
}

QCoro::Task<void> WatchlistController::toggle(MediaItem item) {
  QPointer<WatchlistController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  FavoriteEntry entry{item.id, item.type, clock_.now().toLocal(), std::nullopt};
  co_await storage->toggleWatchlist(std::move(entry));
  if (self) self->reread();
}

QCoro::Task<void> WatchlistController::pruneOrphans(QSet<QString> keep) {
  QPointer<WatchlistController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await storage->pruneWatchlist(std::move(keep));
  if (self) self->reread();
}

}  // namespace orvane
