/*
 * Forms the stored string keys of dead streams and the fixed-size digest keys used to match a
 * catalogue against them. An item with a non-blank URL is keyed by the SHA-256 of its trimmed URL,
 * any other by its kind and trimmed stream id. DeadItemKeySet turns stored strings back into
 * digests so both forms compare without a string per item.
 */
#include "catalog/dead_streams.h"

#include <QCryptographicHash>

#include "core/utils/text_rules.h"
#include "models/content_type.h"

namespace orvane {

namespace {

constexpr QStringView kUrlMark = u"|h|";
constexpr QStringView kOlderUrlMark = u"|u|";
constexpr QStringView kIdMark = u"|i|";

QString urlKey(QStringView playlistId, QStringView trimmedUrl) {
  const QByteArray digest =
      QCryptographicHash::hash(trimmedUrl.toUtf8(), QCryptographicHash::Sha256).toHex();
  // toHex gives lowercase hex, the only form DeadItemKeySet accepts when it decodes the key.
  return playlistId + kUrlMark + QLatin1String(digest);
}

// What follows "<playlist>|i|" in an id key.
QString idKeyTail(const MediaItem& item) {
  const QString streamId = trimText(item.streamId.value_or(item.id));
  return QLatin1String(contentTypeName(item.type)) + u'|' + streamId;
}

QString idKey(const QString& playlistId, const MediaItem& item) {
  return playlistId + kIdMark + idKeyTail(item);
}

DeadItemKey digestKey(QStringView text, bool byUrl) {
  DeadItemKey key;
  // byUrl keeps a URL digest apart from an id digest of the same text.
  key.byUrl = byUrl;
  const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
  std::memcpy(key.digest.data(), digest.constData(), key.digest.size());
  return key;
}

}  // namespace

QString deadStreamKey(const QString& playlistId, const MediaItem& item) {
  const QString url = item.streamUrl ? trimText(*item.streamUrl) : QString();
  if (!url.isEmpty()) return urlKey(playlistId, url);
  return idKey(playlistId, item);
}

DeadItemKey deadItemKey(const MediaItem& item) {
  const QString url = item.streamUrl ? trimText(*item.streamUrl) : QString();
  if (!url.isEmpty()) return digestKey(url, true);
  return digestKey(idKeyTail(item), false);
}

DeadItemKeySet::DeadItemKeySet(const QSet<QString>& deadKeys, const QString& playlistId) {
  const QString urlPrefix = playlistId + kUrlMark;
  const QString idPrefix = playlistId + kIdMark;
  for (const QString& key : deadKeys) {
    if (key.startsWith(urlPrefix)) {
      // Only the exact form deadStreamKey writes (lowercase hex) matches, as in isDeadStream.
      const QByteArray hex = QStringView(key).mid(urlPrefix.size()).toLatin1();
      const QByteArray digest = QByteArray::fromHex(hex);
      DeadItemKey item;
      item.byUrl = true;
      // A hex part that does not decode to exactly 32 bytes, or uses uppercase letters, is
      // skipped.
      if (digest.size() != qsizetype(item.digest.size()) || digest.toHex() != hex) continue;
      std::memcpy(item.digest.data(), digest.constData(), item.digest.size());
      keys_.insert(item);
    } else if (key.startsWith(idPrefix)) {
      // Id keys store the tail in plain text, so it is hashed here as deadItemKey hashes
      // idKeyTail.
      keys_.insert(digestKey(QStringView(key).mid(idPrefix.size()), false));
    }
  }
}

bool isDeadStream(const QSet<QString>& deadKeys, const QString& playlistId, bool urlKeys,
                  const MediaItem& item) {
  const QString url = item.streamUrl ? trimText(*item.streamUrl) : QString();
  // With no URL key for the playlist, an item with a URL is never dead and its URL is not hashed.
  if (!url.isEmpty()) return urlKeys && deadKeys.contains(urlKey(playlistId, url));
  return deadKeys.contains(idKey(playlistId, item));
}

QString currentDeadStreamKey(const QString& key) {
  // The first mark after the playlist id tells the form; a URL or an id may hold marks later on.
  const qsizetype older = key.indexOf(kOlderUrlMark);
  if (older < 0) return key;
  for (const QStringView mark : {kUrlMark, kIdMark}) {
    const qsizetype other = key.indexOf(mark);
    // A "|u|" after an "|h|" or "|i|" mark lies inside the key's tail, so such a key is already
    // current.
    if (other >= 0 && other < older) return key;
  }
  const QStringView url = QStringView(key).mid(older + kOlderUrlMark.size());
  if (url.isEmpty()) return key;
  // "p|u|<url>" becomes "p|h|" plus the SHA-256 hex of <url>, hashed as stored without trimming
  // again.
  return urlKey(QStringView(key).left(older), url);
}

bool hasDeadUrlKey(const QSet<QString>& deadKeys, const QString& playlistId) {
  const QString prefix = playlistId + kUrlMark;
  for (const QString& key : deadKeys) {
    if (key.startsWith(prefix)) return true;
  }
  return false;
}

}  // namespace orvane
