#include "data/catalog/xtream_client.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>

#include <boost/json.hpp>

#include "core/errors/auth_exception.h"
#include "core/errors/network_exception.h"
#include "core/errors/playback_exception.h"
#include "core/utils/background.h"
#include "core/utils/done_latch.h"
#include "core/utils/http_client.h"
#include "core/utils/playlist_url_resolver.h"
#include "core/utils/text_rules.h"
#include "core/utils/user_agents.h"
#include "data/catalog/xtream_json.h"
#include "data/catalog/xtream_mapping.h"

namespace orvane {

using namespace std::chrono_literals;

namespace {

using QueryParams = QList<QPair<QString, QString>>;

constexpr int kListTries = 3;
constexpr std::chrono::milliseconds kRetryWaits[] = {450ms, 900ms};

const QString kTimedOut = QStringLiteral("Connection timed out. Check server URL and network.");
const QString kCannotReach =
    QStringLiteral("Cannot reach server. Check URL/port and internet connection.");
const QString kInvalidCredentials = QStringLiteral("Invalid username or password");
const QString kRequestFailed = QStringLiteral("Request failed");
const QString kLoginUnexpected =
    QStringLiteral("Login failed — empty or unexpected response. Check URL and credentials.");

// What a request gave: the panel's own body, or a relayed answer.
struct PanelAnswer {
  int status = 200;
  QByteArray body;
  std::optional<boost::json::value> relayed;
};

struct Credentials {
  QString username;
  QString password;
};

QueryParams credentialParams(const Credentials& creds) {
  return {{QStringLiteral("username"), creds.username},
          {QStringLiteral("password"), creds.password}};
}

// The action and its own parameters, in the order the panel documents them.
QueryParams actionParams(const QString& action, const QString& key1 = {},
                         const QString& value1 = {}, const QString& key2 = {},
                         const QString& value2 = {}) {
  QueryParams params{{QStringLiteral("action"), action}};
  if (!key1.isEmpty()) params.append({key1, value1});
  if (!key2.isEmpty()) params.append({key2, value2});
  return params;
}

bool isRetryableStatus(int status) {
  switch (status) {
    case 404:
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
      return true;
    default:
      return status >= 520 && status <= 527;
  }
}

bool isReachabilityFailure(const HttpException& e) {
  if (e.isTimeout() || e.kind() == HttpFailureKind::ConnectionError) return true;
  return e.response() && isRetryableStatus(e.response()->status);
}

ErrorKind panelStatusKind(int status) {
  if (status >= 520 && status <= 527) return ErrorKind::panelBlocked;
  if ((status >= 502 && status <= 504) || status == 401 || status == 403 || status == 404)
    return ErrorKind::panelUnavailable;
  return ErrorKind::serverError;
}

QString panelHttpMessage(int status) {
  const QString s = QString::number(status);
  if (status >= 520 && status <= 527)
    return QStringLiteral("Cloudflare ") + s +
           QStringLiteral(" from IPTV panel. The panel is down or blocking player_api.php.");
  if (status >= 502 && status <= 504)
    return QStringLiteral("IPTV panel is temporarily unavailable (") + s + QStringLiteral(").");
  return QStringLiteral("Server error (") + s + QStringLiteral(")");
}

[[noreturn]] void throwStatusFailure(const HttpResponse& response) {
  const int status = response.status;
  if (!response.body.isEmpty() && !isRetryableStatus(status)) {
    // An error page the panel explains itself (access denied, a web page) says more than a status.
    try {
      XtreamJson::decodeText(response.body);
    } catch (const AppException&) {
      throw;
    } catch (...) {
      // Not an explanation of the panel's: its status tells below.
    }
  }
  const QString body = response.text();
  if ((status == 401 || status == 403) && !isBlankText(body) &&
      !body.contains(QLatin1String("<html"), Qt::CaseInsensitive)) {
    throw AuthException(kInvalidCredentials);
  }
  throw NetworkException(panelHttpMessage(status), panelStatusKind(status),
                         ErrorFacts{response.url.host(), status, 0});
}

// Messages never carry the URL: its query holds the credentials.
[[noreturn]] void throwTransportError(const HttpException& e) {
  const bool transport = e.isTimeout() || e.kind() == HttpFailureKind::ConnectionError;
  if (!transport && e.kind() == HttpFailureKind::BadResponse && e.response() &&
      e.response()->status != 0)
    throwStatusFailure(*e.response());
  throw panelFailure(e, kRequestFailed);
}

// A query parameter of a URL, "+" read as a blank.
QString queryParameter(const QUrl& url, const QString& key) {
  const QString query = url.query(QUrl::FullyEncoded);
  for (const QStringView pair : QStringView(query).split(QLatin1Char('&'))) {
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    const QStringView name = eq < 0 ? pair : pair.first(eq);
    if (QUrl::fromPercentEncoding(name.toUtf8()) != key) continue;
    if (eq < 0) return {};
    QByteArray value = pair.sliced(eq + 1).toUtf8();
    value.replace('+', ' ');
    return QUrl::fromPercentEncoding(value);
  }
  return {};
}

QString queryString(const QueryParams& params) {
  QString out;
  for (const auto& [key, value] : params) {
    if (!out.isEmpty()) out += QLatin1Char('&');
    out += key + QLatin1Char('=') + encodeUriComponent(value);
  }
  return out;
}

// Escapes what would end or break a URL path segment; everything else stays as the panel expects.
QString pathSafe(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u <= 0x20 || u == 0x7F || u == '?' || u == '#' || u == '%') {
      out += QStringLiteral("%%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0')).toUpper();
    } else {
      out += c;
    }
  }
  return out;
}

QString extensionOf(const QString& containerExtension) {
  QString out;
  for (const QChar c : containerExtension) {
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) out += c;
  }
  return out.isEmpty() ? QStringLiteral("mp4") : out;
}

