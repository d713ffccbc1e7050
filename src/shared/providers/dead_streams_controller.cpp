/*
 * Keeps the set of streams marked dead, as keys built from the active playlist id and the item,
 * mirrored in storage. keys_ holds the stored order and set_ holds the same keys for lookup. store
 * writes storage first, and only then replaces both in memory and emits changed.
 */
#include "shared/providers/dead_streams_controller.h"

#include <QPointer>

#include "core/catalog/dead_streams.h"

namespace orvane {

DeadStreamsController::DeadStreamsController(std::shared_ptr<AppStorage> storage, QObject* parent)
    : QObject(parent), storage_(std::move(storage)) {
  // Duplicate stored keys are dropped, keeping the order in which each key first appears.
  for (const QString& key : storage_->deadStreamKeys()) {
    if (!set_.contains(key)) {
      set_.insert(key);
      keys_.append(key);
    }
  }
}

QString DeadStreamsController::playlistId() const {
  return storage_->activePlaylistId().value_or(QString());
}

QCoro::Task<void> DeadStreamsController::store(QStringList keys) {
  QPointer<DeadStreamsController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await storage->setDeadStreamKeys(keys);
  if (!self) co_return;
  self->set_ = QSet<QString>(keys.cbegin(), keys.cend());
  self->keys_ = std::move(keys);
  Q_EMIT self->changed();
}

QCoro::Task<void> DeadStreamsController::markDead(MediaItem item) {
  QStringList keys;
  keys.append(deadStreamKey(playlistId(), item));
  co_await addKeys(std::move(keys));
}

QCoro::Task<void> DeadStreamsController::markAlive(MediaItem item) {
  const QString key = deadStreamKey(playlistId(), item);
  // A key that is not marked dead needs no write.
  if (!set_.contains(key)) co_return;
  QStringList keys = keys_;
  keys.removeAll(key);
  co_await store(std::move(keys));
}

QCoro::Task<void> DeadStreamsController::addKeys(QStringList keys) {
  QStringList next = keys_;
  QSet<QString> seen = set_;
  for (const QString& key : keys) {
    // Example: keys_ [a] plus [a, "", b] gives [a, b]; empty and already-known keys are skipped.
    if (key.isEmpty() || seen.contains(key)) continue;
    seen.insert(key);
    next.append(key);
  }
  // Nothing new, so nothing is written.
  if (next.size() == keys_.size()) co_return;
  co_await store(std::move(next));
}

QCoro::Task<void> DeadStreamsController::clearCurrentPlaylist() {
  // Removes every key that begins with the active id and '|', and writes even when none matched.
  const QString prefix = playlistId() + QLatin1Char('|');
  QStringList keys = keys_;
  keys.removeIf([&prefix](const QString& key) { return key.startsWith(prefix); });
  co_await store(std::move(keys));
}

}  // namespace orvane
