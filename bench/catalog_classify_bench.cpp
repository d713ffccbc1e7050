#include <benchmark/benchmark.h>

#include "bench_catalog.h"
#include "catalog/catalog_search_index.h"
#include "catalog/category_labels.h"
#include "catalog/live_browse_index.h"
#include "catalog/live_channel_facets.h"
#include "catalog/live_sections.h"
#include "catalog/poster_browse_index.h"
#include "catalog/search_text.h"
#include "catalog/adult_content.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

using orvane::BrowseIndexKey;
using orvane::CatalogSearchIndex;
using orvane::CatalogSnapshot;
using orvane::LiveBrowseIndex;
using orvane::MediaItem;
using orvane::PosterBrowseIndex;
using orvane::bench::BenchItems;

// Every memo cache of the calling thread.
void clearAllMemos() {
  orvane::clearAdultMemos();
  orvane::clearCategoryLabelMemos();
  orvane::clearLiveSectionMemo();
  orvane::clearLiveCountryMemo();
  orvane::clearPosterBrandMemo();
}

const BenchItems& livePanel() {
  static const BenchItems panel = orvane::bench::benchLivePanel(50'000, 3'000);
  return panel;
}

// Heap bytes in use.
double heapMb() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// CPU time of the calling thread.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The heap an index built on this thread keeps, its memo caches left out: a first build leaves
// the memos at their working size, so that emptying them after the measured build frees exactly
// what they took (they keep their tables).
template <typename Build>
double indexHeapMb(Build&& build) {
  clearAllMemos();
  { auto warm = build(); }
  clearAllMemos();
  const double before = heapMb();
  auto index = build();
  clearAllMemos();
  const double after = heapMb();
  benchmark::DoNotOptimize(index);
  return after - before;
}

// Runs a task on this thread's event loop while a 1 ms heartbeat measures the longest stretch the
// thread spent away from its loop.
template <typename T>
T runMeasuringStretch(QCoro::Task<T> task, double& longestMs) {
  std::optional<T> result;
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed();
  qint64 longest = 0;
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  heartbeat.setInterval(1);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  heartbeat.start();
  auto driver = [&]() -> QCoro::Task<void> {
    result.emplace(co_await std::move(task));
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    loop.quit();
  };
  auto running = driver();
  if (!result) loop.exec();
  longestMs = double(longest) / 1e6;
  return std::move(*result);
}

// Category names of a large panel, labelled and placed in a country with cold memos.
void BM_CategoryLabels3000Cold(benchmark::State& state) {
  const auto& categories = livePanel().categories;
  for (auto _ : state) {
    state.PauseTiming();
    clearAllMemos();
    state.ResumeTiming();
    for (const auto& c : categories) {
      benchmark::DoNotOptimize(orvane::formatCategoryLabel(c.name));
      benchmark::DoNotOptimize(orvane::detectCategoryCountry(c.name));
    }
  }
  state.counters["categories"] = double(categories.size());
}

void BM_ClassifyLiveContent50k(benchmark::State& state) {
  const BenchItems& panel = livePanel();
  QHash<QString, QString> names;
  for (const auto& c : panel.categories) names.insert(c.id, c.name);
  for (auto _ : state) {
    state.PauseTiming();
    clearAllMemos();
    state.ResumeTiming();
    for (const MediaItem& m : panel.items) {
      benchmark::DoNotOptimize(orvane::classifyLiveContent(m.name, names.value(*m.categoryId)));
    }
  }
  state.counters["channels"] = double(panel.items.size());
}

// The worker's whole job on one core: classification, de-duplication and sort of 50,000 channels.
void BM_LiveRows50kOneCore(benchmark::State& state) {
  const BenchItems& panel = livePanel();
  QHash<QString, QString> names;
  for (const auto& c : panel.categories) names.insert(c.id, c.name);
  std::vector<orvane::LiveChannelInput> inputs;
  for (const MediaItem& m : panel.items) {
    inputs.push_back(orvane::LiveChannelInput::of(m, names.value(*m.categoryId)));
  }
  std::size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clearAllMemos();
    state.ResumeTiming();
    const orvane::LiveIndexParts parts = orvane::computeLiveRows(inputs);
    rows = parts.rows.size();
    benchmark::DoNotOptimize(parts);
  }
  state.counters["rows"] = double(rows);
}

// buildAsync as the live screen runs it. "uiCpuMs": the CPU time the UI thread spent while the
// build ran (a bound on its longest stretch away from the event loop); "uiStretchMs": the longest
// gap between 1 ms heartbeats on the UI thread (which the scheduler of a busy machine stretches
// too); "indexMb": the heap the finished index keeps.
void BM_LiveIndexBuildAsync50k(benchmark::State& state) {
  const BenchItems& panel = livePanel();
  double longest = 0;
  double worstStretch = 0;
  double worstCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clearAllMemos();
    const double cpuBefore = threadCpuMs();
    state.ResumeTiming();
    LiveBrowseIndex index =
        runMeasuringStretch(LiveBrowseIndex::buildAsync(panel.items, panel.categories), longest);
    state.PauseTiming();
    worstCpu = std::max(worstCpu, threadCpuMs() - cpuBefore);
    worstStretch = std::max(worstStretch, longest);
    if (index.isSkeleton() || index.rows().empty()) throw std::logic_error("no index");
    state.ResumeTiming();
  }
  state.counters["uiCpuMs"] = worstCpu;
  state.counters["uiStretchMs"] = worstStretch;
  state.counters["indexMb"] =
      indexHeapMb([&] { return LiveBrowseIndex(panel.items, panel.categories); });
}

