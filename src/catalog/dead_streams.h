#pragma once

#include "models/media_item.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstring>
#include <optional>
#include <unordered_set>

// The key under which a stream that failed to play is remembered, and the filter that hides such
// streams. Every user computes the key here so that marking, hiding and clearing agree.
namespace orvane {

// "<playlist>|h|<SHA-256 of the trimmed URL, lowercase hex>" when the item has a stream URL (the
// URL itself may carry the account), else "<playlist>|i|<kind>|<trimmed stream id, or id>".
// Every key of a playlist starts "<playlist>|".
QString deadStreamKey(const QString& playlistId, const MediaItem& item);

// Keys stored by older versions named the URL itself ("<playlist>|u|<trimmed URL>"): such a key in
// the form deadStreamKey gives now; any other key as it is.
QString currentDeadStreamKey(const QString& key);

// Whether the set holds a URL key of the playlist; without one no item with a URL is dead, and
// its URL need not be hashed.
bool hasDeadUrlKey(const QSet<QString>& deadKeys, const QString& playlistId);

// Whether the item's key is in the set; `urlKeys` is hasDeadUrlKey of the same set and playlist.
bool isDeadStream(const QSet<QString>& deadKeys, const QString& playlistId, bool urlKeys,
                  const MediaItem& item);

// An item's key without its playlist, in a fixed size: the SHA-256 of the trimmed URL (a URL key)
// or of "<kind>|<trimmed stream id, or id>" (an id key). A catalogue is keyed this way once and
// then tested against any profile's marks without hashing again.
struct DeadItemKey {
  std::array<unsigned char, 32> digest{};
  bool byUrl = false;
  bool operator==(const DeadItemKey&) const = default;
};
DeadItemKey deadItemKey(const MediaItem& item);

// The marks of one playlist in the form of deadItemKey. Keys of other playlists, and keys in a
// form deadStreamKey no longer makes, are left out, as isDeadStream leaves them out.
class DeadItemKeySet {
 public:
  DeadItemKeySet() = default;
  DeadItemKeySet(const QSet<QString>& deadKeys, const QString& playlistId);

  bool isEmpty() const { return keys_.empty(); }
  bool contains(const DeadItemKey& key) const { return keys_.count(key) != 0; }

 private:
  struct Hash {
    std::size_t operator()(const DeadItemKey& key) const noexcept {
      std::size_t h = 0;
      std::memcpy(&h, key.digest.data(), sizeof h);
      return h ^ std::size_t(key.byUrl);
    }
  };
  std::unordered_set<DeadItemKey, Hash> keys_;
};

// The items whose key is not in the dead set; the list itself when hiding is off or nothing can
// be hidden.
template <typename Item>
QList<Item> maybeHideDead(const QList<Item>& items, const QSet<QString>& deadKeys,
                          bool hideDeadStreams, const std::optional<QString>& activePlaylistId) {
  if (!hideDeadStreams || deadKeys.isEmpty() || items.isEmpty()) return items;
  const QString playlistId = activePlaylistId.value_or(QString());
  const bool urlKeys = hasDeadUrlKey(deadKeys, playlistId);
  QList<Item> visible;
  visible.reserve(items.size());
  for (const Item& item : items) {
    if (!isDeadStream(deadKeys, playlistId, urlKeys, item)) visible.append(item);
  }
  return visible;
}

}  // namespace orvane
