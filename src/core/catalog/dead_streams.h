#pragma once

#include "shared/models/media_item.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The key under which a stream that failed to play is remembered, and the filter that hides such
// streams. Every user computes the key here so that marking, hiding and clearing agree.
namespace orvane {

// "<playlist>|u|<trimmed URL>" when the item has a stream URL, else
// "<playlist>|i|<kind>|<trimmed stream id, or id>". Every key of a playlist starts "<playlist>|".
QString deadStreamKey(const QString& playlistId, const MediaItem& item);

// The items whose key is not in the dead set; the list itself when hiding is off or nothing can
// be hidden.
template <typename Item>
QList<Item> maybeHideDead(const QList<Item>& items, const QSet<QString>& deadKeys,
                          bool hideDeadStreams, const std::optional<QString>& activePlaylistId) {
  if (!hideDeadStreams || deadKeys.isEmpty() || items.isEmpty()) return items;
  const QString playlistId = activePlaylistId.value_or(QString());
  QList<Item> visible;
  visible.reserve(items.size());
  for (const Item& item : items) {
    if (!deadKeys.contains(deadStreamKey(playlistId, item))) visible.append(item);
  }
  return visible;
}

}  // namespace orvane
