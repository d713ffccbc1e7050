#pragma once

#include <QList>

#include <optional>

#include "models/catalog_snapshot.h"
#include "models/media_item.h"

namespace orvane {

// Items a page or the player took from an earlier catalogue, as `catalog` lists them now, found by
// SavedEntryMatcher (a panel's item by its id, a playlist row by its address and name): after a
// refresh moved a playlist's rows, the gate then checks the very item whose stream opens. None for
// an item the catalogue no longer lists; an episode, or an item of a kind the catalogue brought
// nothing of, stays as it was held. One walk over the catalogue for the whole list.
QList<std::optional<MediaItem>> catalogItemsNow(const QList<MediaItem>& held,
                                                const CatalogSnapshot& catalog);
std::optional<MediaItem> catalogItemNow(const MediaItem& held, const CatalogSnapshot& catalog);

}  // namespace orvane
