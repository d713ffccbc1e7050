/*
 * Links watch-history entries and catalogue entries to each other so posters can show progress and
 * the last watched item. Each public function tries a fixed ladder of keys and returns the first
 * hit. The ladder runs from exact id through stream id and prefix-stripped id to a title
 * comparison. posterProgressFor uses findProgressForMedia for films and a newest-by-updatedAt
 * search for series, then keeps only fractions inside a band. Nothing here keeps state; every call
 * scans the lists it is given.
 */
#include "shared/models/media_matching.h"

#include <QHash>

#include "core/utils/text_rules.h"

namespace orvane {

namespace {

// A bar is shown only for fractions strictly above this and strictly below the finished fraction,
// so a barely started or finished item gets none.
constexpr double kMinPosterFraction = 0.02;
constexpr double kMaxPosterFraction = WatchProgress::kFinishedFraction;

// " —": a blank and an em dash.
const QString kEmDashSeparator = QStringLiteral(" \u2014");

// Whether an episode title belongs to a series name: equal, or the name followed by " —",
// " -" or ":".
bool _titleBelongsToSeries(const QString& title, const QString& seriesName) {
  const QString t = trimLower(title);
  const QString s = trimLower(seriesName);
  if (t.isEmpty() || s.isEmpty()) return false;
  // Example: title "Dark — S1E2" and name "Dark" give t "dark — s1e2", which starts with "dark —",
  // so true; a name "Darker" fails every test.
  return t == s || t.startsWith(s + kEmDashSeparator) || t.startsWith(s + QStringLiteral(" -")) ||
         t.startsWith(s + u':');
}

// Removes the first "vod_" and then the first "ep_" wherever they stand, so "vod_881" and "ep_881"
// both become "881" and compare equal.
QString withoutVodAndEpisodePrefix(QString id) {
  if (const qsizetype at = id.indexOf(QLatin1String("vod_")); at >= 0) id.remove(at, 4);
  if (const qsizetype at = id.indexOf(QLatin1String("ep_")); at >= 0) id.remove(at, 3);
  return id;
}

// Returns a copy of the first entry, in list order, that satisfies pred.
template <typename Pred>
std::optional<WatchProgress> firstWhere(const QList<WatchProgress>& history, Pred pred) {
  for (const WatchProgress& entry : history)
    if (pred(entry)) return entry;
  return std::nullopt;
}

std::optional<WatchProgress> latestSeriesEntry(const QList<WatchProgress>& history,
                                               const MediaItem& item) {
  const QString name = trimLower(item.name);
  // Built with lowerText rather than trimLower, so the name is not trimmed before the separator is
  // appended.
  const QString prefix = lowerText(item.name + kEmDashSeparator);
  const WatchProgress* best = nullptr;
  for (const WatchProgress& e : history) {
    if (e.type != ContentType::series) continue;
    const QString title = trimLower(e.title);
    // An entry counts when its id equals the item's id, its trimmed lowered title equals the name,
    // or the title starts with the name plus " —".
    if (e.id != item.id && title != name && !title.startsWith(prefix)) continue;
    // The newest by updatedAt wins regardless of list order; on equal times the earlier entry
    // stays because isAfter is strict.
    if (!best || e.updatedAt.isAfter(best->updatedAt)) best = &e;
  }
  return best ? std::optional<WatchProgress>(*best) : std::nullopt;
}

}  // namespace

// Each step scans the whole history before the next is tried, so an id match anywhere beats a
// stream-id match nearer the front, and so on down the steps.
std::optional<WatchProgress> findProgressForMedia(const QList<WatchProgress>& history,
                                                  const MediaItem& item) {
  if (history.isEmpty()) return std::nullopt;
  if (auto e = firstWhere(history, [&](const WatchProgress& p) { return p.id == item.id; }))
    return e;
  // Example: streamId " 881 " gives s "881", so entries with stream id 881 or ids "881", "vod_881"
  // or "ep_881" match; an absent or blank stream id skips this step.
  if (const QString s = item.streamId ? trimText(*item.streamId) : QString(); !s.isEmpty()) {
    const QString vodId = QStringLiteral("vod_") + s;
    const QString episodeId = QStringLiteral("ep_") + s;
    auto byStream = [&](const WatchProgress& p) {
      return p.streamId == s || p.resolvedStreamId() == s || p.id == s || p.id == vodId ||
             p.id == episodeId;
    };
    if (auto e = firstWhere(history, byStream)) return e;
  }
  // Example: item id "vod_881" reduces to "881" and matches an entry whose id is "ep_881".
  if (const QString k = withoutVodAndEpisodePrefix(item.id); !k.isEmpty()) {
    auto byKey = [&](const WatchProgress& p) { return withoutVodAndEpisodePrefix(p.id) == k; };
    if (auto e = firstWhere(history, byKey)) return e;
  }
  // Skipped for live items and blank names, and the type must agree, so a film and a series
  // sharing a title do not match.
  if (const QString n = trimLower(item.name); item.type != ContentType::live && !n.isEmpty()) {
    auto byTitle = [&](const WatchProgress& p) {
      return p.type == item.type && trimLower(p.title) == n;
    };
    return firstWhere(history, byTitle);
  }
  return std::nullopt;
}

std::optional<double> posterProgressFor(const QList<WatchProgress>& history,
                                        const MediaItem& item) {
  std::optional<WatchProgress> entry;
  // Films use the general lookup; series use the matching series entry updated last.
  switch (item.type) {
    case ContentType::live:
      return std::nullopt;
    case ContentType::vod:
      entry = findProgressForMedia(history, item);
      break;
    case ContentType::series:
      if (history.isEmpty()) return std::nullopt;
      entry = latestSeriesEntry(history, item);
      break;
  }
  // A missing entry gives 0.0, which fails the lower bound; 0.5 is returned, while exactly 0.02 or
  // the finished fraction gives none.
  const double f = entry ? entry->fraction() : 0.0;
  if (f > kMinPosterFraction && f < kMaxPosterFraction) return f;
  return std::nullopt;
}

// Walks the history in order and returns the catalogue item for the first entry of the given kind
// that maps to one.
std::optional<MediaItem> lastWatchedPoster(const QList<WatchProgress>& history,
                                           const QList<MediaItem>& items, ContentType kind) {
  if (history.isEmpty() || items.isEmpty()) return std::nullopt;
  QHash<QString, qsizetype> byId;
  QHash<QString, qsizetype> byStreamId;
  byId.reserve(items.size());
  // For duplicate ids the later item overwrites the earlier in byId, while byStreamId keeps the
  // first item with a given trimmed stream id.
  for (qsizetype i = 0; i < items.size(); ++i) {
    byId.insert(items[i].id, i);
    const QString s = items[i].streamId ? trimText(*items[i].streamId) : QString();
    if (!s.isEmpty() && !byStreamId.contains(s)) byStreamId.insert(s, i);
  }
  for (const WatchProgress& entry : history) {
    if (entry.type != kind) continue;
    if (auto it = byId.constFind(entry.id); it != byId.cend()) return items[*it];
    if (const QString s = trimText(entry.resolvedStreamId()); !s.isEmpty()) {
      if (auto it = byStreamId.constFind(s); it != byStreamId.cend()) return items[*it];
    }
    // Only series fall back to titles, returning the first item in catalogue order whose name the
    // entry's title belongs to; item types are not checked here.
    if (kind != ContentType::series) continue;
    for (const MediaItem& candidate : items)
      if (_titleBelongsToSeries(entry.title, candidate.name)) return candidate;
  }
  return std::nullopt;
}

std::optional<MediaItem> matchCatalogPoster(const QList<MediaItem>& items, const MediaItem& item) {
  if (items.isEmpty()) return std::nullopt;
  // The query's stream id is trimmed, but each candidate's stored stream id is compared as it is;
  // the first candidate matching by id or stream id wins.
  const QString s = item.streamId ? trimText(*item.streamId) : QString();
  for (const MediaItem& candidate : items) {
    if (candidate.id == item.id || (!s.isEmpty() && candidate.streamId == s)) return candidate;
  }
  // Title matching is tried only for series and only against series candidates.
  if (item.type != ContentType::series) return std::nullopt;
  for (const MediaItem& candidate : items) {
    if (candidate.type == ContentType::series && _titleBelongsToSeries(item.name, candidate.name))
      return candidate;
  }
  return std::nullopt;
}

std::optional<MediaItem> matchCatalogPoster(const QList<MediaItem>& items,
                                            const std::optional<MediaItem>& item) {
  // An empty optional yields no match.
  if (!item) return std::nullopt;
  return matchCatalogPoster(items, *item);
}

}  // namespace orvane
