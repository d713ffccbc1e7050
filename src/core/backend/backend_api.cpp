/*
 * Talks to the app's backend over one HttpClient set up with fixed timeouts, no redirects and
 * default headers. Each endpoint builds a request against the checked base origin and sends it
 * through call. call adds the session headers when asked and turns any HttpException into a
 * BackendApiException. Most endpoints then parse the answer as a JSON object through
 * callForObject. The device state from setDeviceInfo and the access token feed both the session
 * headers and the proxied playback URLs.
 */
#include "core/backend/backend_api.h"

#include <stdexcept>

#include "core/utils/text_rules.h"

namespace orvane {

namespace {

using namespace std::chrono_literals;

constexpr auto kConnectTimeout = 20s;
constexpr auto kReceiveTimeout = 30s;

// Every malformed answer becomes a plain runtime_error, not a BackendApiException.
[[noreturn]] void unexpectedAnswer(const char* what) {
  throw std::runtime_error(std::string("Unexpected answer from the backend: ") + what);
}

boost::json::object parseObject(const QByteArray& body) {
  boost::system::error_code ec;
  boost::json::value value = boost::json::parse(
      boost::json::string_view(body.constData(), static_cast<std::size_t>(body.size())), ec);
  // A parse error, or any top level that is not an object (an array, say), is treated as a
  // malformed answer.
  if (ec || !value.is_object()) unexpectedAnswer("not a JSON object");
  return std::move(value.as_object());
}

QString toQString(boost::json::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

boost::json::string jsonText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return boost::json::string(boost::json::string_view(utf8.constData(), utf8.size()));
}

// A text member; absent or null gives the empty text, any other kind is a failure.
QString textMember(const boost::json::object& object, boost::json::string_view key) {
  const auto* value = object.if_contains(key);
  if (!value || value->is_null()) return {};
  if (!value->is_string()) unexpectedAnswer("a member is not text");
  return toQString(value->get_string());
}

// The "error" member of a failed response's body, as text, when it holds a non-null one.
std::optional<QString> errorMember(const QByteArray& body) {
  // Used only for failed responses, so a body that is not a JSON object yields none instead of
  // throwing.
  boost::system::error_code ec;
  const boost::json::value value = boost::json::parse(
      boost::json::string_view(body.constData(), static_cast<std::size_t>(body.size())), ec);
  if (ec || !value.is_object()) return std::nullopt;
  const auto* error = value.as_object().if_contains("error");
  if (!error || error->is_null()) return std::nullopt;
  if (error->is_string()) return toQString(error->get_string());
  // A non-text error is passed on in its JSON form, so {"code":3} gives the text {"code":3}.
  return QString::fromStdString(boost::json::serialize(*error));
}

[[noreturn]] void throwMapped(const HttpException& failure) {
  std::optional<int> status;
  std::optional<QString> message;
  if (const auto& response = failure.response()) {
    // A status of 0 counts as no status.
    if (response->status != 0) status = response->status;
    message = errorMember(response->body);
  }
  if (!message) {
    // Falls back to the transport's own message, then to "Network error" when that is empty too.
    message = failure.message().isEmpty() ? QStringLiteral("Network error") : failure.message();
  }
  // Both of these backend texts are replaced by the app's own invalid-input message.
  if (*message == QLatin1String("Invalid input") || *message == QLatin1String("Invalid body"))
    message = QString::fromUtf8(BackendApi::kInvalidInputMessage);
  throw BackendApiException(*message, status);
}

}  // namespace

BackendApi::BackendApi(BackendConfig config, QObject* parent) : QObject(parent) {
  // An origin that parseOrigin rejects is replaced by the default, so baseUrl_ is always set.
  if (auto origin = BackendConfig::parseOrigin(config.origin)) {
    baseUrl_ = *origin;
  } else {
    qWarning("The backend origin given is not acceptable; the default is used");
    baseUrl_ = QString::fromLatin1(BackendConfig::kDefaultOrigin);
  }
  HttpOptions options;
  options.connectTimeout = kConnectTimeout;
  options.receiveTimeout = kReceiveTimeout;
  // A redirect could carry the token, the device identity or a playlist's password to another
  // host; the backend answers from its own origin or not at all.
  options.followRedirects = false;
  options.headers = {{"Content-Type", "application/json"},
                     {"Bypass-Tunnel-Reminder", "true"},
                     {"User-Agent", "Orvane/1.0"}};
  http_ = new HttpClient(std::move(options), this);
}

BackendApi::~BackendApi() = default;

void BackendApi::setDeviceInfo(QString deviceId, QString deviceLabel,
                               std::optional<QString> messagingToken) {
  deviceId_ = std::move(deviceId);
  deviceLabel_ = std::move(deviceLabel);
  // A missing token leaves the stored one in place rather than clearing it.
  if (messagingToken) messagingToken_ = std::move(messagingToken);
}

HttpHeaderList BackendApi::sessionHeaders() const {
  HttpHeaderList headers;
  const auto add = [&headers](const char* name, const std::optional<QString>& value,
                              QStringView prefix = {}) {
    // Absent or empty values send no header at all; the token gets the "Bearer " prefix.
    if (value && !value->isEmpty()) headers.append({name, (prefix + *value).toUtf8()});
  };
  add("Authorization", accessToken_, u"Bearer ");
  add("x-device-id", deviceId_);
  add("x-device-label", deviceLabel_);
  add("x-fcm-token", messagingToken_);
  return headers;
}

HttpRequest BackendApi::request(QByteArray method, QStringView pathAndQuery,
                                const boost::json::object* body) const {
  HttpRequest r;
  r.method = std::move(method);
  // The path and query are appended as they are and parsed strictly, so callers must
  // percent-encode them first, as fetchPlaylistAlerts does with the fingerprint.
  r.url = QUrl::fromEncoded((baseUrl_ + pathAndQuery).toUtf8(), QUrl::StrictMode);
  if (body) r.body = QByteArray::fromStdString(boost::json::serialize(*body));
  return r;
}

QCoro::Task<HttpResponse> BackendApi::call(HttpRequest request, bool withSession) {
  // The session headers replace whatever headers the request already held.
  if (withSession) request.headers = sessionHeaders();
  HttpResponse response;
  try {
    response = co_await http_->send(std::move(request));
  } catch (const HttpException& e) {
    // throwMapped never returns, so the co_return below runs only on success.
    throwMapped(e);
  }
  co_return response;
}

QCoro::Task<boost::json::object> BackendApi::callForObject(HttpRequest request, bool withSession) {
  const HttpResponse response = co_await call(std::move(request), withSession);
  co_return parseObject(response.body);
}

QCoro::Task<boost::json::object> BackendApi::fetchPlaylistAlerts(QString fingerprint) {
  co_return co_await callForObject(
      request("GET", QString(u"/playlist-alerts?fp=" + encodeUriComponent(fingerprint)), nullptr));
}

QCoro::Task<boost::json::object> BackendApi::postPlaylistAlert(QString fingerprint, QString kind) {
  const boost::json::object body{{"fp", jsonText(fingerprint)}, {"kind", jsonText(kind)}};
  co_return co_await callForObject(request("POST", u"/playlist-alerts", &body));
}

QCoro::Task<QString> BackendApi::fetchPlaylistViaProxy(QString url) {
  const boost::json::object body{{"url", jsonText(url)}};
  HttpRequest r = request("POST", u"/proxy/m3u", &body);
  // Playlist downloads get a longer receive window than the client default of 30 s.
  r.receiveTimeout = 90s;
  r.sendTimeout = 20s;
  const boost::json::object answer = co_await callForObject(std::move(r));
  QString text = textMember(answer, "text");
  // A blank playlist is reported as a failure rather than returned.
  if (isBlankText(text)) throw BackendApiException(QStringLiteral("Empty playlist"));
  co_return text;
}

QCoro::Task<boost::json::value> BackendApi::xtreamAction(XtreamActionArgs args) {
  boost::json::object body{{"server", jsonText(args.host)},
                           {"username", jsonText(args.username)},
                           {"password", jsonText(args.password)},
                           {"action", jsonText(args.action)}};
  // An empty extra object is left out of the body.
  if (args.extra && !args.extra->empty()) body["extra"] = std::move(*args.extra);
  HttpRequest r = request("POST", u"/xtream/action", &body);
  // A login answers fast or not at all; catalogue actions can take long on big panels.
  r.receiveTimeout = args.action.isEmpty() ? 15s : 100s;
  r.sendTimeout = 20s;
  boost::json::object answer = co_await callForObject(std::move(r));
  auto* data = answer.if_contains("data");
  // A missing "data" member gives a JSON null rather than a failure.
  co_return data ? std::move(*data) : boost::json::value(nullptr);
}

QCoro::Task<ResolvedHost> BackendApi::resolveHost(QString host) {
  const boost::json::object body{{"host", jsonText(host)}};
  const boost::json::object answer = co_await callForObject(request("POST", u"/proxy/resolve-host", &body));
  // Missing or null members come back as empty texts, and every value is trimmed.
  co_return ResolvedHost{trimText(textMember(answer, "base")),
                         trimText(textMember(answer, "password")),
                         trimText(textMember(answer, "username"))};
}

QCoro::Task<boost::json::object> BackendApi::appConfig() {
  // Sent without the session headers.
  co_return co_await callForObject(request("GET", u"/license/app-config", nullptr), false);
}

std::optional<QString> BackendApi::proxiedPlaybackUrl(QStringView url) const {
  // No URL is built without a non-empty access token and a device id longer than three characters.
  if (!accessToken_ || accessToken_->isEmpty() || !deviceId_ || deviceId_->size() <= 3)
    return std::nullopt;
  const QString trimmed = trimText(url);
  // A URL that already points at the proxy is not wrapped again.
  if (trimmed.isEmpty() || isProxiedStreamUrl(trimmed)) return std::nullopt;
  // Base64url without padding: "a" encodes as "YQ" and travels as u=b64.YQ.
  const QByteArray encoded = trimmed.toUtf8().toBase64(QByteArray::Base64UrlEncoding |
                                                       QByteArray::OmitTrailingEquals);
  return baseUrl_ + QStringLiteral("/proxy/stream?u=") +
         encodeUriComponent(QString(u"b64." + QString::fromLatin1(encoded))) +
         QStringLiteral("&access_token=") + encodeUriComponent(*accessToken_) +
         QStringLiteral("&device_id=") + encodeUriComponent(*deviceId_);
}

// The test ignores case and matches the path anywhere in the text.
bool BackendApi::isProxiedStreamUrl(QStringView url) {
  return lowerText(url.toString()).contains(QLatin1String("/proxy/stream"));
}

}  // namespace orvane
