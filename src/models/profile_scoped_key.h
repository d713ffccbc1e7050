#pragma once

#include <QCryptographicHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace orvane {

// The history, the favourites and the watchlist of every profile share one store each, while item
// ids repeat across profiles (two playlists both number a row "m3u_1"). An entry names the
// profile it was made under; entries older versions stored name none and count for every profile.

// The key an entry is stored under: its item id, behind its profile's id when it has one.
inline QString profileScopedKey(const QString& id, const std::optional<QString>& playlistId) {
  if (!playlistId || playlistId->isEmpty()) return id;
  return *playlistId + u'|' + id;
}

// A stored entry with the key it is stored under.
template <typename Entry>
struct Placed {
  QString key;
  Entry entry;
};

// The key an entry is set aside under when an entry of another item takes its key (a playlist's
// ids are positions: a reload in another order gives its id to another row). What the entry
// plays tells such keys apart.
inline QString setAsideKey(const QString& key, const QString& address, const QString& name) {
  const QByteArray digest = QCryptographicHash::hash((address + u'\n' + name).toUtf8(),
                                                     QCryptographicHash::Sha256);
  return key + u'#' + QString::fromLatin1(digest.toHex().left(12));
}

// Whether an entry made under `owner` is shown while `active` is the active profile.
inline bool shownToProfile(const std::optional<QString>& owner,
                           const std::optional<QString>& active) {
  return !owner || owner->isEmpty() || owner == active;
}

// The entries of a list (with `id` and `playlistId`) that the active profile sees, in their order:
// its own, and those without a profile unless its own entry of the same id hides them.
template <typename Entry>
QList<Entry> entriesShownTo(const QList<Entry>& all, const std::optional<QString>& active) {
  const auto owned = [&active](const Entry& e) {
    return e.playlistId && !e.playlistId->isEmpty() && e.playlistId == active;
  };
  QSet<QString> ownIds;
  for (const Entry& e : all)
    if (owned(e)) ownIds.insert(e.id);
  QList<Entry> out;
  out.reserve(all.size());
  for (const Entry& e : all) {
    if (owned(e) || (shownToProfile(e.playlistId, active) && !ownIds.contains(e.id)))
      out.append(e);
  }
  return out;
}

}  // namespace orvane
