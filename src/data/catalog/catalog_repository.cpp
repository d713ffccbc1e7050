#include "data/catalog/catalog_repository.h"

#include <QScopeGuard>
#include <QUrl>

#include <array>
#include <exception>

#include "catalog/adult_content.h"
#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/errors/playback_exception.h"
#include "core/utils/done_latch.h"
#include "core/utils/guarded_task.h"
#include "core/utils/http_client.h"
#include "core/utils/playlist_url_resolver.h"
#include "core/utils/text_rules.h"
#include "core/utils/web_address.h"
#include "data/catalog/catalog_repository_state.h"
#include "storage/app_storage.h"
#include "storage/box_exception.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"

namespace orvane {

using catalog_repository::StatePtr;
using catalog_repository::textOf;

namespace {

constexpr qint64 kFreshForUs = 21'600LL * 1'000'000;  // 6 hours

const QString kNoStreamUrl = QStringLiteral("No stream URL");
const QString kNoChannels =
    QStringLiteral("Login OK but no channels returned. Check panel permissions or URL.");
const QString kShortUrlUnresolved = QStringLiteral("Could not resolve short URL");
const QString kNoPanelAddress = QStringLiteral("Panel URL is missing");
const QString kM3uDownloadFailed = QStringLiteral("Failed to download M3U");

struct PanelLogin {
  QString username;
  QString password;
};

bool hasItems(const CatalogSnapshot& s) {
  return !s.liveStreams.isEmpty() || !s.vodStreams.isEmpty() || !s.seriesList.isEmpty();
}

// A host field that holds a whole pasted link rather than a panel address.
bool isPastedLink(const QString& host) {
  return PlaylistUrlResolver::isShortener(host) || host.contains(QLatin1String("get.php")) ||
         host.contains(QLatin1String("username="));
}

// Fills missing credentials from the first links that carry them.
PanelLogin credsFromLinks(const QStringList& links, QString password, QString username) {
  if (!username.isEmpty() && !password.isEmpty()) return {username, password};
  for (const QString& link : links) {
    const auto parsed = PlaylistUrlResolver::tryParseCredentials(link);
    if (!parsed) continue;
    if (username.isEmpty() && !parsed->username.isEmpty()) username = parsed->username;
    if (password.isEmpty() && !parsed->password.isEmpty()) password = parsed->password;
    if (!username.isEmpty() && !password.isEmpty()) break;
  }
  return {username, password};
}

// A plain host may still carry credentials in a query.
void takeHostCredentials(const QString& host, QString& username, QString& password) {
  QString text = trimText(host);
  if (!text.startsWith(QLatin1String("http"))) text.prepend(QLatin1String("http://"));
  if (!QUrl(text, QUrl::StrictMode).isValid()) return;
  const QString user = PlaylistUrlResolver::queryParam(text, QStringLiteral("username"));
  const QString pass = PlaylistUrlResolver::queryParam(text, QStringLiteral("password"));
  if (!user.isEmpty()) username = user;
  if (!pass.isEmpty()) password = pass;
}

QCoro::Task<ResolvedPlaylistUrl> resolveLink(QString link) {
  PlaylistUrlResolver resolver;
  co_return co_await resolver.resolveXtreamOrM3u(std::move(link));
}

// ---------------------------------------------------------------- cache questions

// Whether the two hold the same lists (copies of one snapshot).
bool sameLists(const CatalogSnapshot& a, const CatalogSnapshot& b) {
  return a.liveStreams.constData() == b.liveStreams.constData() &&
         a.vodStreams.constData() == b.vodStreams.constData() &&
         a.seriesList.constData() == b.seriesList.constData();
}

std::optional<CatalogSnapshot> acceptCached(CatalogCache& cache,
                                            std::optional<CatalogSnapshot> snapshot,
                                            const std::optional<QString>& playlistId) {
  if (!snapshot) return std::nullopt;
  if (playlistId && !playlistId->isEmpty() && snapshot->playlistId &&
      *snapshot->playlistId != *playlistId) {
    return std::nullopt;
  }
  // The snapshot read shares its lists with the cache's memory copy, so ordering it would copy
  // every entry, at every load, whenever the catalogue was stored in another order (written by
  // an older build or by other means). The memory copy itself is put in order instead, in place:
  // later loads share it as it is.
  bool shared = false;
  {
    const std::optional<CatalogSnapshot> kept = cache.loadCatalog(playlistId);
    shared = kept && sameLists(*kept, *snapshot);
  }
  if (!shared) return adultLastCatalog(std::move(*snapshot));
  snapshot.reset();
  return cache.reorderMemoryCopy(
      [](CatalogSnapshot kept) { return adultLastCatalog(std::move(kept)); });
}

QCoro::Task<std::optional<CatalogSnapshot>> loadCachedAsyncOf(StatePtr s,
                                                              std::optional<QString> playlistId,
                                                              const QObject* owner = nullptr) {
  if (!playlistId) playlistId = s->storage->profiles().activePlaylistId();
  std::optional<CatalogSnapshot> stored =
      co_await s->storage->catalogCache().loadCatalogAsync(playlistId, owner);
  co_return acceptCached(s->storage->catalogCache(), std::move(stored), playlistId);
}

// ---------------------------------------------------------------- one refresh

// One refresh of one profile: the token that its time bound cancels, the lists it could not
// load, and the saved catalogue that stands in for them (read only once a list fails).
class RefreshRun : public QObject {
 public:
  RefreshRun(StatePtr s, const PlaylistProfile& profile)
      : state_(std::move(s)), playlistId_(profile.id), host_(panelHost(profile)) {}

