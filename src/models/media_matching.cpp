/*
 * Links watch-history entries and catalogue entries: the history entry behind a poster, the
 * progress bar drawn on it, the catalogue entry of the latest item watched, the row now playing,
 * and the catalogue entry matching a given item. Each lookup tries the strict keys first (id,
 * address, stream id) and falls back to looser ones, ending with titles for series. PosterLookup
 * indexes a list once by id and trimmed stream id, and by lower-case name only on its first title
 * lookup.
 */
#include "models/media_matching.h"

#include <QHash>

#include "core/utils/text_rules.h"

namespace orvane {

namespace {

// A poster's share must exceed this lower bound to draw a bar. The upper bound is
// WatchProgress::kFinishedFraction, so an item at or past it draws none.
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
  return t == s || t.startsWith(s + kEmDashSeparator) || t.startsWith(s + QStringLiteral(" -")) ||
         t.startsWith(s + u':');
}

// Removes the first "vod_" and the first "ep_" wherever they occur, not only at the front, so
// "vod_123" and "ep_123" both reduce to "123".
QString withoutVodAndEpisodePrefix(QString id) {
  if (const qsizetype at = id.indexOf(QLatin1String("vod_")); at >= 0) id.remove(at, 4);
  if (const qsizetype at = id.indexOf(QLatin1String("ep_")); at >= 0) id.remove(at, 3);
  return id;
}

template <typename Pred>
std::optional<WatchProgress> firstWhere(const QList<WatchProgress>& history, Pred pred) {
  for (const WatchProgress& entry : history)
    if (pred(entry)) return entry;
  return std::nullopt;
}

// Unlike firstWhere, this scans every series entry and keeps the one with the latest updatedAt. It
// accepts the item's own id, its name, or a title starting with the name and " —".
std::optional<WatchProgress> latestSeriesEntry(const QList<WatchProgress>& history,
                                               const MediaItem& item) {
  const QString name = trimLower(item.name);
  const QString prefix = lowerText(item.name + kEmDashSeparator);
  const WatchProgress* best = nullptr;
  for (const WatchProgress& e : history) {
    if (e.type != ContentType::series) continue;
    const QString title = trimLower(e.title);
    if (e.id != item.id && title != name && !title.startsWith(prefix)) continue;
    if (!best || e.updatedAt.isAfter(best->updatedAt)) best = &e;
  }
  return best ? std::optional<WatchProgress>(*best) : std::nullopt;
}

}  // namespace

std::optional<WatchProgress> findProgressForMedia(const QList<WatchProgress>& history,
                                                  const MediaItem& item) {
  if (history.isEmpty()) return std::nullopt;
  if (auto e = firstWhere(history, [&](const WatchProgress& p) { return p.id == item.id; }))
    return e;
  // With stream id 42, an entry matches on its own stream id or resolved stream id being 42, or on
  // an id of "42", "vod_42" or "ep_42".
  if (const QString s = item.streamId ? trimText(*item.streamId) : QString(); !s.isEmpty()) {
    const QString vodId = QStringLiteral("vod_") + s;
    const QString episodeId = QStringLiteral("ep_") + s;
    auto byStream = [&](const WatchProgress& p) {
      return p.streamId == s || p.resolvedStreamId() == s || p.id == s || p.id == vodId ||
             p.id == episodeId;
    };
    if (auto e = firstWhere(history, byStream)) return e;
  }
  if (const QString k = withoutVodAndEpisodePrefix(item.id); !k.isEmpty()) {
    auto byKey = [&](const WatchProgress& p) { return withoutVodAndEpisodePrefix(p.id) == k; };
    if (auto e = firstWhere(history, byKey)) return e;
  }
  // Titles are the last resort and are never used for live items. The type must also match, so a
  // film and a series of the same name stay apart.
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
  // No entry counts as 0, which is below the lower bound. A share of 0.5 draws a half bar, while
  // 0.01 draws none.
  const double f = entry ? entry->fraction() : 0.0;
  if (f > kMinPosterFraction && f < kMaxPosterFraction) return f;
  return std::nullopt;
}

std::optional<MediaItem> lastWatchedPoster(const QList<WatchProgress>& history,
                                           const QList<MediaItem>& items, ContentType kind) {
  if (history.isEmpty() || items.isEmpty()) return std::nullopt;
  return PosterLookup(items).lastWatched(history, kind);
}

