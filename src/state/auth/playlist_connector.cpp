#include "state/auth/playlist_connector.h"

#include <QCoroSignal>
#include <QUrl>
#include <QUuid>

#include "core/errors/error_text.h"
#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/utils/guarded_task.h"
#include "core/utils/text_rules.h"
#include "data/auth/backend_xtream_relay.h"
#include "data/catalog/m3u_parser.h"
#include "data/catalog/xtream_client.h"
#include "catalog/adult_content.h"
#include "storage/box_exception.h"
#include "storage/catalog_cache.h"
#include "state/async_value.h"
#include "state/catalog_controller.h"
#include "state/playlists_controller.h"
#include "storage/profile_store.h"

namespace orvane {

namespace {

using std::chrono::seconds;

constexpr seconds kLoginBound{22};
const char* const kUnresolved = "Could not resolve short URL";
const char* const kRequired = "Server URL, username and password are required";
const char* const kTimedOut = "Connection timed out. Check server URL and network.";

// An IPv6 host with a zone is refused before anyone is asked, on every form alike: the device
// would reach it only through an interface it names, and the backend not at all.
void refuseZonedHosts(std::initializer_list<QString> addresses) {
  for (const QString& address : addresses) PlaylistUrlResolver::refuseZonedHost(address);
}

bool isZonedFailure(const AppException& e) { return e.kind() == ErrorKind::zonedAddress; }

bool isUsable(const ResolvedPlaylistUrl& r) {
  return !r.host.isEmpty() && !PlaylistUrlResolver::isShortenerHost(r.host);
}

QString firstNonEmpty(std::initializer_list<QString> texts) {
  for (const QString& t : texts)
    if (!t.isEmpty()) return t;
  return {};
}

// The device's own resolution; any failure is no result, but a link that leads to a host with a
// zone is refused as such.
QCoro::Task<std::optional<ResolvedPlaylistUrl>> resolveLocally(QString link) {
  PlaylistUrlResolver resolver;
  try {
    ResolvedPlaylistUrl r = co_await resolver.resolveXtreamOrM3u(link);
    co_return r;
  } catch (const AppException& e) {
    if (isZonedFailure(e)) throw;
    co_return std::nullopt;
  } catch (...) {
    co_return std::nullopt;
  }
}

// The backend's host resolver; only a base that is not itself a short link counts.
QCoro::Task<std::optional<ResolvedPlaylistUrl>> resolveRemotely(QString link,
                                                                std::shared_ptr<BackendApi> backend) {
  if (!backend) co_return std::nullopt;
  try {
    const ResolvedHost answer = co_await backend->resolveHost(link);
    if (answer.host.isEmpty() || PlaylistUrlResolver::isShortenerHost(answer.host))
      co_return std::nullopt;
    refuseZonedHosts({answer.host});
    const QString password = firstNonEmpty(
        {answer.password, PlaylistUrlResolver::queryParam(link, QStringLiteral("password"))});
    const QString username = firstNonEmpty(
        {answer.username, PlaylistUrlResolver::queryParam(link, QStringLiteral("username"))});
    co_return PlaylistUrlResolver::fromResolved(answer.host, password, username);
  } catch (const AppException& e) {
    if (isZonedFailure(e)) throw;
    co_return std::nullopt;
  } catch (...) {
    co_return std::nullopt;
  }
}

PlaylistProfile newProfile(PlaylistType type, const QString& name, Clock& clock) {
  PlaylistProfile p;
  p.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  p.name = name;
  p.type = type;
  p.createdAt = clock.now();
  return p;
}

QString nameOr(const QString& given, const char* fallback) {
  const QString trimmed = trimText(given);
  return trimmed.isEmpty() ? QString::fromLatin1(fallback) : trimmed;
}

// One login against the bound: whichever settles first is the outcome; the other is dropped.
class LoginRace : public QObject {
  Q_OBJECT
 public:
  bool settled = false;
  bool timedOut = false;
  std::exception_ptr error;

  void settle() {
    settled = true;
    Q_EMIT done();
  }

