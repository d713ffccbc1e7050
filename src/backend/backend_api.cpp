/*
 * Client for the backend's JSON API over HttpClient. Each public operation builds a request with
 * request() (base URL, path and an optional serialized JSON body) and sends it through call().
 * call() sets the session headers unless told not to and maps any HttpException to
 * BackendApiException through throwMapped. callForObject then parses the body as a JSON object,
 * from which the operation picks members. The access token and device identity held here feed both
 * the session headers and proxiedPlaybackUrl.
 */
#include "backend/backend_api.h"

#include "core/errors/parse_exception.h"
#include "core/utils/json_rules.h"
#include "core/utils/text_rules.h"
#include "core/utils/log.h"

namespace orvane {

namespace {

using namespace std::chrono_literals;

// These defaults apply to every request. fetchPlaylistViaProxy and xtreamAction set their own
// receive and send timeouts on their request.
constexpr auto kConnectTimeout = 20s;
constexpr auto kReceiveTimeout = 30s;

std::string_view bytesOf(const QByteArray& body) {
  return std::string_view(body.constData(), static_cast<std::size_t>(body.size()));
}

// Every answer that is read must be a JSON object; anything else fails with ParseException.
boost::json::object parseObject(const QByteArray& body) {
  boost::json::value value = parseJsonText(bytesOf(body));
  if (!value.is_object())
    throw ParseException(QStringLiteral("The backend's answer is not a JSON object"));
  // The object is moved out of the parsed value rather than copied.
  return std::move(value.as_object());
}

// A text member; absent or null gives the empty text, any other kind fails.
QString textMember(const boost::json::object& object, std::string_view key) {
  return readOptionalText(object, key).value_or(QString());
}

// The "error" member of a failed response's body, as text, when it holds a non-null one.
std::optional<QString> errorMember(const QByteArray& body) {
  // The body is parsed with an error code instead of throwing. A body that is not JSON only means
  // there is no message, and throwMapped then falls back to the transport's message.
  boost::system::error_code ec;
  const boost::json::value value = boost::json::parse(bytesOf(body), ec);
  if (ec || !value.is_object()) return std::nullopt;
  const auto* error = value.as_object().if_contains("error");
  if (!error || error->is_null()) return std::nullopt;
  return jsonTextForm(*error);
}

[[noreturn]] void throwMapped(const HttpException& failure) {
  std::optional<int> status;
  std::optional<QString> message;
  if (const auto& response = failure.response()) {
    // A status of 0 is treated as no status, so it is left out of the exception rather than
    // reported as 0.
    if (response->status != 0) status = response->status;
    message = errorMember(response->body);
  }
  // With no message in the body, the transport's own message is used. When that is empty too, the
  // fixed "Network error" is used.
  if (!message) {
    message = failure.message().isEmpty() ? QStringLiteral("Network error") : failure.message();
  }
  // These two server messages are replaced by the fixed kInvalidInputMessage text.
  if (*message == QLatin1String("Invalid input") || *message == QLatin1String("Invalid body"))
    message = QString::fromUtf8(BackendApi::kInvalidInputMessage);
  throw BackendApiException(*message, status);
}

}  // namespace

BackendApi::BackendApi(BackendConfig config, QObject* parent) : QObject(parent) {
  // A refused origin falls back to the default rather than failing construction. The warning does
  // not include the value.
  if (auto origin = BackendConfig::parseOrigin(config.origin)) {
    baseUrl_ = *origin;
  } else {
    qCWarning(lcBackend, "The backend origin given is not acceptable; the default is used");
    baseUrl_ = QString::fromLatin1(BackendConfig::kDefaultOrigin);
  }
  HttpOptions options;
  options.connectTimeout = kConnectTimeout;
  options.receiveTimeout = kReceiveTimeout;
  // A redirect could carry the token, the device identity or a playlist's password to another
  // host; the backend answers from its own origin or not at all.
  options.followRedirects = false;
  // These are client-wide headers. The per-request session headers are set separately, in call().
  options.headers = {{"Content-Type", "application/json"},
                     {"Bypass-Tunnel-Reminder", "true"},
                     {"User-Agent", "Orvane/1.0"}};
  options.logCategory = lcBackend;
  http_ = new HttpClient(std::move(options), this);
}

BackendApi::~BackendApi() = default;

void BackendApi::setDeviceInfo(QString deviceId, QString deviceLabel,
                               std::optional<QString> messagingToken) {
  deviceId_ = std::move(deviceId);
  deviceLabel_ = std::move(deviceLabel);
  // An absent messaging token keeps the one already held, so a device update without one does not
  // drop it.
  if (messagingToken) messagingToken_ = std::move(messagingToken);
}

HttpHeaderList BackendApi::sessionHeaders() const {
  HttpHeaderList headers;
  const auto add = [&headers](const char* name, const std::optional<QString>& value,
                              QStringView prefix = {}) {
    // A header is added only for a value that is present and not empty. The prefix goes in front
    // of the value, so the token is sent as "Bearer " followed by the token.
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
  // The path is appended as given, so callers percent-encode query values themselves. In
  // StrictMode, bad characters make the URL invalid instead of being repaired.
  r.url = QUrl::fromEncoded((baseUrl_ + pathAndQuery).toUtf8(), QUrl::StrictMode);
  if (body) r.body = QByteArray::fromStdString(boost::json::serialize(*body));
  return r;
}

QCoro::Task<HttpResponse> BackendApi::call(HttpRequest request, bool withSession) {
  // This overwrites any headers on the request. With withSession false (appConfig), the request
  // keeps the headers it came with.
  if (withSession) request.headers = sessionHeaders();
  HttpResponse response;
  try {
    response = co_await http_->send(std::move(request));
  } catch (const HttpException& e) {
    // Only HttpException is mapped here; any other exception passes through the coroutine
    // unchanged.
    throwMapped(e);
  }
  co_return response;
}

QCoro::Task<boost::json::object> BackendApi::callForObject(HttpRequest request, bool withSession) {
  const HttpResponse response = co_await call(std::move(request), withSession);
  co_return parseObject(response.body);
}

QCoro::Task<QList<PlaylistProfile>> BackendApi::fetchPlaylists() {
  const boost::json::object answer =
      co_await callForObject(request("GET", u"/auth/playlists", nullptr));
  QList<PlaylistProfile> profiles;
  const boost::json::value* playlists = answer.if_contains("playlists");
  // A missing or null list counts as an account with no profiles, not as an error. A member of any
  // other non-list kind is a ParseException.
  if (!playlists || playlists->is_null()) co_return profiles;
  if (!playlists->is_array()) throw ParseException(QStringLiteral("\"playlists\" must be a list"));
  for (const boost::json::value& element : playlists->get_array()) {
    // Elements that are not objects, and profiles with an empty id, are skipped rather than
    // failing the whole list.
    if (!element.is_object()) continue;
    PlaylistProfile profile = PlaylistProfile::fromJson(element.get_object());
    if (!profile.id.isEmpty()) profiles.append(std::move(profile));
  }
  co_return profiles;
}

QCoro::Task<void> BackendApi::savePlaylists(QList<PlaylistProfile> profiles) {
  boost::json::array list;
  list.reserve(profiles.size());
  for (const PlaylistProfile& profile : profiles) list.push_back(profile.toJson());
  const boost::json::object body{{"playlists", std::move(list)}};
  // The whole list goes in one PUT. The answer's body is not read, but a failed request still
  // throws.
  co_await call(request("PUT", u"/auth/playlists", &body));
}

QCoro::Task<boost::json::object> BackendApi::fetchPlaylistAlerts(QString fingerprint) {
  // The fingerprint is percent-encoded because request() appends the path unchanged.
  co_return co_await callForObject(
      request("GET", QString(u"/playlist-alerts?fp=" + encodeUriComponent(fingerprint)), nullptr));
}

QCoro::Task<boost::json::object> BackendApi::postPlaylistAlert(QString fingerprint, QString kind) {
  const boost::json::object body{{"fp", toJsonString(fingerprint)}, {"kind", toJsonString(kind)}};
  co_return co_await callForObject(request("POST", u"/playlist-alerts", &body));
}

QCoro::Task<QString> BackendApi::fetchPlaylistViaProxy(QString url) {
  const boost::json::object body{{"url", toJsonString(url)}};
  HttpRequest r = request("POST", u"/proxy/m3u", &body);
  // This request waits up to 90 s for the answer instead of the default 30 s.
  r.receiveTimeout = 90s;
  r.sendTimeout = 20s;
  const boost::json::object answer = co_await callForObject(std::move(r));
  QString text = textMember(answer, "text");
  // A blank text fails here, and so does an absent or null "text" member, which textMember turns
  // into the empty text.
  if (isBlankText(text)) throw BackendApiException(QStringLiteral("Empty playlist"));
  co_return text;
}

QCoro::Task<boost::json::value> BackendApi::xtreamAction(XtreamActionArgs args) {
  boost::json::object body{{"server", toJsonString(args.host)},
                           {"username", toJsonString(args.username)},
                           {"password", toJsonString(args.password)},
                           {"action", toJsonString(args.action)}};
  // An absent or empty extra object is left out of the body entirely.
  if (args.extra && !args.extra->empty()) body["extra"] = std::move(*args.extra);
  HttpRequest r = request("POST", u"/xtream/action", &body);
  // A login answers fast or not at all; catalogue actions can take long on big panels.
  r.receiveTimeout = args.action.isEmpty() ? 15s : 100s;
  r.sendTimeout = 20s;
  boost::json::object answer = co_await callForObject(std::move(r));
  auto* data = answer.if_contains("data");
  // A missing "data" member becomes JSON null rather than an error.
  co_return data ? std::move(*data) : boost::json::value(nullptr);
}

QCoro::Task<ResolvedHost> BackendApi::resolveHost(QString host) {
  const boost::json::object body{{"host", toJsonString(host)}};
  const boost::json::object answer =
      co_await callForObject(request("POST", u"/proxy/resolve-host", &body));
  // The answer's "base" member fills host. Each part is trimmed, and a member that is absent or
  // null gives the empty text.
  co_return ResolvedHost{trimText(textMember(answer, "base")),
                         trimText(textMember(answer, "password")),
                         trimText(textMember(answer, "username"))};
}

QCoro::Task<boost::json::object> BackendApi::appConfig() {
  // false: the request goes without the session and device headers, so no access token is needed.
  co_return co_await callForObject(request("GET", u"/license/app-config", nullptr), false);
}

std::optional<QString> BackendApi::proxiedPlaybackUrl(QStringView url) const {
  // For example, a device id of "abc" (3 characters) gives none, while "abcd" is enough.
  if (!accessToken_ || accessToken_->isEmpty() || !deviceId_ || deviceId_->size() <= 3)
    return std::nullopt;
  const QString trimmed = trimText(url);
  // An already proxied URL gives none, so it is never wrapped twice.
  if (trimmed.isEmpty() || isProxiedStreamUrl(trimmed)) return std::nullopt;
  const QByteArray encoded =
      trimmed.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  return baseUrl_ + QStringLiteral("/proxy/stream?u=") +
         encodeUriComponent(QString(u"b64." + QString::fromLatin1(encoded))) +
         QStringLiteral("&access_token=") + encodeUriComponent(*accessToken_) +
         QStringLiteral("&device_id=") + encodeUriComponent(*deviceId_);
}

bool BackendApi::isProxiedStreamUrl(QStringView url) {
  // Matches the text anywhere in the lower-cased URL, in the path and the query alike.
  return lowerText(url.toString()).contains(QLatin1String("/proxy/stream"));
}

}  // namespace orvane