const boost::json::object* objectAt(const boost::json::object& obj, std::string_view key) {
  const boost::json::value* v = obj.if_contains(key);
  return v && v->is_object() ? &v->get_object() : nullptr;
}

}  // namespace

struct XtreamClient::State {
  QString host;
  QString username;
  QString password;
  XtreamRelay relay;
  HttpClient http;
  QString effectiveHost;
  bool disposed = false;
  std::shared_ptr<HttpCancelToken> cancel;
  std::optional<QTimeZone> zone;
  bool zoneKnown = false;  // a login answer has been read, with or without a zone
  // One question to the panel about its zone, which every guide reading in the meantime waits for.
  std::shared_ptr<DoneLatch> zoneProbe;

  bool cancelled() const { return cancel && cancel->isCancelled(); }

  QString base() const {
    const QString normal = PlaylistUrlResolver::normalizeXtreamHost(effectiveHost);
    return normal.isEmpty() ? trimText(effectiveHost) : normal;
  }

  // Credentials written into the host field win over the separate ones.
  Credentials auth() const {
    QString text = trimText(host);
    if (text.startsWith(QLatin1String("://"))) {
      text.prepend(QLatin1String("http"));
    } else if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
               !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
      text.prepend(QLatin1String("http://"));
    }
    const QUrl url(text, QUrl::TolerantMode);
    if (url.isValid()) {
      Credentials fromHost{queryParameter(url, QStringLiteral("username")),
                           queryParameter(url, QStringLiteral("password"))};
      if (!fromHost.username.isEmpty() && !fromHost.password.isEmpty()) return fromHost;
    }
    return {username, password};
  }

  // A client destroyed while a request was away: stop before touching anything else. A
  // cancelled token stops the work the same way.
  void ensureAlive() const {
    if (disposed || cancelled()) throw NetworkException(kRequestFailed, ErrorKind::cancelled);
  }
};

namespace {

using StatePtr = std::shared_ptr<XtreamClient::State>;

// A retry's wait: `duration`, or less once `cancel` is cancelled (the caller then stops through
// ensureAlive()). The retry waits are short; a coarse timer would cut them by up to a twentieth.
QCoro::Task<> pause(std::chrono::milliseconds duration, std::shared_ptr<HttpCancelToken> cancel) {
  if (cancel && cancel->isCancelled()) co_return;
  const auto end = std::make_shared<DoneLatch>();
  // Each way out ends the wait from the event loop, holding the latch: never inside a signal of
  // what it waits on, which the waiter's next steps may destroy.
  const auto endSoon = [weak = std::weak_ptr<DoneLatch>(end)] {
    if (const std::shared_ptr<DoneLatch> held = weak.lock())
      QMetaObject::invokeMethod(
          held.get(), [held] { held->finish(); }, Qt::QueuedConnection);
  };
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, end.get(), endSoon);
  if (cancel) QObject::connect(cancel.get(), &HttpCancelToken::cancelled, end.get(), endSoon);
  timer.start(duration);
  co_await end->wait();
}

