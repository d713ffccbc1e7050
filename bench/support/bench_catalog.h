#pragma once

#include "core/utils/date_time.h"
#include "shared/models/catalog_snapshot.h"

namespace orvane::bench {

// A generated catalogue as the panel mapping would fill it: 30 % live channels, 45 % movies, the
// rest series, in realistic categories (country-prefixed, a few adult ones), in category order of
// first appearance.
CatalogSnapshot benchCatalog(int entries, QString playlistId, DateTime fetchedAt);

}  // namespace orvane::bench
