#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

#include "core/utils/l10n.h"
#include "data/notifications/inbox_ack.h"
#include "data/notifications/inbox_item.h"
#include "data/playlist_alerts/playlist_alert_snapshot.h"
#include "models/catalog_snapshot.h"
#include "models/watch_progress.h"

namespace orvane {

// Everything the inbox list is worked out from; nothing of the list itself is stored.
struct InboxSources {
  L10n l10n;
  QString languageCode;  // picks the changelog notes; "en" notes stand in for a missing language
  InboxAck ack;
  QList<WatchProgress> history;  // newest first
  // Leave out resume reminders whose titles read as adult (see hidesAdultResume).
  bool hideAdultResume = false;
  std::vector<boost::json::object> changelog;  // highest build first
  boost::json::object remoteConfig;            // empty while unknown
  qint64 appBuild = 0;                         // 0 while unknown
  std::optional<PlaylistAlertSnapshot> alert;
};

// At most this many resume reminders; a reminder goes once the item is watched to this share.
inline constexpr int kMaxResumeItems = 8;
inline constexpr double kResumeFinishedFraction = WatchProgress::kFinishedFraction;

// The inbox: update, store, playlist and resume items, sorted by compareInboxItems.
QList<InboxItem> buildInboxItems(const InboxSources& sources);

// Negative when `a` comes first: store, playlist, update, resume; update items by build, highest
// first; then the later date; then the greater id.
int compareInboxItems(const InboxItem& a, const InboxItem& b);

// The integer value of a build number text; 0 when it is not a whole decimal number.
qint64 buildNumberFromText(const QString& text);

// Adult titles are hidden from resume reminders while the hide-adult setting is on and the adult
// lock is in force (whatever category ids are stored).
// No catalogue counts as one without adult categories.
bool hidesAdultResume(bool hideAdult, bool lockAdult, const QStringList& lockedCategoryIds,
                      const CatalogSnapshot* catalog);

}  // namespace orvane