// Only the first item with a given id or trimmed stream id is indexed, so lookups answer with the
// earliest row, as a scan of the list would.
PosterLookup::PosterLookup(const QList<MediaItem>& items) : items_(items) {
  byId_.reserve(items.size());
  for (qsizetype i = 0; i < items.size(); ++i) {
    const MediaItem& item = items[i];
    if (!byId_.contains(item.id)) byId_.insert(item.id, i);
    const QString s = item.streamId ? trimText(*item.streamId) : QString();
    if (!s.isEmpty() && !byStreamId_.contains(s)) byStreamId_.insert(s, i);
  }
}

// The name index is built on the first call and kept; it is mutable so that this const lookup can
// fill it.
qsizetype PosterLookup::firstByTitle(const QString& title) const {
  if (!byLowerName_) {
    byLowerName_.emplace();
    byLowerName_->reserve(items_.size());
    for (qsizetype i = 0; i < items_.size(); ++i) {
      const QString name = trimLower(items_[i].name);
      if (!name.isEmpty() && !byLowerName_->contains(name)) byLowerName_->insert(name, i);
    }
  }
  // A name the title belongs to is the whole title or the part before a " —", " -" or ":" of
  // it; of those, the one earliest in the list.
  const QString t = trimLower(title);
  if (t.isEmpty()) return -1;
  qsizetype first = byLowerName_->value(t, -1);
  // Each position where " —", " -" or ":" starts splits the title, and the part before it is
  // looked up. For "show: part - two", both "show" and "show: part" are tried, and the row
  // earliest in the list wins, not the longest name.
  for (qsizetype at = 1; at < t.size(); ++at) {
    const QStringView rest = QStringView(t).mid(at);
    if (!rest.startsWith(kEmDashSeparator) && !rest.startsWith(u" -") && !rest.startsWith(u':'))
      continue;
    const qsizetype found = byLowerName_->value(t.left(at), -1);
    if (found >= 0 && (first < 0 || found < first)) first = found;
  }
  return first;
}

std::optional<MediaItem> PosterLookup::lastWatched(const QList<WatchProgress>& history,
                                                   ContentType kind) const {
  if (history.isEmpty() || items_.isEmpty()) return std::nullopt;
  // Entries are taken in history order. The first entry of the kind that matches any catalogue row
  // decides, and an unmatched entry passes on to the next.
  for (const WatchProgress& entry : history) {
    if (entry.type != kind) continue;
    if (auto it = byId_.constFind(entry.id); it != byId_.cend()) return items_[*it];
    if (const QString s = trimText(entry.resolvedStreamId()); !s.isEmpty()) {
      if (auto it = byStreamId_.constFind(s); it != byStreamId_.cend()) return items_[*it];
    }
    if (kind != ContentType::series) continue;
    if (const qsizetype at = firstByTitle(entry.title); at >= 0) return items_[at];
  }
  return std::nullopt;
}

qsizetype playingRowIn(const QList<MediaItem>& items, const MediaItem& playing) {
  const QStringView address = playing.streamUrl.view();
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (address.isEmpty() ? items[i].id == playing.id : items[i].streamUrl.view() == address)
      return i;
  }
  return -1;
}

std::optional<MediaItem> matchCatalogPoster(const QList<MediaItem>& items, const MediaItem& item) {
  if (items.isEmpty()) return std::nullopt;
  if (const QStringView address = item.streamUrl.view(); !address.isEmpty()) {
    for (const MediaItem& candidate : items)
      if (candidate.streamUrl.view() == address) return candidate;
  }
  const QString s = item.streamId ? trimText(*item.streamId) : QString();
  for (const MediaItem& candidate : items) {
    // One pass checks id and stream id together, so the first row matching either one wins. Only
    // the item's stream id is trimmed; each candidate's is compared as stored.
    if (candidate.id == item.id || (!s.isEmpty() && candidate.streamId == s)) return candidate;
  }
  if (item.type != ContentType::series) return std::nullopt;
  // Only series fall back to names, and only against series rows. An item named "show — pilot"
  // belongs to the row named "Show".
  for (const MediaItem& candidate : items) {
    if (candidate.type == ContentType::series && _titleBelongsToSeries(item.name, candidate.name))
      return candidate;
  }
  return std::nullopt;
}

std::optional<MediaItem> matchCatalogPoster(const QList<MediaItem>& items,
                                            const std::optional<MediaItem>& item) {
  if (!item) return std::nullopt;
  return matchCatalogPoster(items, *item);
}

}  // namespace orvane
