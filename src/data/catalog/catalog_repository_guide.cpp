// The per-item operations of CatalogRepository: guide, details and the reachability probe.

#include <QUrl>

#include <algorithm>
#include <array>

#include "core/utils/http_client.h"
#include "core/utils/log.h"
#include "core/utils/playlist_url_resolver.h"
#include "core/utils/text_rules.h"
#include "core/utils/user_agents.h"
#include "data/catalog/catalog_repository.h"
#include "data/catalog/catalog_repository_state.h"
#include "storage/app_storage.h"
#include "storage/catalog_cache.h"
#include "storage/guide_cache.h"
#include "storage/profile_store.h"

namespace orvane {

using catalog_repository::StatePtr;
using catalog_repository::textOf;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kFullTableReuseUs = 21'600LL * 1'000'000;  // 6 hours
constexpr qint64 kDayUs = 86'400LL * 1'000'000;
constexpr qsizetype kShortListFromTable = 8;
constexpr int kProbeRequests = 6;
constexpr qint64 kProbeBytes = 4096;

QString fullTableKey(const QString& channelId) { return channelId + QStringLiteral("_full"); }

// Where a channel's guide comes from: the active profile and its panel's client (none for a
// playlist).
struct GuideSource {
  QString playlistId;
  std::shared_ptr<XtreamClient> client;
};

bool holds(const CatalogSnapshot& catalog, const MediaItem& channel) {
  const QList<MediaItem>& items = catalog.items(channel.type);
  return std::any_of(items.cbegin(), items.cend(), [&channel](const MediaItem& item) {
    return item.id == channel.id && item.streamId == channel.streamId;
  });
}

// Whether the profile's catalogue in memory, or what a first download of it has brought so far,
// holds the channel under its id and stream id.
bool heldByCatalog(const StatePtr& s, const QString& playlistId, const MediaItem& channel) {
  const std::optional<CatalogSnapshot> catalog = s->storage->catalogCache().loadCatalog(playlistId);
  if (catalog && holds(*catalog, channel)) return true;
  return s->loading && s->loading->first == playlistId && holds(s->loading->second, channel);
}

// Item ids repeat across profiles: a channel a page still shows from the profile it left, or one
// held by the player, is no item of the active profile, and its guide would come from another
// panel with another account, or from another profile's kept lists. Such a channel has no guide.
QCoro::Task<std::optional<GuideSource>> guideSourceOf(StatePtr s, MediaItem channel) {
  const std::optional<QString> active = s->storage->profiles().activePlaylistId();
  if (!active || active->isEmpty() || !heldByCatalog(s, *active, channel)) co_return std::nullopt;
  std::shared_ptr<XtreamClient> client = co_await catalog_repository::ensureXtream(s);
  // Another profile bound while the client was made: its client or none is not this one's.
  if (s->storage->profiles().activePlaylistId() != active ||
      (client && s->xtreamAccount.id != *active)) {
    co_return std::nullopt;
  }
  co_return GuideSource{*active, std::move(client)};
}

// Whether the profile a guide was asked for is still the active one: an answer that arrives after
// another profile was bound is kept for its own profile but not shown under the new one.
bool stillActive(const StatePtr& s, const GuideSource& source) {
  return s->storage->profiles().activePlaylistId() == source.playlistId;
}

// A guide that failed to reach the cache is still worth showing.
QCoro::Task<void> saveEpgQuietly(StatePtr s, QString playlistId, QString key,
                                 QList<EpgProgram> programs) {
  try {
    co_await s->storage->guideCache().saveEpg(std::move(playlistId), std::move(key),
                                              std::move(programs));
  } catch (...) {
    qCWarning(lcPanel, "the guide could not be kept: %s",
              qUtf8Printable(failureText(std::current_exception())));
  }
}

// Whether some programme is still on or to come at `moment`.
bool anyEndsAfter(const QList<EpgProgram>& programs, const DateTime& moment) {
  return std::any_of(programs.cbegin(), programs.cend(),
                     [&moment](const EpgProgram& p) { return p.end.isAfter(moment); });
}

bool allEndedBefore(const QList<EpgProgram>& programs, const DateTime& moment) {
  return std::all_of(programs.cbegin(), programs.cend(),
                     [&moment](const EpgProgram& p) { return p.end.isBefore(moment); });
}

// Programmes overlapping the local calendar day of `day`, earliest first; those crossing
// midnight belong to both days.
QList<EpgProgram> filterEpgByDay(const QList<EpgProgram>& programs, const DateTime& day) {
  const DateTime start = DateTime::local(day.year(), day.month(), day.day());
  const DateTime end = start.addMicroseconds(kDayUs);
  QList<EpgProgram> kept;
  for (const EpgProgram& p : programs) {
    if (p.start.isBefore(end) && p.end.isAfter(start)) kept.append(p);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const EpgProgram& a, const EpgProgram& b) {
    return a.start.isBefore(b.start);
  });
  return kept;
}

