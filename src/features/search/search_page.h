#pragma once

#include <QFuture>
#include <QFutureWatcher>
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
// catalogue's signature (fetch time and list sizes) changes. A large catalogue's index is built
// on a worker, and nothing ever waits for it: a search asked meanwhile is told it is preparing.
class SearchIndexCache {
 public:
  // Catalogues with fewer entries than this are indexed at once, on the caller's thread: that
  // costs less than a hand-over to a worker.
  static constexpr qsizetype kInlineItems = 5'000;

  SearchIndexCache();
  ~SearchIndexCache();
  SearchIndexCache(const SearchIndexCache&) = delete;
  SearchIndexCache& operator=(const SearchIndexCache&) = delete;

  // Runs, on the thread that made the cache, once an index built on a worker is ready.
  void setOnReady(std::function<void()> onReady) { onReady_ = std::move(onReady); }
  // Builds the index of `catalog` (every name folded), on a worker for a large one, unless it is
  // built or on its way.
  void prepare(const CatalogSnapshot& catalog);
  // The index of `catalog`, or null while a worker still builds it (then onReady tells when it
  // is there). A catalogue nobody prepared is prepared here. Never waits.
  const CatalogSearchIndex* indexFor(const CatalogSnapshot& catalog);
  int builds() const { return builds_; }

 private:
  using Built = std::shared_ptr<CatalogSearchIndex>;
  // Takes the worker's index; false when there is none to take.
  bool adopt();
  void dropPending();

  std::optional<CatalogSearchIndex> index_;
  std::unique_ptr<QFutureWatcher<Built>> pending_;
  std::optional<int> pendingSignature_;
  std::function<void()> onReady_;
  int builds_ = 0;
};

struct SearchResults {
  QList<MediaItem> live;
  QList<MediaItem> movies;
  QList<MediaItem> series;
  // The query is not blank and nothing matched.
  bool noResults = false;
  // The query is not blank but the catalogue's index is still being built: nothing is listed yet.
  bool preparing = false;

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
