/*
 * Turns pasted playlist or panel text into a reachable address and an Xtream record. resolve
 * repairs the scheme and refuses zoned IPv6 hosts. It then returns a non-shortener URL unchanged,
 * or follows a known URL shortener: text of the paste pattern goes through followRedirect and
 * combineShortenerTarget, and any other short link goes through followShortLink. Redirects are
 * followed by hand, with at most one more shortener hop, reading target headers from the response
 * or from an HTTP failure's response. resolveXtreamOrM3u passes the result to partsFromUri, which
 * cuts the base at the first script name and rebuilds a get.php export URL. The static helpers
 * normalize hosts, read query values and list login hosts without any request.
 */
#include "core/utils/playlist_url_resolver.h"

#include <QHostAddress>
#include <QRegularExpression>

#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/utils/http_client.h"
#include "core/utils/query_text.h"
#include "core/utils/text_rules.h"
#include "core/utils/user_agents.h"
#include "core/utils/web_address.h"

namespace orvane {

namespace {

using namespace std::chrono_literals;

// The URL-shortener services whose links viewers paste in place of a panel link.
struct ShortenerService {
  // Lowercase: every caller lowers the host or text before comparing it with this.
  const char* domain;
  bool wwwHost;     // also reached as "www." + domain
  bool subHosts;    // every "<name>." + domain host is one of its link hosts
  bool needsSlash;  // the domain is a common tail of other names: count it only before a "/"
};

// Longer, distinctive domains where possible: the text test is a plain "contains".
constexpr ShortenerService kShorteners[] = {
    {"bit.ly", false, false, false},      {"tinyurl.com", true, false, false},
    {"is.gd", false, false, false},       {"cutt.ly", true, false, false},
    {"t.co", false, false, true},         {"rb.gy", false, false, false},
    {"shorturl.at", false, false, false}, {"rebrand.ly", false, false, false},
    {"short.gy", false, true, false},
};

// Searched in this order: the first one found ends the panel's base path.
constexpr const char* kScriptNames[] = {"/get.php",   "/player_api.php", "/panel_api.php",
                                        "/xmltv.php", "/playlist.m3u",   "/playlist.m3u8"};

// Tried in this order, and the first non-empty one decides; the same header sent twice aborts the
// read (see redirectTarget).
constexpr const char* kTargetHeaders[] = {"location", "x-tinyurl-target", "x-lighttpd-longurl"};

// The message of every NetworkException thrown when a short link leads to no usable target.
const QString kUnresolvedShortUrl = QStringLiteral("Could not resolve short URL");

// ASCII only, so a digit or letter of another script never passes the IPv6 character screen.
bool isAsciiHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// ---- scheme repair

QString fixBareScheme(const QString& text) {
  if (text.startsWith(QLatin1String("://"))) return QStringLiteral("http") + text;
  if (text.startsWith(QLatin1String("//"))) return QStringLiteral("http:") + text;
  return text;
}

bool hasHttpScheme(QStringView text) {
  return text.startsWith(u"http://", Qt::CaseInsensitive) ||
         text.startsWith(u"https://", Qt::CaseInsensitive);
}

QString ensureHttpPrefix(const QString& text) {
  return hasHttpScheme(text) ? text : QStringLiteral("http://") + text;
}

QString repairScheme(const QString& text) { return ensureHttpPrefix(fixBareScheme(text)); }

// ---- small text helpers

bool isShortLinkHostExact(QStringView host) {
  for (const auto& s : kShorteners) {
    const QLatin1String domain(s.domain);
    if (host == domain) return true;
    if (s.wwwHost && host.startsWith(u"www.") && host.mid(4) == domain) return true;
  }
  return false;
}

bool isShortLinkHost(QStringView host) {
  if (isShortLinkHostExact(host)) return true;
  for (const auto& s : kShorteners) {
    const QLatin1String domain(s.domain);
    // A sub-host of a subHosts service: "abc.short.gy" matches. "xshort.gy" fails the dot check,
    // and "short.gy" alone is left to the exact test.
    if (s.subHosts && host.size() > domain.size() + 1 && host.endsWith(domain) &&
        host[host.size() - domain.size() - 1] == u'.')
      return true;
  }
  return false;
}

QStringView cutAtScriptName(QStringView path) {
  for (const char* name : kScriptNames) {
    // Case-insensitive and found anywhere in the path, in the table's order. Example:
    // "/a/player_api.php" gives "/a"; with no script name the path stays whole.
    const qsizetype at = path.indexOf(QLatin1String(name), 0, Qt::CaseInsensitive);
    if (at >= 0) return path.left(at);
  }
  return path;
}

// A panel base never ends in "/": requests append "/player_api.php" to it, and a base read again
// must come out the same.
QStringView chopTrailingSlashes(QStringView path) {
  while (path.endsWith(u'/')) path.chop(1);
  return path;
}

// Digits only, at most nine, so the value fits an int; no range check is made here.
std::optional<int> parsePort(QStringView text) {
  if (text.isEmpty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

// Any scheme but "https" counts as 80; the callers here pass only http or https.
int defaultPort(QStringView scheme) { return scheme == u"https" ? 443 : 80; }

QString exportQuery(const QString& username, const QString& password, const QString& type,
                    const QString& output) {
  QStringList parts;
  // Empty credentials are left out, while type and output are always written, all encoded.
  // Example: ("u", "", "m3u_plus", "ts") gives "username=u&type=m3u_plus&output=ts".
  if (!username.isEmpty()) parts << QStringLiteral("username=") + encodeUriComponent(username);
  if (!password.isEmpty()) parts << QStringLiteral("password=") + encodeUriComponent(password);
  parts << QStringLiteral("type=") + encodeUriComponent(type);
  parts << QStringLiteral("output=") + encodeUriComponent(output);
  return parts.join(u'&');
}

// Tolerant parsing yields a URL even from a loosely written paste; callers test isValid or hasHost
// afterwards.
QUrl parseUrl(const QString& text) { return QUrl(text, QUrl::TolerantMode); }

bool hasHost(const QUrl& url) { return url.isValid() && !url.host().isEmpty(); }

QString encodedPath(const QUrl& url) { return url.path(QUrl::FullyEncoded); }

// A URL's host as an address writes it: an IPv6 literal keeps its brackets.
QString urlHost(const QUrl& url) {
  const QString host = url.host();
  return host.contains(u':') ? u'[' + host + u']' : host;
}

// Trims by isTrimSpace on a view, without copying the text.
QStringView trimmedView(QStringView text) {
  while (!text.isEmpty() && isTrimSpace(text.front().unicode())) text = text.mid(1);
  while (!text.isEmpty() && isTrimSpace(text.back().unicode())) text.chop(1);
  return text;
}

// Hex digits, ":" and the dots of an embedded IPv4 tail only: no blanks or zone that a parser
// might pass over and a URL would refuse.
bool isIpv6Literal(QStringView text) {
  if (!text.contains(u':')) return false;
  for (const QChar c : text) {
    if (!isAsciiHexDigit(c) && c != u':' && c != u'.') return false;
  }
  QHostAddress address;
  return address.setAddress(text.toString()) &&
         address.protocol() == QAbstractSocket::IPv6Protocol;
}

// Everything before the first "/", "?" or "#", or the whole text when none occurs; user info and
// port stay in.
QStringView authorityOf(QStringView text) {
  qsizetype end = 0;
  while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#') ++end;
  return text.left(end);
}

// More than one colon rules out "host:port": "::1/x" counts, "host:80" does not.
bool startsWithBareIpv6(QStringView text) {
  const QStringView authority = trimmedView(authorityOf(text));
  return authority.count(u':') > 1 && isIpv6Literal(authority);
}

// An authority's host and the text after it: "[::1]:80" is "[::1]" and ":80", "host:80" is
// "host" and ":80", a bare IPv6 address ("::1", as servers report themselves) is that address in
// brackets. None when brackets hold no IPv6 address or anything but a port follows them: such a
// text names no host a request could reach.
std::optional<std::pair<QString, QStringView>> splitAuthority(QStringView authority) {
  authority = trimmedView(authority);
  if (authority.startsWith(u'[')) {
    const qsizetype close = authority.indexOf(u']');
    // A missing "]" or a non-address inside the brackets gives none: "[::1" and "[host]" both
    // fail.
    if (close < 0 || !isIpv6Literal(authority.mid(1, close - 1))) return std::nullopt;
    const QStringView after = authority.mid(close + 1);
    if (!after.isEmpty() && !after.startsWith(u':')) return std::nullopt;
    return std::pair{authority.left(close + 1).toString(), after};
  }
  // A bracket anywhere but at the start names no host.
  if (authority.contains(u'[') || authority.contains(u']')) return std::nullopt;
  // A bare IPv6 address gets brackets and no port: its last colon belongs to the address.
  if (authority.count(u':') > 1 && isIpv6Literal(authority))
    return std::pair{u'[' + authority.toString() + u']', QStringView()};
  const qsizetype colon = authority.indexOf(u':');
  if (colon < 0) return std::pair{authority.toString(), QStringView()};
  // A single colon splits host from port text; the port text is not checked here.
  return std::pair{authority.left(colon).toString(), authority.mid(colon)};
}

// ---- a parsed URL to the record

ResolvedPlaylistUrl partsFromUri(const QUrl& url) {
  const QString text = url.toString(QUrl::FullyEncoded);
  const QString query = url.query(QUrl::FullyEncoded);
  // The decoded value from the URL's own query comes first. When that finds none, queryParam scans
  // the whole text, matching after any "?" or "&" in it.
  const auto credential = [&](const QString& key) {
    return decodedQueryValue(query, key).value_or(PlaylistUrlResolver::queryParam(text, key));
  };
  ResolvedPlaylistUrl parts;
  parts.username = credential(QStringLiteral("username"));
  parts.password = credential(QStringLiteral("password"));

  // The base path is the path cut at the first script name, with trailing slashes chopped:
  // "/a/get.php" gives "/a", and "/" gives "".
  const QString path = chopTrailingSlashes(cutAtScriptName(encodedPath(url))).toString();
  QString base = text;
  // With no host, the whole text becomes the base, and normalizeXtreamHost decides what of it
  // stands.
  if (!url.host().isEmpty()) {
    base = (url.scheme().isEmpty() ? QStringLiteral("http") : url.scheme()) +
           QStringLiteral("://") + urlHost(url) +
           (url.port() >= 0 ? QStringLiteral(":") + QString::number(url.port()) : QString()) + path;
  }
  parts.host = PlaylistUrlResolver::normalizeXtreamHost(base);

  // The export URL keeps everything of the input except path and query, which are replaced below.
  QUrl m3u = url;
  m3u.setPath(path + QStringLiteral("/get.php"), QUrl::TolerantMode);
  // type and output keep the input's values when present, else m3u_plus and ts; the credentials
  // are encoded again from their decoded form.
  m3u.setQuery(exportQuery(parts.username, parts.password,
                           decodedQueryValue(query, u"type").value_or(QStringLiteral("m3u_plus")),
                           decodedQueryValue(query, u"output").value_or(QStringLiteral("ts"))),
               QUrl::TolerantMode);
  // forceHttp only strips an explicit ":443" after an https host; the scheme itself stays.
  parts.m3uUrl = PlaylistUrlResolver::forceHttp(m3u.toString(QUrl::FullyEncoded));
  return parts;
}

// ---- short links

// Thrown when a target header arrives more than once: which one is meant cannot be told.
struct RepeatedTargetHeader {};

// A zoned value throws ParseException before the emptiness check. An empty value passes on to the
// next header.
std::optional<QString> redirectTarget(const HttpResponse& response) {
  for (const char* name : kTargetHeaders) {
    const QList<QByteArray> values = response.headerValues(name);
    if (values.isEmpty()) continue;
    // Two values of one header fail the whole read, even when a later header would be clear.
    if (values.size() > 1) throw RepeatedTargetHeader{};
    const QString value = trimText(QString::fromUtf8(values.first()));
    // Refused as written: a URL may read a zoned target as no host, or as one without its zone.
    PlaylistUrlResolver::refuseZonedHost(value);
    if (!value.isEmpty()) return value;
  }
  return std::nullopt;
}

// Hosts only, ignoring case: scheme and port may differ.
bool sameHost(const QUrl& a, const QUrl& b) {
  return a.host().compare(b.host(), Qt::CaseInsensitive) == 0;
}

// A second shortener in the chain gets one request; whatever goes wrong there leaves `next`.
QCoro::Task<QUrl> followSecondHop(std::shared_ptr<HttpClient> http, QUrl next) {
  try {
    // A ParseException for a zoned target is not caught here and reaches the caller.
    const HttpResponse response = co_await http->get(next);
    if (const auto target = redirectTarget(response))
      co_return PlaylistUrlResolver::absoluteRedirect(next, *target);
  } catch (const HttpException&) {
  } catch (const RepeatedTargetHeader&) {
  }
  // With no target, a failure or a repeated header, the second shortener's own address comes back,
  // and resolveWith then refuses it as still a shortener.
  co_return next;
}

// A failed request may still carry a response. Its target headers are used when present; otherwise
// resolution fails with shortUrlUnresolved, also after a repeated header.
QUrl targetFromFailure(const HttpException& failure, const QUrl& link) {
  try {
    if (failure.response()) {
      if (const auto target = redirectTarget(*failure.response()))
        return PlaylistUrlResolver::absoluteRedirect(link, *target);
    }
  } catch (const RepeatedTargetHeader&) {
  }
  throw NetworkException(kUnresolvedShortUrl, ErrorKind::shortUrlUnresolved);
}

QCoro::Task<QUrl> followRedirect(std::shared_ptr<HttpClient> http, QUrl link) {
  HttpResponse response;
  try {
    // One request only: the client does not follow redirects (resolverOptions), so a 3xx arrives
    // here with its headers.
    response = co_await http->get(link);
  } catch (const HttpException& failure) {
    co_return targetFromFailure(failure, link);
  }
  std::optional<QString> target;
  try {
    target = redirectTarget(response);
  } catch (const RepeatedTargetHeader&) {
    throw NetworkException(kUnresolvedShortUrl, ErrorKind::shortUrlUnresolved);
  }
  if (target) {
    const QUrl next = PlaylistUrlResolver::absoluteRedirect(link, *target);
    const bool otherHost = !next.host().isEmpty() && !sameHost(next, link);
    // A header target counts only with a redirect status or another host; a page naming its own
    // host in a header falls through to the checks below.
    if (isRedirectStatus(response.status) || otherHost) {
      // Only an exact shortener host earns the second hop. A short.gy sub-host comes back as is,
      // and resolveWith refuses it.
      if (isShortLinkHostExact(next.host().toLower()))
        co_return co_await followSecondHop(http, next);
      co_return next;
    }
  }
  // With no usable target, the response's final URL counts when it names another host. A
  // scheme-less one gets http.
  QUrl finalUrl = response.url;
  if (!finalUrl.host().isEmpty() && !sameHost(finalUrl, link)) {
    if (finalUrl.scheme().isEmpty()) finalUrl.setScheme(QStringLiteral("http"));
    co_return finalUrl;
  }
  // The link itself comes back when nothing moved; resolveWith then reports the short URL as
  // unresolved.
  co_return link;
}

// "/" and the first path segment up to any ":"; the rest of a pasted path stays with the viewer.
QString shortCodePath(QStringView path) {
  // Example: "//abc:8080/x" gives "/abc", and an empty path gives "/".
  qsizetype start = 0;
  while (start < path.size() && path[start] == u'/') ++start;
  QStringView code = path.mid(start);
  const qsizetype end = code.indexOf(u'/');
  if (end >= 0) code = code.left(end);
  const qsizetype colon = code.indexOf(u':');
  if (colon >= 0) code = code.left(colon);
  return QStringLiteral("/") + code;
}

// A short link parsed as a URL: only the short code goes to the service (the viewer's query may
// hold the panel's credentials); the query and script path come back onto the target afterwards.
QCoro::Task<QUrl> followShortLink(std::shared_ptr<HttpClient> http, QUrl link) {
  // User info, query and fragment never reach the shortener: only scheme, host, port and the code
  // are sent.
  QUrl request = link.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
  request.setPath(shortCodePath(encodedPath(link)), QUrl::TolerantMode);
  QUrl target = co_await followRedirect(std::move(http), request);
  const QString query = link.query(QUrl::FullyEncoded);
  // A pasted query replaces the target's own. Only then does a get.php or player_api.php name in
  // the pasted path replace the whole target path. Without a pasted query, the target keeps its
  // path and query.
  if (!query.isEmpty()) {
    target.setQuery(query, QUrl::TolerantMode);
    const QString path = link.path();
    if (path.contains(QLatin1String("get.php"), Qt::CaseInsensitive)) {
      target.setPath(QStringLiteral("/get.php"));
    } else if (path.contains(QLatin1String("player_api.php"), Qt::CaseInsensitive)) {
      target.setPath(QStringLiteral("/player_api.php"));
    }
  }
  co_return target;
}

// A short link with a panel port, script path or query pasted after its code.
struct PastedShortLink {
  QUrl shortLink;  // service and code only
  // The digits pasted after the code, possibly empty; validated only in combineShortenerTarget.
  QString port;
  // Starts with "/" and runs up to any "?".
  std::optional<QString> path;
  std::optional<QString> query;  // without "?"
};

const QRegularExpression& pastePattern() {
  static const QRegularExpression pattern = [] {
    QStringList domains;
    for (const auto& s : kShorteners)
      domains << QRegularExpression::escape(QLatin1String(s.domain));
    const QString text = QStringLiteral(
                             "(https?://(?:www\\.)?(?:%1))/([^:/?#]+)"
                             "(?::([0-9]+))?(/[^?]*)?(\\?.*)?")
                             .arg(domains.join(u'|'));
    return QRegularExpression(
        QRegularExpression::anchoredPattern(text),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  }();
  return pattern;
}

// Splits the paste form into the short link and what was pasted after its code; none when the
// text is not in that form.
std::optional<PastedShortLink> fixShortenerPortInPath(const QString& text) {
  const QRegularExpressionMatch m = pastePattern().match(text);
  if (!m.hasMatch()) return std::nullopt;
  PastedShortLink pasted;
  // Rebuilt from service and code alone, so the pasted port, path and query never reach the
  // shortener.
  pasted.shortLink = parseUrl(m.captured(1) + QStringLiteral("/") + m.captured(2));
  pasted.port = m.captured(3);
  if (m.hasCaptured(4)) pasted.path = m.captured(4);
  // Stored without its "?". A bare "?" gives an empty query, which then also replaces the target's
  // query with none.
  if (m.hasCaptured(5)) pasted.query = m.captured(5).mid(1);
  return pasted;
}

QUrl combineShortenerTarget(const QUrl& target, const PastedShortLink& pasted) {
  const QString targetPath = encodedPath(target);
  // The pasted path wins. Otherwise the target's path is used, or "/" when it has none.
  const QString path =
      pasted.path ? *pasted.path : (targetPath.isEmpty() ? QStringLiteral("/") : targetPath);
  // Only http or https survive, and a pasted 443 or 80 then decides the scheme: a paste ending
  // ":443" on an http target gives https.
  QString scheme = target.scheme().toLower();
  if (scheme != u"http" && scheme != u"https") scheme = QStringLiteral("http");
  if (pasted.port == u"443") scheme = QStringLiteral("https");
  if (pasted.port == u"80") scheme = QStringLiteral("http");
  // The target's own port wins. A pasted port is used only when the target has none, when it is at
  // most 65535, and when it is not the chosen scheme's default: "8080" on http stays, "80" on http
  // gives no port.
  int port = target.port();
  if (port < 0 && !pasted.port.isEmpty()) {
    const auto n = parsePort(pasted.port);
    if (n && *n <= 65535 && *n != defaultPort(scheme)) port = *n;
  }
  // A pasted query replaces the target's; without one, the target's query stays.
  const QString query = pasted.query ? *pasted.query : target.query(QUrl::FullyEncoded);
  QString host = target.host();
  // A target without a host takes the host that normalizeXtreamHost reads from its text.
  if (host.isEmpty())
    host = parseUrl(PlaylistUrlResolver::normalizeXtreamHost(target.toString())).host();

  // Built field by field, so the target's user info and fragment are dropped.
  QUrl out;
  out.setScheme(scheme);
  out.setHost(host);
  if (port >= 0) out.setPort(port);
  out.setPath(path, QUrl::TolerantMode);
  if (!query.isEmpty()) out.setQuery(query, QUrl::TolerantMode);
  return out;
}

QCoro::Task<QUrl> resolveWith(std::shared_ptr<HttpClient> http, QString input) {
  QString text = trimText(input);
  // Blank text is refused before any request.
  if (text.isEmpty()) throw ParseException(QStringLiteral("Empty URL"), ErrorKind::invalidAddress);
  text = repairScheme(text);
  // Zoned hosts are checked here on the repaired text and again on the resolved URL.
  PlaylistUrlResolver::refuseZonedHost(text);

  QUrl result;
  // Text the paste pattern refuses, such as a link with user info, goes to the branch below. It is
  // followed by followShortLink only when its host is an exact shortener.
  if (const auto pasted = fixShortenerPortInPath(text)) {
    const QUrl target = co_await followRedirect(http, pasted->shortLink);
    result = combineShortenerTarget(target, *pasted);
  } else {
    const QUrl link = parseUrl(text);
    if (!link.isValid())
      throw ParseException(QStringLiteral("Invalid URL"), ErrorKind::invalidAddress);
    // Not a shortener: the parsed link is the result, and no request is made.
    if (!isShortLinkHostExact(link.host().toLower())) co_return link;
    result = co_await followShortLink(http, link);
  }
  // Still on a shortener host after following (an unfollowed hop or a sub-host target): resolution
  // failed.
  if (PlaylistUrlResolver::isShortenerHost(result.host()))
    throw NetworkException(kUnresolvedShortUrl, ErrorKind::shortUrlUnresolved);
  PlaylistUrlResolver::refuseZonedHost(result);
  co_return result;
}

QCoro::Task<ResolvedPlaylistUrl> resolveRecordWith(std::shared_ptr<HttpClient> http,
                                                   QString input) {
  // Resolution errors propagate to the caller unchanged.
  const QUrl resolved = co_await resolveWith(std::move(http), input);
  ResolvedPlaylistUrl parts = partsFromUri(resolved);
  // Credentials only the pasted text holds fill the record, not the export URL.
  if (parts.username.isEmpty())
    parts.username = PlaylistUrlResolver::queryParam(input, QStringLiteral("username"));
  if (parts.password.isEmpty())
    parts.password = PlaylistUrlResolver::queryParam(input, QStringLiteral("password"));
  co_return parts;
}

HttpOptions resolverOptions() {
  HttpOptions options;
  options.connectTimeout = 20s;
  options.receiveTimeout = 30s;
  // Redirects are read by hand, so each hop's headers and host can be checked.
  options.followRedirects = false;
  // Shorteners answer with all sorts of statuses; a 5xx is still read for a target.
  options.validateStatus = [](int status) { return status < 500; };
  options.headers = {{"User-Agent", kPanelUserAgent}, {"Accept", "*/*"}};
  // Requests log under the core category.
  options.logCategory = lcCore;
  return options;
}

}  // namespace

// One client, shared by every resolve call. Each coroutine holds its own shared_ptr copy, so a
// request in flight keeps the client alive.
PlaylistUrlResolver::PlaylistUrlResolver()
    : http_(std::make_shared<HttpClient>(resolverOptions())) {}

PlaylistUrlResolver::~PlaylistUrlResolver() = default;

QString PlaylistUrlResolver::normalizeXtreamHost(const QString& input) {
  const QString trimmed = trimText(input);
  // A zoned host makes no base: read here without its zone ("http://fe80" of "fe80::1%lo"), it
  // would send the account to another host.
  if (trimmed.isEmpty() || AddressReading::hasZonedHost(trimmed)) return {};
  const QString text = repairScheme(trimmed);
  // The scheme is read without regard to case but always written lowercase.
  const bool https = text.startsWith(u"https://", Qt::CaseInsensitive);
  const QString scheme = https ? QStringLiteral("https") : QStringLiteral("http");

  QStringView rest = QStringView(text).mid(https ? 8 : 7);
  // Stray ":" and "/" after the scheme are typos, but the colons that begin a bare IPv6
  // address ("::1") are the address.
  while (!rest.isEmpty() && (rest[0] == u':' || rest[0] == u'/') && !startsWithBareIpv6(rest))
    rest = rest.mid(1);
  if (rest.isEmpty()) return {};

  qsizetype authorityEnd = 0;
  // The authority ends at the first "/", "?" or "#", as in authorityOf.
  while (authorityEnd < rest.size() && rest[authorityEnd] != u'/' && rest[authorityEnd] != u'?' &&
         rest[authorityEnd] != u'#')
    ++authorityEnd;
  QStringView authority = rest.left(authorityEnd);
  // User info is dropped: "u:p@host" gives "host". With no "@", lastIndexOf gives -1 and the whole
  // authority stays.
  authority = authority.mid(authority.lastIndexOf(u'@') + 1);
  const auto split = splitAuthority(authority);
  // Bad brackets, or brackets holding no IPv6 address, give no base.
  if (!split) return {};
  const QString host = trimText(split->first);
  const QStringView afterHost = split->second;
  if (host.isEmpty()) return {};
  const std::optional<int> port =
      afterHost.startsWith(u':') ? parsePort(trimText(afterHost.mid(1))) : std::nullopt;

  // A path only where the authority ends in "/": a "/" inside the query or fragment is part of
  // those (often of a password), never of the panel's address.
  QStringView path;
  if (authorityEnd < rest.size() && rest[authorityEnd] == u'/') {
    path = rest.mid(authorityEnd);
    if (const qsizetype q = path.indexOf(u'?'); q >= 0) path = path.left(q);
    if (const qsizetype h = path.indexOf(u'#'); h >= 0) path = path.left(h);
    path = cutAtScriptName(path);
    // Blanks before a query end the pasted address too.
    while (!path.isEmpty() && (path.back() == u'/' || isTrimSpace(path.back().unicode())))
      path.chop(1);
  }

  QString result = scheme + QStringLiteral("://") + host;
  if (port && *port != defaultPort(scheme)) result += u':' + QString::number(*port);
  // The result never ends in "/" and carries no query, user info or fragment.
  return result + path;
}

namespace {

[[noreturn]] void throwZoned() {
  throw ParseException(QStringLiteral("IPv6 addresses with a zone are not supported"),
                       ErrorKind::zonedAddress);
}

}  // namespace

// Two overloads, so a zoned host is caught both in raw text and in a parsed URL; both throw
// ParseException with zonedAddress.
void PlaylistUrlResolver::refuseZonedHost(const QString& text) {
  if (AddressReading::hasZonedHost(text)) throwZoned();
}

void PlaylistUrlResolver::refuseZonedHost(const QUrl& url) {
  if (AddressReading::hasZonedHost(url)) throwZoned();
}

// Gives the base's host only when QUrl's reading and a hand split of the same text agree.
// Otherwise it gives an empty text.
QString PlaylistUrlResolver::announcedHost(const QString& text) {
  const QString base = normalizeXtreamHost(text);
  const QUrl url = parseUrl(base);
  if (base.isEmpty() || !hasHost(url)) return {};
  const QString host = urlHost(url);
  // A bracketed IPv6 host was already validated by splitAuthority inside normalizeXtreamHost.
  if (host.startsWith(u'[')) return host;
  // The hand split of the base's authority is compared with QUrl's host, ignoring case.
  const auto split = splitAuthority(authorityOf(QStringView(base).mid(base.indexOf(u"://") + 3)));
  if (!split || split->first.compare(host, Qt::CaseInsensitive) != 0) return {};
  return host;
}

QString PlaylistUrlResolver::forceHttp(const QString& url) {
  QString text = trimText(url);
  if (text.isEmpty() || isShortener(text) || isShortenerHost(text)) return text;
  if (text.startsWith(u"https://", Qt::CaseInsensitive)) {
    qsizetype i = 8;
    // An IPv6 literal's colons are no port.
    if (i < text.size() && text[i] == u'[') i = std::max(text.indexOf(u']', i), i);
    while (i < text.size() && text[i] != u':' && text[i] != u'/') ++i;
    const bool port443 = QStringView(text).mid(i, 4) == u":443";
    // Only a whole ":443" port ending at "/" or at the text's end is removed; ":4430" stays.
    if (port443 && (i + 4 == text.size() || text[i + 4] == u'/')) text.remove(i, 4);
  }
  return text;
}

bool PlaylistUrlResolver::isShortenerHost(const QString& input) {
  const QString text = trimLower(input);
  // Blank text names no host.
  if (text.isEmpty()) return false;
  QStringView host(text);
  if (host.startsWith(u"http://")) {
    host = host.mid(7);
  } else if (host.startsWith(u"https://")) {
    host = host.mid(8);
  }
  while (host.startsWith(u':')) host = host.mid(1);
  while (host.startsWith(u'/')) host = host.mid(1);
  if (const qsizetype slash = host.indexOf(u'/'); slash >= 0) host = host.left(slash);
  if (const qsizetype colon = host.indexOf(u':'); colon >= 0) host = host.left(colon);
  return isShortLinkHost(host);
}

// A plain substring test on the lowered text, anywhere in it, so a shortener named inside a query
// counts too.
bool PlaylistUrlResolver::isShortener(const QString& text) {
  const QString lower = lowerText(text);
  for (const auto& s : kShorteners) {
    const QLatin1String domain(s.domain);
    const qsizetype at = lower.indexOf(domain);
    if (at < 0) continue;
    if (!s.needsSlash) return true;
    // For a needsSlash domain, some occurrence must be followed by "/": "t.co/x" counts, but
    // "microsoft.com/x" does not, since its "t.co" is followed by "m".
    for (qsizetype i = at; i >= 0; i = lower.indexOf(domain, i + 1)) {
      if (QStringView(lower).mid(i + domain.size()).startsWith(u'/')) return true;
    }
  }
  return false;
}

// Scans the whole text, not just its query. The first "?" or "&" followed by the name (ignoring
// case) and "=" wins, and the value runs to the next "&". The value is decoded, keeping the raw
// text when decoding fails. Example: "?user=1&username=a" gives "a" for "username". Empty when
// absent, so an empty value and a missing one look alike.
QString PlaylistUrlResolver::queryParam(const QString& text, const QString& name) {
  const QStringView view(text);
  for (qsizetype i = 0; i < view.size(); ++i) {
    if (view[i] != u'?' && view[i] != u'&') continue;
    const QStringView after = view.mid(i + 1);
    if (after.size() <= name.size() || after[name.size()] != u'=' ||
        after.left(name.size()).compare(name, Qt::CaseInsensitive) != 0)
      continue;
    QStringView raw = after.mid(name.size() + 1);
    if (const qsizetype amp = raw.indexOf(u'&'); amp >= 0) raw = raw.left(amp);
    return decodeQueryComponent(raw).value_or(raw.toString());
  }
  return {};
}

bool PlaylistUrlResolver::looksLikeXtreamPortal(const QString& url) {
  const QString text = trimText(url);
  if (text.isEmpty()) return false;
  // Both credentials must be non-empty. A script name, a type=m3u query or any shortener mention
  // then decides.
  if (queryParam(text, QStringLiteral("username")).isEmpty() ||
      queryParam(text, QStringLiteral("password")).isEmpty())
    return false;
  const QString lower = lowerText(text);
  return lower.contains(u"get.php") || lower.contains(u"player_api.php") ||
         lower.contains(u"type=m3u") || isShortener(text);
}

std::optional<ResolvedPlaylistUrl> PlaylistUrlResolver::tryParseCredentials(const QString& input) {
  const QString trimmed = trimText(input);
  if (trimmed.isEmpty()) return std::nullopt;
  // A quick screen: text with no "://", script name or "username=" is not read for credentials.
  if (!trimmed.contains(u"://") && !trimmed.contains(u"get.php") &&
      !trimmed.contains(u"player_api.php") && !trimmed.contains(u"username="))
    return std::nullopt;
  const QString text = repairScheme(trimmed);
  const QString username = queryParam(text, QStringLiteral("username"));
  const QString password = queryParam(text, QStringLiteral("password"));

  const QUrl url = parseUrl(text);
  // A real, non-shortener host gives full parts. Credentials read from the raw text replace
  // partsFromUri's, though the export URL keeps the ones partsFromUri used.
  if (!isShortener(text) && hasHost(url)) {
    ResolvedPlaylistUrl parts = partsFromUri(url);
    if (!username.isEmpty()) parts.username = username;
    if (!password.isEmpty()) parts.password = password;
    return parts;
  }
  // Shortener or hostless text is not read for a base. A record is still made when either
  // credential was found.
  if (!username.isEmpty() || !password.isEmpty())
    return ResolvedPlaylistUrl{QString(), text, password, username};
  return std::nullopt;
}

ResolvedPlaylistUrl PlaylistUrlResolver::fromResolved(const QString& base, const QString& password,
                                                      const QString& username) {
  const QString normalized = normalizeXtreamHost(base);
  // An unusable base gives a record with only the credentials.
  if (normalized.isEmpty()) return {QString(), QString(), password, username};
  QUrl url = parseUrl(normalized);
  // The path becomes "/get.php" in place of the base path, and the export URL is read back through
  // partsFromUri, so host and URL follow the same rules as a pasted link.
  url.setPath(QStringLiteral("/get.php"));
  url.setQuery(exportQuery(username, password, QStringLiteral("m3u_plus"), QStringLiteral("ts")),
               QUrl::TolerantMode);
  return partsFromUri(url);
}

QStringList PlaylistUrlResolver::loginHostCandidates(const QString& hostText) {
  const QString base = normalizeXtreamHost(hostText);
  const QUrl url = parseUrl(base);
  // No parsable host: only the base, or nothing when it is empty.
  if (!hasHost(url)) return base.isEmpty() ? QStringList() : QStringList{base};
  // An https base is taken as written: no other ports are tried.
  if (url.scheme() == u"https") return {base};

  const QString http = QStringLiteral("http://") + urlHost(url);
  // An http base without a port counts as 80.
  const int port = url.port(80);
  QStringList raw;
  if (port == 80 || port == 443) {
    raw = {http + QStringLiteral(":8080"), http + QStringLiteral(":8880"), http, base};
  } else if (port == 8080 || port == 8880) {
    raw = {http + u':' + QString::number(port)};
  } else {
    raw = {base, http + QStringLiteral(":8080")};
  }
  QStringList candidates;
  for (const QString& candidate : raw) {
    const QString normalized = normalizeXtreamHost(candidate);
    if (!normalized.isEmpty() && !candidates.contains(normalized)) candidates << normalized;
  }
  return candidates;
}

QUrl PlaylistUrlResolver::absoluteRedirect(const QUrl& requestUrl, const QString& target) {
  const QString text = fixBareScheme(trimText(target));
  if (hasHttpScheme(text)) {
    const QUrl url = parseUrl(text);
    if (hasHost(url)) return url;
  }
  QUrl resolved = requestUrl.resolved(parseUrl(text));
  // When neither side had a scheme, http fills it.
  if (resolved.scheme().isEmpty()) resolved.setScheme(QStringLiteral("http"));
  return resolved;
}

// Resolves on the shared client; the task holds its own reference to that client.
QCoro::Task<QUrl> PlaylistUrlResolver::resolve(QString url) {
  return resolveWith(http_, std::move(url));
}

// The same resolution, then split into the Xtream record with credential fallback from the pasted
// text.
QCoro::Task<ResolvedPlaylistUrl> PlaylistUrlResolver::resolveXtreamOrM3u(QString url) {
  return resolveRecordWith(http_, std::move(url));
}

}  // namespace orvane
