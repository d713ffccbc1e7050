#pragma once

#include <QList>
#include <QObject>
#include <QSet>

#include <QCoroTask>

#include <memory>

#include "core/storage/app_storage.h"
#include "core/utils/clock.h"
#include "shared/models/favorite_entry.h"
#include "shared/models/media_item.h"

namespace orvane {

// The watchlist, newest first (entries have no folder). Writes through storage, then reads back.
class WatchlistController : public QObject {
  Q_OBJECT
 public:
  explicit WatchlistController(std::shared_ptr<AppStorage> storage, Clock& clock = Clock::system(),
                               QObject* parent = nullptr);

  const QList<FavoriteEntry>& state() const { return state_; }

  // Adds the item, or removes it when it is already on the list.
  QCoro::Task<void> toggle(MediaItem item);
  // Deletes every entry whose id is not in `keep`.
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
