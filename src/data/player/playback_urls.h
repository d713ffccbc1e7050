#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// The pure URL rules of playback: the URLs worth trying for one resolved stream URL, the request
// headers sent with a stream, and the URL and type offered for casting.
class PlaybackUrls {
 public:
  using Headers = QList<QPair<QString, QString>>;

  // The URL, its ".ts"/".m3u8" twin and, for an extension-less panel live URL, the panel's live
  // paths with their twins; distinct and not empty, in trying order.
  static QStringList playCandidates(const QString& resolvedUrl);
  // The URL with its path's ".ts" and ".m3u8" ending swapped; none for any other URL.
  static std::optional<QString> swapTsHls(const QString& url);
  // User-Agent, Accept and Connection; then, unless the URL goes through the backend's relay,
  // Referer and Origin of the URL's scheme, host and port (never its user information).
  static Headers httpHeaders(const QString& url);
  static bool isProxied(const QString& url);
  static QString castContentType(const QString& url);
  static QString preferredCastUrl(const QString& url);
};

}  // namespace orvane
