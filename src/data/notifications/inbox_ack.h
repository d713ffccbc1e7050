#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#include "storage/settings_store.h"

namespace orvane {

// Which inbox notices were read, and which resume reminders were dismissed at which updatedAt
// (milliseconds since the epoch), both in the order they were added. Immutable.
class InboxAck {
 public:
  InboxAck() = default;
  // Repeated ids keep their first place; a repeated dismissal keeps its first place and last value.
  InboxAck(const QStringList& readIds, const InboxDismissed& dismissed);

  const QStringList& readIds() const { return readIds_; }
  const InboxDismissed& dismissed() const { return dismissed_; }
  bool isRead(const QString& id) const { return readSet_.contains(id); }
  std::optional<qint64> dismissedAt(const QString& entryId) const;

  // These ids read as well, new ones appended in order; none when every one was read already.
  std::optional<InboxAck> withRead(const QStringList& ids) const;
  // The entry dismissed at this updatedAt; an entry dismissed before keeps its place.
  InboxAck withDismissed(const QString& entryId, qint64 updatedAtMs) const;

  bool operator==(const InboxAck& other) const {
    return readIds_ == other.readIds_ && dismissed_ == other.dismissed_;
  }

 private:
  QStringList readIds_;
  QSet<QString> readSet_;
  InboxDismissed dismissed_;
  QHash<QString, qint64> dismissedIndex_;  // id -> position in dismissed_
};

}  // namespace orvane
