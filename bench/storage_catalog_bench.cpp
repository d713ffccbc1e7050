// The catalogue cache at full size: saveCatalog, then loadCatalogAsync of a 150,000-entry
// snapshot from disk, with the longest stretch the UI thread was kept from its event loop, and
// node's JSON.parse of the same text for comparison.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "bench_catalog.h"
#include "catalog/adult_content.h"
#include "storage/app_storage.h"
#include "storage/box_store.h"
#include "storage/catalog_cache.h"
#include "storage/memory_secret_store.h"
#include "storage/preference_store.h"
#include "data/catalog/catalog_repository.h"
#include "run_to_end.h"
#include "stretch_meter.h"

using namespace orvane;
using orvane::bench::runToEnd;
using orvane::bench::StretchMeter;

namespace {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

CatalogSnapshot makeSnapshot(int entries) {
  return bench::benchCatalog(entries, QStringLiteral("bench-profile"), DateTime::nowUtc());
}

// node's JSON.parse of the same text, timed inside node (reading the file not counted): the
// first parse in a fresh process and the mean of four more.
std::pair<double, double> nodeParseMs(const QString& file) {
  QProcess node;
  node.start(QStringLiteral("node"),
             {QStringLiteral("-e"),
              QStringLiteral("const t=require('fs').readFileSync(process.argv[1],'utf8');"
                             "const r=[];for(let i=0;i<5;i++){const s=process.hrtime.bigint();"
                             "JSON.parse(t);r.push(Number(process.hrtime.bigint()-s)/1e6);}"
                             "console.log(r[0]+' '+r.slice(1).reduce((a,b)=>a+b)/4);"),
              file});
  if (!node.waitForFinished(120000) || node.exitCode() != 0) return {-1, -1};
  const QList<QByteArray> parts = node.readAllStandardOutput().trimmed().split(' ');
  if (parts.size() != 2) return {-1, -1};
  return {parts[0].toDouble(), parts[1].toDouble()};
}

std::array<const void*, 3> listAddresses(const std::optional<CatalogSnapshot>& s) {
  if (!s) return {};
  return {s->liveStreams.constData(), s->vodStreams.constData(), s->seriesList.constData()};
}

struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<PreferenceStore> prefs;
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();

  Fixture() { prefs = PreferenceStore::load(dir.filePath(QStringLiteral("prefs.json"))); }

  std::unique_ptr<AppStorage> openStorage() {
    auto storage =
        std::make_unique<AppStorage>(prefs, secrets, dir.filePath(QStringLiteral("boxes")));
    runToEnd(storage->init());
    return storage;
  }
};

