#pragma once

#include <QList>

#include <optional>
#include <utility>

#include "shared/models/media_item.h"
#include "shared/models/player_args.h"
#include "shared/models/watch_progress.h"

namespace orvane {

// The list handed to the player with a movie: the movie with up to 24 entries before and 24 after
// it; the movie alone when the list lacks it.
QList<MediaItem> vodPlayWindow(const QList<MediaItem>& list, const MediaItem& movie);

// The zap list around a channel: up to 220 entries stay whole, a longer list is cut to 100 before
// and 100 after. Gives the index within the returned list and the list.
std::pair<int, QList<MediaItem>> zapNeighborhood(const QList<MediaItem>& list, int index);

// Where a watched entry resumes: none once 92 % was watched or at 15 s or less.
std::optional<qint64> resumePositionMs(const std::optional<WatchProgress>& progress);

// The arguments the player opens an entry with, from a browse list.
PlayerArgs playerArgsFor(const MediaItem& item, const QList<MediaItem>& list,
                         std::optional<qint64> startPositionMs);

}  // namespace orvane
