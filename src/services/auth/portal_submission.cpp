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

// A field's text form, trimmed unless asked otherwise; null and absent are absent.
std::optional<QString> field(const boost::json::object& body, std::string_view key,
                             bool trim = true) {
  const boost::json::value* v = jsonMember(body, key);
  if (!v || v->is_null()) return std::nullopt;
  const QString text = jsonTextForm(*v);
  return trim ? trimText(text) : text;
}

QString nameOr(const std::optional<QString>& name, const char* fallback) {
  return name && !name->isEmpty() ? *name : QString::fromLatin1(fallback);
}

// A profile address as it will be used: a web address, with "http://" put in front of an
// address that names no scheme. Texts that are no address at all stay as they are.
std::optional<QString> webLink(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return text;
  const QString scheme = AddressReading::schemeOf(*text);
  if (!scheme.isEmpty() && !AddressReading::isWebScheme(scheme))
    throw SubmissionError{"portal_error_not_web_address"};
  if (!scheme.isEmpty()) {
    // A web scheme without a host ("http:x") is no address either.
    if (QUrl(*text, QUrl::TolerantMode).host().isEmpty())
      throw SubmissionError{"phone_err_no_server"};
    return text;
  }
  const std::optional<QUrl> url = AddressReading::webAddress(*text);
  const bool address =
      url && (url->host().contains(u'.') || url->port() >= 0 || url->host() == u"localhost");
  return address ? AddressReading::withScheme(*text) : *text;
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
    QString host = field(body, "host").value_or(QString());
    // A bare address gets a scheme; "httpserver.lan" is a bare address too.
    if (!host.isEmpty() && !host.startsWith(u"http://", Qt::CaseInsensitive) &&
        !host.startsWith(u"https://", Qt::CaseInsensitive))
      host.prepend(QStringLiteral("http://"));
    p.type = PlaylistType::xtream;
    p.name = nameOr(name, "Xtream");
    p.host = host;
    p.username = field(body, "username");
    p.password = field(body, "password");
  }
  p.host = webLink(p.host);
  p.m3uUrl = webLink(p.m3uUrl);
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