QCoro::Task<std::optional<boost::json::value>> viaProxy(StatePtr s, QueryParams extra) {
  if (!s->relay || s->disposed || s->cancelled()) co_return std::nullopt;
  XtreamRelayCall call;
  call.host = s->base();
  const Credentials creds = s->auth();
  call.username = creds.username;
  call.password = creds.password;
  boost::json::object rest;
  for (const auto& [key, value] : extra) {
    if (key == QLatin1String("action")) {
      call.action = value;
    } else {
      rest[key.toStdString()] = value.toStdString();
    }
  }
  if (!rest.empty()) call.extra = std::move(rest);
  try {
    auto answer = co_await s->relay(std::move(call));
    co_return answer;
  } catch (...) {
    // The panel's own failure says more than the relay's.
  }
  co_return std::nullopt;
}

// One panel request: retries reachability failures with short waits, then asks the relay.
QCoro::Task<PanelAnswer> getApi(StatePtr s, QueryParams extra, bool useProxy, int tries) {
  const Credentials creds = s->auth();
  QueryParams query = credentialParams(creds);
  query += extra;
  QUrl url(s->base() + QStringLiteral("/player_api.php"));
  url.setQuery(queryString(query), QUrl::StrictMode);

  std::optional<HttpException> last;
  for (int attempt = 0; attempt < tries; ++attempt) {
    if (attempt > 0) {
      co_await pause(kRetryWaits[std::min(attempt - 1, 1)], s->cancel);
      s->ensureAlive();
    }
    HttpRequest request;
    request.url = url;
    request.cancelToken = s->cancel;
    try {
      HttpResponse response = co_await s->http.send(std::move(request));
      s->ensureAlive();
      co_return PanelAnswer{response.status, std::move(response.body), std::nullopt};
    } catch (const HttpException& e) {
      last = e;
    }
    s->ensureAlive();
    if (!isReachabilityFailure(*last)) throwTransportError(*last);
  }
  if (useProxy) {
    auto relayed = co_await viaProxy(s, extra);
    s->ensureAlive();
    if (relayed) co_return PanelAnswer{200, {}, std::move(relayed)};
  }
  throwTransportError(*last);
}

XtreamJson decode(const PanelAnswer& answer) {
  if (answer.relayed) return XtreamJson::fromValue(*answer.relayed);
  return XtreamJson::decodeText(answer.body);
}

// Decodes a request's answer; failures outside the family become network failures.
QCoro::Task<XtreamJson> fetch(StatePtr s, QueryParams extra, bool useProxy, int tries) {
  try {
    const PanelAnswer answer = co_await getApi(s, std::move(extra), useProxy, tries);
    co_return decode(answer);
  } catch (const AppException&) {
    throw;
  } catch (const std::exception& e) {
    throw NetworkException(QString::fromUtf8(e.what()), ErrorKind::unknown);
  }
}

QCoro::Task<PanelAnswer> getAction(StatePtr s, QString action) {
  co_return co_await getApi(std::move(s), actionParams(action), true, kListTries);
}

// A list answer to records: a panel body is read straight into them, a relayed value as it is.
// A catalogue list runs to tens of megabytes, so it is read on a worker, never on the thread that
// received it (the UI thread).
template <typename Map>
auto mapList(PanelAnswer answer, Map map) {
  auto job = [answer = std::move(answer), map]() mutable {
    try {
      if (answer.relayed) return map(XtreamJson::fromValue(*answer.relayed));
      return map(std::move(answer.body));
    } catch (const AppException&) {
      throw;
    } catch (const std::exception& e) {
      throw NetworkException(QString::fromUtf8(e.what()), ErrorKind::unreadableAnswer);
    }
  };
  return runInBackground(std::move(job));
}

