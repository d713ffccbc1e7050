#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_catalog.h"
#include "catalog/dead_streams.h"
#include "catalog_scope_rig.h"
#include "features/player/player_screen.h"
#include "null_engine.h"
#include "player/player_root.h"
#include "run_to_end.h"
#include "state/dead_streams_controller.h"
#include "state/state_scope.h"
#include "state/visible_catalog.h"
#include "stretch_meter.h"

using namespace orvane;
using orvane::bench::runToEnd;

namespace {

void spinMs(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Live channels as an M3U catalogue lists them: every one with its own address (the account in
// the path, as panels write them), so every dead-stream key is one of an address.
CatalogSnapshot addressedCatalog(int channels) {
  const bench::BenchItems live = bench::benchLivePanel(channels, 400);
  CatalogSnapshot snapshot;
  snapshot.liveCategories = live.categories;
  snapshot.liveStreams = live.items;
  for (qsizetype i = 0; i < snapshot.liveStreams.size(); ++i)
    snapshot.liveStreams[i].streamUrl =
        QStringLiteral("http://127.0.0.1:9/live/viewer/secret/%1.ts").arg(100000 + i);
  snapshot.fetchedAt = DateTime::now();
  snapshot.playlistId = QStringLiteral("bench-open-%1").arg(channels);
  return snapshot;
}

double sorted(std::vector<double>& v, double at) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(double(v.size()) * at))];
}

// The full-screen player opened (as the route opens it: screen, core, start) on a channel
// without a list of its own, so it zaps through the catalogue's 150,000 channels, while 200
// address-based dead-stream keys are stored and hidden. The engine plays nothing: only the
// player's own work on the UI thread is timed, as the UI thread's CPU time. Counted per open
// (after one open that also loads what any first screen loads): the open itself (screen made,
// core started) and the longest stretch of the UI thread until the events it started have run,
// with a fixed piece of work timed the same way after each open to show what a busy host adds.
// The dead-stream memo is built once, on the worker pool, before the opens: its wall time is
// reported beside them. The row of 15,000 channels shows what does not grow with the catalogue.
void BM_PlayerOpenOverBigCatalogueWithDeadKeys(benchmark::State& state) {
  const int channels = int(state.range(0));
  const int marks = int(state.range(1));
  bench::CatalogScopeRig rig(addressedCatalog(channels));
  StateScope& s = *rig.scope;
  const CatalogSnapshot& catalog = *s.catalog().state().valueOrNull();
  const QString playlist = *catalog.playlistId;
  QStringList keys;
  for (int i = 0; i < marks; ++i)
    keys << deadStreamKey(playlist, catalog.liveStreams.at(qsizetype(i) * (channels / marks)));
  QElapsedTimer memoTimer;
  memoTimer.start();
  runToEnd(s.deadStreams().addKeys(keys));
  while (!s.visibleCatalog().settled()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double memoMs = double(memoTimer.nsecsElapsed()) / 1e6;

  PlayerRoot::Inputs inputs;
  inputs.makeEngine = [](const QString&) { return std::make_unique<bench::NullEngine>(); };
  PlayerRoot player(s, std::move(inputs));
  const QList<MediaItem> shown = s.visibleCatalog().items(ContentType::live);

  bench::StretchMeter meter;
  std::vector<double> openCpu;
  std::vector<double> stretch;
  // The same fixed work (about 2 ms of arithmetic) timed the same way after every open: how far
  // it spreads shows what the host's taking the processor away adds to a stretch.
  std::vector<double> fixed;
  const auto fixedWorkCpuMs = [] {
    const double before = bench::StretchMeter::threadCpuMs();
    volatile double x = 1.0;
    for (int i = 0; i < 400'000; ++i) x = x * 1.0000001 + 1e-9;
    return bench::StretchMeter::threadCpuMs() - before;
  };
  int zapSize = 0;
  for (auto _ : state) {
    // The first open also loads what any first screen loads (fonts, icons): it is not counted.
    for (int i = -1; i < 15; ++i) {
      PlayerArgs args;
      args.item = shown.at(qsizetype(5000 + (i + 1) * 7001) % shown.size());
      args.title = args.item.name;
      meter.start();
      const double before = bench::StretchMeter::threadCpuMs();
      auto screen = std::make_unique<PlayerScreen>(PlayerScreen::Inputs{
          args, player.playerCoreDeps(), s.favorites(), s.appSettings(), s.playlistAlerts(),
          s.playlistAlertFingerprint(), s.l10n(), s.clock(), [] {}});
      screen->resize(1280, 720);
      screen->show();
      const double opened = bench::StretchMeter::threadCpuMs() - before;
      spinMs(300);
      meter.stop();
      if (i >= 0) {
        openCpu.push_back(opened);
        stretch.push_back(meter.longestCpuMs());
        fixed.push_back(fixedWorkCpuMs());
      }
      zapSize = int(screen->core().zapList().size());
      screen.reset();
      spinMs(100);
    }
  }
  state.counters["open_median_cpu_ms"] = sorted(openCpu, 0.5);
  state.counters["open_p90_cpu_ms"] = sorted(openCpu, 0.9);
  state.counters["open_max_cpu_ms"] = openCpu.back();
  state.counters["stretch_median_cpu_ms"] = sorted(stretch, 0.5);
  state.counters["stretch_p90_cpu_ms"] = sorted(stretch, 0.9);
  state.counters["stretch_max_cpu_ms"] = stretch.back();
  state.counters["fixed_work_median_cpu_ms"] = sorted(fixed, 0.5);
  state.counters["fixed_work_max_cpu_ms"] = fixed.back();
  state.counters["memo_build_wall_ms"] = memoMs;
  state.counters["zap_list_size"] = zapSize;
  state.counters["cores"] = QThread::idealThreadCount();
  double load[1] = {0};
  if (getloadavg(load, 1) == 1) state.counters["load_1min"] = load[0];
}
BENCHMARK(BM_PlayerOpenOverBigCatalogueWithDeadKeys)
    ->Args({150000, 200})
    ->Args({15000, 200})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