  const std::shared_ptr<HttpCancelToken>& cancel() const { return cancel_; }
  bool timedOut() const { return cancel_->isCancelled(); }
  // What the viewer is told once the bound has passed: the panel, by its host, is not answering.
  NetworkException notAnswering(std::chrono::milliseconds bound) const {
    return NetworkException(QStringLiteral("No complete answer from %1 within %2 s")
                                .arg(host_.isEmpty() ? QStringLiteral("the server") : host_)
                                .arg(bound.count() / 1000),
                            ErrorKind::panelNotAnswering,
                            ErrorFacts{host_, 0, int(bound.count() / 1000)});
  }

  // A list of `part` failed: the first failure is the one the viewer reads.
  void noteFailed(ContentType part, std::exception_ptr error) {
    if (!failedParts_.contains(part)) failedParts_.append(part);
    if (!firstFailure_) firstFailure_ = std::move(error);
  }
  // A list of `part` came whole after all (from the panel's export).
  void noteRecovered(ContentType part) {
    failedParts_.removeAll(part);
    keptParts_.removeAll(part);
  }
  bool failed(ContentType part) const { return failedParts_.contains(part); }
  const std::exception_ptr& firstFailure() const { return firstFailure_; }

  // The last good catalogue of this profile, or none; read once, however many lists ask at once.
  QCoro::Task<const CatalogSnapshot*> saved() {
    if (!savedRead_) {
      savedRead_ = std::make_shared<DoneLatch>();
      try {
        saved_ = co_await loadCachedAsyncOf(state_, playlistId_);
      } catch (...) {
        // An unreadable saved copy is no copy.
      }
      savedRead_->finish();
    } else {
      const std::shared_ptr<DoneLatch> reading = savedRead_;
      co_await reading->wait();
    }
    co_return saved_ ? &*saved_ : nullptr;
  }
  void noteKeptSaved(ContentType part) { keptParts_.append(part); }
  bool keptSaved() const { return !keptParts_.isEmpty(); }
  std::optional<DateTime> savedFetchedAt() const {
    return saved_ ? saved_->fetchedAt : std::nullopt;
  }

  // The login failed and the panel's export stood in: every kind it lacks is noted as failed
  // with the login's failure.
  void noteLoginFailed(std::exception_ptr error) {
    loginFailed_ = true;
    firstFailure_ = std::move(error);
  }

  CatalogShortfall shortfall() const {
    return {failedParts_, keptSaved(), firstFailure_, loginFailed_};
  }

  // The account state a login reported; written to the stored profile only once the whole
  // refresh has succeeded.
  std::optional<XtreamPanelStatus> panelStatus;

 private:
  static QString panelHost(const PlaylistProfile& profile) {
    const QString address =
        profile.type == PlaylistType::xtream ? textOf(profile.host) : textOf(profile.m3uUrl);
    return QUrl(PlaylistUrlResolver::forceHttp(trimText(address))).host();
  }

  StatePtr state_;
  QString playlistId_;
  QString host_;
  std::shared_ptr<HttpCancelToken> cancel_ = std::make_shared<HttpCancelToken>();
  QList<ContentType> failedParts_;
  std::exception_ptr firstFailure_;
  // The one reading of the saved catalogue that several failed lists may wait for.
  std::shared_ptr<DoneLatch> savedRead_;
  std::optional<CatalogSnapshot> saved_;
  QList<ContentType> keptParts_;
  bool loginFailed_ = false;
};

using Run = std::shared_ptr<RefreshRun>;

// Puts `kind`'s two lists of `from` into `into`.
void replaceKind(CatalogSnapshot& into, ContentType kind, const CatalogSnapshot& from) {
  switch (kind) {
    case ContentType::live:
      into.liveCategories = from.liveCategories;
      into.liveStreams = from.liveStreams;
      return;
    case ContentType::vod:
      into.vodCategories = from.vodCategories;
      into.vodStreams = from.vodStreams;
      return;
    case ContentType::series:
      into.seriesCategories = from.seriesCategories;
      into.seriesList = from.seriesList;
      return;
  }
}

constexpr ContentType kKinds[] = {ContentType::live, ContentType::vod, ContentType::series};

// The run's saved catalogue; the read holds the run, so that it may be left running.
QCoro::Task<const CatalogSnapshot*> savedOf(Run run) { co_return co_await run->saved(); }

// ---------------------------------------------------------------- panel load

// The six lists of one panel load, filled kind by kind. Each kind is put in adult-last order
// once, as it arrives, so that partial and final catalogues share its lists as they are.
struct XtreamLoad {
  QString playlistId;
  CatalogPartial onPartial;
  Run run;
  CatalogSnapshot lists;
  // The profile's stored catalogue, which partials complete; none on a first load.
  const CatalogSnapshot* stored = nullptr;
  // Kinds whose new lists came with items: they replace the stored ones in partials. A kind that
  // came empty may still come from the export; its stored copy stays in view until the end.
  std::array<bool, 3> arrived{};