// The panel's own zone, in which it reads the times of catch-up addresses and writes its guide.
void readPanelZone(XtreamClient::State& s, const boost::json::object& info) {
  const QString id =
      trimText(XtreamMapping::textOf(info.if_contains("timezone")).value_or(QString()));
  if (id.isEmpty()) return;
  const QTimeZone zone(id.toUtf8());
  if (zone.isValid()) s.zone = zone;
}

void applyServerInfo(XtreamClient::State& s, const boost::json::object& info) {
  readPanelZone(s, info);
  // An address that names no reachable host leaves the one the viewer typed in use.
  const QString host = PlaylistUrlResolver::announcedHost(
      XtreamMapping::textOf(info.if_contains("url")).value_or(QString()));
  if (host.isEmpty()) return;
  const QString protocol =
      lowerText(XtreamMapping::textOf(info.if_contains("server_protocol")).value_or(QString()));
  const bool https = protocol == QLatin1String("https");
  const std::optional<qint64> port = XtreamMapping::integerOf(
      trimText(XtreamMapping::textOf(info.if_contains("port")).value_or(QString())));
  QString next = (https ? QStringLiteral("https://") : QStringLiteral("http://")) + host;
  if (port && !(*port == 80 && !https) && !(*port == 443 && https))
    next += QLatin1Char(':') + QString::number(*port);
  // An announcement that makes no web address (a port out of range, a host that is none) leaves
  // the client on the address that answered; so does one whose reading is not settled (read
  // again, it would name another address or none).
  const QString canonical = PlaylistUrlResolver::normalizeXtreamHost(next);
  const QUrl url(canonical, QUrl::StrictMode);
  if (canonical.isEmpty() || PlaylistUrlResolver::normalizeXtreamHost(canonical) != canonical ||
      !url.isValid() || url.host().isEmpty())
    return;
  s.effectiveHost = canonical;
}

// Refused credentials end the login; an announced server address moves the client.
void acceptLoginAnswer(XtreamClient::State& s, const boost::json::object& answer) {
  if (const auto* user = objectAt(answer, "user_info")) {
    if (XtreamMapping::textOf(user->if_contains("auth")) == QLatin1String("0"))
      throw AuthException(kInvalidCredentials);
  }
  if (const auto* server = objectAt(answer, "server_info")) applyServerInfo(s, *server);
  s.zoneKnown = true;
}

// One login-shaped question for the zone alone: the client's address and state stay as they are.
QCoro::Task<void> learnZone(StatePtr s) {
  if (s->zoneKnown || s->disposed) co_return;
  if (std::shared_ptr<DoneLatch> running = s->zoneProbe) {
    co_await running->wait();
    co_return;
  }
  auto probe = std::make_shared<DoneLatch>();
  s->zoneProbe = probe;
  try {
    const XtreamJson json = co_await fetch(s, QueryParams(), false, 1);
    if (json.isObject()) {
      const boost::json::value answer = json.toValue();
      if (const auto* server = objectAt(answer.as_object(), "server_info"))
        readPanelZone(*s, *server);
    }
  } catch (...) {
    // No zone: times stay in local time, as before any login.
  }
  s->zoneKnown = true;
  probe->finish();
}

// A guide answer in programmes; its date-time texts are read in the panel's zone, which is asked
// for only when the answer has such texts and no login has told it yet.
QCoro::Task<QList<EpgProgram>> guideOf(StatePtr s, XtreamJson json, QString streamId) {
  bool textTimes = false;
  QList<EpgProgram> programs = XtreamMapping::epgListings(json, streamId, s->zone, &textTimes);
  if (!textTimes || s->zoneKnown) co_return programs;
  co_await learnZone(s);
  if (!s->zone) co_return programs;
  co_return XtreamMapping::epgListings(json, streamId, s->zone);
}

QCoro::Task<boost::json::object> loginOnce(StatePtr s) {
  const XtreamJson json = co_await fetch(s, QueryParams(), false, kListTries);
  if (!json.isObject()) throw NetworkException(kLoginUnexpected, ErrorKind::panelUnavailable);
  boost::json::object answer = std::move(json.toValue().as_object());
  acceptLoginAnswer(*s, answer);
  co_return answer;
}

