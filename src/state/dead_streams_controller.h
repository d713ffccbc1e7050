#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "storage/app_storage.h"
#include "core/utils/async_mutex.h"
#include "models/media_item.h"

namespace orvane {

// The keys of streams that failed to play (see deadStreamKey), kept in insertion order. A change
// is stored first and published after; an operation that changes nothing writes nothing. Changes
// run one at a time, each on the set the previous one left, so overlapping adds (a scan's
// batches, the player's marks) all end up stored.
class DeadStreamsController : public QObject {
  Q_OBJECT
 public:
  explicit DeadStreamsController(std::shared_ptr<AppStorage> storage, QObject* parent = nullptr);

  const QSet<QString>& state() const { return set_; }
  const QStringList& orderedKeys() const { return keys_; }

  QCoro::Task<void> markDead(MediaItem item);
  QCoro::Task<void> markAlive(MediaItem item);
  // Appends the keys that are not empty and not yet marked.
  QCoro::Task<void> addKeys(QStringList keys);
  // Forgets every key of the active profile.
  QCoro::Task<void> clearCurrentPlaylist();

 Q_SIGNALS:
  void deadKeysChanged();

 private:
  QString playlistId() const;
  QCoro::Task<void> store(QStringList keys);
  QCoro::Task<void> storeCurrentForm();
  // Runs `change` on the current keys once every earlier change has been stored (and, when
  // asked, the box file rebuilt without the replaced list).
  QCoro::Task<void> serialized(std::function<std::optional<QStringList>(const QStringList&)> change,
                               bool compactAfter = false);

  std::shared_ptr<AppStorage> storage_;
  QStringList keys_;
  QSet<QString> set_;
  AsyncMutex writes_;
};

}  // namespace orvane