 Q_SIGNALS:
  void done();
};

QCoro::Task<void> runLogin(std::shared_ptr<XtreamClient> client, QPointer<LoginRace> race) {
  try {
    co_await client->login();
    if (race && !race->settled) race->settle();
  } catch (...) {
    if (race && !race->settled) {
      race->error = std::current_exception();
      race->settle();
    }
  }
}

bool hasEntries(const CatalogSnapshot& s) {
  return !s.liveStreams.isEmpty() || !s.vodStreams.isEmpty() || !s.seriesList.isEmpty();
}

QCoro::Task<bool> exportHasEntries(QString url, std::shared_ptr<HttpCancelToken> cancel) {
  try {
    M3uParser parser;
    const CatalogSnapshot s = co_await parser.fromUrl(url, std::move(cancel));
    co_return hasEntries(s);
  } catch (...) {
    co_return false;
  }
}

bool isAppFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppException&) {
    return true;
  } catch (...) {
    return false;
  }
}

bool isHardAuth(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AuthException& e) {
    return isHardXtreamAuthFailure(e);
  } catch (...) {
    return false;
  }
}

// ---- The connect operations, on a copy of the connector's dependencies.

using Deps = PlaylistConnector::Deps;

bool alive(const ConnectTarget& target) { return !target.form.isNull(); }

bool cancelled(const std::shared_ptr<HttpCancelToken>& token) {
  return token && token->isCancelled();
}

const char* const kBoundReason = "connect bound";

// One connect raced against its cancel token: the viewer's cancel or the bound end it at once,
// whatever step it is in; the work left behind stores nothing (it checks the token first).
class ConnectRace : public QObject {
  Q_OBJECT
 public:
  bool settled = false;
  bool cancelled = false;
  std::exception_ptr error;

  void settle(std::exception_ptr failure, bool byCancel) {
    if (settled) return;
    settled = true;
    cancelled = byCancel;
    error = std::move(failure);
    Q_EMIT done();
  }

 Q_SIGNALS:
  void done();
};

QCoro::Task<void> runRacing(QCoro::Task<void> work, QPointer<ConnectRace> race) {
  try {
    co_await std::move(work);
    if (race) race->settle(nullptr, false);
  } catch (...) {
    if (race) race->settle(std::current_exception(), false);
  }
}

// The host a connect names when it runs out of time.
QString hostOfAddress(const QString& address) {
  return QUrl(PlaylistUrlResolver::forceHttp(trimText(address))).host();
}

// Hears that a connect's download received bytes.
using ProgressNote = std::function<void()>;

// When a connect runs out of time: `connectBound` after its start or its download's last bytes,
// and at the latest `downloadBound` after its start.
class ConnectWatch {
 public:
  ConnectWatch(const Deps& deps, std::shared_ptr<HttpCancelToken> token, QObject* context)
      : clock_(*deps.clock),
        silence_(deps.connectBound),
        cap_(std::max(deps.connectBound, deps.downloadBound)),
        token_(std::move(token)),
        context_(context),
        start_(clock_.now()),
        last_(start_) {
    arm(silence_);
  }

  void progressed() { last_ = clock_.now(); }
  // The bound that ended the connect, in whole seconds.
  int boundSeconds() const { return int((hitCap_ ? cap_ : silence_).count() / 1000); }
  // Whether the download was still arriving when the overall bound ended it.
  bool hitCap() const { return hitCap_; }

 private:
  void arm(std::chrono::milliseconds after) {
    clock_.callLater(after, context_, [this] { check(); });
  }
  void check() {
    const qint64 now = clock_.now().millisecondsSinceEpoch();
    const auto silent = std::chrono::milliseconds(now - last_.millisecondsSinceEpoch());
    const auto running = std::chrono::milliseconds(now - start_.millisecondsSinceEpoch());
    if (silent < silence_ && running < cap_) {
      arm(std::min(silence_ - silent, cap_ - running));
      return;
    }
    hitCap_ = silent < silence_;
    token_->cancel(QString::fromLatin1(kBoundReason));
  }

  Clock& clock_;
  std::chrono::milliseconds silence_;
  std::chrono::milliseconds cap_;
  std::shared_ptr<HttpCancelToken> token_;
  QObject* context_;
  DateTime start_;
  DateTime last_;
  bool hitCap_ = false;
};

