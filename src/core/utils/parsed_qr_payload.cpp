#include "core/utils/parsed_qr_payload.h"

#include <QUrl>

#include <boost/json.hpp>

#include "core/utils/json_rules.h"
#include "core/utils/query_text.h"
#include "core/utils/text_rules.h"
#include "core/utils/web_address.h"

namespace orvane {

namespace {

// A member that is text, or none when it is missing or null; false in `ok` for any other type.
std::optional<QString> optionalText(const boost::json::object& object, std::string_view key,
                                    bool& ok) {
  const boost::json::value* value = jsonMember(object, key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) {
    ok = false;
    return std::nullopt;
  }
  return jsonText(value->get_string());
}

std::optional<ParsedQrPayload> fromJsonObject(const QString& text) {
  if (!text.startsWith(u'{') || !text.endsWith(u'}')) return std::nullopt;
  boost::json::error_code error;
  const QByteArray utf8 = text.toUtf8();
  const boost::json::value value =
      boost::json::parse(boost::json::string_view(utf8.constData(), size_t(utf8.size())), error);
  if (error || !value.is_object()) return std::nullopt;
  const boost::json::object& object = value.get_object();
  if (!object.contains("host") && !object.contains("username")) return std::nullopt;
  bool ok = true;
  ParsedQrPayload payload;
  payload.isXtream = true;
  payload.host = optionalText(object, "host", ok);
  payload.username = optionalText(object, "username", ok);
  payload.password = optionalText(object, "password", ok);
  if (!ok) return std::nullopt;
  return payload;
}

bool isLocalOrPortalAddress(const QUrl& url) {
  const QString host = url.host();
  return host.startsWith(QLatin1String("192.168.")) || host.startsWith(QLatin1String("10.")) ||
         host.startsWith(QLatin1String("172.")) || host == QLatin1String("localhost") ||
         url.port() == 8080 || url.port() == 8787;
}

// A query parameter decoded with "+" as a blank; its raw text when the escapes do not decode.
std::optional<QString> queryValue(const QString& query, QStringView key) {
  const std::optional<QStringView> raw = rawQueryValue(query, key);
  if (!raw) return std::nullopt;
  return decodeQueryComponent(*raw).value_or(raw->toString());
}

// scheme://host[:port], the port only when it is not the scheme's default.
QString panelAddress(const QUrl& url) {
  const QString scheme = url.scheme();
  const int defaultPort = scheme == QLatin1String("http")    ? 80
                          : scheme == QLatin1String("https") ? 443
                                                             : -1;
  QString host = url.host();
  // An IPv6 literal needs its brackets back to stay an address.
  if (host.contains(u':')) host = u'[' + host + u']';
  QString address = scheme + QStringLiteral("://") + host;
  if (url.port() >= 0 && url.port() != defaultPort)
    address += u':' + QString::number(url.port());
  return address;
}

// The text as an address: with its own scheme, or read as "http://" + text when it names none
// and looks like an address (a host with a dot, "localhost", a port, or the maker's site).
std::optional<std::pair<QString, QUrl>> asAddress(const QString& input) {
  if (!AddressReading::schemeOf(input).isEmpty())
    return std::pair{input, QUrl(input, QUrl::TolerantMode)};
  const QString text = AddressReading::withScheme(input);
  const QUrl url(text, QUrl::TolerantMode);
  const QString host = url.host();
  const bool addressLike = url.isValid() && !host.isEmpty() &&
                           (host.contains(u'.') || host == u"localhost" || url.port() >= 0);
  if (!addressLike && !input.contains(QLatin1String(ParsedQrPayload::kSiteDomain)))
    return std::nullopt;
  return std::pair{text, url};
}

std::optional<ParsedQrPayload> fromAddress(const QString& input) {
  const auto address = asAddress(input);
  if (!address) return std::nullopt;
  const auto& [text, url] = *address;
  if (!url.isValid()) return std::nullopt;

  ParsedQrPayload payload;
  // A zoned host is no link to open: it goes to the forms, which refuse it.
  if (isLocalOrPortalAddress(url) && !AddressReading::hasZonedHost(url)) {
    payload.isLink = true;
    payload.raw = text;
    return payload;
  }
  const QString path = url.path(QUrl::FullyEncoded);
  const QString query = url.query(QUrl::FullyEncoded);
  // A panel is reached over the web only: another scheme is never read as one.
  const bool web = AddressReading::isWebScheme(url.scheme());
  if (web && path.contains(QLatin1String("/login/xtream"))) {
    payload.isXtream = true;
    payload.host = queryValue(query, u"host");
    payload.username = queryValue(query, u"username");
    return payload;
  }
  const auto username = queryValue(query, u"username");
  const auto password = queryValue(query, u"password");
  if (web && !url.host().isEmpty() &&
      (path.contains(QLatin1String("get.php")) || (username && password))) {
    payload.isXtream = true;
    payload.host = panelAddress(url);
    payload.username = username;
    payload.password = password;
    payload.m3uUrl = text;
    return payload;
  }
  payload.isM3u = true;
  payload.m3uUrl = text;
  payload.raw = text;
  return payload;
}

}  // namespace

ParsedQrPayload ParsedQrPayload::parse(const QString& input) {
  const QString text = trimText(input);
  if (auto payload = fromJsonObject(text)) return *payload;
  if (auto payload = fromAddress(text)) return *payload;
  ParsedQrPayload plain;
  plain.raw = text;
  return plain;
}

}  // namespace orvane
