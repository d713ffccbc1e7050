#pragma once

#include "models/catalog_snapshot.h"
#include "models/content_type.h"

#include <QString>

#include <optional>

namespace orvane {

// The key under which a finished browse index is remembered: which catalogue (playlist and fetch
// time, so another playlist or a refreshed catalogue with the same counts never gets a stale
// index), which kind of items, and what the screen filtered out of it.
struct BrowseIndexKey {
  std::optional<QString> playlistId;
  std::optional<qint64> fetchedAtMicros;
  ContentType kind = ContentType::live;
  qsizetype visibleItems = 0;
  qsizetype categories = 0;
  bool hideDeadStreams = false;
  qsizetype deadStreamKeys = 0;

  static BrowseIndexKey of(const CatalogSnapshot& catalog, ContentType kind,
                           qsizetype visibleItems, qsizetype categories, bool hideDeadStreams,
                           qsizetype deadStreamKeys) {
    return {catalog.playlistId,
            catalog.fetchedAt ? std::optional<qint64>(catalog.fetchedAt->microsecondsSinceEpoch())
                              : std::nullopt,
            kind,
            visibleItems,
            categories,
            hideDeadStreams,
            deadStreamKeys};
  }

  bool operator==(const BrowseIndexKey&) const = default;
};

}  // namespace orvane