QCoro::Task<boost::json::object> loginImpl(StatePtr s) {
  const QString before = s->effectiveHost;
  const QString given = s->base();
  std::exception_ptr lastError;
  // What went wrong with the address the viewer gave says more than the guesses around it.
  std::exception_ptr givenError;
  for (const QString& candidate : PlaylistUrlResolver::loginHostCandidates(given)) {
    s->effectiveHost = candidate;
    try {
      co_return co_await loginOnce(s);
    } catch (const AuthException&) {
      throw;  // the candidate that refused stays in use
    } catch (...) {
      lastError = std::current_exception();
      if (candidate == given) givenError = lastError;
    }
    if (s->cancelled()) s->effectiveHost = before;
    s->ensureAlive();
  }
  if (givenError) lastError = givenError;

  auto relayed = co_await viaProxy(s, QueryParams());
  s->ensureAlive();
  if (relayed) {
    // The candidates all failed: the relayed answer decides, from the address used before.
    s->effectiveHost = before;
    const XtreamJson json = XtreamJson::fromValue(*relayed);
    if (json.isObject()) {
      boost::json::object answer = std::move(json.toValue().as_object());
      acceptLoginAnswer(*s, answer);
      co_return answer;
    }
  }
  s->effectiveHost = before;
  if (lastError) {
    try {
      std::rethrow_exception(lastError);
    } catch (const AppException&) {
      throw;
    } catch (...) {
      // Not one of the app's failures: the time-out below stands for it.
    }
  }
  throw NetworkException(kTimedOut, ErrorKind::timeout);
}

}  // namespace

NetworkException panelFailure(const HttpException& e, const QString& fallback) {
  const ErrorKind kind = e.errorKind();
  if (e.isTimeout()) return NetworkException(kTimedOut, ErrorKind::timeout);
  if (e.kind() == HttpFailureKind::ConnectionError) {
    // A connection lost after the answer began cut the answer short; it did not fail to connect.
    if (kind == ErrorKind::cutShort) return NetworkException(e.message(), kind);
    return NetworkException(kCannotReach, kind);
  }
  if (e.kind() == HttpFailureKind::BadResponse && e.response() && e.response()->status != 0) {
    const int status = e.response()->status;
    return NetworkException(panelHttpMessage(status), panelStatusKind(status),
                            ErrorFacts{e.response()->url.host(), status, 0});
  }
  return NetworkException(e.message().isEmpty() ? fallback : e.message(), kind);
}

void applyXtreamHttpClient(HttpClient& client) {
  HttpOptions& o = client.options();
  o.connectTimeout = 25s;
  // An endless or giant answer must not take the memory or the time of the whole app.
  o.maxAnswerBytes = kMaxPanelAnswerBytes;
  o.totalTimeout = kMaxPanelDownload;
  // Providers hand out https links that send the player on to the panel's plain http port.
  o.followDowngradeRedirects = true;
  bool replaced = false;
  for (auto& [name, value] : o.headers) {
    if (name.compare("User-Agent", Qt::CaseInsensitive) == 0) {
      value = kPanelUserAgent;
      replaced = true;
    }
  }
  if (!replaced) o.headers.append({QByteArrayLiteral("User-Agent"), kPanelUserAgent});
}

