/*
 * Keeps the dead-stream keys in memory and in storage, with every change passing through
 * serialized. Each operation builds a change function from the current list to a new list, or
 * none. serialized takes the writes_ mutex, applies the change to keys_ and hands the result to
 * store. store writes it to the library store and only then updates keys_ and set_ and emits
 * deadKeysChanged. The constructor converts stored keys to the current form, and queues one
 * rewrite with compaction when that differs.
 */
#include "state/dead_streams_controller.h"

#include <QPointer>

#include "core/utils/guarded_task.h"

#include "catalog/dead_streams.h"
#include "storage/library_store.h"
#include "storage/profile_store.h"
#include "storage/settings_store.h"

namespace orvane {

DeadStreamsController::DeadStreamsController(std::shared_ptr<AppStorage> storage, QObject* parent)
    : QObject(parent), storage_(std::move(storage)) {
  const QStringList stored = storage_->library().deadStreamKeys();
  // currentDeadStreamKey may map two stored keys to one. The set keeps the first, so keys_ holds
  // each key once, in stored order.
  for (const QString& storedKey : stored) {
    const QString key = currentDeadStreamKey(storedKey);
    if (!set_.contains(key)) {
      set_.insert(key);
      keys_.append(key);
    }
  }
  // Keys of the older form named the stream's URL, account and all: stored again in the
  // current form, once, before any other change, and the file rebuilt without the old list.
  if (keys_ != stored) fireAndForget(storeCurrentForm(), "storing the dead-stream keys again");
}

QCoro::Task<void> DeadStreamsController::storeCurrentForm() {
  // Returns the list unchanged: keys_ already holds the converted form, and this only forces one
  // store followed by compaction.
  std::function<std::optional<QStringList>(const QStringList&)> change =
      [](const QStringList& current) -> std::optional<QStringList> { return current; };
  co_await serialized(std::move(change), true);
}

QString DeadStreamsController::playlistId() const {
  return storage_->profiles().activePlaylistId().value_or(QString());
}

QCoro::Task<void> DeadStreamsController::store(QStringList keys) {
  // The local copy keeps the storage alive across the await, independent of the controller.
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await guarded(this, storage->library().setDeadStreamKeys(keys));
  // Memory follows the write only once it has completed. A write that throws leaves keys_ and set_
  // as they were and emits nothing.
  set_ = QSet<QString>(keys.cbegin(), keys.cend());
  keys_ = std::move(keys);
  Q_EMIT deadKeysChanged();
}

QCoro::Task<void> DeadStreamsController::serialized(
    std::function<std::optional<QStringList>(const QStringList&)> change, bool compactAfter) {
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await guarded(this, writes_.lock());
  // Unlocks on every way out; the controller may be gone by then.
  struct Unlock {
    QPointer<AsyncMutex> mutex;
    ~Unlock() {
      if (mutex) mutex->unlock();
    }
  } unlock{&writes_};
  // Applied to keys_ while the lock is held, so it sees the previous change's result. None means
  // nothing is written.
  std::optional<QStringList> next = change(keys_);
  if (!next) co_return;
  QCoro::Task<void> storing = store(std::move(*next));
  co_await std::move(storing);
  if (compactAfter) co_await guarded(this, storage->settings().compactFile());
}

QCoro::Task<void> DeadStreamsController::markDead(MediaItem item) {
  QStringList keys;
  keys.append(deadStreamKey(playlistId(), item));
  co_await addKeys(std::move(keys));
}

QCoro::Task<void> DeadStreamsController::markAlive(MediaItem item) {
  const QString key = deadStreamKey(playlistId(), item);
  // Named before the await: GCC 12 may destroy a temporary callable inside co_await twice.
  std::function<std::optional<QStringList>(const QStringList&)> change =
      [this, key](const QStringList& current) -> std::optional<QStringList> {
    // set_ matches keys_ here because the lock is held.
    if (!set_.contains(key)) return std::nullopt;
    QStringList keys = current;
    keys.removeAll(key);
    return keys;
  };
  co_await serialized(std::move(change));
}

QCoro::Task<void> DeadStreamsController::addKeys(QStringList keys) {
  std::function<std::optional<QStringList>(const QStringList&)> change =
      [this, keys](const QStringList& current) -> std::optional<QStringList> {
    QStringList next = current;
    // Starting from set_ also drops repeats within the batch: adding [k, k, ""] to an empty list
    // stores [k].
    QSet<QString> seen = set_;
    for (const QString& key : keys) {
      if (key.isEmpty() || seen.contains(key)) continue;
      seen.insert(key);
      next.append(key);
    }
    // When every key is empty or already marked, nothing is written.
    if (next.size() == current.size()) return std::nullopt;
    return next;
  };
  co_await serialized(std::move(change));
}

QCoro::Task<void> DeadStreamsController::clearCurrentPlaylist() {
  // A profile's keys start with its id and '|'. With no active profile the prefix is just '|'.
  const QString prefix = playlistId() + QLatin1Char('|');
  std::function<std::optional<QStringList>(const QStringList&)> change =
      [prefix](const QStringList& current) -> std::optional<QStringList> {
    QStringList keys = current;
    keys.removeIf([&prefix](const QString& key) { return key.startsWith(prefix); });
    return keys;
  };
  co_await serialized(std::move(change));
}

}  // namespace orvane
