#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "models/catalog_snapshot.h"
#include "models/favorite_entry.h"
#include "models/media_item.h"

namespace orvane {

// The catalogue items of a saved list (favourites or watchlist), by kind, in the list's order.
struct SavedItems {
  QList<MediaItem> live;
  QList<MediaItem> movies;
  QList<MediaItem> series;

  bool isEmpty() const { return live.isEmpty() && movies.isEmpty() && series.isEmpty(); }
  qsizetype total() const { return live.size() + movies.size() + series.size(); }
};

// Resolves saved entries against a catalogue: each entry takes the visible item of its id (live
// channels, then movies, then series; a later kind wins on equal ids). Entries without a visible
// item are left out (they stay stored), and so are live channels that look adult by name or genre
// outside the catalogue's adult live categories. `visible` drops what the viewer hides (dead
// streams); none keeps everything. `folder`, when given, keeps only the entries filed there.
SavedItems resolveSavedItems(const QList<FavoriteEntry>& entries, const CatalogSnapshot& catalog,
                             const std::function<QList<MediaItem>(const QList<MediaItem>&)>& visible,
                             const std::optional<QString>& folder = std::nullopt);

}  // namespace orvane
