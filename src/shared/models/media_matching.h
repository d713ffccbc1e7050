#pragma once

#include <QList>
#include <optional>

#include "shared/models/content_type.h"
#include "shared/models/media_item.h"
#include "shared/models/watch_progress.h"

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

// The catalogue entry of the most recent history entry of one kind.
std::optional<MediaItem> lastWatchedPoster(const QList<WatchProgress>& history,
                                           const QList<MediaItem>& items, ContentType kind);

// The catalogue entry that corresponds to `item` (such as the one playing).
std::optional<MediaItem> matchCatalogPoster(const QList<MediaItem>& items, const MediaItem& item);
std::optional<MediaItem> matchCatalogPoster(const QList<MediaItem>& items,
                                            const std::optional<MediaItem>& item);

}  // namespace orvane