const CatalogSnapshot& searchCatalog() {
  static const CatalogSnapshot snapshot = orvane::bench::benchCatalog(
      150'000, QStringLiteral("bench"), orvane::DateTime::nowUtc());
  return snapshot;
}

QStringList linearScan(const QList<MediaItem>& items, const QString& query) {
  QStringList out;
  for (const MediaItem& m : items) {
    if (out.size() == CatalogSearchIndex::kMaxResults) break;
    if (orvane::matchesSearchQuery(orvane::foldSearchText(m.name), query)) out << m.id;
  }
  return out;
}

QStringList idsOf(const QList<MediaItem>& items) {
  QStringList out;
  for (const MediaItem& m : items) out << m.id;
  return out;
}

// One keystroke of the search screen: the three kinds of a 150,000-entry catalogue. The answers
// are checked against a linear matchesSearchQuery scan first.
void BM_SearchKeystroke150k(benchmark::State& state, QString query) {
  const CatalogSnapshot& snapshot = searchCatalog();
  const CatalogSearchIndex index(snapshot);
  if (idsOf(index.live(query)) != linearScan(snapshot.liveStreams, query) ||
      idsOf(index.vod(query)) != linearScan(snapshot.vodStreams, query) ||
      idsOf(index.series(query)) != linearScan(snapshot.seriesList, query)) {
    state.SkipWithError("index and linear scan disagree");
    return;
  }
  qsizetype found = 0;
  for (auto _ : state) {
    found = index.live(query).size() + index.vod(query).size() + index.series(query).size();
  }
  state.counters["found"] = double(found);
}

// The first keystroke also folds every name of the three kinds.
void BM_SearchFirstKeystroke150k(benchmark::State& state) {
  const CatalogSnapshot& snapshot = searchCatalog();
  for (auto _ : state) {
    const CatalogSearchIndex index(snapshot);
    benchmark::DoNotOptimize(index.live(u"a").size() + index.vod(u"a").size() +
                             index.series(u"a").size());
  }
}

// The linear scan the index replaces, for comparison.
void BM_SearchLinearScan150k(benchmark::State& state, QString query) {
  const CatalogSnapshot& snapshot = searchCatalog();
  QList<QString> live, vod, series;
  for (const MediaItem& m : snapshot.liveStreams) live << orvane::foldSearchText(m.name);
  for (const MediaItem& m : snapshot.vodStreams) vod << orvane::foldSearchText(m.name);
  for (const MediaItem& m : snapshot.seriesList) series << orvane::foldSearchText(m.name);
  for (auto _ : state) {
    int found = 0;
    for (const QList<QString>* names : {&live, &vod, &series}) {
      int kind = 0;
      for (const QString& name : *names) {
        if (kind == CatalogSearchIndex::kMaxResults) break;
        if (orvane::matchesSearchQuery(name, query)) ++kind;
      }
      found += kind;
    }
    benchmark::DoNotOptimize(found);
  }
}

struct PosterCatalog {
  BenchItems movies = orvane::bench::benchPosterTitles(100'000, false);
  BenchItems series = orvane::bench::benchPosterTitles(20'000, true);
};

const PosterCatalog& posterCatalog() {
  static const PosterCatalog catalog;
  return catalog;
}

// The movie and the series index built on one core, cold memos.
void BM_PosterIndex100kMovies20kSeriesOneCore(benchmark::State& state) {
  const PosterCatalog& c = posterCatalog();
  for (auto _ : state) {
    state.PauseTiming();
    clearAllMemos();
    state.ResumeTiming();
    const PosterBrowseIndex movies(c.movies.items, c.movies.categories);
    const PosterBrowseIndex series(c.series.items, c.series.categories);
    benchmark::DoNotOptimize(movies.rows().size() + series.rows().size());
  }
}

// As the live one, for the movie screen.
void BM_PosterIndexBuildAsync100kMovies(benchmark::State& state) {
  const PosterCatalog& c = posterCatalog();
  double longest = 0;
  double worstStretch = 0;
  double worstCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clearAllMemos();
    const double cpuBefore = threadCpuMs();
    state.ResumeTiming();
    PosterBrowseIndex index = runMeasuringStretch(
        PosterBrowseIndex::buildAsync(c.movies.items, c.movies.categories), longest);
    state.PauseTiming();
    worstCpu = std::max(worstCpu, threadCpuMs() - cpuBefore);
    worstStretch = std::max(worstStretch, longest);
    state.ResumeTiming();
    benchmark::DoNotOptimize(index.rows().size());
  }
  state.counters["uiCpuMs"] = worstCpu;
  state.counters["uiStretchMs"] = worstStretch;
  state.counters["indexMb"] =
      indexHeapMb([&] { return PosterBrowseIndex(c.movies.items, c.movies.categories); });
}

}  // namespace

BENCHMARK(BM_CategoryLabels3000Cold)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ClassifyLiveContent50k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LiveRows50kOneCore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LiveIndexBuildAsync50k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_SearchKeystroke150k, common_word, QStringLiteral("dark"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke150k, two_words, QStringLiteral("golden river"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke150k, turkish_letters, QStringLiteral("ÖLÜMSÜZ aşk"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke150k, punctuation, QStringLiteral("s02-e1"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke150k, no_match, QStringLiteral("zzqx"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke150k, no_match_words, QStringLiteral("zz qx"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFirstKeystroke150k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_SearchLinearScan150k, no_match, QStringLiteral("zzqx"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosterIndex100kMovies20kSeriesOneCore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PosterIndexBuildAsync100kMovies)->Unit(benchmark::kMillisecond)->Iterations(5);
