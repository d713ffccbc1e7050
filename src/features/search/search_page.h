#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "catalog/catalog_search_index.h"
#include "models/catalog_snapshot.h"
#include "models/media_item.h"

namespace orvane {

class Clock;
class ClockTimer;

// The query of the search page: the field's text reaches `query()` only once typing has paused
// for `kDebounce`, so a burst of keys makes one search.
class SearchQuery : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDebounce{220};

  explicit SearchQuery(Clock& clock, QObject* parent = nullptr);

  const QString& query() const { return query_; }
  bool pending() const;

  // The field changed: the text becomes the query after the pause, unless changed again first.
  void textChanged(const QString& text);
  // Drops a pending change and empties the query at once.
  void clear();

 Q_SIGNALS:
  void queryChanged();

 private:
  ClockTimer* debounce_ = nullptr;
  QString typed_;
  QString query_;
};

// Keeps one search index for the catalogue searched last and builds a new one only when the
// catalogue's signature (fetch time and list sizes) changes.
class SearchIndexCache {
 public:
  // Starts building the index of `catalog` on a worker (every name folded), unless it is built
  // or on its way: a large catalogue's first search then finds it ready.
  void prepare(const CatalogSnapshot& catalog);
  // The index of `catalog`: the kept one, the prepared one (waiting for the rest of its build),
  // or a new one built here.
  const CatalogSearchIndex& indexFor(const CatalogSnapshot& catalog);
  int builds() const { return builds_; }

 private:
  std::optional<CatalogSearchIndex> index_;
  QFuture<std::shared_ptr<CatalogSearchIndex>> pending_;
  std::optional<int> pendingSignature_;
  int builds_ = 0;
};

struct SearchResults {
  QList<MediaItem> live;
  QList<MediaItem> movies;
  QList<MediaItem> series;
  // The query is not blank and nothing matched.
  bool noResults = false;

  bool isEmpty() const { return live.isEmpty() && movies.isEmpty() && series.isEmpty(); }
};

struct SearchInputs {
  const CatalogSnapshot* catalog = nullptr;  // none while no catalogue is loaded
  bool hideAdult = false;
  bool lockAdult = false;
  // Leaves out the streams that must not be listed (dead ones); all of them when empty.
  std::function<QList<MediaItem>(const QList<MediaItem>&)> visible;
};

// The matches of a query: adult-looking channels outside adult categories never; adult items
// not at all while adult content is hidden behind the adult lock, else after the others.
SearchResults searchCatalog(const QString& query, const SearchInputs& inputs,
                            SearchIndexCache& cache);

}  // namespace orvane
