#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "models/content_type.h"
#include "models/media_item.h"
#include "models/watch_progress.h"

// Matching of history entries and catalogue posters to a catalogue entry. The
// history is kept newest first by updatedAt.
namespace orvane {

// The history entry of a catalogue entry: by id, then stream id, then id
// without "vod_"/"ep_", then (not for live) by title within the same type.
std::optional<WatchProgress> findProgressForMedia(const QList<WatchProgress>& history,
                                                  const MediaItem& item);

// The progress bar to draw on a poster: the watched fraction when it lies
// strictly between 0.02 and 0.92, else none. Never for live entries.
std::optional<double> posterProgressFor(const QList<WatchProgress>& history, const MediaItem& item);

// The catalogue entry of the most recent history entry of one kind: by id, then by trimmed
// stream id, then (series) the first entry whose name the episode title belongs to.
std::optional<MediaItem> lastWatchedPoster(const QList<WatchProgress>& history,
                                           const QList<MediaItem>& items, ContentType kind);

// lastWatchedPoster over one list whose lookups (ids, stream ids, and for series the lower-case
// names) are gathered once, so that a page answers it again on every history change with a few
// hash lookups per entry instead of scans of the list.
class PosterLookup {
 public:
  PosterLookup() = default;
  explicit PosterLookup(const QList<MediaItem>& items);

  // Made from this very list (the same shared data).
  bool isFor(const QList<MediaItem>& items) const {
    return items.size() == items_.size() && items.constData() == items_.constData();
  }
  std::optional<MediaItem> lastWatched(const QList<WatchProgress>& history, ContentType kind) const;

 private:
  qsizetype firstByTitle(const QString& title) const;

  QList<MediaItem> items_;
  QHash<QString, qsizetype> byId_;
  QHash<QString, qsizetype> byStreamId_;
  mutable std::optional<QHash<QString, qsizetype>> byLowerName_;  // made on first use
};

// The row of `items` that plays what `playing` plays: the first with its address. Only an item
// without an address goes by id, since a playlist's ids follow its order and a reload in another
// order gives an id to another row. -1 for none.
qsizetype playingRowIn(const QList<MediaItem>& items, const MediaItem& playing);

// The catalogue entry that corresponds to `item` (such as the one playing): the first with its
// address, else by id, stream id or (series) title.
std::optional<MediaItem> matchCatalogPoster(const QList<MediaItem>& items, const MediaItem& item);
std::optional<MediaItem> matchCatalogPoster(const QList<MediaItem>& items,
                                            const std::optional<MediaItem>& item);

}  // namespace orvane