QCoro::Task<void> runBounded(Deps deps, ConnectTarget target, QString host,
                             std::function<QCoro::Task<void>(ConnectTarget, ProgressNote)> work) {
  if (!target.cancel) target.cancel = std::make_shared<HttpCancelToken>();
  const std::shared_ptr<HttpCancelToken> token = target.cancel;
  auto race = std::make_unique<ConnectRace>();
  QPointer<ConnectRace> guard(race.get());
  // Lives with the race, whose end stops its timers; the work may outlive both.
  const auto watch = std::make_shared<ConnectWatch>(deps, token, race.get());
  const ProgressNote progressed = [weak = std::weak_ptr<ConnectWatch>(watch)] {
    if (const auto held = weak.lock()) held->progressed();
  };
  QObject::connect(token.get(), &HttpCancelToken::cancelled, race.get(), [guard] {
    if (guard) guard->settle(nullptr, true);
  });
  if (token->isCancelled()) race->settle(nullptr, true);
  runRacing(work(target, progressed), guard);
  if (!race->settled) co_await qCoro(race.get(), &ConnectRace::done);
  if (race->cancelled) {
    if (token->reason() == QLatin1String(kBoundReason)) {
      const int seconds = watch->boundSeconds();
      // A server still sending is answering: what ran out is the time a download may take.
      if (watch->hitCap()) {
        throw NetworkException(QStringLiteral("The download from %1 was still running after %2 s")
                                   .arg(host.isEmpty() ? QStringLiteral("the server") : host)
                                   .arg(seconds),
                               ErrorKind::downloadPastBound, ErrorFacts{host, 0, seconds});
      }
      throw NetworkException(QStringLiteral("No answer from %1 within %2 s")
                                 .arg(host.isEmpty() ? QStringLiteral("the server") : host)
                                 .arg(seconds),
                             ErrorKind::panelNotAnswering, ErrorFacts{host, 0, seconds});
    }
    throw NetworkException(QStringLiteral("The connect was cancelled"), ErrorKind::cancelled);
  }
  if (race->error) std::rethrow_exception(race->error);
}

QCoro::Task<void> bindActiveAndRefreshWith(Deps deps) {
  const std::optional<QString> active = deps.storage->profiles().activePlaylistId();
  if (!active || !deps.catalog) co_return;
  co_await deps.catalog->bindPlaylist(*active);
  if (deps.catalog) fireAndForget(deps.catalog->forceRefresh(), "refreshing the catalogue");
}

// The names the app gives when the viewer gives none.
bool isDefaultName(const QString& name) {
  const QString trimmed = trimText(name);
  return trimmed.isEmpty() || trimmed == u"Xtream" || trimmed == u"M3U" || trimmed == u"M3U File";
}

// A profile's kind and name change only when the viewer changes them: a default name never
// renames the stored profile of the same source that the new one merges into.
QCoro::Task<void> keepStoredName(Deps deps, PlaylistProfile& profile) {
  if (!isDefaultName(profile.name) || !deps.storage) co_return;
  const QList<PlaylistProfile> stored = co_await deps.storage->profiles().loadPlaylists();
  for (const PlaylistProfile& p : stored) {
    if (!p.sameSourceAs(profile)) continue;
    if (!trimText(p.name).isEmpty()) profile.name = p.name;
    co_return;
  }
}

ParseException noEntries() {
  return ParseException(QStringLiteral("The playlist holds no entries"), ErrorKind::notPlaylist);
}

// A playlist address's catalogue, fetched before anything is stored: one with no entry (an empty
// answer, a header alone) holds no playlist. Fetched directly, else through the backend's relay
// as the catalogue load does; the direct failure is the one told.
QCoro::Task<CatalogSnapshot> playlistWithEntries(Deps deps, QString url,
                                                 std::shared_ptr<HttpCancelToken> cancel,
                                                 ProgressNote progressed) {
  std::exception_ptr failure;
  try {
    M3uParser parser;
    CatalogSnapshot direct = co_await parser.fromUrl(url, cancel, progressed);
    // The server's part is done: what follows is the device's own work, not a silence.
    if (progressed) progressed();
    if (hasEntries(direct)) co_return direct;
    failure = std::make_exception_ptr(noEntries());
  } catch (...) {
    failure = std::current_exception();
  }
  if (deps.backend && !cancelled(cancel)) {
    try {
      const QString text = co_await deps.backend->fetchPlaylistViaProxy(url);
      M3uParser parser;
      CatalogSnapshot relayed = parser.parse(text);
      if (hasEntries(relayed)) co_return relayed;
    } catch (...) {
      // The relay is a second chance only: the direct failure says what is wrong.
    }
  }
  std::rethrow_exception(failure);
}

