#pragma once

#include <optional>
#include <string_view>

#include "shared/models/catalog_snapshot.h"

namespace orvane {

// Reads the catalogue cache's JSON text straight into a snapshot, in one pass and without
// building a JSON tree first (the cache holds up to hundreds of thousands of entries). Accepts
// and refuses exactly what CatalogSnapshot::fromJsonText does; none when the text is refused.
std::optional<CatalogSnapshot> readCatalogText(std::string_view text);

}  // namespace orvane
