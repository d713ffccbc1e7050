#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/utils/date_time.h"
#include "models/watch_progress.h"

namespace orvane {

// What a notice of the inbox is about.
enum class InboxKind {
  update,    // what is new in this version
  resume,    // an unfinished movie or episode
  store,     // a newer version is offered
  playlist,  // the community reports the active playlist failing
};

// One notice of the inbox, built from its source each time the list is built; only whether it
// was read is kept (by id).
struct InboxItem {
  QString id;  // "update:<build>", "store:<build>", "playlist:<fp>:<headline>", "resume:<id>"
  InboxKind kind = InboxKind::update;
  QString title;  // translated
  QString body;   // translated; may hold line breaks
  DateTime date;
  bool unread = false;
  std::optional<WatchProgress> progress;  // resume items only
  // Store items only: the link as the backend gave it. Outside input: whoever opens it accepts
  // http and https links only.
  std::optional<QString> actionUrl;
  qint64 sortValue = 0;  // the changelog build of an update item

  bool operator==(const InboxItem&) const = default;
};

}  // namespace orvane
