/*
 * Pure functions that work out movie and series detail-page values from loaded series details,
 * watch history, catalogue lists and the l10n state. Episode items are built per season from the
 * episodes map, whose keys are season numbers as text. seriesResume scans those items for the
 * newest qualifying history entry, and openingSeason and seriesDetailValues build on its result.
 * AdultRules bundles the hide and lock flags with the adult category ids and is applied by
 * similarTitles.
 */
#include "features/vod/title_details.h"

#include <algorithm>

#include "catalog/adult_content.h"
#include "catalog/catalog_meta.h"
#include "catalog/media_lock.h"
#include "features/navigation/catalog_nav.h"
#include "models/media_matching.h"

namespace orvane {

namespace {

// A position at or below 2,000 ms does not count as started.
constexpr qint64 kResumeMinimumMs = 2'000;
constexpr double kFinishedFraction = WatchProgress::kFinishedFraction;

QString t(const L10n& l10n, const char* key) { return l10n.t(QLatin1String(key)); }

// Whether a history entry counts for continuing a series.
bool qualifies(const WatchProgress& p) {
  if (p.positionMs <= kResumeMinimumMs) return false;
  if (p.durationMs <= 0) return true;
  return std::clamp(double(p.positionMs) / double(p.durationMs), 0.0, 1.0) < kFinishedFraction;
}

// The keys of the episode lists in play order: the listed seasons, else the keys by number (a
// key that is not a number counts as 0).
QStringList episodeKeysInOrder(const SeriesInfo& info) {
  QStringList out;
  if (!info.seasons.isEmpty()) {
    for (const SeriesSeason& s : info.seasons) out.append(QString::number(s.number));
    return out;
  }
  QList<std::pair<int, QString>> keys;
  for (auto it = info.episodes.cbegin(); it != info.episodes.cend(); ++it) {
    bool ok = false;
    const int n = it.key().toInt(&ok);
    keys.append({ok ? n : 0, it.key()});
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& k : keys) out.append(k.second);
  return out;
}

// A key with no entry yields no items. Each episode takes its category from the page item, and its
// cover from the episode image unless that is missing or blank, in which case the series cover is
// used.
QList<MediaItem> episodeItemsOf(const SeriesInfo& info, const QString& key,
                                const MediaItem& page) {
  QList<MediaItem> out;
  const auto it = info.episodes.constFind(key);
  if (it == info.episodes.cend()) return out;
  for (const SeriesEpisode& e : *it) {
    MediaItem m;
    // For example, a series named "X" with season 2, episode 5 yields the name "X — S2E5".
    m.id = QStringLiteral("ep_") + e.id;
    m.name = info.item.name + QStringLiteral(" — S") + QString::number(e.season) +
             QLatin1Char('E') + QString::number(e.episodeNum);
    m.type = ContentType::series;
    m.streamId = e.id;
    m.categoryId = page.categoryId;
    m.containerExtension = e.containerExtension;
    m.cover = e.image && !e.image->trimmed().isEmpty() ? PackedText(e.image) : info.item.cover;
    m.tvArchive = false;
    // A playlist series has no episodes of its own: its one episode is the series entry, whose
    // address is the only way to play it.
    if (e.id == info.item.id && info.item.streamUrl) {
      m.streamUrl = info.item.streamUrl;
      if (info.item.containerExtension) m.containerExtension = info.item.containerExtension;
    }
    out.append(std::move(m));
  }
  return out;
}

}  // namespace

AdultRules AdultRules::of(const CatalogSnapshot* catalog, ContentType kind, bool hideAdult,
                          bool lockAdult, bool unlocked) {
  AdultRules r;
  if (catalog) {
    r.adultCategoryIds = adultCategoryIdsFor(*catalog, kind);
    r.lock = adultLockActive(lockAdult);
  }
  r.hide = hideAdult && r.lock;
  r.unlocked = unlocked;
  return r;
}

bool AdultRules::hides(const MediaItem& item) const {
  return hide && isAdultContent(item, adultCategoryIds);
}

// The two empty arguments pass no further category or item sets to isMediaLocked.
bool AdultRules::locks(const MediaItem& item) const {
  return isMediaLocked(adultCategoryIds, item, lock, {}, {}, unlocked);
}

// Stops once max titles are collected. Category ids are compared as optionals, and titles the
// rules hide are skipped without counting.
QList<MediaItem> similarTitles(const QList<MediaItem>& list, const MediaItem& item,
                               const AdultRules& rules, int max) {
  QList<MediaItem> out;
  if (!item.categoryId) return out;
  for (const MediaItem& other : list) {
    if (out.size() >= max) break;
    if (other.id == item.id || other.categoryId != item.categoryId) continue;
    if (rules.hides(other)) continue;
    out.append(other);
  }
  return out;
}

// For example, {"2020", none, "", "Drama"} becomes "2020 · Drama".
std::optional<QString> joinMetaParts(const QList<std::optional<QString>>& parts) {
  QStringList kept;
  for (const auto& p : parts)
    if (p && !p->isEmpty()) kept.append(*p);
  if (kept.isEmpty()) return std::nullopt;
  return kept.join(QStringLiteral(" · "));
}

namespace {

// A year or a span in the language's digits.
std::optional<QString> localDigits(std::optional<QString> text, const L10n& l10n) {
  if (text) *text = l10n.digits(*text);
  return text;
}

}  // namespace

VodDetailValues vodDetailValues(const MediaItem& movie, const QList<WatchProgress>& history,
                                const QList<MediaItem>& catalogMovies, const AdultRules& rules,
                                const L10n& l10n) {
  VodDetailValues v;
  v.progress = findProgressForMedia(history, movie);
  v.resumeMs = resumePositionMs(v.progress);
  v.similar = similarTitles(catalogMovies, movie, rules);
  v.playWindow = vodPlayWindow(catalogMovies, movie);
  // The parts come in the order year, running time, genre; the year and running time use the
  // language's digits.
  v.metaLine = joinMetaParts(
      {localDigits(catalogYear(movie.releaseDate), l10n),
       localDigits(catalogDuration(movie.duration, t(l10n, "hours_short"), t(l10n, "min_short")),
                   l10n),
       catalogFirstGenre(movie.genre)});
  // The label depends only on whether resumePositionMs returned a position.
  v.playLabel = t(l10n, v.resumeMs ? "continue_from_here" : "watch_now");
  return v;
}

QList<MediaItem> seasonEpisodeItems(const SeriesInfo& info, int season, const MediaItem& page) {
  return episodeItemsOf(info, QString::number(season), page);
}

QList<MediaItem> allEpisodeItems(const SeriesInfo& info, const MediaItem& page) {
  QList<MediaItem> out;
  for (const QString& key : episodeKeysInOrder(info)) out += episodeItemsOf(info, key, page);
  return out;
}

// Only listed seasons are scanned, so a series without listed seasons has no resume. An entry
// replaces the best only if it is strictly newer, so on equal times the first in season order
// wins. Items and episodes come from the same list, so index i pairs them.
std::optional<SeriesResume> seriesResume(const SeriesInfo& info,
                                         const QList<WatchProgress>& history,
                                         const MediaItem& page) {
  std::optional<SeriesResume> best;
  for (const SeriesSeason& season : info.seasons) {
    const QList<MediaItem> items = seasonEpisodeItems(info, season.number, page);
    const QList<SeriesEpisode> episodes =
        info.episodes.value(QString::number(season.number));
    for (int i = 0; i < items.size(); ++i) {
      const std::optional<WatchProgress> p = findProgressForMedia(history, items[i]);
      if (!p || !qualifies(*p)) continue;
      if (best && !p->updatedAt.isAfter(best->progress.updatedAt)) continue;
      best = SeriesResume{season.number, items[i], episodes.value(i), *p};
    }
  }
  return best;
}

std::optional<int> seasonOfEpisode(const SeriesInfo& info, const MediaItem& page,
                                   const std::optional<MediaItem>& episode) {
  if (!episode) return std::nullopt;
  for (const SeriesSeason& season : info.seasons) {
    // Items are rebuilt for each season until one holds a match.
    if (matchCatalogPoster(seasonEpisodeItems(info, season.number, page), *episode))
      return season.number;
  }
  return std::nullopt;
}

int openingSeason(const SeriesInfo& info, const QList<WatchProgress>& history,
                  const MediaItem& page) {
  if (const auto resume = seriesResume(info, history, page)) return resume->season;
  if (!info.seasons.isEmpty()) return info.seasons.first().number;
  return 1;
}

// The highlight is the playing episode when it matches one of the series' items, else the resume
// item. The play target is the resume item, else the season's first episode. The queue is every
// episode, or only the season's episodes when that list is empty.
SeriesDetailValues seriesDetailValues(const SeriesInfo& info, int season, const MediaItem& page,
                                      const QList<WatchProgress>& history,
                                      const std::optional<MediaItem>& playing,
                                      const QList<MediaItem>& catalogSeries,
                                      const AdultRules& rules, const L10n& l10n) {
  SeriesDetailValues v;
  v.seasonEpisodes = info.episodes.value(QString::number(season));
  v.seasonItems = seasonEpisodeItems(info, season, page);
  v.allItems = allEpisodeItems(info, page);
  v.resume = seriesResume(info, history, page);
  if (playing) v.highlight = matchCatalogPoster(v.allItems, *playing);
  if (!v.highlight && v.resume) v.highlight = v.resume->item;
  if (v.resume) {
    v.playTarget = v.resume->item;
  } else if (!v.seasonItems.isEmpty()) {
    v.playTarget = v.seasonItems.first();
  }
  v.playQueue = v.allItems.isEmpty() ? v.seasonItems : v.allItems;
  v.similar = similarTitles(catalogSeries, page, rules);

  int episodes = 0;
  // Counts episodes over every map entry, including keys no listed season names.
  for (const auto& list : info.episodes) episodes += int(list.size());
  v.metaLine = joinMetaParts(
      {info.seasons.isEmpty()
           ? std::nullopt
           : std::optional(l10n.counted(QStringLiteral("count_seasons"), info.seasons.size())),
       episodes > 0 ? std::optional(l10n.counted(QStringLiteral("count_episodes"), episodes))
                    : std::nullopt,
       catalogFirstGenre(info.item.genre), localDigits(catalogYear(info.item.releaseDate), l10n)});
  if (v.resume) {
    // The {season} and {episode} placeholders are filled with the resume episode's numbers in the
    // language's digits, and playback starts from the resume position.
    v.playLabel = t(l10n, "continue_episode")
                      .replace(QStringLiteral("{season}"), l10n.number(v.resume->episode.season))
                      .replace(QStringLiteral("{episode}"),
                               l10n.number(v.resume->episode.episodeNum));
    v.playStartMs = resumePositionMs(v.resume->progress);
  } else {
    v.playLabel = t(l10n, "watch_now");
  }
  return v;
}

std::optional<qint64> episodeStartMs(const QList<WatchProgress>& history, const MediaItem& item) {
  return resumePositionMs(findProgressForMedia(history, item));
}

}  // namespace orvane
