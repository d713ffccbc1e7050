/*
 * SearchQuery lets typed text become the query only after the debounce timer fires.
 * SearchIndexCache keeps one CatalogSearchIndex keyed by the catalogue's signature. It builds
 * small catalogues inline and large ones on a QtConcurrent worker watched by a QFutureWatcher,
 * then takes the result back on its own thread. searchCatalog asks the cache for the index and
 * reports preparing while none is ready. It then filters adult items, applies the visible filter
 * and orders adult items last.
 */
#include "features/search/search_page.h"

#include "catalog/adult_content.h"
#include "core/utils/clock.h"

#include <QtConcurrent/QtConcurrentRun>

namespace orvane {

SearchQuery::SearchQuery(Clock& clock, QObject* parent)
    : QObject(parent), debounce_(new ClockTimer(clock, this)) {
  // Only the timer's expiry copies the typed text into the query and emits queryChanged.
  connect(debounce_, &ClockTimer::timeout, this, [this] {
    query_ = typed_;
    Q_EMIT queryChanged();
  });
}

// Pending means text has been typed that has not yet become the query.
bool SearchQuery::pending() const { return debounce_->isActive(); }

void SearchQuery::textChanged(const QString& text) {
  // The field also reports cursor moves; those change nothing to search for.
  if (text == typed_) return;
  typed_ = text;
  debounce_->start(kDebounce);
}

void SearchQuery::clear() {
  // Stopping the timer keeps a stale typed text from becoming the query later; queryChanged is
  // emitted even when the query was already empty.
  debounce_->stop();
  typed_.clear();
  query_.clear();
  Q_EMIT queryChanged();
}

namespace {

// Folds every name of the index now, so that its first search costs no more than the next.
void warm(const CatalogSearchIndex& index) {
  (void)index.live(u"a");
  (void)index.vod(u"a");
  (void)index.series(u"a");
}

}  // namespace

SearchIndexCache::SearchIndexCache() = default;

// Disconnecting the pending watcher keeps its finished handler, which captures this, from running
// after the cache is gone.
SearchIndexCache::~SearchIndexCache() { dropPending(); }

void SearchIndexCache::dropPending() {
  // The signature is reset even when no worker is pending, so a later prepare of the same
  // catalogue is not skipped.
  pendingSignature_.reset();
  if (!pending_) return;
  // The worker runs on to its end; what it builds is dropped with its future.
  QFutureWatcher<Built>* watcher = pending_.release();
  QObject::disconnect(watcher, nullptr, nullptr, nullptr);
  watcher->deleteLater();
}

bool SearchIndexCache::adopt() {
  if (!pending_ || !pendingSignature_ || !pending_->future().isFinished()) return false;
  // The future is copied first, because dropPending gives up the watcher that holds it.
  const QFuture<Built> future = pending_->future();
  dropPending();
  // A finished future with no result is left alone and reported as nothing taken.
  if (future.resultCount() == 0) return false;
  // The index is moved out of the worker's shared pointer into index_.
  index_.emplace(std::move(*future.result()));
  return true;
}

void SearchIndexCache::prepare(const CatalogSnapshot& catalog) {
  const int signature = CatalogSearchIndex::signatureOf(catalog);
  // Nothing is done when this signature is already built or already on its way.
  if ((index_ && index_->signature() == signature) || pendingSignature_ == signature) return;
  dropPending();
  // Counts every build started, inline or on a worker.
  ++builds_;
  const qsizetype items =
      catalog.liveStreams.size() + catalog.vodStreams.size() + catalog.seriesList.size();
  // For example, 1,200 live, 3,000 films and 500 series make 4,700 items, which is below 5,000 and
  // so built inline; 5,000 or more goes to a worker.
  if (items < kInlineItems) {
    index_.emplace(catalog);
    warm(*index_);
    return;
  }
  pending_ = std::make_unique<QFutureWatcher<Built>>();
  // With the watcher as context, the handler's connection ends when the watcher is deleted.
  QObject::connect(pending_.get(), &QFutureWatcherBase::finished, pending_.get(), [this] {
    // onReady runs only when adopt actually took an index.
    if (adopt() && onReady_) onReady_();
  });
  // The worker has its own copy of the lists (shared, not copied) and hands the index over whole.
  pending_->setFuture(QtConcurrent::run([catalog] {
    auto index = std::make_shared<CatalogSearchIndex>(catalog);
    warm(*index);
    return index;
  }));
  pendingSignature_ = signature;
}

const CatalogSearchIndex* SearchIndexCache::indexFor(const CatalogSnapshot& catalog) {
  const int signature = CatalogSearchIndex::signatureOf(catalog);
  if (index_ && index_->signature() == signature) return &*index_;
  // prepare may build inline right here, leaving index_ ready for the check below.
  if (pendingSignature_ != signature) prepare(catalog);
  // Done, though its word has not arrived yet: taken now.
  if (pendingSignature_ == signature) adopt();
  // Null while a worker still builds this signature's index.
  return index_ && index_->signature() == signature ? &*index_ : nullptr;
}

namespace {

QList<MediaItem> withoutAdult(const QList<MediaItem>& items, const QSet<QString>& adultIds) {
  QList<MediaItem> kept;
  kept.reserve(items.size());
  for (const MediaItem& item : items)
    if (!isAdultContent(item, adultIds)) kept.append(item);
  return kept;
}

}  // namespace

SearchResults searchCatalog(const QString& query, const SearchInputs& inputs,
                            SearchIndexCache& cache) {
  SearchResults results;
  const QString trimmed = query.trimmed();
  // The adult category sets are computed from an empty snapshot when no catalogue is loaded, so
  // the ordering step below always has sets to use.
  const QSet<QString> liveAdult = adultCategoryIdsFor(
      inputs.catalog ? *inputs.catalog : CatalogSnapshot::empty(), ContentType::live);
  const QSet<QString> vodAdult = adultCategoryIdsFor(
      inputs.catalog ? *inputs.catalog : CatalogSnapshot::empty(), ContentType::vod);
  const QSet<QString> seriesAdult = adultCategoryIdsFor(
      inputs.catalog ? *inputs.catalog : CatalogSnapshot::empty(), ContentType::series);
  // A blank query or a missing catalogue leaves all three lists empty; they still pass through the
  // shown step.
  if (inputs.catalog && !trimmed.isEmpty()) {
    const CatalogSearchIndex* index = cache.indexFor(*inputs.catalog);
    if (!index) {
      // The early return leaves noResults false while the index is building.
      results.preparing = true;
      return results;
    }
    // Stray adult-looking live channels are removed whether or not adult content is hidden.
    results.live = withoutStrayAdultLive(index->live(trimmed), liveAdult);
    results.movies = index->vod(trimmed);
    results.series = index->series(trimmed);
    // Adult items are dropped only when hiding is on and the adult lock is active; otherwise they
    // stay and are moved last below.
    if (inputs.hideAdult && adultLockActive(inputs.lockAdult)) {
      results.live = withoutAdult(results.live, liveAdult);
      results.movies = withoutAdult(results.movies, vodAdult);
      results.series = withoutAdult(results.series, seriesAdult);
    }
  }
  const auto shown = [&inputs](QList<MediaItem> items, const QSet<QString>& adultIds) {
    if (inputs.visible) items = inputs.visible(items);
    return adultItemsLast(std::move(items),
                          [&adultIds](const MediaItem& item) { return isAdultContent(item, adultIds); });
  };
  results.live = shown(std::move(results.live), liveAdult);
  results.movies = shown(std::move(results.movies), vodAdult);
  results.series = shown(std::move(results.series), seriesAdult);
  // A blank query never reports no results.
  results.noResults = !trimmed.isEmpty() && results.isEmpty();
  return results;
}

}  // namespace orvane