  template <auto Categories, auto Items>
  void setKind(QList<Category> categories, QList<MediaItem> items) {
    CatalogSnapshot part;
    part.*Categories = std::move(categories);
    part.*Items = std::move(items);
    part = adultLastCatalog(std::move(part));
    lists.*Categories = std::move(part.*Categories);
    lists.*Items = std::move(part.*Items);
  }
  void set(ContentType kind, QList<Category> categories, QList<MediaItem> items) {
    switch (kind) {
      case ContentType::live:
        setKind<&CatalogSnapshot::liveCategories, &CatalogSnapshot::liveStreams>(
            std::move(categories), std::move(items));
        return;
      case ContentType::vod:
        setKind<&CatalogSnapshot::vodCategories, &CatalogSnapshot::vodStreams>(
            std::move(categories), std::move(items));
        return;
      case ContentType::series:
        setKind<&CatalogSnapshot::seriesCategories, &CatalogSnapshot::seriesList>(
            std::move(categories), std::move(items));
        return;
    }
  }
  // Takes `kind` from `from` (an export or the saved catalogue) when it has items of that kind.
  bool takeFrom(ContentType kind, const CatalogSnapshot& from) {
    if (from.items(kind).isEmpty()) return false;
    set(kind, from.categories(kind), from.items(kind));
    return true;
  }
  void noteArrived(ContentType kind) { arrived[size_t(kind)] = !lists.items(kind).isEmpty(); }

