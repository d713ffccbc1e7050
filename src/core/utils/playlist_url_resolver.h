#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace orvane {

class HttpClient;

// What a pasted playlist link stands for: a canonical panel base, the panel's M3U export URL and
// the credentials found in the link. Any of the four may be empty.
struct ResolvedPlaylistUrl {
  QString host;
  QString m3uUrl;
  QString password;
  QString username;

  bool operator==(const ResolvedPlaylistUrl&) const = default;
};

// Turns what viewers paste into panel bases, export URLs and credentials, and follows links of
// URL-shortener services to the panel they stand for. The static operations are pure text work;
// `resolve` and `resolveXtreamOrM3u` make requests, to shortener services only (the client never
// follows redirects, so the panel itself is not contacted). Make one resolver per resolution.
class PlaylistUrlResolver {
 public:
  PlaylistUrlResolver();
  ~PlaylistUrlResolver();
  PlaylistUrlResolver(const PlaylistUrlResolver&) = delete;
  PlaylistUrlResolver& operator=(const PlaylistUrlResolver&) = delete;

  // scheme://host[:port][/path] without credentials, default ports, query or script name; empty
  // when the text names no host, or an IPv6 host with a zone (AddressReading::hasZonedHost).
  static QString normalizeXtreamHost(const QString& text);
  // The host a panel names for itself (its login answer's server address): a bare host, an IPv6
  // address bare ("::1", as a server bound to it reports itself) or bracketed, with or without
  // scheme, port and path; as an address writes it ("panel.example", "[::1]"). Empty when the
  // text names no host, or one that a URL would read as another ("1" as 0.0.0.1).
  static QString announcedHost(const QString& text);
  // Throws ParseException of kind zonedAddress when the text's host is an IPv6 address with a
  // zone (AddressReading::hasZonedHost): such a host is refused alike wherever it is entered.
  static void refuseZonedHost(const QString& text);
  static void refuseZonedHost(const QUrl& url);
  // Trims, and drops an explicit ":443" from https URLs; short links are only trimmed.
  static QString forceHttp(const QString& url);
  // Whether the host of a host or URL text belongs to a URL-shortener service.
  static bool isShortenerHost(const QString& text);
  // Whether the text mentions a URL-shortener service anywhere.
  static bool isShortener(const QString& text);
  // The first `name` parameter of the text (name matched in any case, "+" read as a blank),
  // percent-decoded; the raw value when its escapes are malformed; empty when absent.
  static QString queryParam(const QString& text, const QString& name);
  static bool looksLikeXtreamPortal(const QString& url);
  static std::optional<ResolvedPlaylistUrl> tryParseCredentials(const QString& text);
  // The record of a panel base and its credentials; a path on the base is not kept.
  static ResolvedPlaylistUrl fromResolved(const QString& base, const QString& password,
                                          const QString& username);
  // Panel bases to try at login, most likely first.
  static QStringList loginHostCandidates(const QString& host);
  // The absolute URL a redirect target names, relative to the URL that was requested.
  static QUrl absoluteRedirect(const QUrl& requestUrl, const QString& target);

  // The URL with any short link followed. Throws ParseException "Empty URL", ParseException of
  // kind zonedAddress for a link to (or a short link leading to) an IPv6 host with a zone, and
  // NetworkException "Could not resolve short URL". The resolver may be destroyed while a
  // resolution runs.
  QCoro::Task<QUrl> resolve(QString url);
  QCoro::Task<ResolvedPlaylistUrl> resolveXtreamOrM3u(QString url);

 private:
  // Shared with running resolutions so that they keep their client alive.
  std::shared_ptr<HttpClient> http_;
};

}  // namespace orvane
