#include "shared/providers/favorites_controller.h"

#include <QPointer>

namespace orvane {

FavoritesController::FavoritesController(std::shared_ptr<AppStorage> storage, Clock& clock,
                                         QObject* parent)
    : QObject(parent),
      storage_(std::move(storage)),
      clock_(clock),
      state_(storage_->getFavorites()) {}

void FavoritesController::reread() {
  state_ = storage_->getFavorites();
  Q_EMIT changed();
}

QCoro::Task<void> FavoritesController::toggle(MediaItem item, std::optional<QString> folder) {
  QPointer<FavoritesController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  FavoriteEntry entry{item.id, item.type, clock_.now().toLocal(), std::move(folder)};
  co_await storage->toggleFavorite(std::move(entry));
  if (self) self->reread();
}

bool FavoritesController::isFavorite(const QString& id) const {
  for (const FavoriteEntry& entry : state_) {
    if (entry.id == id) return true;
  }
  return false;
}

QCoro::Task<void> FavoritesController::setFolder(QString id, std::optional<QString> folder) {
  QPointer<FavoritesController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await storage->setFavoriteFolder(std::move(id), std::move(folder));
  if (self) self->reread();
}

QCoro::Task<void> FavoritesController::pruneOrphans(QSet<QString> keep) {
  QPointer<FavoritesController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await storage->pruneFavorites(std::move(keep));
  if (self) self->reread();
}

}  // namespace orvane