  CatalogSnapshot snapOf() const {
    CatalogSnapshot snap = lists;
    // A catalogue is as fresh as its oldest list: one kept from the saved copy keeps its age,
    // so that the next check tries it again.
    const std::optional<DateTime> kept = run->keptSaved() ? run->savedFetchedAt() : std::nullopt;
    snap.fetchedAt = kept ? *kept : DateTime::now();
    snap.playlistId = playlistId;
    return snap;
  }
  // Over a stored catalogue a partial is that catalogue with the kinds that have arrived in
  // place of theirs; nothing is published before one has.
  void publishPartial() const {
    if (!onPartial) return;
    if (!stored) {
      if (hasItems(lists)) onPartial(snapOf());
      return;
    }
    CatalogSnapshot partial = *stored;
    bool replaced = false;
    for (const ContentType kind : kKinds) {
      if (!arrived[size_t(kind)]) continue;
      replaceKind(partial, kind, lists);
      replaced = true;
    }
    if (!replaced) return;
    partial.playlistId = playlistId;
    onPartial(partial);
  }
};

template <typename T>
struct Outcome {
  std::optional<QList<T>> value;
  std::exception_ptr error;
};

template <typename T>
QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<QList<T>> request) {
  Outcome<T> out;
  try {
    out.value = co_await std::move(request);
  } catch (...) {
    out.error = std::current_exception();
  }
  co_return out;
}

// One kind's two lists. A list that fails (cut short, too large, not answered) is no empty list:
// the kind is noted as failed and its last good copy stands in until something better comes.
QCoro::Task<void> loadKind(ContentType kind, QCoro::Task<QList<Category>> categoriesRequest,
                           QCoro::Task<QList<MediaItem>> itemsRequest,
                           std::shared_ptr<XtreamLoad> load) {
  auto categoriesTask = outcomeOf(std::move(categoriesRequest));
  auto itemsTask = outcomeOf(std::move(itemsRequest));
  Outcome<Category> categories = co_await std::move(categoriesTask);
  Outcome<MediaItem> items = co_await std::move(itemsTask);
  if (!categories.error && !items.error) {
    load->set(kind, std::move(*categories.value), std::move(*items.value));
    load->noteArrived(kind);
    co_return;
  }
  load->run->noteFailed(kind, items.error ? items.error : categories.error);
  // A cancelled refresh fails whatever its lists: no saved copy is read for it.
  const CatalogSnapshot* saved = load->run->timedOut() ? nullptr : co_await load->run->saved();
  if (saved && load->takeFrom(kind, *saved)) {
    load->run->noteKeptSaved(kind);
    load->noteArrived(kind);
    co_return;
  }
  // Without its items a kind's categories mean nothing.
  load->set(kind, items.error ? QList<Category>() : categories.value.value_or(QList<Category>()),
            items.value.value_or(QList<MediaItem>()));
}

// One kind, then a partial catalogue with it.
QCoro::Task<void> loadKindAndPublish(ContentType kind, QCoro::Task<QList<Category>> categories,
                                     QCoro::Task<QList<MediaItem>> items,
                                     std::shared_ptr<XtreamLoad> load) {
  co_await loadKind(kind, std::move(categories), std::move(items), load);
  load->publishPartial();
}

QCoro::Task<std::optional<CatalogSnapshot>> tryM3uCatalog(
    StatePtr s, PlaylistProfile profile, std::exception_ptr* firstFailure = nullptr,
    Run run = nullptr);

QCoro::Task<CatalogSnapshot> loadXtream(StatePtr s, PlaylistProfile profile,
                                        CatalogPartial onPartial, Run run) {
  QString host = textOf(profile.host);
  QString username = textOf(profile.username);
  QString password = textOf(profile.password);
  if (isPastedLink(host)) {
    const ResolvedPlaylistUrl resolved = co_await resolveLink(host);
    host = resolved.host;
    if (!resolved.username.isEmpty()) username = resolved.username;
    if (!resolved.password.isEmpty()) password = resolved.password;
  } else {
    takeHostCredentials(host, username, password);
  }
  if (PlaylistUrlResolver::isShortenerHost(host))
    throw NetworkException(kShortUrlUnresolved, ErrorKind::shortUrlUnresolved);
  const QString base = PlaylistUrlResolver::normalizeXtreamHost(host);
  if (base.isEmpty()) {
    throw NetworkException(kNoPanelAddress, AddressReading::hasZonedHost(host)
                                                ? ErrorKind::zonedAddress
                                                : ErrorKind::invalidAddress);
  }
  const PanelLogin creds = credsFromLinks({textOf(profile.m3uUrl), base}, password, username);

  auto client =
      std::make_shared<XtreamClient>(base, creds.username, creds.password, s->xtreamRelay);
  // Held before the login, so that it stays held even when the login fails. The refresh's token
  // goes with this load only: the held client's later requests are no part of it.
  s->holdXtream(client, profile);
  client->setCancelToken(run->cancel());
  const auto untie = qScopeGuard([client] { client->setCancelToken(nullptr); });
  // Partials complete the stored catalogue, read meanwhile (from memory, as a rule).
  std::optional<QCoro::Task<const CatalogSnapshot*>> storedRead;
  if (onPartial) storedRead.emplace(savedOf(run));
  const boost::json::object answer = co_await client->login();
  run->panelStatus = parseXtreamPanelExpiry(answer);

  auto load = std::make_shared<XtreamLoad>(XtreamLoad{profile.id, std::move(onPartial), run, {}});
  if (storedRead) load->stored = co_await std::move(*storedRead);
  auto liveCategories = client->getLiveCategories();
  auto liveStreams = client->getLiveStreams();
  auto live = loadKind(ContentType::live, std::move(liveCategories), std::move(liveStreams), load);
  co_await std::move(live);
  load->publishPartial();
  auto movies = loadKindAndPublish(ContentType::vod, client->getVodCategories(),
                                   client->getVodStreams(), load);
  auto series = loadKindAndPublish(ContentType::series, client->getSeriesCategories(),
                                   client->getSeries(), load);
  co_await std::move(movies);
  co_await std::move(series);

  // Kinds that came empty or failed: the panel's own playlist export often has them.
  QList<ContentType> wanting;
  for (const ContentType kind : kKinds) {
    if (load->lists.items(kind).isEmpty() || run->failed(kind)) wanting.append(kind);
  }
  if (wanting.isEmpty()) co_return load->snapOf();

  PlaylistProfile exportProfile = profile;
  exportProfile.host = client->effectiveBase();
  exportProfile.username = creds.username;
  exportProfile.password = creds.password;
  std::optional<CatalogSnapshot> exported = co_await tryM3uCatalog(s, exportProfile, nullptr, run);
  if (exported) {
    for (const ContentType kind : wanting) {
      if (load->takeFrom(kind, *exported)) run->noteRecovered(kind);
    }
  }
  if (!hasItems(load->lists)) {
    if (run->firstFailure()) std::rethrow_exception(run->firstFailure());
    throw NetworkException(kNoChannels, ErrorKind::noChannels);
  }
  co_return load->snapOf();
}

// ---------------------------------------------------------------- playlists

QCoro::Task<QString> resolvedM3uUrl(QString shortLink) {
  const ResolvedPlaylistUrl resolved = co_await resolveLink(std::move(shortLink));
  co_return resolved.m3uUrl;
}

QStringList exportCandidates(const QString& url) {
  QStringList candidates{url};
  const QLatin1String ts("output=ts");
  const qsizetype at = url.indexOf(ts, 0, Qt::CaseInsensitive);
  if (at >= 0) candidates << QString(url).replace(at, ts.size(), QStringLiteral("output=m3u8"));
  return candidates;
}

// Keeps the first failure of an attempt: the one that says what is wrong with the playlist.
void noteFailure(std::exception_ptr* firstFailure, std::exception_ptr failure) {
  if (firstFailure && !*firstFailure) *firstFailure = std::move(failure);
}

bool cancelledRun(const Run& run) { return run && run->timedOut(); }

QCoro::Task<std::optional<CatalogSnapshot>> downloadPlaylist(StatePtr s, QString url,
                                                             std::exception_ptr* directFailure,
                                                             Run run) {
  try {
    std::shared_ptr<HttpCancelToken> cancel;
    if (run) cancel = run->cancel();
    CatalogSnapshot direct = co_await s->m3uParser.fromUrl(url, std::move(cancel));
    if (hasItems(direct)) co_return direct;
    noteFailure(directFailure,
                std::make_exception_ptr(ParseException(
                    QStringLiteral("The playlist holds no entries"), ErrorKind::notPlaylist)));
  } catch (...) {
    noteFailure(directFailure, std::current_exception());
  }
  // The relay is no way round a refresh that ran out of time.
  if (!s->m3uProxyFetch || cancelledRun(run)) co_return std::nullopt;
  try {
    const QString text = co_await s->m3uProxyFetch(url);
    CatalogSnapshot proxied = s->m3uParser.parse(text);
    if (hasItems(proxied)) co_return proxied;
  } catch (...) {
    // The relay was the last way round: the download's own failure is the one reported.
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<CatalogSnapshot>> tryM3uCatalogOrThrow(StatePtr s,
                                                                 PlaylistProfile profile,
                                                                 std::exception_ptr* firstFailure,
                                                                 Run run) {
  QString url = trimText(textOf(profile.m3uUrl));
  const bool shortLink = PlaylistUrlResolver::isShortener(url);
  if (url.isEmpty() || shortLink) {
    const QString host = PlaylistUrlResolver::normalizeXtreamHost(textOf(profile.host));
    const QString username = textOf(profile.username);
    const QString password = textOf(profile.password);
    if (!host.isEmpty() && !username.isEmpty() && !password.isEmpty()) {
      url = PlaylistUrlResolver::fromResolved(host, password, username).m3uUrl;
    } else if (shortLink) {
      url = co_await resolvedM3uUrl(url);
    }
  }
  if (url.isEmpty()) co_return std::nullopt;
  if (PlaylistUrlResolver::isShortener(url)) {
    url = co_await resolvedM3uUrl(url);
    if (url.isEmpty()) co_return std::nullopt;
  }
  // Refused before the download and before the relay, which would be asked for it next.
  PlaylistUrlResolver::refuseZonedHost(url);
  for (const QString& candidate : exportCandidates(url)) {
    if (cancelledRun(run)) break;
    std::optional<CatalogSnapshot> snapshot =
        co_await downloadPlaylist(s, candidate, firstFailure, run);
    if (snapshot) co_return snapshot;
  }
  co_return std::nullopt;
}

// The panel's export or the profile's playlist URL; none when neither has an item. The first
// failure on the way (a short link that does not resolve, the direct download, a playlist with
// no entry) goes to `firstFailure` when one is given.
QCoro::Task<std::optional<CatalogSnapshot>> tryM3uCatalog(StatePtr s, PlaylistProfile profile,
                                                          std::exception_ptr* firstFailure,
                                                          Run run) {
  try {
    co_return co_await tryM3uCatalogOrThrow(std::move(s), std::move(profile), firstFailure,
                                            std::move(run));
  } catch (...) {
    noteFailure(firstFailure, std::current_exception());
  }
  co_return std::nullopt;
}

// A playlist URL that is really a panel link can load from that panel. The stored profile stays
// the viewer's playlist URL: only the viewer changes a profile's kind.
QCoro::Task<std::optional<PlaylistProfile>> panelBehindPlaylist(PlaylistProfile profile) {
  const QString link = textOf(profile.m3uUrl);
  if (link.isEmpty() || !PlaylistUrlResolver::looksLikeXtreamPortal(link)) co_return std::nullopt;
  ResolvedPlaylistUrl resolved;
  try {
    resolved = co_await resolveLink(link);
  } catch (...) {
    co_return std::nullopt;
  }
  if (resolved.host.isEmpty() || PlaylistUrlResolver::isShortenerHost(resolved.host) ||
      resolved.username.isEmpty() || resolved.password.isEmpty()) {
    co_return std::nullopt;
  }
  PlaylistProfile next;
  next.id = profile.id;
  next.name = profile.name;
  next.createdAt = profile.createdAt;
  next.type = PlaylistType::xtream;
  next.host = resolved.host;
  next.username = resolved.username;
  next.password = resolved.password;
  next.m3uUrl = resolved.m3uUrl.isEmpty() ? profile.m3uUrl : resolved.m3uUrl;
  co_return next;
}

QCoro::Task<CatalogSnapshot> loadM3uPlaylist(StatePtr s, PlaylistProfile profile,
                                             CatalogPartial onPartial, Run run) {
  std::exception_ptr playlistFailure;
  std::optional<CatalogSnapshot> snapshot =
      co_await tryM3uCatalog(s, profile, &playlistFailure, run);
  if (snapshot) {
    CatalogSnapshot ordered = adultLastCatalog(std::move(*snapshot));
    ordered.playlistId = profile.id;
    if (onPartial) onPartial(ordered);
    co_return ordered;
  }
  // Named, never a conditional inside co_await: GCC 12 destroys such temporaries twice.
  std::optional<PlaylistProfile> panel;
  if (!cancelledRun(run)) panel = co_await panelBehindPlaylist(profile);
  if (panel) {
    std::optional<CatalogSnapshot> loaded;
    try {
      loaded = co_await loadXtream(s, *panel, std::move(onPartial), run);
    } catch (...) {
      // The playlist's own failure is the one to report.
    }
    if (loaded) co_return std::move(*loaded);
  }
  // The download's own failure (refused, timed out, a status, a web page, cut short, no entry)
  // tells the viewer what to fix; the fallbacks' failures would only repeat or blur it.
  if (playlistFailure) {
    try {
      std::rethrow_exception(playlistFailure);
    } catch (const AppException&) {
      throw;
    } catch (...) {
      // Not one of the app's failures: the download failure below stands for it.
    }
  }
  throw NetworkException(kM3uDownloadFailed);
}

// A panel that fails to load may still serve its playlist export.
QCoro::Task<CatalogSnapshot> loadXtreamOrExport(StatePtr s, PlaylistProfile profile,
                                                CatalogPartial onPartial, Run run) {
  std::exception_ptr failure;
  try {
    co_return co_await loadXtream(s, profile, std::move(onPartial), run);
  } catch (...) {
    failure = std::current_exception();
  }
  std::optional<CatalogSnapshot> exported;
  if (!cancelledRun(run)) exported = co_await tryM3uCatalog(s, profile, nullptr, run);
  if (!exported) std::rethrow_exception(failure);
  // The export stands in for the lists it holds; a kind it lacks keeps its stored copy, and the
  // viewer hears that the login failed and which lists are old.
  CatalogSnapshot result = adultLastCatalog(std::move(*exported));
  run->noteLoginFailed(failure);
  for (const ContentType kind : kKinds) {
    if (!result.items(kind).isEmpty()) continue;
    run->noteFailed(kind, failure);
    const CatalogSnapshot* saved = co_await run->saved();
    if (!saved || saved->items(kind).isEmpty()) continue;
    replaceKind(result, kind, *saved);
    run->noteKeptSaved(kind);
  }
  // As fresh as its oldest list: a kind kept from the saved copy keeps its age.
  if (run->keptSaved() && run->savedFetchedAt()) result.fetchedAt = run->savedFetchedAt();
  co_return result;
}

QCoro::Task<CatalogSnapshot> loadFile(StatePtr s, PlaylistProfile profile) {
  if (!profile.m3uPath || profile.m3uPath->isEmpty())
    throw ParseException(QStringLiteral("Missing M3U path"), ErrorKind::fileUnreadable);
  CatalogSnapshot read = co_await s->m3uParser.fromFile(*profile.m3uPath);
  // A file with no entry holds no playlist: the last good catalogue stays.
  if (!hasItems(read))
    throw ParseException(QStringLiteral("The playlist file holds no entries"),
                         ErrorKind::notPlaylist);
  co_return adultLastCatalog(std::move(read));
}

// The profile's catalogue with adult entries last in every list.
QCoro::Task<CatalogSnapshot> loadProfile(StatePtr s, PlaylistProfile profile,
                                         CatalogPartial onPartial, Run run) {
  switch (profile.type) {
    case PlaylistType::m3uFile:
      co_return co_await loadFile(s, std::move(profile));
    case PlaylistType::m3uUrl:
      co_return co_await loadM3uPlaylist(s, std::move(profile), std::move(onPartial), run);
    case PlaylistType::xtream:
      break;
  }
  co_return co_await loadXtreamOrExport(s, std::move(profile), std::move(onPartial), run);
}

// The account's end date as the panel reported it, written into the stored profile of that id
// when it is still a panel profile and the date changed. Nothing else of a stored profile is
// ever rewritten by a refresh: its kind and address stay the viewer's.
QCoro::Task<void> storePanelStatus(StatePtr s, QString id, XtreamPanelStatus status) {
  bool rewritten = false;
  const ProfileStore::PlaylistsChange change =
      [&](QList<PlaylistProfile> profiles) -> std::optional<QList<PlaylistProfile>> {
    for (PlaylistProfile& p : profiles) {
      if (p.id != id || p.type != PlaylistType::xtream) continue;
      const std::optional<DateTime> expiresAt =
          status.unlimited ? std::nullopt
                           : (status.expiresAt ? status.expiresAt : p.panelExpiresAt);
      const bool unlimited = status.unlimited || p.panelUnlimited;
      if (expiresAt == p.panelExpiresAt && unlimited == p.panelUnlimited) return std::nullopt;
      p.panelExpiresAt = expiresAt;
      p.panelUnlimited = unlimited;
      rewritten = true;
      return profiles;
    }
    return std::nullopt;
  };
  QCoro::Task<QList<PlaylistProfile>> update = s->storage->profiles().updatePlaylists(change);
  co_await std::move(update);
  if (rewritten && s->onPlaylistsRewritten) s->onPlaylistsRewritten();
}

// The reason a refresh's token carries once its owner has gone.
const QString kOwnerGone = QStringLiteral("the refresh's owner is gone");

bool ended(const HttpCancelToken& cancel) {
  return cancel.isCancelled() && cancel.reason() == kOwnerGone;
}

QCoro::Task<std::optional<CatalogSnapshot>> refreshOf(StatePtr s, CatalogPartial onPartial,
                                                      CatalogShortfallSink onShortfall) {
  const std::optional<PlaylistProfile> profile =
      co_await s->storage->profiles().getActivePlaylist();
  if (!profile) co_return std::nullopt;
  // The whole refresh is bounded: past the bound its requests end and the refresh fails.
  auto run = std::make_shared<RefreshRun>(s, *profile);
  const std::shared_ptr<HttpCancelToken> cancel = run->cancel();
  std::erase_if(s->refreshes, [](const std::weak_ptr<HttpCancelToken>& t) { return t.expired(); });
  s->refreshes.push_back(cancel);
  s->limits.clock->callLater(s->limits.bound, run.get(),
                             [cancel] { cancel->cancel(QStringLiteral("refresh bound")); });
  // Partials after the bound would show what the failure then takes back.
  CatalogPartial partial;
  if (onPartial) {
    partial = [s, id = profile->id, onPartial, cancel](const CatalogSnapshot& snapshot) {
      if (cancel->isCancelled()) return;
      s->loading.emplace(id, snapshot);
      onPartial(snapshot);
    };
  }
  const auto loaded = qScopeGuard([s, id = profile->id] {
    if (s->loading && s->loading->first == id) s->loading.reset();
  });
  CatalogSnapshot catalog;
  try {
    catalog = co_await loadProfile(s, *profile, std::move(partial), run);
  } catch (...) {
    if (ended(*cancel)) throw OwnerGone();
    if (run->timedOut()) throw run->notAnswering(s->limits.bound);
    throw;
  }
  if (ended(*cancel)) throw OwnerGone();
  if (run->timedOut()) throw run->notAnswering(s->limits.bound);
  catalog.playlistId = profile->id;
  try {
    co_await s->storage->catalogCache().saveCatalog(catalog);
  } catch (const BoxException&) {
    // Not kept on disk (a full disk, say): the catalogue serves this run from memory, the
    // viewer hears it will be fetched again (storage notices), and nothing is thrown away.
  }
  if (run->panelStatus && profile->type == PlaylistType::xtream) {
    try {
      co_await storePanelStatus(s, profile->id, *run->panelStatus);
    } catch (const BoxException&) {
      // The account's end date is kept another time; the viewer hears of it through the notices.
    }
  }
  const CatalogShortfall shortfall = run->shortfall();
  if (onShortfall && (!shortfall.parts.isEmpty() || shortfall.loginFailed)) onShortfall(shortfall);
  co_return catalog;
}

bool isFresh(const CatalogSnapshot& snapshot) {
  return snapshot.fetchedAt && snapshot.fetchedAt->microsecondsTo(DateTime::now()) < kFreshForUs;
}

QCoro::Task<std::optional<CatalogSnapshot>> readyCatalog(std::optional<CatalogSnapshot> catalog) {
  co_return catalog;
}

QString streamUrlOf(const XtreamClient& client, const MediaItem& item, const QString& streamId,
                    StreamFormat format) {
  const QString ext =
      textOf(item.containerExtension).isEmpty() ? QStringLiteral("mp4") : *item.containerExtension;
  switch (item.type) {
    case ContentType::series:
      return client.seriesUrl(streamId, ext);
    case ContentType::vod:
      return client.vodUrl(streamId, ext);
    case ContentType::live:
      break;
  }
  return client.liveUrl(streamId, format);
}

QCoro::Task<std::optional<QString>> catchUpUrlOf(StatePtr s, MediaItem item, int minutes,
                                                 DateTime start) {
  std::shared_ptr<XtreamClient> client = co_await catalog_repository::ensureXtream(s);
  const QString streamId = textOf(item.streamId);
  if (!client || streamId.isEmpty() || !item.tvArchive) co_return std::nullopt;
  // What has not begun has no archive: a panel asked for it answers with an error or live.
  if (!start.isBefore(s->limits.clock->now())) co_return std::nullopt;
  // The panel reads the start in its own zone; a client that never logged in asks once.
  co_await client->learnPanelZone();
  try {
    co_return client->catchUpUrl(minutes, start, streamId);
  } catch (const PlaybackException&) {
    // An account without a password has no archive to build a URL for.
  }
  co_return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- shared steps

XtreamAccount XtreamAccount::of(const PlaylistProfile& profile) {
  return {profile.id, textOf(profile.host), textOf(profile.username), textOf(profile.password),
          textOf(profile.m3uUrl)};
}

CatalogRepository::State::State(ReadStreamFormat readStreamFormat, M3uProxyFetch m3uProxyFetch,
                                XtreamRelay xtreamRelay, std::shared_ptr<AppStorage> storage,
                                std::function<void()> onPlaylistsRewritten,
                                CatalogRefreshLimits limits)
    : readStreamFormat(std::move(readStreamFormat)),
      m3uProxyFetch(std::move(m3uProxyFetch)),
      xtreamRelay(std::move(xtreamRelay)),
      storage(std::move(storage)),
      onPlaylistsRewritten(std::move(onPlaylistsRewritten)),
      limits(limits) {}

void CatalogRepository::State::holdXtream(std::shared_ptr<XtreamClient> client,
                                          const PlaylistProfile& profile) {
  xtream = std::move(client);
  xtreamAccount = XtreamAccount::of(profile);
}

void CatalogRepository::State::dropXtream() {
  xtream.reset();
  xtreamAccount = {};
}

namespace catalog_repository {

QCoro::Task<std::shared_ptr<XtreamClient>> ensureXtream(StatePtr s) {
  const std::optional<PlaylistProfile> profile =
      co_await s->storage->profiles().getActivePlaylist();
  if (!profile || profile->type != PlaylistType::xtream) {
    s->dropXtream();
    co_return std::shared_ptr<XtreamClient>();
  }
  if (s->xtream && s->xtreamAccount == XtreamAccount::of(*profile)) {
    // A copy: QCoro moves from an lvalue handed to co_return.
    std::shared_ptr<XtreamClient> held = s->xtream;
    co_return held;
  }

  QString host = textOf(profile->host);
  QString username = textOf(profile->username);
  QString password = textOf(profile->password);
  if (isPastedLink(host)) {
    const ResolvedPlaylistUrl resolved = co_await resolveLink(host);
    if (!resolved.host.isEmpty()) host = resolved.host;
    if (!resolved.username.isEmpty()) username = resolved.username;
    if (!resolved.password.isEmpty()) password = resolved.password;
  }
  PlaylistUrlResolver::refuseZonedHost(host);
  const PanelLogin creds = credsFromLinks({textOf(profile->m3uUrl), host}, password, username);
  auto client = std::make_shared<XtreamClient>(PlaylistUrlResolver::normalizeXtreamHost(host),
                                               creds.username, creds.password, s->xtreamRelay);
  s->holdXtream(client, *profile);
  co_return client;
}

QCoro::Task<QString> resolveStreamUrl(StatePtr s, MediaItem item) {
  const QString direct = textOf(item.streamUrl);
  if (!isBlankText(direct)) co_return PlaylistUrlResolver::forceHttp(direct);
  std::shared_ptr<XtreamClient> client = co_await ensureXtream(s);
  const QString streamId = textOf(item.streamId);
  if (!client || streamId.isEmpty()) throw PlaybackException(kNoStreamUrl);
  // The format is read now: the setting may have changed since the last URL.
  const StreamFormat format = s->readStreamFormat ? s->readStreamFormat() : StreamFormat::ts;
  co_return PlaylistUrlResolver::forceHttp(streamUrlOf(*client, item, streamId, format));
}

}  // namespace catalog_repository

// ---------------------------------------------------------------- CatalogRepository

CatalogRepository::CatalogRepository(ReadStreamFormat readStreamFormat, M3uProxyFetch m3uProxyFetch,
                                     XtreamRelay xtreamRelay, std::shared_ptr<AppStorage> storage,
                                     std::function<void()> onPlaylistsRewritten,
                                     CatalogRefreshLimits limits)
    : state_(std::make_shared<State>(std::move(readStreamFormat), std::move(m3uProxyFetch),
                                     std::move(xtreamRelay), std::move(storage),
                                     std::move(onPlaylistsRewritten), limits)) {}

CatalogRepository::~CatalogRepository() = default;

QCoro::Task<std::optional<CatalogSnapshot>> CatalogRepository::refresh(
    CatalogPartial onPartial, CatalogShortfallSink onShortfall) {
  return refreshOf(state_, std::move(onPartial), std::move(onShortfall));
}

void CatalogRepository::endRefreshes() {
  for (const std::weak_ptr<HttpCancelToken>& running : std::exchange(state_->refreshes, {})) {
    if (const std::shared_ptr<HttpCancelToken> token = running.lock()) {
      // Posted to the token: dropped if the refresh ends first. The refresh may end inside the
      // cancel, so the token is held until the cancel returns.
      QMetaObject::invokeMethod(
          token.get(),
          [running] {
            if (const std::shared_ptr<HttpCancelToken> held = running.lock())
              held->cancel(kOwnerGone);
          },
          Qt::QueuedConnection);
    }
  }
}

QCoro::Task<std::optional<CatalogSnapshot>> CatalogRepository::refreshIfNeeded(
    CatalogShortfallSink onShortfall) {
  const std::optional<QString> activeId = state_->storage->profiles().activePlaylistId();
  std::optional<CatalogSnapshot> candidate = loadCached(activeId);
  if (candidate && isFresh(*candidate) &&
      (!candidate->playlistId || candidate->playlistId == activeId)) {
    return readyCatalog(std::move(candidate));
  }
  return refreshOf(state_, {}, std::move(onShortfall));
}

std::optional<CatalogSnapshot> CatalogRepository::loadCached(
    std::optional<QString> playlistId) const {
  if (!playlistId) playlistId = state_->storage->profiles().activePlaylistId();
  CatalogCache& cache = state_->storage->catalogCache();
  return acceptCached(cache, cache.loadCatalog(playlistId), playlistId);
}

QCoro::Task<std::optional<CatalogSnapshot>> CatalogRepository::loadCachedAsync(
    std::optional<QString> playlistId, const QObject* owner) {
  return loadCachedAsyncOf(state_, std::move(playlistId), owner);
}

QCoro::Task<void> CatalogRepository::clearCache() { return state_->storage->clearAllCaches(); }

QCoro::Task<std::shared_ptr<XtreamClient>> CatalogRepository::ensureXtream() {
  return catalog_repository::ensureXtream(state_);
}

void CatalogRepository::resetXtream() { state_->dropXtream(); }

QCoro::Task<QString> CatalogRepository::resolveStreamUrl(MediaItem item) {
  return catalog_repository::resolveStreamUrl(state_, std::move(item));
}

QCoro::Task<std::optional<QString>> CatalogRepository::catchUpUrl(MediaItem item, int minutes,
                                                                  DateTime start) {
  return catchUpUrlOf(state_, std::move(item), minutes, start);
}

}  // namespace orvane
