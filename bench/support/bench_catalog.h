#pragma once

#include "core/utils/date_time.h"
#include "models/catalog_snapshot.h"

namespace orvane::bench {

// A generated catalogue as the panel mapping would fill it: 30 % live channels, 45 % movies, the
// rest series, in realistic categories (country-prefixed, a few adult ones), in category order of
// first appearance.
CatalogSnapshot benchCatalog(int entries, QString playlistId, DateTime fetchedAt);

struct BenchItems {
  QList<MediaItem> items;
  QList<Category> categories;
};

// A large live panel (generateLivePanel) as live channels and categories.
BenchItems benchLivePanel(int channels, int categories);

// Movies or series in brand, genre, country and adult folders (generatePosterTitles).
BenchItems benchPosterTitles(int titles, bool series);

}  // namespace orvane::bench
