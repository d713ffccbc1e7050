/*
 * Records read notices and dismissed resume reminders: each change replaces the in-memory state,
 * announces it, then writes the affected list to the settings store.
 */
#include "state/notifications/inbox_ack_controller.h"

#include "storage/app_storage.h"
#include "storage/settings_store.h"

namespace orvane {

InboxAckController::InboxAckController(std::shared_ptr<AppStorage> storage, QObject* parent)
    : QObject(parent),
      storage_(std::move(storage)),
      state_(storage_->settings().getInboxReadIds(), storage_->settings().getInboxDismissed()) {}

QCoro::Task<void> InboxAckController::markRead(QStringList ids) {
  std::optional<InboxAck> next = state_.withRead(ids);
  // withRead gives nothing when no id is new, so neither a signal nor a write follows.
  if (!next) co_return;
  state_ = std::move(*next);
  Q_EMIT ackChanged();
  const std::shared_ptr<AppStorage> storage = storage_;
  const QStringList readIds = state_.readIds();
  co_await storage->settings().setInboxReadIds(readIds);
}

QCoro::Task<void> InboxAckController::dismissResume(QString entryId, DateTime updatedAt) {
  state_ = state_.withDismissed(entryId, updatedAt.millisecondsSinceEpoch());
  Q_EMIT ackChanged();
  const std::shared_ptr<AppStorage> storage = storage_;
  // Unlike markRead, a dismissal is always announced and stored, even when repeated.
  const InboxDismissed dismissed = state_.dismissed();
  co_await storage->settings().setInboxDismissed(dismissed);
}

}  // namespace orvane