// Whether a playlist address is checked for entries before it is stored. A panel link with its
// credentials is not: the catalogue load reaches the panel behind it when its export fails.
bool checkedBeforeStoring(const PlaylistProfile& profile) {
  return profile.type == PlaylistType::m3uUrl &&
         !PlaylistUrlResolver::looksLikeXtreamPortal(profile.m3uUrl.value_or(QString()));
}

// Keeps the catalogue a connect has already read as the profile's stored one, so that the
// profile opens with it at once and nothing is fetched twice. False when it could not be saved:
// the catalogue is then loaded as usual.
QCoro::Task<bool> keepChecked(Deps deps, QString id, CatalogSnapshot checked) {
  CatalogSnapshot catalog = adultLastCatalog(std::move(checked));
  catalog.playlistId = id;
  try {
    co_await deps.storage->catalogCache().saveCatalog(std::move(catalog));
  } catch (const BoxException&) {
    co_return false;
  }
  co_return true;
}

// `checked`: the catalogue the connect read from the source before storing (a playlist address
// or file), kept as the profile's, which then needs no refresh.
QCoro::Task<void> storeAndOpenWith(Deps deps, PlaylistProfile profile, ConnectTarget target,
                                   std::optional<CatalogSnapshot> checked = std::nullopt) {
  refuseZonedHosts({profile.host.value_or(QString()), profile.m3uUrl.value_or(QString())});
  if (!deps.playlists || !deps.catalog) co_return;
  co_await keepStoredName(deps, profile);
  if (!deps.playlists || !deps.catalog) co_return;
  // A connect the viewer cancelled, or that ran out of time, stores nothing.
  if (cancelled(target.cancel))
    throw NetworkException(QStringLiteral("The connect was cancelled"), ErrorKind::cancelled);
  co_await deps.playlists->add(profile);
  const QString id = deps.storage->profiles().activePlaylistId().value_or(profile.id);
  bool kept = false;
  if (checked) kept = co_await keepChecked(deps, id, std::move(*checked));
  if (!deps.catalog) co_return;
  // A profile already bound (the same source added again) keeps showing what it showed: only a
  // refresh brings the new catalogue in.
  if (deps.catalog->boundPlaylistId() == id) kept = false;
  co_await guarded(target.form.data(), deps.catalog->bindPlaylist(id));
  if (!deps.catalog) co_return;
  if (target.goHome) target.goHome();
  if (!kept) fireAndForget(deps.catalog->forceRefresh(), "refreshing the catalogue");
}

QCoro::Task<void> connectXtreamWith(Deps deps, XtreamFormFields fields,
                                    std::function<void(const XtreamFormFields&)> write,
                                    ConnectTarget target) {
  refuseZonedHosts({fields.host});
  const auto publish = [&] {
    if (alive(target) && write && !cancelled(target.cancel)) write(fields);
  };
  QString user = trimText(fields.username);
  QString pass = trimText(fields.password);
  QString link = PlaylistUrlResolver::forceHttp(trimText(fields.host));
  if (link.contains(u"get.php") || PlaylistUrlResolver::isShortener(link) ||
      link.contains(u"username=")) {
    const ResolvedPlaylistUrl r = co_await resolvePlaylistWithFallback(link, deps.backend);
    link = PlaylistUrlResolver::normalizeXtreamHost(r.host);
    if (!r.username.isEmpty()) user = fields.username = r.username;
    if (!r.password.isEmpty()) pass = fields.password = r.password;
    fields.host = link;
    publish();
  }
  const QString base = PlaylistUrlResolver::normalizeXtreamHost(link);
  fields.host = base;
  publish();
  XtreamLoginRequest request;
  request.backend = deps.backend;
  request.server = base;
  request.fallbackM3uUrl = PlaylistUrlResolver::fromResolved(base, pass, user).m3uUrl;
  request.name = fields.name;
  request.password = pass;
  request.username = user;
  request.cancel = target.cancel;
  request.onFallBack = target.fellBack;
  const PlaylistProfile profile = co_await xtreamProfileAfterLogin(request, *deps.clock);
  fields.host = profile.host.value_or(base);
  publish();
  co_await storeAndOpenWith(deps, profile, target);
}

