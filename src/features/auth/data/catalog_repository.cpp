/*
 * Loads the active playlist's catalogue for three kinds of profile (a local M3U file, an M3U URL,
 * an Xtream panel), puts adult entries last, saves it to the catalogue cache, and builds stream
 * and catch-up URLs. The CatalogRepository methods only forward to free coroutines that take the
 * shared State pointer. A panel load logs in, rewrites the stored profile with the login's base
 * URL, credentials and expiry, then loads live first and movies and series after it, publishing
 * partial snapshots along the way. An empty or failed panel falls back to the panel's M3U export,
 * and an M3U URL that fails may be upgraded to a panel profile. holdXtream and dropXtream change
 * the held client and its XtreamAccount together, so ensureXtream reuses a client only while the
 * active profile's account still matches.
 */
#include "features/auth/data/catalog_repository.h"

#include <QUrl>

#include <exception>

#include "core/catalog/adult_content.h"
#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/errors/playback_exception.h"
#include "core/storage/app_storage.h"
#include "core/storage/catalog_cache.h"
#include "core/storage/profile_store.h"
#include "core/utils/playlist_url_resolver.h"
#include "core/utils/text_rules.h"
#include "features/auth/data/catalog_repository_state.h"

namespace orvane {

using catalog_repository::StatePtr;
using catalog_repository::textOf;

namespace {

// Compared in isFresh against the microseconds since a snapshot's fetchedAt.
constexpr qint64 kFreshForUs = 21'600LL * 1'000'000;  // 6 hours

// Messages for the exceptions thrown below: a stream with no URL, a panel whose API and export
// both have no items, a short link that stays unresolved, an empty panel address, and a failed M3U
// download.
const QString kNoStreamUrl = QStringLiteral("No stream URL");
const QString kNoChannels =
    QStringLiteral("Login OK but no channels returned. Check panel permissions or URL.");
const QString kShortUrlUnresolved = QStringLiteral("Could not resolve short URL");
const QString kNoPanelAddress = QStringLiteral("Panel URL is missing");
const QString kM3uDownloadFailed = QStringLiteral("Failed to download M3U");

// Note the field order here (username, then password); credsFromLinks takes its arguments the
// other way round.
struct PanelLogin {
  QString username;
  QString password;
};

// Only the three item lists count; a snapshot that has categories but no items is treated as
// empty.
bool hasItems(const CatalogSnapshot& s) {
  return !s.liveStreams.isEmpty() || !s.vodStreams.isEmpty() || !s.seriesList.isEmpty();
}

// A host field that holds a whole pasted link rather than a panel address.
bool isPastedLink(const QString& host) {
  // For example, a host field that contains "get.php" or "username=" goes through the resolver
  // rather than being used as an address.
  return PlaylistUrlResolver::isShortener(host) || host.contains(QLatin1String("get.php")) ||
         host.contains(QLatin1String("username="));
}

// Fills missing credentials from the first links that carry them.
PanelLogin credsFromLinks(const QStringList& links, QString password, QString username) {
  // When both are already given, no link is parsed. Otherwise the links are read in order and a
  // field is filled only while it is still empty, so the earliest link that carries it wins.
  // Example: username "a", no password, and a first link with username=b&password=p gives {a, p}.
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
  // The scheme is added so that QUrl can parse a bare host with a query. Strict mode rejects
  // malformed text, and then the credentials are left unchanged.
  QString text = trimText(host);
  if (!text.startsWith(QLatin1String("http"))) text.prepend(QLatin1String("http://"));
  if (!QUrl(text, QUrl::StrictMode).isValid()) return;
  const QString user = PlaylistUrlResolver::queryParam(text, QStringLiteral("username"));
  const QString pass = PlaylistUrlResolver::queryParam(text, QStringLiteral("password"));
  // A query value replaces the profile's value only when it is non-empty.
  if (!user.isEmpty()) username = user;
  if (!pass.isEmpty()) password = pass;
}

// The resolver is local, and its result is awaited before the resolver goes out of scope.
QCoro::Task<ResolvedPlaylistUrl> resolveLink(QString link) {
  PlaylistUrlResolver resolver;
  co_return co_await resolver.resolveXtreamOrM3u(std::move(link));
}

// ---------------------------------------------------------------- panel load

// The six lists of one panel load, filled kind by kind. Each kind is put in adult-last order
// once, as it arrives, so that partial and final catalogues share its lists as they are.
struct XtreamLoad {
  // Stamped on every snapshot that snapOf makes.
  QString playlistId;
  // May be empty; publishPartial then does nothing.
  CatalogPartial onPartial;
  // Only the six lists are kept up to date here; snapOf adds the time and the id.
  CatalogSnapshot lists;

