#include "features/search/search_page.h"

#include "catalog/adult_content.h"
#include "core/utils/clock.h"

#include <QtConcurrent/QtConcurrentRun>

namespace orvane {

SearchQuery::SearchQuery(Clock& clock, QObject* parent)
    : QObject(parent), debounce_(new ClockTimer(clock, this)) {
  connect(debounce_, &ClockTimer::timeout, this, [this] {
    query_ = typed_;
    Q_EMIT queryChanged();
  });
}

bool SearchQuery::pending() const { return debounce_->isActive(); }

void SearchQuery::textChanged(const QString& text) {
  // The field also reports cursor moves; those change nothing to search for.
  if (text == typed_) return;
  typed_ = text;
  debounce_->start(kDebounce);
}

void SearchQuery::clear() {
  debounce_->stop();
  typed_.clear();
  query_.clear();
  Q_EMIT queryChanged();
}

void SearchIndexCache::prepare(const CatalogSnapshot& catalog) {
  const int signature = CatalogSearchIndex::signatureOf(catalog);
  if ((index_ && index_->signature() == signature) || pendingSignature_ == signature) return;
  // The worker has its own copy of the lists (shared, not copied) and hands the index over whole.
  pending_ = QtConcurrent::run([catalog] {
    auto index = std::make_shared<CatalogSearchIndex>(catalog);
    (void)index->live(u"a");
    (void)index->vod(u"a");
    (void)index->series(u"a");
    return index;
  });
  pendingSignature_ = signature;
  ++builds_;
}

const CatalogSearchIndex& SearchIndexCache::indexFor(const CatalogSnapshot& catalog) {
  const int signature = CatalogSearchIndex::signatureOf(catalog);
  if (index_ && index_->signature() == signature) return *index_;
  if (pendingSignature_ == signature) {
    pending_.waitForFinished();
    index_.emplace(std::move(*pending_.result()));
  } else {
    index_.emplace(catalog);
    ++builds_;
  }
  pending_ = {};
  pendingSignature_.reset();
  return *index_;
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
  const QSet<QString> liveAdult = adultCategoryIdsFor(
      inputs.catalog ? *inputs.catalog : CatalogSnapshot::empty(), ContentType::live);
  const QSet<QString> vodAdult = adultCategoryIdsFor(
      inputs.catalog ? *inputs.catalog : CatalogSnapshot::empty(), ContentType::vod);
  const QSet<QString> seriesAdult = adultCategoryIdsFor(
      inputs.catalog ? *inputs.catalog : CatalogSnapshot::empty(), ContentType::series);
  if (inputs.catalog && !trimmed.isEmpty()) {
    const CatalogSearchIndex& index = cache.indexFor(*inputs.catalog);
    results.live = withoutStrayAdultLive(index.live(trimmed), liveAdult);
    results.movies = index.vod(trimmed);
    results.series = index.series(trimmed);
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
  results.noResults = !trimmed.isEmpty() && results.isEmpty();
  return results;
}

}  // namespace orvane