QCoro::Task<void> connectM3uUrlWith(Deps deps, M3uUrlFormFields fields,
                                    std::function<void(const M3uUrlFormFields&)> write,
                                    ConnectTarget target, ProgressNote progressed) {
  refuseZonedHosts({fields.url});
  QString link = PlaylistUrlResolver::forceHttp(trimText(fields.url));
  if (PlaylistUrlResolver::looksLikeXtreamPortal(link) || PlaylistUrlResolver::isShortener(link) ||
      link.contains(u"get.php")) {
    const ResolvedPlaylistUrl r = co_await resolvePlaylistWithFallback(link, deps.backend);
    if (!r.username.isEmpty() && !r.password.isEmpty() && isUsable(r)) {
      XtreamLoginRequest request;
      request.backend = deps.backend;
      request.server = PlaylistUrlResolver::normalizeXtreamHost(r.host);
      request.fallbackM3uUrl = r.m3uUrl;
      request.name = isBlankText(fields.name) ? QStringLiteral("Xtream") : fields.name;
      request.password = r.password;
      request.username = r.username;
      request.cancel = target.cancel;
      request.onFallBack = target.fellBack;
      const PlaylistProfile profile = co_await xtreamProfileAfterLogin(request, *deps.clock);
      co_await storeAndOpenWith(deps, profile, target);
      co_return;
    }
    link = r.m3uUrl.isEmpty() ? r.host : r.m3uUrl;
    fields.url = link;
    if (alive(target) && write && !cancelled(target.cancel)) write(fields);
  }
  PlaylistProfile profile = newProfile(PlaylistType::m3uUrl, nameOr(fields.name, "M3U"), *deps.clock);
  profile.m3uUrl = link;
  std::optional<CatalogSnapshot> checked;
  if (checkedBeforeStoring(profile))
    checked = co_await playlistWithEntries(deps, link, target.cancel, std::move(progressed));
  co_await storeAndOpenWith(deps, profile, target, std::move(checked));
}

QCoro::Task<void> connectM3uFileWith(Deps deps, QString path, ConnectTarget target) {
  // Read before anything is stored: a file with no entry is no playlist.
  M3uParser parser;
  CatalogSnapshot read = co_await parser.fromFile(path);
  if (!hasEntries(read))
    throw ParseException(QStringLiteral("The playlist file holds no entries"),
                         ErrorKind::notPlaylist);
  PlaylistProfile profile = newProfile(PlaylistType::m3uFile, nameOr({}, "M3U File"), *deps.clock);
  profile.m3uPath = path;
  co_await storeAndOpenWith(deps, std::move(profile), std::move(target), std::move(read));
}

// A profile made elsewhere (the phone portal): a playlist address is fetched first, and one with
// no entry is refused before anything is stored.
QCoro::Task<void> storeCheckedWith(Deps deps, PlaylistProfile profile, ConnectTarget target,
                                   ProgressNote progressed) {
  refuseZonedHosts({profile.host.value_or(QString()), profile.m3uUrl.value_or(QString())});
  std::optional<CatalogSnapshot> checked;
  if (checkedBeforeStoring(profile))
    checked = co_await playlistWithEntries(deps, profile.m3uUrl.value_or(QString()), target.cancel,
                                           std::move(progressed));
  co_await storeAndOpenWith(deps, std::move(profile), std::move(target), std::move(checked));
}

QCoro::Task<void> selectProfileWith(Deps deps, QString id, ConnectTarget target) {
  if (!deps.playlists || !deps.catalog) co_return;
  co_await deps.playlists->setActive(id);
  if (!deps.catalog) co_return;
  co_await guarded(target.form.data(), deps.catalog->bindPlaylist(id));
  if (!deps.catalog) co_return;
  if (target.goHome) target.goHome();
  const CatalogSnapshot* shown = deps.catalog->state().valueOrNull();
  if (shown && !shown->liveStreams.isEmpty()) {
    fireAndForget(deps.catalog->forceRefresh(), "refreshing the catalogue");
  } else {
    co_await deps.catalog->forceRefresh();
  }
}

// Runs a change of the stored list; the catalogue still shows the profile that was active until
// it follows the one active after the change.
QCoro::Task<void> changeThenFollowActive(Deps deps,
                                         std::function<QCoro::Task<void>(PlaylistsController&)> change) {
  if (!deps.playlists) co_return;
  const std::optional<QString> before = deps.storage->profiles().activePlaylistId();
  co_await change(*deps.playlists);
  if (deps.storage->profiles().activePlaylistId() != before)
    co_await bindActiveAndRefreshWith(deps);
}

}  // namespace