  // Each kind is put in adult-last order once, as it arrives; later snapshots share its lists.
  template <auto Categories, auto Items>
  void setKind(QList<Category> categories, QList<MediaItem> items) {
    // The pointers to members pick one kind's pair. The pair is wrapped in a throwaway snapshot so
    // that adultLastCatalog sees only that kind, and only those two lists are moved back, which
    // leaves the other kinds in `lists` as they were.
    CatalogSnapshot part;
    part.*Categories = std::move(categories);
    part.*Items = std::move(items);
    part = adultLastCatalog(std::move(part));
    lists.*Categories = std::move(part.*Categories);
    lists.*Items = std::move(part.*Items);
  }
  void setLive(QList<Category> categories, QList<MediaItem> items) {
    setKind<&CatalogSnapshot::liveCategories, &CatalogSnapshot::liveStreams>(std::move(categories),
                                                                             std::move(items));
  }
  void setMovies(QList<Category> categories, QList<MediaItem> items) {
    setKind<&CatalogSnapshot::vodCategories, &CatalogSnapshot::vodStreams>(std::move(categories),
                                                                           std::move(items));
  }
  void setSeries(QList<Category> categories, QList<MediaItem> items) {
    setKind<&CatalogSnapshot::seriesCategories, &CatalogSnapshot::seriesList>(std::move(categories),
                                                                              std::move(items));
  }