void BM_SaveCatalog150k(benchmark::State& state) {
  Fixture fixture;
  const CatalogSnapshot snapshot = makeSnapshot(150'000);
  auto storage = fixture.openStorage();
  StretchMeter meter;
  double longest = 0;
  double longestCpu = 0;
  for (auto _ : state) {
    meter.start();
    runToEnd(storage->catalogCache().saveCatalog(snapshot));
    meter.stop();
    longest = std::max(longest, meter.longestWallMs());
    longestCpu = std::max(longestCpu, meter.longestCpuMs());
  }
  state.counters["ui_stretch_wall_ms"] = longest;
  state.counters["ui_stretch_cpu_ms"] = longestCpu;
  storage.reset();
  runToEnd(BoxStore::instance().closeAll());
}
BENCHMARK(BM_SaveCatalog150k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LoadCatalogAsync150k(benchmark::State& state) {
  Fixture fixture;
  const CatalogSnapshot snapshot = makeSnapshot(150'000);
  const std::string textForm = snapshot.toJsonText();
  {
    auto storage = fixture.openStorage();
    runToEnd(storage->catalogCache().saveCatalog(snapshot));
  }
  StretchMeter meter;
  double longest = 0;
  double longestCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    runToEnd(BoxStore::instance().closeAll());
    auto storage = fixture.openStorage();  // a fresh start: no memory copy, read from disk
    state.ResumeTiming();
    meter.start();
    auto loaded =
        runToEnd(storage->catalogCache().loadCatalogAsync(QStringLiteral("bench-profile")));
    meter.stop();
    longest = std::max(longest, meter.longestWallMs());
    longestCpu = std::max(longestCpu, meter.longestCpuMs());
    state.PauseTiming();
    if (!loaded || loaded->vodStreams.size() != snapshot.vodStreams.size()) {
      state.SkipWithError("catalogue did not load back");
    }
    storage.reset();
    loaded.reset();
    state.ResumeTiming();
  }
  state.counters["ui_stretch_wall_ms"] = longest;
  state.counters["ui_stretch_cpu_ms"] = longestCpu;
  state.counters["entries"] =
      double(snapshot.liveStreams.size() + snapshot.vodStreams.size() + snapshot.seriesList.size());
  state.counters["text_mb"] = double(textForm.size()) / 1e6;

  const QString file = fixture.dir.filePath(QStringLiteral("catalog.json"));
  QFile out(file);
  if (out.open(QIODevice::WriteOnly)) {
    out.write(textForm.data(), qint64(textForm.size()));
    out.close();
    const auto [first, warm] = nodeParseMs(file);
    state.counters["node_parse_first_ms"] = first;
    state.counters["node_parse_warm_ms"] = warm;
  }
  runToEnd(BoxStore::instance().closeAll());
}
BENCHMARK(BM_LoadCatalogAsync150k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Start from the cache as the repository does it: the stored catalogue read from disk and put in
// adult-last order for the screens by the repository (`load_ms` and `ordering_ms` apart), freed at
// the end of each round. `items_copied` counts the lists the ordering copied instead of ordering
// the cache's memory copy where it lies (a list that moved to new memory, or that the screens and
// the memory copy no longer share); node's JSON.parse of the same text is the yardstick. The catalogue is
// stored in adult-last order, as every load stores it, or (`...StoredUnordered`) in the order it
// was generated in, as a cache written by other means or an older build may hold it.
void startFromCache(benchmark::State& state, bool storedInOrder) {
  Fixture fixture;
  const CatalogSnapshot generated = makeSnapshot(150'000);
  const CatalogSnapshot snapshot = storedInOrder ? adultLastCatalog(generated) : generated;
  const std::string textForm = snapshot.toJsonText();
  {
    auto storage = fixture.openStorage();
    runToEnd(storage->catalogCache().saveCatalog(snapshot));
  }
  const QString id = QStringLiteral("bench-profile");
  double copied = 0;
  std::vector<double> loadMs, orderMs;
  for (auto _ : state) {
    state.PauseTiming();
    runToEnd(BoxStore::instance().closeAll());
    std::shared_ptr<AppStorage> storage = fixture.openStorage();
    auto repository = std::make_unique<CatalogRepository>([] { return StreamFormat::ts; }, nullptr,
                                                          nullptr, storage);
    state.ResumeTiming();
    QElapsedTimer phase;
    phase.start();
    const bool loaded = runToEnd(storage->catalogCache().loadCatalogAsync(id)).has_value();
    loadMs.push_back(double(phase.nsecsElapsed()) / 1e6);
    // Only the addresses: a copy of the lists held here would make the ordering copy them.
    const std::array<const void*, 3> before = listAddresses(storage->catalogCache().loadCatalog(id));
    phase.restart();
    std::optional<CatalogSnapshot> shown = loaded ? repository->loadCached(id) : std::nullopt;
    orderMs.push_back(double(phase.nsecsElapsed()) / 1e6);
    if (!shown || shown->vodStreams.size() != snapshot.vodStreams.size()) {
      state.SkipWithError("catalogue did not load back");
      break;
    }
    const auto kept = listAddresses(storage->catalogCache().loadCatalog(id));
    const auto seen = listAddresses(shown);
    double round = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) round += kept[i] != seen[i] || kept[i] != before[i];
    copied = std::max(copied, round);
    shown.reset();
    repository.reset();
    storage.reset();  // the storage's memory copy goes with it: freeing is timed
  }
  state.counters["items_copied"] = copied;
  state.counters["text_mb"] = double(textForm.size()) / 1e6;
  state.counters["load_ms"] = median(loadMs);
  state.counters["ordering_ms"] = median(orderMs);
  const QString file = fixture.dir.filePath(QStringLiteral("catalog.json"));
  QFile out(file);
  if (out.open(QIODevice::WriteOnly)) {
    out.write(textForm.data(), qint64(textForm.size()));
    out.close();
    const auto [first, warm] = nodeParseMs(file);
    state.counters["node_parse_first_ms"] = first;
    state.counters["node_parse_warm_ms"] = warm;
  }
  runToEnd(BoxStore::instance().closeAll());
}

void BM_StartFromCache150k(benchmark::State& state) { startFromCache(state, true); }
void BM_StartFromCache150kStoredUnordered(benchmark::State& state) { startFromCache(state, false); }
BENCHMARK(BM_StartFromCache150k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_StartFromCache150kStoredUnordered)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