QCoro::Task<ResolvedPlaylistUrl> resolvePlaylistWithFallback(QString link,
                                                             std::shared_ptr<BackendApi> backend) {
  std::optional<ResolvedPlaylistUrl> local;
  if (PlaylistUrlResolver::isShortener(link)) {
    std::optional<ResolvedPlaylistUrl> remote = co_await resolveRemotely(link, backend);
    if (remote && isUsable(*remote)) co_return *remote;
    local = co_await resolveLocally(link);
  } else {
    local = co_await resolveLocally(link);
    if (local && isUsable(*local)) co_return *local;
    std::optional<ResolvedPlaylistUrl> remote = co_await resolveRemotely(link, backend);
    if (remote && isUsable(*remote)) {
      const QString password = firstNonEmpty(
          {remote->password, local ? local->password
                                   : PlaylistUrlResolver::queryParam(link, QStringLiteral("password"))});
      const QString username = firstNonEmpty(
          {remote->username, local ? local->username
                                   : PlaylistUrlResolver::queryParam(link, QStringLiteral("username"))});
      co_return PlaylistUrlResolver::fromResolved(remote->host, password, username);
    }
  }
  if (local && isUsable(*local)) co_return *local;
  if (local && local->host.isEmpty() && (!local->username.isEmpty() || !local->password.isEmpty())) {
    std::optional<ResolvedPlaylistUrl> again = co_await resolveRemotely(link, backend);
    if (again) {
      const QString password = firstNonEmpty({local->password, again->password});
      const QString username = firstNonEmpty({local->username, again->username});
      co_return PlaylistUrlResolver::fromResolved(again->host, password, username);
    }
  }
  throw NetworkException(QString::fromLatin1(kUnresolved), ErrorKind::shortUrlUnresolved);
}

QCoro::Task<PlaylistProfile> xtreamProfileAfterLogin(XtreamLoginRequest request, Clock& clock) {
  const QString base = PlaylistUrlResolver::normalizeXtreamHost(request.server);
  if (base.isEmpty())
    throw AuthException(QString::fromLatin1(kRequired), ErrorKind::credentialsRequired);
  if (PlaylistUrlResolver::isShortenerHost(base))
    throw NetworkException(QString::fromLatin1(kUnresolved), ErrorKind::shortUrlUnresolved);
  if (request.username.isEmpty() || request.password.isEmpty())
    throw AuthException(QString::fromLatin1(kRequired), ErrorKind::credentialsRequired);

  QString fallback = trimText(request.fallbackM3uUrl);
  if (fallback.isEmpty())
    fallback = PlaylistUrlResolver::fromResolved(base, request.password, request.username).m3uUrl;

  XtreamRelay relay;
  if (std::shared_ptr<BackendApi> backend = request.backend) {
    relay = backendXtreamRelay(backend);
  }
  auto client = std::make_shared<XtreamClient>(base, request.username, request.password, relay);
  // The login's own token: the connect's cancel reaches it, and a login that lost the race to
  // the bound is cancelled rather than left waiting on the panel with its client.
  const auto loginCancel = std::make_shared<HttpCancelToken>();
  if (const std::shared_ptr<HttpCancelToken>& outer = request.cancel) {
    if (outer->isCancelled()) loginCancel->cancel(outer->reason());
    QObject::connect(
        outer.get(), &HttpCancelToken::cancelled, loginCancel.get(),
        [login = loginCancel.get(), from = outer.get()] { login->cancel(from->reason()); });
  }
  client->setCancelToken(loginCancel);

  auto race = std::make_unique<LoginRace>();
  QPointer<LoginRace> guard(race.get());
  if (!fallback.isEmpty()) {
    clock.callLater(kLoginBound, race.get(), [guard, loginCancel] {
      if (guard && !guard->settled) {
        guard->timedOut = true;
        guard->settle();
        loginCancel->cancel(QStringLiteral("login bound"));
      }
    });
  }
  runLogin(client, guard);
  if (!race->settled) co_await qCoro(race.get(), &LoginRace::done);

  if (!race->timedOut && !race->error) {
    PlaylistProfile p = newProfile(PlaylistType::xtream, nameOr(request.name, "Xtream"), clock);
    p.host = client->effectiveBase();
    p.username = request.username;
    p.password = request.password;
    if (!fallback.isEmpty()) p.m3uUrl = fallback;
    co_return p;
  }

  const std::exception_ptr error = race->error;
  if (error && isHardAuth(error)) std::rethrow_exception(error);
  if (cancelled(request.cancel))
    throw NetworkException(QStringLiteral("The connect was cancelled"), ErrorKind::cancelled);
  bool exportAnswers = false;
  if (!fallback.isEmpty()) exportAnswers = co_await exportHasEntries(fallback, request.cancel);
  if (exportAnswers) {
    // Stored as the export says it is; the viewer is told the kind changed, and why.
    if (request.onFallBack) {
      request.onFallBack(error ? error
                               : std::make_exception_ptr(NetworkException(
                                     QString::fromLatin1(kTimedOut), ErrorKind::timeout)));
    }
    PlaylistProfile p = newProfile(PlaylistType::m3uUrl, nameOr(request.name, "M3U"), clock);
    p.host = base;
    p.username = request.username;
    p.password = request.password;
    p.m3uUrl = fallback;
    co_return p;
  }
  if (error && isAppFailure(error)) std::rethrow_exception(error);
  throw NetworkException(QString::fromLatin1(kTimedOut), ErrorKind::timeout);
}

