/*
 * Times turning one 150,000-entry catalogue snapshot into JSON text and back. The snapshot and its
 * text are each built once, in function statics, and shared by all four benchmarks. Each benchmark
 * touches the text before its loop, so that one-off build stays out of the timing. Writing,
 * reading, a round trip and a map-then-serialise reference are compared, each reporting the text
 * size and entry count.
 */
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSet>

#include "bench_catalog.h"
#include "models/catalog_snapshot.h"

#include <boost/json.hpp>

// The catalogue cache is written after each fetch and read at every start: 150,000 entries as
// JSON text, both ways.
namespace {

using orvane::CatalogSnapshot;
using orvane::Category;
using orvane::ContentType;
using orvane::MediaItem;

const CatalogSnapshot& catalog() {
  static const CatalogSnapshot snapshot = orvane::bench::benchCatalog(
      150'000, QStringLiteral("5f0c3a52-8a8e-4c55-9d0e-8d2f3c1b7a10"),
      orvane::DateTime::utc(2024, 6, 1, 12, 0, 0, 123, 456));
  return snapshot;
}

// The text, also written to ORVANE_CATALOG_JSON_OUT so a script can time other readers on it.
const std::string& catalogText() {
  // The lambda runs only on the first call and later calls return the cached string, so the file
  // is written at most once per process.
  static const std::string json = [] {
    std::string t = catalog().toJsonText();
    if (const QString path = qEnvironmentVariable("ORVANE_CATALOG_JSON_OUT"); !path.isEmpty()) {
      QFile file(path);
      // A failed open is skipped without error and the benchmark still runs.
      if (file.open(QIODevice::WriteOnly)) file.write(t.data(), qint64(t.size()));
    }
    return t;
  }();
  return json;
}

void setCounters(benchmark::State& state) {
  // Bytes is the size of the cached text, the same for every benchmark, not that of each
  // iteration's output.
  state.counters["bytes"] = double(catalogText().size());
  state.counters["entries"] = double(catalog().liveStreams.size() + catalog().vodStreams.size() +
                                     catalog().seriesList.size());
}

void BM_CatalogJsonWrite150k(benchmark::State& state) {
  // Called only to build the snapshot and its text before timing starts, so the first iteration
  // does not pay for them.
  catalogText();
  for (auto _ : state) {
    std::string out = catalog().toJsonText();
    benchmark::DoNotOptimize(out.data());
  }
  setCounters(state);
}
BENCHMARK(BM_CatalogJsonWrite150k)->Unit(benchmark::kMillisecond);

void BM_CatalogJsonRead150k(benchmark::State& state) {
  const std::string& json = catalogText();
  for (auto _ : state) {
    CatalogSnapshot back = CatalogSnapshot::fromJsonText(json);
    // Passing the parsed list's data to DoNotOptimize keeps the parse from being dropped as
    // unused.
    benchmark::DoNotOptimize(back.vodStreams.constData());
  }
  setCounters(state);
}
BENCHMARK(BM_CatalogJsonRead150k)->Unit(benchmark::kMillisecond);

void BM_CatalogJsonWriteRead150k(benchmark::State& state) {
  catalogText();
  for (auto _ : state) {
    const std::string out = catalog().toJsonText();
    CatalogSnapshot back = CatalogSnapshot::fromJsonText(out);
    benchmark::DoNotOptimize(back.vodStreams.constData());
  }
  setCounters(state);
}
BENCHMARK(BM_CatalogJsonWriteRead150k)->Unit(benchmark::kMillisecond);

// Reference: the same text made by building the map and serialising it.
void BM_CatalogJsonWriteViaMap150k(benchmark::State& state) {
  catalogText();
  for (auto _ : state) {
    // Times building the intermediate boost::json value as well as serialising it.
    std::string out = boost::json::serialize(catalog().toJson());
    benchmark::DoNotOptimize(out.data());
  }
  setCounters(state);
}
BENCHMARK(BM_CatalogJsonWriteViaMap150k)->Unit(benchmark::kMillisecond);

}  // namespace
