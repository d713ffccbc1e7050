/*
 * Turns a playlist profile into a server identity text and a salted SHA-256 fingerprint of that
 * text. playlistAlertCanonical picks the path by profile type. An Xtream profile goes through
 * hostKey. An M3U address goes through m3uKey, which sends panel exports back to hostKey and
 * otherwise rebuilds host, port, path and a filtered, sorted query from the parsed URL. A local
 * file gets none. playlistAlertFingerprint hashes whatever canonical text comes out, so equal
 * canonical texts always give equal fingerprints.
 */
#include "catalog/playlist_fingerprint.h"

#include "core/utils/playlist_url_resolver.h"
#include "core/utils/text_rules.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace orvane {

namespace {

void chopTrailingSlashes(QString& text) {
  while (text.endsWith(u'/')) text.chop(1);
}

std::optional<QString> hostKey(const std::optional<QString>& address) {
  const QString base = PlaylistUrlResolver::normalizeXtreamHost(address.value_or(QString()));
  if (base.isEmpty()) return std::nullopt;
  static const QRegularExpression scheme(QStringLiteral("^https?://"));
  QString key = lowerText(base);
  key.remove(scheme);
  chopTrailingSlashes(key);
  if (key.isEmpty()) return std::nullopt;
  return key;
}

bool isCredentialKey(const QString& lowerKey) {
  return std::find(credentialQueryKeys.begin(), credentialQueryKeys.end(), lowerKey) !=
         credentialQueryKeys.end();
}

// '+' becomes a space before percent-decoding, so "a+b" gives "a b" while "a%2Bb" keeps its plus.
QString decodeQueryPart(QStringView part) {
  QString text = part.toString();
  text.replace(u'+', u' ');
  return QUrl::fromPercentEncoding(text.toUtf8());
}

// Decoded parameters, the last value of a repeated key winning.
QHash<QString, QString> queryParameters(const QString& encodedQuery) {
  QHash<QString, QString> params;
  for (QStringView pair : QStringView(encodedQuery).split(u'&', Qt::SkipEmptyParts)) {
    const qsizetype eq = pair.indexOf(u'=');
    const QStringView key = eq < 0 ? pair : pair.left(eq);
    const QStringView value = eq < 0 ? QStringView() : pair.mid(eq + 1);
    params.insert(decodeQueryPart(key), decodeQueryPart(value));
  }
  return params;
}

bool utf16Less(const QString& a, const QString& b) {
  return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(),
                                      b.utf16() + b.size());
}

// Keys are lower-cased after decoding, credential keys and blank values are dropped, and the
// values are lower-cased. For "User=bob&Sort=Name&b=" only "sort=name" is left, giving
// "?sort=name". With nothing left the result is empty and no "?" is added. Sorting makes the text
// independent of parameter order.
QString queryPart(const QString& encodedQuery) {
  QStringList pieces;
  const QHash<QString, QString> params = queryParameters(encodedQuery);
  for (auto it = params.cbegin(); it != params.cend(); ++it) {
    const QString key = lowerText(it.key());
    if (isCredentialKey(key) || isBlankText(it.value())) continue;
    pieces.append(key + u'=' + lowerText(it.value()));
  }
  if (pieces.isEmpty()) return QString();
  std::sort(pieces.begin(), pieces.end(), utf16Less);
  return u'?' + pieces.join(u'&');
}

bool namesPanelScript(const QString& url) {
  const QString lower = lowerText(url);
  return lower.contains(u"get.php") || lower.contains(u"player_api.php") ||
         lower.contains(u"panel_api.php");
}

std::optional<QString> m3uKey(const std::optional<QString>& m3uUrl) {
  const QString url = trimText(m3uUrl.value_or(QString()));
  if (url.isEmpty()) return std::nullopt;
  // A panel's M3U export identifies the panel, whatever credentials it carries.
  if (PlaylistUrlResolver::looksLikeXtreamPortal(url) || namesPanelScript(url)) {
    return hostKey(PlaylistUrlResolver::normalizeXtreamHost(url));
  }
  // Only host, port, path and query are read below, so user information in the address never
  // reaches the key.
  QUrl uri(PlaylistUrlResolver::forceHttp(url), QUrl::TolerantMode);
  if (!uri.isValid() || uri.host().isEmpty()) return std::nullopt;
  uri = uri.adjusted(QUrl::NormalizePathSegments);

  const int port = uri.port();
  // Ports 80 and 443 are dropped whatever the scheme, so "host:80/list" and "host/list" give the
  // same key, while "host:8000" keeps ":8000".
  const QString portPart =
      (port < 0 || port == 80 || port == 443) ? QString() : u':' + QString::number(port);
  QString path = uri.path(QUrl::FullyEncoded);
  chopTrailingSlashes(path);
  return lowerText(uri.host(QUrl::FullyEncoded)) + portPart + lowerText(path) +
         queryPart(uri.query(QUrl::FullyEncoded));
}

}  // namespace

std::optional<QString> playlistAlertCanonical(const PlaylistProfile& profile) {
  switch (profile.type) {
    case PlaylistType::xtream:
      return hostKey(profile.host);
    case PlaylistType::m3uUrl:
      return m3uKey(profile.m3uUrl);
    case PlaylistType::m3uFile:
      break;
  }
  return std::nullopt;
}

std::optional<QString> playlistAlertFingerprint(const PlaylistProfile& profile) {
  const std::optional<QString> canonical = playlistAlertCanonical(profile);
  if (!canonical || canonical->isEmpty()) return std::nullopt;
  const QByteArray source = QByteArray("orv.plist.v1|") + canonical->toUtf8();
  const QByteArray digest = QCryptographicHash::hash(source, QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.toHex());
}

}  // namespace orvane
