#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

#include "core/utils/date_time.h"
#include "data/notifications/inbox_ack.h"

namespace orvane {

class AppStorage;

// Which inbox notices were read and which resume reminders were dismissed. Loaded from storage
// when made (unreadable values give empty ones); every change replaces the state at once and is
// then written whole. Storage keeps the last 250 read ids and the last 200 dismissals; the state
// keeps every read id until the app starts again.
class InboxAckController : public QObject {
  Q_OBJECT
 public:
  explicit InboxAckController(std::shared_ptr<AppStorage> storage, QObject* parent = nullptr);

  const InboxAck& state() const { return state_; }

  // Adds the ids to the read set; nothing happens when none is new.
  QCoro::Task<void> markRead(QStringList ids);
  // Hides the resume reminder of this history entry until its updatedAt changes.
  QCoro::Task<void> dismissResume(QString entryId, DateTime updatedAt);

 Q_SIGNALS:
  void ackChanged();

 private:
  std::shared_ptr<AppStorage> storage_;
  InboxAck state_;
};

}  // namespace orvane