QCoro::Task<QList<EpgProgram>> loadShortEpgOf(StatePtr s, MediaItem channel) {
  const std::optional<GuideSource> source = co_await guideSourceOf(s, channel);
  if (!source) co_return QList<EpgProgram>();
  const GuideCache& kept = s->storage->guideCache();
  QList<EpgProgram> cached = kept.loadEpg(source->playlistId, channel.id);
  // A list whose programmes have all ended would show the past as "now": ask again.
  if (anyEndsAfter(cached, DateTime::now())) co_return cached;
  const QString streamId = textOf(channel.streamId);
  if (!source->client || streamId.isEmpty()) co_return QList<EpgProgram>();
  QList<EpgProgram> fresh = co_await source->client->getShortEpg(streamId);
  co_await saveEpgQuietly(s, source->playlistId, channel.id, fresh);
  if (!stillActive(s, *source)) co_return QList<EpgProgram>();
  co_return fresh;
}

QCoro::Task<QList<EpgProgram>> loadEpgForDayOf(StatePtr s, MediaItem channel, DateTime day) {
  const std::optional<GuideSource> source = co_await guideSourceOf(s, channel);
  if (!source) co_return QList<EpgProgram>();
  const GuideCache& kept = s->storage->guideCache();
  const QString streamId = textOf(channel.streamId);
  if (!source->client || streamId.isEmpty())
    co_return filterEpgByDay(kept.loadEpg(source->playlistId, channel.id), day);

  const QString fullKey = fullTableKey(channel.id);
  const QList<EpgProgram> cached = kept.loadEpg(source->playlistId, fullKey);
  const DateTime reuseAfter = DateTime::now().addMicroseconds(-kFullTableReuseUs);
  if (!cached.isEmpty() && !allEndedBefore(cached, reuseAfter))
    co_return filterEpgByDay(cached, day);

  QList<EpgProgram> table = co_await source->client->getSimpleDataTable(streamId);
  if (!table.isEmpty()) {
    co_await saveEpgQuietly(s, source->playlistId, fullKey, table);
    co_await saveEpgQuietly(s, source->playlistId, channel.id,
                            table.first(std::min(kShortListFromTable, table.size())));
  }
  if (!stillActive(s, *source)) co_return QList<EpgProgram>();
  co_return filterEpgByDay(table, day);
}

// A playlist series has no panel to ask: it is its own only episode.
SeriesInfo minimalSeriesInfo(const MediaItem& series) {
  SeriesInfo info;
  info.item = series;
  SeriesSeason season;
  season.number = 1;
  season.name = QStringLiteral("Season 1");
  info.seasons.append(season);
  SeriesEpisode episode;
  episode.id = series.id;
  episode.title = series.name;
  episode.season = 1;
  episode.episodeNum = 1;
  if (series.containerExtension) episode.containerExtension = *series.containerExtension;
  info.episodes.insert(QStringLiteral("1"), {episode});
  return info;
}

QCoro::Task<SeriesInfo> loadSeriesInfoOf(StatePtr s, MediaItem series) {
  std::shared_ptr<XtreamClient> client = co_await catalog_repository::ensureXtream(s);
  if (!client) co_return minimalSeriesInfo(series);
  co_return co_await client->getSeriesInfo(std::move(series));
}

QCoro::Task<MediaItem> loadVodInfoOf(StatePtr s, MediaItem movie) {
  try {
    std::shared_ptr<XtreamClient> client = co_await catalog_repository::ensureXtream(s);
    if (client) co_return co_await client->getVodInfo(movie);
  } catch (...) {
    // Details are extras: the movie as it is still plays.
  }
  co_return movie;
}

// ---------------------------------------------------------------- probe

HttpOptions probeOptions() {
  HttpOptions o;
  o.connectTimeout = 4s;
  o.receiveTimeout = 5s;
  o.followRedirects = false;  // hops are counted here
  o.validateStatus = [](int status) { return status > 0 && status < 500; };
  o.maxBodyBytes = kProbeBytes;
  o.headers = {{"User-Agent", kPanelUserAgent}, {"Accept", "*/*"}, {"Range", "bytes=0-4095"}};
  return o;
}

