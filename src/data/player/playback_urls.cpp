/*
 * Derives playback and casting URLs and request headers from a stream URL using only text and QUrl
 * rules. playCandidates chains swapTsHls and extensionlessLiveVariants, passing each result
 * through PlaylistUrlResolver::forceHttp and addDistinct. The cast helpers choose a content type
 * from extension text and prefer an HLS or MP4 form.
 */
#include "data/player/playback_urls.h"

#include <QUrl>

#include "core/utils/playlist_url_resolver.h"

namespace orvane {

namespace {

void addDistinct(QStringList& list, const QString& url) {
  // Empty URLs and repeats are skipped, so each URL keeps the position of its first occurrence.
  if (!url.isEmpty() && !list.contains(url)) list.append(url);
}

// scheme://host[:port], without user information.
QString origin(const QUrl& url) {
  return url.scheme() + QStringLiteral("://") +
         url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded);
}

// Three panel live forms of scheme://host/user/pass/123 (user information and port kept, query
// and fragment dropped), or none for any other URL.
QStringList extensionlessLiveVariants(const QString& url) {
  const QUrl parsed(url, QUrl::TolerantMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return {};
  QString path = parsed.path(QUrl::FullyEncoded);
  if (!path.startsWith(u'/')) return {};
  const QStringList segments = path.mid(1).split(u'/');
  // Only paths of exactly three non-empty segments qualify, such as /user/pass/123; a trailing
  // slash adds an empty fourth segment and is rejected.
  if (segments.size() != 3) return {};
  for (const QString& s : segments) {
    if (s.isEmpty()) return {};
  }
  const QString& c = segments[2];
  bool isNumber = false;
  c.toLongLong(&isNumber);
  // The last segment must read as an integer: 123 passes, while 123.ts or abc does not.
  if (c.contains(u'.') || !isNumber) return {};
  // Unlike origin(), this base keeps user information.
  const QString base =
      parsed.scheme() + QStringLiteral("://") + parsed.authority(QUrl::FullyEncoded);
  const QString& a = segments[0];
  const QString& b = segments[1];
  return {base + QStringLiteral("/live/") + a + u'/' + b + u'/' + c + QStringLiteral(".ts"),
          base + u'/' + a + u'/' + b + u'/' + c + QStringLiteral(".ts"),
          base + QStringLiteral("/live/") + a + u'/' + b + u'/' + c};
}

}  // namespace

std::optional<QString> PlaybackUrls::swapTsHls(const QString& url) {
  QUrl parsed(url, QUrl::TolerantMode);
  if (!parsed.isValid()) return std::nullopt;
  QString path = parsed.path(QUrl::FullyEncoded);
  if (path.isEmpty()) return std::nullopt;
  // Matching ignores case, so ".TS" becomes ".m3u8"; the replacement is always lower case.
  if (path.endsWith(u".ts", Qt::CaseInsensitive)) {
    path.chop(3);
    path += QStringLiteral(".m3u8");
  } else if (path.endsWith(u".m3u8", Qt::CaseInsensitive)) {
    path.chop(5);
    path += QStringLiteral(".ts");
  } else {
    return std::nullopt;
  }
  // Only the path changes, so the query and fragment survive.
  parsed.setPath(path, QUrl::TolerantMode);
  return parsed.toString(QUrl::FullyEncoded);
}

QStringList PlaybackUrls::playCandidates(const QString& resolvedUrl) {
  QStringList out;
  const QString base = PlaylistUrlResolver::forceHttp(resolvedUrl);
  addDistinct(out, PlaylistUrlResolver::forceHttp(base));
  // The twin of the base URL is tried second.
  if (const auto twin = swapTsHls(base)) addDistinct(out, PlaylistUrlResolver::forceHttp(*twin));
  // Each variant is followed by its twin; the third variant has no extension, so it adds no twin.
  for (const QString& variant : extensionlessLiveVariants(base)) {
    addDistinct(out, PlaylistUrlResolver::forceHttp(variant));
    if (const auto twin = swapTsHls(variant))
      addDistinct(out, PlaylistUrlResolver::forceHttp(*twin));
  }
  return out;
}

PlaybackUrls::Headers PlaybackUrls::httpHeaders(const QString& url) {
  Headers headers = {{QStringLiteral("User-Agent"), QStringLiteral("VLC/3.0.20 LibVLC/3.0.20")},
                     {QStringLiteral("Accept"), QStringLiteral("*/*")},
                     {QStringLiteral("Connection"), QStringLiteral("keep-alive")}};
  // Relay URLs get only the three base headers.
  if (isProxied(url)) return headers;
  const QUrl parsed(url, QUrl::TolerantMode);
  // A relative or hostless URL gets no Referer or Origin.
  if (!parsed.isValid() || parsed.host().isEmpty() || parsed.scheme().isEmpty()) return headers;
  const QString from = origin(parsed);
  headers.append({QStringLiteral("Referer"), from + u'/'});
  headers.append({QStringLiteral("Origin"), from});
  return headers;
}

bool PlaybackUrls::isProxied(const QString& url) {
  return url.contains(u"/proxy/stream", Qt::CaseInsensitive);
}

QString PlaybackUrls::castContentType(const QString& url) {
  const QString lower = url.toLower();
  // These are substring tests anywhere in the URL, checked in this order, so a URL holding both
  // ".m3u8" and ".ts" counts as HLS; a URL matching none is also typed as HLS.
  if (lower.contains(u".m3u8")) return QStringLiteral("application/x-mpegurl");
  if (lower.contains(u".mp4")) return QStringLiteral("video/mp4");
  if (lower.contains(u".mkv")) return QStringLiteral("video/x-matroska");
  if (lower.contains(u".ts")) return QStringLiteral("video/mp2t");
  return QStringLiteral("application/x-mpegurl");
}

QString PlaybackUrls::preferredCastUrl(const QString& url) {
  const QString forced = PlaylistUrlResolver::forceHttp(url);
  // A URL that is already HLS or MP4 is returned unchanged.
  if (forced.contains(u".m3u8", Qt::CaseInsensitive) ||
      forced.contains(u".mp4", Qt::CaseInsensitive))
    return forced;
  const auto twin = swapTsHls(forced);
  // A ".ts" URL gives way to its ".m3u8" twin; any other URL stays in its forced form.
  if (twin && twin->contains(u".m3u8", Qt::CaseInsensitive)) return *twin;
  return forced;
}

}  // namespace orvane
