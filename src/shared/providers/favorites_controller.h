#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/storage/app_storage.h"
#include "core/utils/clock.h"
#include "shared/models/favorite_entry.h"
#include "shared/models/media_item.h"

namespace orvane {

// The favourites, newest first, optionally filed into folders. Each operation writes through
// storage and then reads the list back; a failed write leaves the state as it was.
class FavoritesController : public QObject {
  Q_OBJECT
 public:
  explicit FavoritesController(std::shared_ptr<AppStorage> storage, Clock& clock = Clock::system(),
                               QObject* parent = nullptr);

  const QList<FavoriteEntry>& state() const { return state_; }

  // Adds the item, or removes it when it is already a favourite (whatever folder is given).
  QCoro::Task<void> toggle(MediaItem item, std::optional<QString> folder = std::nullopt);
  bool isFavorite(const QString& id) const;
  // A none or empty folder clears it; an unknown id changes nothing.
  QCoro::Task<void> setFolder(QString id, std::optional<QString> folder);
  // Deletes every favourite whose id is not in `keep`.
  QCoro::Task<void> pruneOrphans(QSet<QString> keep);

 Q_SIGNALS:
  void entriesChanged();

 private:
  void reread();

  std::shared_ptr<AppStorage> storage_;
  Clock& clock_;
  QList<FavoriteEntry> state_;
};

}  // namespace orvane
