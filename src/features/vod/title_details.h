#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/utils/l10n.h"
#include "models/catalog_snapshot.h"
#include "models/media_item.h"
#include "models/series_info.h"
#include "models/watch_progress.h"

// What the movie and series detail pages work out from the loaded details and the app's state,
// free of widgets.
namespace orvane {

// The browse pages' adult rules: adult titles are left out while hiding adult content under the
// adult lock, and carry the lock mark while the lock holds and no PIN was entered.
struct AdultRules {
  QSet<QString> adultCategoryIds;  // of the page's kind
  bool lock = false;
  bool hide = false;
  bool unlocked = false;

  static AdultRules of(const CatalogSnapshot* catalog, ContentType kind, bool hideAdult,
                       bool lockAdult, bool unlocked);
  bool hides(const MediaItem& item) const;
  bool locks(const MediaItem& item) const;
};

// Up to `max` titles of `list` in its order that share the item's category and are not the item
// itself, without those the adult rules hide; none for an item without category.
QList<MediaItem> similarTitles(const QList<MediaItem>& list, const MediaItem& item,
                               const AdultRules& rules, int max = 10);

// The present, non-empty parts joined with " · "; none when nothing is left.
std::optional<QString> joinMetaParts(const QList<std::optional<QString>>& parts);

struct VodDetailValues {
  std::optional<WatchProgress> progress;
  std::optional<qint64> resumeMs;
  QList<MediaItem> similar;
  QList<MediaItem> playWindow;
  std::optional<QString> metaLine;
  QString playLabel;
};

// The movie page's values: `catalogMovies` is the catalogue's raw list (empty without one).
VodDetailValues vodDetailValues(const MediaItem& movie, const QList<WatchProgress>& history,
                                const QList<MediaItem>& catalogMovies, const AdultRules& rules,
                                const L10n& l10n);

// The episodes listed under a season as playable items ("ep_" + id, named "<series> — SxEy"),
// in list order; none when the season has no entry. A playlist series' only episode is the
// series itself: it keeps the series' stream address and container so that it plays.
QList<MediaItem> seasonEpisodeItems(const SeriesInfo& info, int season, const MediaItem& page);
// Every season's episode items in season order (by number when no seasons are listed).
QList<MediaItem> allEpisodeItems(const SeriesInfo& info, const MediaItem& page);

// The episode to continue: the latest entry over 2,000 ms and under 92 % (or without duration).
struct SeriesResume {
  int season = 1;
  MediaItem item;
  SeriesEpisode episode;
  WatchProgress progress;
};
std::optional<SeriesResume> seriesResume(const SeriesInfo& info,
                                         const QList<WatchProgress>& history,
                                         const MediaItem& page);

// The first season (in list order) whose episode items hold a match of `episode`.
std::optional<int> seasonOfEpisode(const SeriesInfo& info, const MediaItem& page,
                                   const std::optional<MediaItem>& episode);

// The season a freshly loaded series opens on: the resume season, else the first listed, else 1.
int openingSeason(const SeriesInfo& info, const QList<WatchProgress>& history,
                  const MediaItem& page);

struct SeriesDetailValues {
  QList<SeriesEpisode> seasonEpisodes;
  QList<MediaItem> seasonItems;
  QList<MediaItem> allItems;
  std::optional<SeriesResume> resume;
  std::optional<MediaItem> highlight;  // the playing episode, else the one to continue
  std::optional<MediaItem> playTarget;
  QList<MediaItem> playQueue;
  QList<MediaItem> similar;
  std::optional<QString> metaLine;
  QString playLabel;
  std::optional<qint64> playStartMs;
};

SeriesDetailValues seriesDetailValues(const SeriesInfo& info, int season, const MediaItem& page,
                                      const QList<WatchProgress>& history,
                                      const std::optional<MediaItem>& playing,
                                      const QList<MediaItem>& catalogSeries,
                                      const AdultRules& rules, const L10n& l10n);

// An episode row's start position and whether its bar shows.
std::optional<qint64> episodeStartMs(const QList<WatchProgress>& history, const MediaItem& item);

}  // namespace orvane
