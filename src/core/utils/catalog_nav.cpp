/*
 * Helpers that turn a browse list and a chosen entry into what the player opens with: a trimmed
 * window around the entry, a resume point and the argument bundle. Entries are found by id, and
 * the first match wins.
 */
#include "core/utils/catalog_nav.h"

#include <algorithm>

namespace orvane {

namespace {

qsizetype positionOf(const QList<MediaItem>& list, const QString& id) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].id == id) return i;
  return -1;
}

}  // namespace

QList<MediaItem> vodPlayWindow(const QList<MediaItem>& list, const MediaItem& movie) {
  const qsizetype at = positionOf(list, movie.id);
  if (at < 0) return {movie};
  // Example: a movie at index 10 of 100 gives start 0 and end 35, so 35 entries with the movie at
  // index 10.
  const qsizetype start = std::max<qsizetype>(0, at - 24);
  const qsizetype end = std::min<qsizetype>(list.size(), at + 25);
  return list.mid(start, end - start);
}

std::pair<int, QList<MediaItem>> zapNeighborhood(const QList<MediaItem>& list, int index) {
  if (list.isEmpty()) return {0, list};
  const qsizetype clamped = std::clamp<qsizetype>(index, 0, list.size() - 1);
  if (list.size() <= 220) return {static_cast<int>(clamped), list};
  const qsizetype start = std::max<qsizetype>(0, clamped - 100);
  // Example: index 300 of 500 gives start 200 and end 401, returning index 100 within 201 entries.
  const qsizetype end = std::min<qsizetype>(list.size(), clamped + 101);
  return {static_cast<int>(clamped - start), list.mid(start, end - start)};
}

std::optional<qint64> resumePositionMs(const std::optional<WatchProgress>& progress) {
  if (!progress) return std::nullopt;
  if (progress->fraction() >= 0.92) return std::nullopt;
  if (progress->positionMs > 15000) return progress->positionMs;
  return std::nullopt;
}

PlayerArgs playerArgsFor(const MediaItem& item, const QList<MediaItem>& list,
                         std::optional<qint64> startPositionMs) {
  PlayerArgs args;
  args.title = item.name;
  args.item = item;
  if (!list.isEmpty()) args.playlist = list;
  // An item missing from the list, or an empty list, gives index 0.
  args.index = static_cast<int>(std::max<qsizetype>(0, positionOf(list, item.id)));
  args.startPositionMs = startPositionMs;
  return args;
}

}  // namespace orvane
