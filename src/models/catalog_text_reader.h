#pragma once

#include "models/catalog_snapshot.h"

#include <string_view>

namespace orvane {

// Reads the catalogue cache's text straight into the records, with the same rules as
// CatalogSnapshot::fromJson over a parsed map but without building the map first (the cache
// holds up to 150,000 entries and is read at every start). Throws ParseException.
CatalogSnapshot readCatalogText(std::string_view text);

}  // namespace orvane
