#pragma once

#include "models/catalog_snapshot.h"
#include "models/media_item.h"

#include <QList>
#include <QStringView>

#include <memory>

namespace orvane {

// Search over the names of one catalogue, per content kind: the first matches of a query in
// catalogue order (matchesSearchQuery), at most kMaxResults. A kind's folded names are prepared
// on its first query and kept; a keystroke then costs one pass over a few packed buffers at
// worst, less when the matches come early.
//
// Not thread-safe (the lazily prepared names): use one index from one thread, the UI thread in
// the app. Keep an index while signatureOf(current catalogue) equals its signature().
class CatalogSearchIndex {
 public:
  static constexpr int kMaxResults = 40;

  explicit CatalogSearchIndex(CatalogSnapshot snapshot);
  ~CatalogSearchIndex();
  CatalogSearchIndex(CatalogSearchIndex&&) noexcept;
  CatalogSearchIndex& operator=(CatalogSearchIndex&&) noexcept;

  const CatalogSnapshot& snapshot() const { return snapshot_; }
  int signature() const { return signature_; }

  // Of the catalogue's fetch time and the numbers of live channels, movies and series.
  static int signatureOf(const CatalogSnapshot& snapshot);

  // The first matches of the query; none for a blank query.
  QList<MediaItem> live(QStringView query) const;
  QList<MediaItem> vod(QStringView query) const;
  QList<MediaItem> series(QStringView query) const;

  struct Names;

 private:
  QList<MediaItem> search(const QList<MediaItem>& items, std::unique_ptr<Names>& names,
                          QStringView query) const;

  CatalogSnapshot snapshot_;
  int signature_ = 0;
  mutable std::unique_ptr<Names> live_;
  mutable std::unique_ptr<Names> vod_;
  mutable std::unique_ptr<Names> series_;
};

}  // namespace orvane