bool isHardXtreamAuthFailure(const AuthException& error) {
  return error.kind() == ErrorKind::wrongCredentials;
}

QString mapPlaylistConnectError(const std::exception_ptr& error, const L10n& l10n) {
  return describeError(error, l10n).headline;
}

QCoro::Task<void> PlaylistConnector::connectXtream(
    XtreamFormFields fields, std::function<void(const XtreamFormFields&)> writeFields,
    ConnectTarget target) const {
  const QString host = hostOfAddress(fields.host);
  const Deps deps = deps_;
  return runBounded(deps_, std::move(target), host,
                    [deps, fields, writeFields](ConnectTarget t, ProgressNote) {
                      return connectXtreamWith(deps, fields, writeFields, std::move(t));
                    });
}

QCoro::Task<void> PlaylistConnector::connectM3uUrl(
    M3uUrlFormFields fields, std::function<void(const M3uUrlFormFields&)> writeFields,
    ConnectTarget target) const {
  const QString host = hostOfAddress(fields.url);
  const Deps deps = deps_;
  return runBounded(deps_, std::move(target), host,
                    [deps, fields, writeFields](ConnectTarget t, ProgressNote progressed) {
                      return connectM3uUrlWith(deps, fields, writeFields, std::move(t),
                                               std::move(progressed));
                    });
}

QCoro::Task<void> PlaylistConnector::connectM3uFile(QString path, ConnectTarget target) const {
  return connectM3uFileWith(deps_, std::move(path), std::move(target));
}

QCoro::Task<void> PlaylistConnector::storeAndOpen(PlaylistProfile profile,
                                                  ConnectTarget target) const {
  if (!checkedBeforeStoring(profile))
    return storeAndOpenWith(deps_, std::move(profile), std::move(target));
  const QString host = hostOfAddress(profile.m3uUrl.value_or(QString()));
  const Deps deps = deps_;
  return runBounded(deps_, std::move(target), host,
                    [deps, profile](ConnectTarget t, ProgressNote progressed) {
                      return storeCheckedWith(deps, profile, std::move(t), std::move(progressed));
                    });
}

QCoro::Task<void> PlaylistConnector::selectProfile(QString id, ConnectTarget target) const {
  return selectProfileWith(deps_, std::move(id), std::move(target));
}

QCoro::Task<void> PlaylistConnector::removeProfile(QString id) const {
  return changeThenFollowActive(
      deps_, [id](PlaylistsController& playlists) { return playlists.remove(id); });
}

QCoro::Task<void> PlaylistConnector::restoreProfile(PlaylistProfile profile, qsizetype index,
                                                    bool wasActive) const {
  return changeThenFollowActive(deps_, [profile, index, wasActive](PlaylistsController& playlists) {
    return playlists.restore(profile, index, wasActive);
  });
}

QCoro::Task<void> PlaylistConnector::bindActiveAndRefresh() const {
  return bindActiveAndRefreshWith(deps_);
}

}  // namespace orvane

#include "playlist_connector.moc"