// Whether the first bytes of a body belong to a media container or a playlist.
bool looksLikeMediaBytes(const QByteArray& bytes) {
  if (bytes.isEmpty()) return false;
  if (static_cast<unsigned char>(bytes[0]) == 0x47) return true;  // MPEG-TS sync byte
  if (bytes.startsWith("\x1A\x45\xDF\xA3")) return true;          // EBML (Matroska, WebM)
  if (bytes.size() >= 8) {
    const QByteArrayView box = QByteArrayView(bytes).sliced(4, 4);  // ISO base media box type
    if (box == "ftyp" || box == "moov" || box == "mdat") return true;
  }
  if (bytes.startsWith("#EXT")) return true;  // HLS or M3U playlist
  return bytes.startsWith("FLV");             // Flash video
}

bool isMediaAnswer(const HttpResponse& response) {
  static const std::array<QLatin1String, 8> kMediaTypes = {
      QLatin1String("video"),        QLatin1String("mpegurl"), QLatin1String("m3u8"),
      QLatin1String("octet-stream"), QLatin1String("mp2t"),    QLatin1String("matroska"),
      QLatin1String("mp4"),          QLatin1String("audio")};
  const QString type = lowerText(QString::fromLatin1(response.header("content-type")));
  const QByteArray& bytes = response.body;
  // Servers that hide errors behind 200 answer with a page; real media rarely says text.
  if (type.contains(QLatin1String("text/html")) || type.contains(QLatin1String("text/plain")))
    return looksLikeMediaBytes(bytes);
  if (bytes.isEmpty())
    return type.contains(QLatin1String("mpegurl")) || type.contains(QLatin1String("m3u8"));
  for (const QLatin1String& media : kMediaTypes) {
    if (type.contains(media)) return true;
  }
  return looksLikeMediaBytes(bytes);
}

// Follows redirects itself (at most 6 requests) to the URL that answers with media.
QCoro::Task<std::optional<QUrl>> followToMediaUrl(QUrl url) {
  HttpClient http(probeOptions());
  for (int request = 0; request < kProbeRequests; ++request) {
    HttpRequest get;
    get.url = url;
    const HttpResponse response = co_await http.send(std::move(get));
    const int status = response.status;
    if (status == 401 || status == 403) co_return std::nullopt;
    if (status >= 300 && status <= 399) {
      const QList<QByteArray> locations = response.headerValues("location");
      if (locations.size() != 1) co_return std::nullopt;
      const QString location = trimText(QString::fromUtf8(locations.first()));
      if (location.isEmpty()) co_return std::nullopt;
      url = PlaylistUrlResolver::absoluteRedirect(url, location);
      continue;
    }
    if (status >= 200 && status <= 299 && isMediaAnswer(response)) co_return url;
    co_return std::nullopt;
  }
  co_return std::nullopt;
}

QCoro::Task<bool> probeReachableOf(StatePtr s, MediaItem item) {
  QString url = trimText(textOf(item.streamUrl));
  try {
    if (url.isEmpty()) url = co_await catalog_repository::resolveStreamUrl(s, std::move(item));
    if (url.isEmpty()) co_return false;
    const std::optional<QUrl> media = co_await followToMediaUrl(QUrl(url));
    co_return media.has_value();
  } catch (...) {
    // Unreachable, timed out, refused or unusable: all the same to the caller.
  }
  co_return false;
}

}  // namespace

QCoro::Task<QList<EpgProgram>> CatalogRepository::loadShortEpg(MediaItem channel) {
  return loadShortEpgOf(state_, std::move(channel));
}

QCoro::Task<QList<EpgProgram>> CatalogRepository::loadEpgForDay(MediaItem channel, DateTime day) {
  return loadEpgForDayOf(state_, std::move(channel), day);
}

QCoro::Task<SeriesInfo> CatalogRepository::loadSeriesInfo(MediaItem series) {
  return loadSeriesInfoOf(state_, std::move(series));
}

QCoro::Task<MediaItem> CatalogRepository::loadVodInfo(MediaItem movie) {
  return loadVodInfoOf(state_, std::move(movie));
}

QCoro::Task<bool> CatalogRepository::probeReachable(MediaItem item) {
  return probeReachableOf(state_, std::move(item));
}

}  // namespace orvane