XtreamClient::XtreamClient(QString host, QString username, QString password,
                           XtreamRelay xtreamRelay)
    : state_(std::make_shared<State>()) {
  state_->host = std::move(host);
  state_->username = std::move(username);
  state_->password = std::move(password);
  state_->relay = std::move(xtreamRelay);
  state_->effectiveHost = state_->host;

  applyXtreamHttpClient(state_->http);
  HttpOptions& o = state_->http.options();
  o.connectTimeout = 25s;
  o.receiveTimeout = 300s;
  o.sendTimeout = 45s;
  o.followRedirects = true;
  o.maxRedirects = 5;
  o.headers.append(
      {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json, text/plain, */*")});
}

XtreamClient::~XtreamClient() { state_->disposed = true; }

const QString& XtreamClient::host() const { return state_->host; }
const QString& XtreamClient::username() const { return state_->username; }
const QString& XtreamClient::password() const { return state_->password; }
QString XtreamClient::effectiveBase() const { return state_->base(); }
void XtreamClient::setCancelToken(std::shared_ptr<HttpCancelToken> token) {
  state_->cancel = std::move(token);
}
std::optional<QTimeZone> XtreamClient::panelZone() const { return state_->zone; }
QCoro::Task<void> XtreamClient::learnPanelZone() { return learnZone(state_); }
HttpOptions& XtreamClient::httpOptions() { return state_->http.options(); }

QCoro::Task<boost::json::object> XtreamClient::login() { return loginImpl(state_); }

QCoro::Task<QList<Category>> XtreamClient::getLiveCategories() {
  PanelAnswer answer = co_await getAction(state_, QStringLiteral("get_live_categories"));
  co_return co_await mapList(std::move(answer),
                    [](auto in) { return XtreamMapping::categories(std::move(in), true); });
}

QCoro::Task<QList<MediaItem>> XtreamClient::getLiveStreams() {
  PanelAnswer answer = co_await getAction(state_, QStringLiteral("get_live_streams"));
  co_return co_await mapList(std::move(answer),
                    [](auto in) { return XtreamMapping::liveStreams(std::move(in)); });
}

QCoro::Task<QList<Category>> XtreamClient::getVodCategories() {
  PanelAnswer answer = co_await getAction(state_, QStringLiteral("get_vod_categories"));
  co_return co_await mapList(std::move(answer),
                    [](auto in) { return XtreamMapping::categories(std::move(in), false); });
}

QCoro::Task<QList<MediaItem>> XtreamClient::getVodStreams() {
  PanelAnswer answer = co_await getAction(state_, QStringLiteral("get_vod_streams"));
  co_return co_await mapList(std::move(answer),
                    [](auto in) { return XtreamMapping::vodStreams(std::move(in)); });
}

QCoro::Task<QList<Category>> XtreamClient::getSeriesCategories() {
  PanelAnswer answer = co_await getAction(state_, QStringLiteral("get_series_categories"));
  co_return co_await mapList(std::move(answer),
                    [](auto in) { return XtreamMapping::categories(std::move(in), false); });
}

QCoro::Task<QList<MediaItem>> XtreamClient::getSeries() {
  PanelAnswer answer = co_await getAction(state_, QStringLiteral("get_series"));
  co_return co_await mapList(std::move(answer),
                    [](auto in) { return XtreamMapping::series(std::move(in)); });
}

QCoro::Task<SeriesInfo> XtreamClient::getSeriesInfo(MediaItem series) {
  const XtreamJson json =
      co_await fetch(state_,
                     actionParams(QStringLiteral("get_series_info"), QStringLiteral("series_id"),
                                  series.streamId.value_or(QString())),
                     false, 1);
  co_return XtreamMapping::seriesInfo(json, series);
}

QCoro::Task<MediaItem> XtreamClient::getVodInfo(MediaItem movie) {
  const XtreamJson json =
      co_await fetch(state_,
                     actionParams(QStringLiteral("get_vod_info"), QStringLiteral("vod_id"),
                                  movie.streamId.value_or(QString())),
                     false, 1);
  co_return XtreamMapping::vodInfo(json, movie);
}

QCoro::Task<QList<EpgProgram>> XtreamClient::getShortEpg(QString streamId, int limit) {
  auto s = state_;
  try {
    XtreamJson json =
        co_await fetch(s,
                       actionParams(QStringLiteral("get_short_epg"), QStringLiteral("stream_id"),
                                    streamId, QStringLiteral("limit"), QString::number(limit)),
                       false, 1);
    co_return co_await guideOf(s, std::move(json), streamId);
  } catch (...) {
    // The guide is optional: no answer means no programmes.
  }
  co_return QList<EpgProgram>{};
}

QCoro::Task<QList<EpgProgram>> XtreamClient::getSimpleDataTable(QString streamId) {
  auto s = state_;
  try {
    XtreamJson json = co_await fetch(s,
                                     actionParams(QStringLiteral("get_simple_data_table"),
                                                  QStringLiteral("stream_id"), streamId),
                                     false, 1);
    QList<EpgProgram> programs = co_await guideOf(s, std::move(json), streamId);
    if (!programs.isEmpty()) co_return programs;
  } catch (...) {
    // Many panels lack this action; the short guide with a long limit stands in.
  }
  if (s->disposed) co_return QList<EpgProgram>{};
  co_return co_await getShortEpg(streamId, 80);
}

QString XtreamClient::encSeg(const QString& text) {
  QString out = encodeUriComponent(text);
  out.replace(QLatin1Char('.'), QLatin1String("%2E"));
  out.replace(QLatin1Char('*'), QLatin1String("%2A"));
  return out;
}

namespace {

QString streamPath(const XtreamClient::State& s, const QString& kind, const QString& id,
                   const QString& ext) {
  if (s.password.isEmpty()) throw PlaybackException(QStringLiteral("No stream URL"));
  return s.base() + QLatin1Char('/') + kind + QLatin1Char('/') + XtreamClient::encSeg(s.username) +
         QLatin1Char('/') + pathSafe(s.password) + QLatin1Char('/') + pathSafe(id) +
         QLatin1Char('.') + ext;
}

}  // namespace

QString XtreamClient::liveUrl(const QString& streamId, StreamFormat format) const {
  return streamPath(*state_, QStringLiteral("live"), streamId,
                    format == StreamFormat::m3u8 ? QStringLiteral("m3u8") : QStringLiteral("ts"));
}

QString XtreamClient::vodUrl(const QString& streamId, const QString& containerExtension) const {
  return streamPath(*state_, QStringLiteral("movie"), streamId, extensionOf(containerExtension));
}

QString XtreamClient::seriesUrl(const QString& episodeId, const QString& containerExtension) const {
  return streamPath(*state_, QStringLiteral("series"), episodeId, extensionOf(containerExtension));
}

QString XtreamClient::catchUpUrl(int minutes, const DateTime& start,
                                 const QString& streamId) const {
  const State& s = *state_;
  if (s.password.isEmpty()) throw PlaybackException(QStringLiteral("No stream URL"));
  const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  QDate day(start.year(), start.month(), start.day());
  QTime time(start.hour(), start.minute());
  if (s.zone) {
    const QDateTime there = QDateTime::fromMSecsSinceEpoch(start.millisecondsSinceEpoch(), *s.zone);
    day = there.date();
    time = there.time();
  }
  const QString date = QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0')) +
                       two(day.month()) + two(day.day()) + QLatin1Char(':') + two(time.hour()) +
                       QLatin1Char('-') + two(time.minute());
  return s.base() + QStringLiteral("/timeshift/") + encSeg(s.username) + QLatin1Char('/') +
         pathSafe(s.password) + QLatin1Char('/') + QString::number(minutes) + QLatin1Char('/') +
         date + QLatin1Char('/') + pathSafe(streamId) + QStringLiteral(".ts");
}

XtreamPanelStatus parseXtreamPanelExpiry(const boost::json::object& loginAnswer) {
  const auto* user = objectAt(loginAnswer, "user_info");
  if (!user) return {};
  const boost::json::value* raw = user->if_contains("exp_date");
  if (!raw) raw = user->if_contains("expire_date");
  const QString text = trimText(XtreamMapping::textOf(raw).value_or(QString()));
  if (text.isEmpty()) return {};
  const QString lower = lowerText(text);
  if (lower.contains(QLatin1String("unlimited")) || lower == QLatin1String("null") ||
      lower == QLatin1String("0") || lower == QLatin1String("-1")) {
    return {std::nullopt, true};
  }
  if (const auto n = XtreamMapping::integerOf(text)) {
    try {
      if (*n > 1'000'000'000'000LL) return {DateTime::fromMillisecondsSinceEpoch(*n, true), false};
      if (*n > 1'000'000'000LL)
        return {DateTime::fromMillisecondsSinceEpoch(*n * 1000, true), false};
    } catch (const std::out_of_range&) {
      return {};  // no calendar holds it
    }
  }
  if (const auto date = DateTime::tryParse(text)) return {date->toUtc(), false};
  return {};
}

}  // namespace orvane
