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
#include <ctime>
#include <memory>
#include <optional>

#include "bench_catalog.h"
#include "core/storage/app_storage.h"
#include "core/storage/box_store.h"
#include "core/storage/memory_secret_store.h"
#include "core/storage/preference_store.h"

using namespace orvane;

namespace {

CatalogSnapshot makeSnapshot(int entries) {
  return bench::benchCatalog(entries, QStringLiteral("bench-profile"), DateTime::nowUtc());
}

template <typename T>
T run(QCoro::Task<T> task) {
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  QEventLoop loop;
  auto drive = [](QCoro::Task<T> t, std::optional<T>* out, std::exception_ptr* err, bool* finished,
                  QEventLoop* l) -> QCoro::Task<void> {
    try {
      out->emplace(co_await std::move(t));
    } catch (...) {
      *err = std::current_exception();
    }
    *finished = true;
    l->quit();
  };
  auto driver = drive(std::move(task), &result, &error, &done, &loop);
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

void runVoid(QCoro::Task<void> task) {
  auto wrap = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
    co_await std::move(t);
    co_return true;
  };
  run(wrap(std::move(task)));
}

// Records the longest gap between two turns of the UI thread's event loop, in wall time and in
// the UI thread's own CPU time (a gap the thread spent descheduled on a busy machine is not work
// of ours).
class StretchMeter {
 public:
  StretchMeter() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  }
  void start() {
    longestWall_ = longestCpu_ = 0;
    clock_.start();
    lastWall_ = 0;
    lastCpu_ = threadCpuNs();
    timer_.start();
  }
  void stop() {
    tick();
    timer_.stop();
  }
  double longestWallMs() const { return double(longestWall_) / 1e6; }
  double longestCpuMs() const { return double(longestCpu_) / 1e6; }

 private:
  static qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  }
  void tick() {
    const qint64 wall = clock_.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    longestWall_ = std::max(longestWall_, wall - lastWall_);
    longestCpu_ = std::max(longestCpu_, cpu - lastCpu_);
    lastWall_ = wall;
    lastCpu_ = cpu;
  }

  QTimer timer_;
  QElapsedTimer clock_;
  qint64 lastWall_ = 0;
  qint64 lastCpu_ = 0;
  qint64 longestWall_ = 0;
  qint64 longestCpu_ = 0;
};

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

struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<PreferenceStore> prefs;
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();

  Fixture() { prefs = PreferenceStore::load(dir.filePath(QStringLiteral("prefs.json"))); }

  std::unique_ptr<AppStorage> openStorage() {
    auto storage =
        std::make_unique<AppStorage>(prefs, secrets, dir.filePath(QStringLiteral("boxes")));
    runVoid(storage->init());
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
    runVoid(storage->saveCatalog(snapshot));
    meter.stop();
    longest = std::max(longest, meter.longestWallMs());
    longestCpu = std::max(longestCpu, meter.longestCpuMs());
  }
  state.counters["ui_stretch_wall_ms"] = longest;
  state.counters["ui_stretch_cpu_ms"] = longestCpu;
  storage.reset();
  runVoid(BoxStore::instance().closeAll());
}
BENCHMARK(BM_SaveCatalog150k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LoadCatalogAsync150k(benchmark::State& state) {
  Fixture fixture;
  const CatalogSnapshot snapshot = makeSnapshot(150'000);
  const std::string textForm = snapshot.toJsonText();
  {
    auto storage = fixture.openStorage();
    runVoid(storage->saveCatalog(snapshot));
  }
  StretchMeter meter;
  double longest = 0;
  double longestCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    runVoid(BoxStore::instance().closeAll());
    auto storage = fixture.openStorage();  // a fresh start: no memory copy, read from disk
    state.ResumeTiming();
    meter.start();
    auto loaded = run(storage->loadCatalogAsync(QStringLiteral("bench-profile")));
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
  runVoid(BoxStore::instance().closeAll());
}
BENCHMARK(BM_LoadCatalogAsync150k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
