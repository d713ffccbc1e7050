#include "services/auth/portal_submission.h"

#include <QStringDecoder>
#include <QUrl>

#include "core/errors/parse_exception.h"
#include "core/utils/json_rules.h"
#include "core/utils/playlist_url_resolver.h"
#include "core/utils/text_rules.h"
#include "core/utils/web_address.h"

namespace orvane {

namespace {

// Thrown while reading a submission; the text of its key goes back in the 400 body, in the
// phone's language.
struct SubmissionError {
  const char* key;
};

SubmissionError notWebAddress() { return {PortalSubmission::kNotWebAddress}; }

// A field's text form, trimmed unless asked otherwise; null and absent are absent.
std::optional<QString> field(const boost::json::object& body, std::string_view key,
                             bool trim = true) {
  const boost::json::value* v = jsonMember(body, key);
  if (!v || v->is_null()) return std::nullopt;
  const QString text = jsonTextForm(*v);
  return trim ? trimText(text) : text;
}

QString nameOr(const std::optional<QString>& name, const char* fallback) {
  const QString safe = name ? trimText(outsideName(*name)) : QString();
  return safe.isEmpty() ? QString::fromLatin1(fallback) : safe;
}

// A panel's server address as typed: "host:port" is a host and a port whatever the host's name
// ("panel:8080", "[::1]:25461"), and a bare address gets "http://" in front. Any other scheme
// ("file:", "ftp://", "javascript:") is refused.
QString serverAddress(QString host) {
  if (host.isEmpty() || host.startsWith(u"http://", Qt::CaseInsensitive) ||
      host.startsWith(u"https://", Qt::CaseInsensitive))
    return host;
  const QString scheme = AddressReading::schemeOf(host);
  if (!scheme.isEmpty() && !AddressReading::isWebScheme(scheme)) {
    // The text after the colon: a port of 1 to 65535 and nothing else, or a path after it.
    const QStringView rest = QStringView(host).mid(scheme.size() + 1);
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits].isDigit() && rest[digits].unicode() < 0x80)
      ++digits;
    const int port = digits > 0 && digits <= 5 ? rest.left(digits).toInt() : 0;
    const bool hostAndPort =
        port > 0 && port <= 65535 && (digits == rest.size() || rest[digits] == u'/');
    if (!hostAndPort) throw notWebAddress();
  }
  // A name that begins with the letters http ("httpserver.lan") is a host too.
  if (!host.startsWith(u"http")) host.prepend(QStringLiteral("http://"));
  return host;
}

// A profile address as it will be used: a web address, with "http://" put in front of an
// address that names no scheme. Texts that are no address at all stay as they are.
std::optional<QString> webLink(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return text;
  const QString scheme = AddressReading::schemeOf(*text);
  if (!scheme.isEmpty() && !AddressReading::isWebScheme(scheme))
    throw notWebAddress();
  if (!scheme.isEmpty()) {
    // A web scheme without a host ("http:x") or with a bad port is no address either.
    const QUrl url(*text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
      throw SubmissionError{"phone_err_no_server"};
    return text;
  }
  const std::optional<QUrl> url = AddressReading::webAddress(*text);
  const bool address =
      url && (url->host().contains(u'.') || url->port() >= 0 || url->host() == u"localhost");
  if (address) return AddressReading::withScheme(*text);
  // Kept as typed, it is read as the TV's download reads it: "panel.exa+ple:2095/get.php" or
  // "panel.example:99999/get.php" (no host a URL takes) read with the scheme before the colon.
  const QString asRead = QUrl(*text, QUrl::TolerantMode).scheme().toLower();
  if (!asRead.isEmpty() && !AddressReading::isWebScheme(asRead)) throw notWebAddress();
  return *text;
}

TvPortalPayload payloadFrom(const QByteArray& raw) {
  QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)QString(strict.decode(raw));
  if (strict.hasError()) throw SubmissionError{"phone_err_unreadable"};
  boost::json::value json;
  try {
    json = parseJsonText(std::string_view(raw.constData(), size_t(raw.size())));
  } catch (const ParseException&) {
    throw SubmissionError{"phone_err_unreadable"};
  }
  if (!json.is_object()) throw SubmissionError{"phone_err_unreadable"};
  const boost::json::object& body = json.as_object();

  const QString type = field(body, "type", false).value_or(QStringLiteral("xtream"));
  const std::optional<QString> name = field(body, "name");
  const QString quickLink = field(body, "quickLink").value_or(QString());

  // The address the form is read for, refused for a zone before any other reading: the reason
  // is then the one the TV's forms give for the same text.
  const std::optional<QString> typed =
      !quickLink.isEmpty() ? quickLink : field(body, type == u"m3u" ? "m3uUrl" : "host");
  if (typed && AddressReading::hasZonedHost(*typed))
    throw SubmissionError{PortalSubmission::kZonedAddress};

  TvPortalPayload p;
  if (!quickLink.isEmpty()) {
    const std::optional<ResolvedPlaylistUrl> parsed =
        PlaylistUrlResolver::tryParseCredentials(webLink(quickLink).value_or(quickLink));
    // A link is a panel only with both credentials, its own or the ones the viewer typed in
    // the form; without them it is a playlist address, whatever host it names.
    const QString user = parsed && !parsed->username.isEmpty()
                             ? parsed->username
                             : field(body, "username").value_or(QString());
    const QString pass = parsed && !parsed->password.isEmpty()
                             ? parsed->password
                             : field(body, "password").value_or(QString());
    if (parsed && !parsed->host.isEmpty() && !user.isEmpty() && !pass.isEmpty()) {
      p.type = PlaylistType::xtream;
      p.name = nameOr(name, "Xtream");
      p.host = parsed->host;
      p.username = user;
      p.password = pass;
    } else {
      p.type = PlaylistType::m3uUrl;
      p.name = nameOr(name, "M3U");
      p.m3uUrl = quickLink;
    }
  } else if (type == u"m3u") {
    p.type = PlaylistType::m3uUrl;
    p.name = nameOr(name, "M3U");
    p.m3uUrl = field(body, "m3uUrl");
  } else {
    const QString host = serverAddress(field(body, "host").value_or(QString()));
    p.type = PlaylistType::xtream;
    p.name = nameOr(name, "Xtream");
    p.host = host;
    p.username = field(body, "username");
    p.password = field(body, "password");
  }
  for (const std::optional<QString>& address : {p.host, p.m3uUrl}) {
    if (address && AddressReading::hasZonedHost(*address))
      throw SubmissionError{PortalSubmission::kZonedAddress};
  }
  p.host = webLink(p.host);
  p.m3uUrl = webLink(p.m3uUrl);
  const std::optional<QString>& address = p.type == PlaylistType::xtream ? p.host : p.m3uUrl;
  if (!address || address->isEmpty())
    throw SubmissionError{PortalSubmission::kNoAddress};
  return p;
}

}  // namespace

PortalSubmission readPortalSubmission(const QByteArray& body) {
  try {
    return {payloadFrom(body), {}};
  } catch (const SubmissionError& e) {
    return {std::nullopt, QString::fromLatin1(e.key)};
  }
}

}  // namespace orvane
