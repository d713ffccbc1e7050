#include <benchmark/benchmark.h>

#include "bench_catalog.h"
#include "catalog/adult_content.h"


namespace {

using orvane::CatalogSnapshot;
using orvane::Category;
using orvane::ContentType;
using orvane::MediaItem;

// 150,000 entries: 30 % live channels, 45 % movies, the rest series, in realistic categories
// (country-prefixed, a few adult ones).
const CatalogSnapshot& catalog() {
  static const CatalogSnapshot snapshot =
      orvane::bench::benchCatalog(150'000, QStringLiteral("bench"), orvane::DateTime::nowUtc());
  return snapshot;
}

CatalogSnapshot unsharedCopy(const CatalogSnapshot& input) {
  CatalogSnapshot copy = input;
  copy.liveStreams.detach();
  copy.vodStreams.detach();
  copy.seriesList.detach();
  copy.liveCategories.detach();
  copy.vodCategories.detach();
  copy.seriesCategories.detach();
  return copy;
}

// `handOver`: the catalogue is passed as an rvalue, as the repository does with one it has just
// loaded; otherwise the input is kept and every item is copied. Disposing of the previous result
// and preparing the input are left out of the timing.
void run(benchmark::State& state, bool cold, bool handOver) {
  const CatalogSnapshot& input = catalog();
  orvane::clearAdultMemos();
  benchmark::DoNotOptimize(orvane::adultLastCatalog(input));
  CatalogSnapshot out;
  for (auto _ : state) {
    state.PauseTiming();
    out = CatalogSnapshot();
    if (cold) orvane::clearAdultMemos();
    CatalogSnapshot owned = handOver ? unsharedCopy(input) : CatalogSnapshot();
    state.ResumeTiming();
    out = handOver ? orvane::adultLastCatalog(std::move(owned)) : orvane::adultLastCatalog(input);
    benchmark::DoNotOptimize(out);
  }
  state.counters["entries"] =
      double(input.liveStreams.size() + input.vodStreams.size() + input.seriesList.size());
}

void BM_AdultLastCatalog150kHandedOverCold(benchmark::State& state) { run(state, true, true); }
void BM_AdultLastCatalog150kHandedOverWarm(benchmark::State& state) { run(state, false, true); }
void BM_AdultLastCatalog150kCopiedCold(benchmark::State& state) { run(state, true, false); }
void BM_AdultLastCatalog150kCopiedWarm(benchmark::State& state) { run(state, false, false); }

}  // namespace

BENCHMARK(BM_AdultLastCatalog150kHandedOverCold)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AdultLastCatalog150kHandedOverWarm)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AdultLastCatalog150kCopiedCold)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AdultLastCatalog150kCopiedWarm)->Unit(benchmark::kMillisecond)->Iterations(20);