  CatalogSnapshot snapOf() const {
    // Each call copies the lists and takes the current time, so every partial and the final result
    // has its own fetchedAt.
    CatalogSnapshot snap = lists;
    snap.fetchedAt = DateTime::now();
    snap.playlistId = playlistId;
    return snap;
  }
  void publishPartial() const {
    // Publishes all the lists gathered so far, so a later partial repeats the earlier kinds.
    // Nothing goes out until some kind has items.
    if (!onPartial || !hasItems(lists)) return;
    onPartial(snapOf());
  }
};

// One list of the catalogue: a failed request stands for an empty list.
template <typename T>
QCoro::Task<QList<T>> catalogIgnore(QCoro::Task<QList<T>> request) {
  // Every exception is swallowed, so a caller cannot tell a failed request from a list the panel
  // left empty.
  try {
    co_return co_await std::move(request);
  } catch (...) {
  }
  co_return QList<T>();
}

QCoro::Task<void> loadLive(std::shared_ptr<XtreamClient> client, std::shared_ptr<XtreamLoad> load) {
  auto categoriesTask = catalogIgnore(client->getLiveCategories());
  // Not wrapped in catalogIgnore: a failed channel request has to be told apart from an empty one.
  auto streamsTask = client->getLiveStreams();
  QList<Category> categories = co_await std::move(categoriesTask);
  std::optional<QList<MediaItem>> streams;
  try {
    streams = co_await std::move(streamsTask);
  } catch (...) {
    // Without channels the categories mean nothing; the other kinds still load.
  }
  // When the streams fail, the live lists stay empty, and in loadXtream that empty live list
  // brings in the export fallback. This coroutine publishes nothing; loadXtream publishes after
  // it.
  if (streams) load->setLive(std::move(categories), std::move(*streams));
}

QCoro::Task<void> loadMovies(std::shared_ptr<XtreamClient> client,
                             std::shared_ptr<XtreamLoad> load) {
  // A failure of either request gives an empty list, so setMovies always runs, possibly with two
  // empty lists.
  auto categoriesTask = catalogIgnore(client->getVodCategories());
  auto itemsTask = catalogIgnore(client->getVodStreams());
  QList<Category> categories = co_await std::move(categoriesTask);
  QList<MediaItem> items = co_await std::move(itemsTask);
  load->setMovies(std::move(categories), std::move(items));
  load->publishPartial();
}

QCoro::Task<void> loadSeries(std::shared_ptr<XtreamClient> client,
                             std::shared_ptr<XtreamLoad> load) {
  // Same as loadMovies: failed requests become empty lists, and the partial is skipped while there
  // are no items at all.
  auto categoriesTask = catalogIgnore(client->getSeriesCategories());
  auto itemsTask = catalogIgnore(client->getSeries());
  QList<Category> categories = co_await std::move(categoriesTask);
  QList<MediaItem> items = co_await std::move(itemsTask);
  load->setSeries(std::move(categories), std::move(items));
  load->publishPartial();
}

// The stored profile as the panel login left it.
PlaylistProfile panelProfile(const PlaylistProfile& stored, const XtreamClient& client,
                             const PanelLogin& creds, const XtreamPanelStatus& status) {
  // A new profile is built rather than the stored one copied, so only the fields set below are
  // carried over. The host becomes the client's effective base.
  PlaylistProfile next;
  next.id = stored.id;
  next.name = stored.name;
  next.createdAt = stored.createdAt;
  next.type = PlaylistType::xtream;
  next.host = client.effectiveBase();
  next.username = creds.username;
  next.password = creds.password;
  next.m3uUrl = textOf(stored.m3uUrl);
  // A stored playlist URL is kept; only an empty one is built from the base and the login's
  // credentials.
  if (next.m3uUrl->isEmpty()) {
    next.m3uUrl =
        PlaylistUrlResolver::fromResolved(client.effectiveBase(), creds.password, creds.username)
            .m3uUrl;
  }
  // Unlimited clears the expiry. Otherwise a reported expiry replaces the stored one, an
  // unreported one keeps the stored date, and the unlimited flag stays as stored.
  if (status.unlimited) {
    next.panelExpiresAt = std::nullopt;
    next.panelUnlimited = true;
  } else {
    next.panelExpiresAt = status.expiresAt ? status.expiresAt : stored.panelExpiresAt;
    next.panelUnlimited = stored.panelUnlimited;
  }
  return next;
}

QCoro::Task<void> rewriteStoredProfile(StatePtr s, QString id, std::shared_ptr<XtreamClient> client,
                                       PanelLogin creds, XtreamPanelStatus status) {
  // One step from load to save: a profile added or removed meanwhile stays so.
  std::optional<PlaylistProfile> rewritten;
  const ProfileStore::PlaylistsChange change =
      [&](QList<PlaylistProfile> profiles) -> std::optional<QList<PlaylistProfile>> {
    // The loop condition stops at the first profile with a matching id.
    qsizetype at = -1;
    for (qsizetype i = 0; i < profiles.size() && at < 0; ++i) {
      if (profiles[i].id == id) at = i;
    }
    // Returns no list when the id is no longer there, and `rewritten` stays empty.
    if (at < 0) return std::nullopt;
    profiles[at] = panelProfile(profiles[at], *client, creds, status);
    rewritten = profiles[at];
    return profiles;
  };
  QCoro::Task<QList<PlaylistProfile>> update = s->storage->profiles().updatePlaylists(change);
  co_await std::move(update);
  // The profile was not found, so the held client and the callback are left alone.
  if (!rewritten) co_return;
  // Rebinds only when this client is still the held one, since another load may have replaced it.
  // Holding it again makes xtreamAccount match the rewritten profile, so ensureXtream keeps
  // reusing it.
  if (s->xtream == client) s->holdXtream(client, *rewritten);
  if (s->onPlaylistsRewritten) s->onPlaylistsRewritten();
}

// Declared ahead because loadXtream falls back to the panel's export.
QCoro::Task<std::optional<CatalogSnapshot>> tryM3uCatalog(
    StatePtr s, PlaylistProfile profile, std::exception_ptr* firstFailure = nullptr);

QCoro::Task<CatalogSnapshot> loadXtream(StatePtr s, PlaylistProfile profile,
                                        CatalogPartial onPartial) {
  QString host = textOf(profile.host);
  QString username = textOf(profile.username);
  QString password = textOf(profile.password);
  // A pasted link's resolved host replaces the host even when it is empty; the empty-base check
  // below then throws.
  if (isPastedLink(host)) {
    const ResolvedPlaylistUrl resolved = co_await resolveLink(host);
    host = resolved.host;
    if (!resolved.username.isEmpty()) username = resolved.username;
    if (!resolved.password.isEmpty()) password = resolved.password;
  } else {
    takeHostCredentials(host, username, password);
  }
  // A shortener that remains after resolving means the link gave no panel address.
  if (PlaylistUrlResolver::isShortenerHost(host))
    throw NetworkException(kShortUrlUnresolved, ErrorKind::shortUrlUnresolved);
  const QString base = PlaylistUrlResolver::normalizeXtreamHost(host);
  if (base.isEmpty()) throw NetworkException(kNoPanelAddress, ErrorKind::invalidAddress);
  // The base goes in as a link too, so credentials in its query can fill what is still missing.
  const PanelLogin creds = credsFromLinks({textOf(profile.m3uUrl), base}, password, username);

  auto client =
      std::make_shared<XtreamClient>(base, creds.username, creds.password, s->xtreamRelay);
  // Held before the login, so that it stays held even when the login fails.
  s->holdXtream(client, profile);
  // A failed login throws out of this coroutine; the client stays held.
  const boost::json::object answer = co_await client->login();
  // Awaited before any list loads, so the stored profile is rewritten even when the catalogue
  // later turns out empty.
  co_await rewriteStoredProfile(s, profile.id, client, creds, parseXtreamPanelExpiry(answer));

  auto load = std::make_shared<XtreamLoad>(XtreamLoad{profile.id, std::move(onPartial), {}});
  // Live is awaited on its own and published before movies and series, so channels appear first.
  // Both of the other tasks exist before either is awaited.
  co_await loadLive(client, load);
  load->publishPartial();
  auto movies = loadMovies(client, load);
  auto series = loadSeries(client, load);
  co_await std::move(movies);
  co_await std::move(series);

  CatalogSnapshot& lists = load->lists;
  const bool noLive = lists.liveStreams.isEmpty();
  const bool noMovies = lists.vodStreams.isEmpty();
  const bool noSeries = lists.seriesList.isEmpty();
  // All three kinds have items, so the export is never tried.
  if (!noLive && !noMovies && !noSeries) co_return load->snapOf();

  // The panel's own playlist export often has what its API left out.
  PlaylistProfile exportProfile = profile;
  exportProfile.host = client->effectiveBase();
  exportProfile.username = creds.username;
  exportProfile.password = creds.password;
  // The export uses the login's base and credentials, and no failure pointer is passed, so its
  // failures are dropped.
  std::optional<CatalogSnapshot> exported = co_await tryM3uCatalog(s, exportProfile);
  // With nothing from the API the export is the whole result, reordered as a whole. Its playlistId
  // is stamped later by refreshOf.
  if (noLive && noMovies && noSeries) {
    if (!exported) throw NetworkException(kNoChannels, ErrorKind::noChannels);
    co_return adultLastCatalog(std::move(*exported));
  }
  // Only the kinds the API left empty are taken from the export; setKind reorders each of them.
  if (exported) {
    CatalogSnapshot& e = *exported;
    if (noLive) load->setLive(std::move(e.liveCategories), std::move(e.liveStreams));
    if (noMovies) load->setMovies(std::move(e.vodCategories), std::move(e.vodStreams));
    if (noSeries) load->setSeries(std::move(e.seriesCategories), std::move(e.seriesList));
  }
  co_return load->snapOf();
}

// ---------------------------------------------------------------- playlists

QCoro::Task<QString> resolvedM3uUrl(QString shortLink) {
  const ResolvedPlaylistUrl resolved = co_await resolveLink(std::move(shortLink));
  co_return resolved.m3uUrl;
}

// Example: a URL ending "output=ts" yields two candidates, the URL itself and then a copy whose
// first match (any case) reads "output=m3u8". Without a match there is one candidate.
QStringList exportCandidates(const QString& url) {
  QStringList candidates{url};
  const QLatin1String ts("output=ts");
  const qsizetype at = url.indexOf(ts, 0, Qt::CaseInsensitive);
  if (at >= 0) candidates << QString(url).replace(at, ts.size(), QStringLiteral("output=m3u8"));
  return candidates;
}

// Keeps the first failure of an attempt: the one that says what is wrong with the playlist.
void noteFailure(std::exception_ptr* firstFailure) {
  // Must be called inside a catch block. It records only when a pointer is given and nothing has
  // been recorded yet.
  if (firstFailure && !*firstFailure) *firstFailure = std::current_exception();
}

QCoro::Task<std::optional<CatalogSnapshot>> downloadPlaylist(StatePtr s, QString url,
                                                             std::exception_ptr* directFailure) {
  try {
    // A direct download that parses but has no items is not recorded as a failure; it falls
    // through to the proxy.
    CatalogSnapshot direct = co_await s->m3uParser.fromUrl(url);
    if (hasItems(direct)) co_return direct;
  } catch (...) {
    noteFailure(directFailure);
  }
  if (!s->m3uProxyFetch) co_return std::nullopt;
  // Proxy failures are never recorded; the caller sees only the direct failure.
  try {
    const QString text = co_await s->m3uProxyFetch(url);
    CatalogSnapshot proxied = s->m3uParser.parse(text);
    if (hasItems(proxied)) co_return proxied;
  } catch (...) {
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<CatalogSnapshot>> tryM3uCatalogOrThrow(StatePtr s,
                                                                 PlaylistProfile profile,
                                                                 std::exception_ptr* firstFailure) {
  // An empty URL or a short link is first replaced by a URL built from the panel host and
  // credentials when all three are present. Only without them is a short link resolved.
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
  // A URL still seen as a short link after the step above is resolved once more, and an empty
  // result ends with none.
  if (PlaylistUrlResolver::isShortener(url)) {
    url = co_await resolvedM3uUrl(url);
    if (url.isEmpty()) co_return std::nullopt;
  }
  // Candidates are tried in order and the first with items wins. Across candidates only the
  // earliest direct failure is kept.
  for (const QString& candidate : exportCandidates(url)) {
    std::optional<CatalogSnapshot> snapshot = co_await downloadPlaylist(s, candidate, firstFailure);
    if (snapshot) co_return snapshot;
  }
  co_return std::nullopt;
}

// The panel's export or the profile's playlist URL; none when neither has an item. The first
// failure on the way (a short link that does not resolve, the direct download) goes to
// `firstFailure` when one is given.
QCoro::Task<std::optional<CatalogSnapshot>> tryM3uCatalog(StatePtr s, PlaylistProfile profile,
                                                          std::exception_ptr* firstFailure) {
  // Failures from resolving links, which are not caught further down, are noted here and turned
  // into none.
  try {
    co_return co_await tryM3uCatalogOrThrow(std::move(s), std::move(profile), firstFailure);
  } catch (...) {
    noteFailure(firstFailure);
  }
  co_return std::nullopt;
}

// A playlist URL that is really a panel link becomes that panel's profile.
QCoro::Task<std::optional<PlaylistProfile>> upgradeM3uToXtream(PlaylistProfile profile) {
  const QString link = textOf(profile.m3uUrl);
  // Only links that look like panel portals are tried; a resolving failure also gives none.
  if (link.isEmpty() || !PlaylistUrlResolver::looksLikeXtreamPortal(link)) co_return std::nullopt;
  ResolvedPlaylistUrl resolved;
  try {
    resolved = co_await resolveLink(link);
  } catch (...) {
    co_return std::nullopt;
  }
  // Needs a host that is not a shortener and both credentials.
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
  // Keeps the original link when the resolver returned no playlist URL.
  next.m3uUrl = resolved.m3uUrl.isEmpty() ? profile.m3uUrl : resolved.m3uUrl;
  co_return next;
}

QCoro::Task<CatalogSnapshot> loadM3uPlaylist(StatePtr s, PlaylistProfile profile,
                                             CatalogPartial onPartial) {
  std::exception_ptr playlistFailure;
  // The playlist itself is tried first. A success is published as one partial and returned,
  // without the panel upgrade.
  std::optional<CatalogSnapshot> snapshot = co_await tryM3uCatalog(s, profile, &playlistFailure);
  if (snapshot) {
    CatalogSnapshot ordered = adultLastCatalog(std::move(*snapshot));
    ordered.playlistId = profile.id;
    if (onPartial) onPartial(ordered);
    co_return ordered;
  }
  const std::optional<PlaylistProfile> panel = co_await upgradeM3uToXtream(profile);
  if (panel) {
    std::optional<CatalogSnapshot> loaded;
    try {
      // The upgraded profile is not saved here, but loadXtream's rewriteStoredProfile stores the
      // profile with this id as a panel profile.
      loaded = co_await loadXtream(s, *panel, std::move(onPartial));
    } catch (...) {
      // The playlist's own failure is the one to report.
    }
    if (loaded) co_return std::move(*loaded);
  }
  // The download's own failure (refused, timed out, a status, a web page) tells the viewer what
  // to fix; the fallbacks' failures would only repeat or blur it.
  if (playlistFailure) {
    // Only a failure of type AppException is rethrown as it is; any other failure, or none, ends
    // in the generic download message.
    try {
      std::rethrow_exception(playlistFailure);
    } catch (const AppException&) {
      throw;
    } catch (...) {
    }
  }
  throw NetworkException(kM3uDownloadFailed);
}

// A panel that fails to load may still serve its playlist export.
QCoro::Task<CatalogSnapshot> loadXtreamOrExport(StatePtr s, PlaylistProfile profile,
                                                CatalogPartial onPartial) {
  // The panel's failure is kept while its export is tried with the profile's stored fields. When
  // the export also has no items, that panel failure is the one rethrown.
  std::exception_ptr failure;
  try {
    co_return co_await loadXtream(s, profile, std::move(onPartial));
  } catch (...) {
    failure = std::current_exception();
  }
  std::optional<CatalogSnapshot> exported = co_await tryM3uCatalog(s, profile);
  if (exported) co_return adultLastCatalog(std::move(*exported));
  std::rethrow_exception(failure);
}

QCoro::Task<CatalogSnapshot> loadFile(StatePtr s, PlaylistProfile profile) {
  // Both a missing path and an empty one throw.
  if (!profile.m3uPath || profile.m3uPath->isEmpty())
    throw ParseException(QStringLiteral("Missing M3U path"), ErrorKind::fileUnreadable);
  CatalogSnapshot read = co_await s->m3uParser.fromFile(*profile.m3uPath);
  co_return adultLastCatalog(std::move(read));
}

// The profile's catalogue with adult entries last in every list.
QCoro::Task<CatalogSnapshot> loadProfile(StatePtr s, PlaylistProfile profile,
                                         CatalogPartial onPartial) {
  // File and URL profiles return inside the switch; the panel type, and any value not listed,
  // falls through to the panel load.
  switch (profile.type) {
    case PlaylistType::m3uFile:
      co_return co_await loadFile(s, std::move(profile));
    case PlaylistType::m3uUrl:
      co_return co_await loadM3uPlaylist(s, std::move(profile), std::move(onPartial));
    case PlaylistType::xtream:
      break;
  }
  co_return co_await loadXtreamOrExport(s, std::move(profile), std::move(onPartial));
}

QCoro::Task<std::optional<CatalogSnapshot>> refreshOf(StatePtr s, CatalogPartial onPartial) {
  const std::optional<PlaylistProfile> profile =
      co_await s->storage->profiles().getActivePlaylist();
  // No active profile means no result, and the cache is left as it was.
  if (!profile) co_return std::nullopt;
  // A failure propagates before the save, so the cache keeps the previous catalogue.
  CatalogSnapshot catalog = co_await loadProfile(s, *profile, std::move(onPartial));
  // Stamped on every path, including the export results that carry no id.
  catalog.playlistId = profile->id;
  co_await s->storage->catalogCache().saveCatalog(catalog);
  co_return catalog;
}

std::optional<CatalogSnapshot> acceptCached(std::optional<CatalogSnapshot> snapshot,
                                            const std::optional<QString>& playlistId) {
  // Rejected only when both ids are known, the requested one is non-empty, and they differ; a
  // snapshot without an id is accepted.
  if (!snapshot) return std::nullopt;
  if (playlistId && !playlistId->isEmpty() && snapshot->playlistId &&
      *snapshot->playlistId != *playlistId) {
    return std::nullopt;
  }
  return adultLastCatalog(std::move(*snapshot));
}

bool isFresh(const CatalogSnapshot& snapshot) {
  // No fetchedAt counts as stale. Example: fetched 5 hours ago gives 18,000,000,000 µs, under
  // 21,600,000,000, so it is fresh; 7 hours gives 25,200,000,000, so it is stale.
  return snapshot.fetchedAt && snapshot.fetchedAt->microsecondsTo(DateTime::now()) < kFreshForUs;
}

QCoro::Task<std::optional<CatalogSnapshot>> readyCatalog(std::optional<CatalogSnapshot> catalog) {
  // Wraps a value already known so that refreshIfNeeded returns a task on both of its paths.
  co_return catalog;
}

QCoro::Task<std::optional<CatalogSnapshot>> loadCachedAsyncOf(StatePtr s,
                                                              std::optional<QString> playlistId) {
  // With no id given, the active playlist's id is used, for both the read and the check.
  if (!playlistId) playlistId = s->storage->profiles().activePlaylistId();
  std::optional<CatalogSnapshot> stored =
      co_await s->storage->catalogCache().loadCatalogAsync(playlistId);
  co_return acceptCached(std::move(stored), playlistId);
}

QString streamUrlOf(const XtreamClient& client, const MediaItem& item, const QString& streamId,
                    StreamFormat format) {
  // A missing or empty container extension becomes "mp4". Series and movies use the extension;
  // live streams use the stream format instead.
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
  // May build and hold a client. There is no URL without a panel, a stream id, and an item marked
  // as archived.
  std::shared_ptr<XtreamClient> client = co_await catalog_repository::ensureXtream(s);
  const QString streamId = textOf(item.streamId);
  if (!client || streamId.isEmpty() || !item.tvArchive) co_return std::nullopt;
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
  // These five fields make the account that ensureXtream compares; a change in any of them leads
  // to a new client.
  return {profile.id, textOf(profile.host), textOf(profile.username), textOf(profile.password),
          textOf(profile.m3uUrl)};
}

CatalogRepository::State::State(ReadStreamFormat readStreamFormat, M3uProxyFetch m3uProxyFetch,
                                XtreamRelay xtreamRelay, std::shared_ptr<AppStorage> storage,
                                std::function<void()> onPlaylistsRewritten)
    : readStreamFormat(std::move(readStreamFormat)),
      m3uProxyFetch(std::move(m3uProxyFetch)),
      xtreamRelay(std::move(xtreamRelay)),
      storage(std::move(storage)),
      onPlaylistsRewritten(std::move(onPlaylistsRewritten)) {}

void CatalogRepository::State::holdXtream(std::shared_ptr<XtreamClient> client,
                                          const PlaylistProfile& profile) {
  // Client and account are always set together, so the account describes the held client.
  xtream = std::move(client);
  xtreamAccount = XtreamAccount::of(profile);
}

void CatalogRepository::State::dropXtream() {
  xtream.reset();
  xtreamAccount = {};
}

namespace catalog_repository {

// A missing or non-panel active profile drops the held client and returns an empty pointer.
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
  // Unlike loadXtream, an empty resolved host keeps the original host, and there is no shortener
  // check, no credentials from the host's query and no empty-base check.
  if (isPastedLink(host)) {
    const ResolvedPlaylistUrl resolved = co_await resolveLink(host);
    if (!resolved.host.isEmpty()) host = resolved.host;
    if (!resolved.username.isEmpty()) username = resolved.username;
    if (!resolved.password.isEmpty()) password = resolved.password;
  }
  const PanelLogin creds = credsFromLinks({textOf(profile->m3uUrl), host}, password, username);
  auto client = std::make_shared<XtreamClient>(PlaylistUrlResolver::normalizeXtreamHost(host),
                                               creds.username, creds.password, s->xtreamRelay);
  // Held with the profile as stored, so the next comparison matches. No login happens here.
  s->holdXtream(client, *profile);
  co_return client;
}

QCoro::Task<QString> resolveStreamUrl(StatePtr s, MediaItem item) {
  const QString direct = textOf(item.streamUrl);
  // A direct stream URL wins over the panel, with http forced on it.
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
                                     std::function<void()> onPlaylistsRewritten)
    : state_(std::make_shared<State>(std::move(readStreamFormat), std::move(m3uProxyFetch),
                                     std::move(xtreamRelay), std::move(storage),
                                     std::move(onPlaylistsRewritten))) {}

CatalogRepository::~CatalogRepository() = default;

QCoro::Task<std::optional<CatalogSnapshot>> CatalogRepository::refresh(CatalogPartial onPartial) {
  // Forwards with the caller's partial callback.
  return refreshOf(state_, std::move(onPartial));
}

QCoro::Task<std::optional<CatalogSnapshot>> CatalogRepository::refreshIfNeeded() {
  // A synchronous cache read. The cached catalogue is returned only when it is fresh and its id is
  // missing or equals the active one; otherwise a full refresh runs.
  const std::optional<QString> activeId = state_->storage->profiles().activePlaylistId();
  std::optional<CatalogSnapshot> candidate = loadCached(activeId);
  if (candidate && isFresh(*candidate) &&
      (!candidate->playlistId || candidate->playlistId == activeId)) {
    return readyCatalog(std::move(candidate));
  }
  // This refresh publishes no partials.
  return refreshOf(state_, {});
}

std::optional<CatalogSnapshot> CatalogRepository::loadCached(
    std::optional<QString> playlistId) const {
  if (!playlistId) playlistId = state_->storage->profiles().activePlaylistId();
  // Same id rule as loadCachedAsyncOf, through acceptCached.
  return acceptCached(state_->storage->catalogCache().loadCatalog(playlistId), playlistId);
}

QCoro::Task<std::optional<CatalogSnapshot>> CatalogRepository::loadCachedAsync(
    std::optional<QString> playlistId) {
  return loadCachedAsyncOf(state_, std::move(playlistId));
}

QCoro::Task<void> CatalogRepository::clearCache() { return state_->storage->clearAllCaches(); }

QCoro::Task<std::shared_ptr<XtreamClient>> CatalogRepository::ensureXtream() {
  return catalog_repository::ensureXtream(state_);
}

// The next ensureXtream builds a new client from the active profile.
void CatalogRepository::resetXtream() { state_->dropXtream(); }

QCoro::Task<QString> CatalogRepository::resolveStreamUrl(MediaItem item) {
  return catalog_repository::resolveStreamUrl(state_, std::move(item));
}

QCoro::Task<std::optional<QString>> CatalogRepository::catchUpUrl(MediaItem item, int minutes,
                                                                  DateTime start) {
  return catchUpUrlOf(state_, std::move(item), minutes, start);
}

}  // namespace orvane
