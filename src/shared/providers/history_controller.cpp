/*
 * Caches the watch history and keeps it in step with storage. save writes every progress update,
 * but rereads the list only when the change may be visible: repeated live plays and frequent
 * updates for the same item are skipped. clear bumps a generation counter, so saves already in
 * flight cannot refresh the state after it was emptied.
 */
#include "shared/providers/history_controller.h"

#include <QPointer>

#include <cstdlib>

namespace orvane {

HistoryController::HistoryController(std::shared_ptr<AppStorage> storage, Clock& clock,
                                     QObject* parent)
    : QObject(parent),
      storage_(std::move(storage)),
      clock_(clock),
      state_(storage_->getHistory()) {}

void HistoryController::reread() {
  state_ = storage_->getHistory();
  Q_EMIT changed();
}

bool HistoryController::throttled(const WatchProgress& progress) {
  const DateTime now = clock_.now();
  // Throttled only when all three hold: the same item, the last accepted update within
  // kThrottleMicros, and a position change smaller than kThrottlePositionMs. Otherwise this update
  // becomes the new reference.
  if (lastId_ == progress.id && lastStateAt_ &&
      lastStateAt_->microsecondsTo(now) < kThrottleMicros &&
      std::llabs(progress.positionMs - lastPositionMs_) < kThrottlePositionMs)
    return true;
  lastStateAt_ = now;
  lastId_ = progress.id;
  lastPositionMs_ = progress.positionMs;
  return false;
}

QCoro::Task<void> HistoryController::save(WatchProgress progress) {
  QPointer<HistoryController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  const int generation = generation_;
  const bool live = progress.type == ContentType::live;
  // Checked before the write: a live channel that is already first in the list skips the reread.
  const bool repeatedLive = live && !state_.isEmpty() && state_.first().id == progress.id &&
                            state_.first().type == ContentType::live;
  co_await storage->saveProgress(progress);
  // A clear during the write changed generation_, so this save must not reread.
  if (!self || self->generation_ != generation || repeatedLive) co_return;
  // Live entries skip the throttle.
  if (!live && self->throttled(progress)) co_return;
  self->reread();
}

QCoro::Task<void> HistoryController::remove(QString id) {
  QPointer<HistoryController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await storage->deleteProgress(std::move(id));
  if (self) self->reread();
}

QCoro::Task<void> HistoryController::removeMany(QStringList ids) {
  // Nothing to delete, so nothing is written.
  if (ids.isEmpty()) co_return;
  QPointer<HistoryController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await storage->deleteProgressMany(std::move(ids));
  if (self) self->reread();
}

QCoro::Task<void> HistoryController::clear() {
  QPointer<HistoryController> self(this);
  const std::shared_ptr<AppStorage> storage = storage_;
  ++generation_;
  co_await storage->clearHistory();
  if (!self) co_return;
  // Emptied locally instead of reread from storage.
  self->state_.clear();
  Q_EMIT self->changed();
}

QCoro::Task<void> HistoryController::clearLive() {
  QStringList ids;
  for (const WatchProgress& entry : state_) {
    if (entry.type == ContentType::live) ids.append(entry.id);
  }
  // Collects the live ids from the cached list; removeMany returns early when there are none.
  co_await removeMany(std::move(ids));
}

}  // namespace orvane
