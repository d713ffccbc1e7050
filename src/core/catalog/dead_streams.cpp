/*
 * Builds and tests the keys of streams that failed to play. An item with a stream URL is keyed by
 * its playlist, a URL mark and the SHA-256 hex of its trimmed URL. Any other item is keyed by
 * playlist, id mark, content type name and its trimmed stream id or id. currentDeadStreamKey
 * rewrites keys stored under the older URL mark, which held the raw URL, into the hashed form.
 * hasDeadUrlKey tells whether a playlist holds any hashed URL key.
 */
#include "core/catalog/dead_streams.h"

#include <QCryptographicHash>

#include "core/utils/text_rules.h"
#include "shared/models/content_type.h"

namespace orvane {

namespace {

constexpr QStringView kUrlMark = u"|h|";
constexpr QStringView kOlderUrlMark = u"|u|";
constexpr QStringView kIdMark = u"|i|";

QString urlKey(QStringView playlistId, QStringView trimmedUrl) {
  const QByteArray digest =
      QCryptographicHash::hash(trimmedUrl.toUtf8(), QCryptographicHash::Sha256).toHex();
  return playlistId + kUrlMark + QLatin1String(digest);
}

QString idKey(const QString& playlistId, const MediaItem& item) {
  const QString streamId = trimText(item.streamId.value_or(item.id));
  return playlistId + u"|i|" + QLatin1String(contentTypeName(item.type)) + u'|' + streamId;
}

}  // namespace

QString deadStreamKey(const QString& playlistId, const MediaItem& item) {
  const QString url = item.streamUrl ? trimText(*item.streamUrl) : QString();
  if (!url.isEmpty()) return urlKey(playlistId, url);
  return idKey(playlistId, item);
}

bool isDeadStream(const QSet<QString>& deadKeys, const QString& playlistId, bool urlKeys,
                  const MediaItem& item) {
  const QString url = item.streamUrl ? trimText(*item.streamUrl) : QString();
  // An item with a URL is matched only by its URL key, never by its id key, and is never dead when
  // urlKeys is false.
  if (!url.isEmpty()) return urlKeys && deadKeys.contains(urlKey(playlistId, url));
  return deadKeys.contains(idKey(playlistId, item));
}

QString currentDeadStreamKey(const QString& key) {
  // The first mark after the playlist id tells the form; a URL or an id may hold marks later on.
  const qsizetype older = key.indexOf(kOlderUrlMark);
  if (older < 0) return key;
  for (const QStringView mark : {kUrlMark, kIdMark}) {
    const qsizetype other = key.indexOf(mark);
    if (other >= 0 && other < older) return key;
  }
  const QStringView url = QStringView(key).mid(older + kOlderUrlMark.size());
  // A key that ends right at the older mark comes back unchanged rather than hashing an empty URL.
  if (url.isEmpty()) return key;
  return urlKey(QStringView(key).left(older), url);
}

bool hasDeadUrlKey(const QSet<QString>& deadKeys, const QString& playlistId) {
  // Id-form keys of the same playlist never match, since they carry the id mark at this spot.
  const QString prefix = playlistId + kUrlMark;
  for (const QString& key : deadKeys) {
    if (key.startsWith(prefix)) return true;
  }
  return false;
}

}  // namespace orvane
