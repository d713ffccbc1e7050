#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench_catalog.h"
#include "catalog_scope_rig.h"
#include "features/player/player_screen.h"
#include "player/player_root.h"
#include "null_engine.h"
#include "run_to_end.h"
#include "state/dead_streams_controller.h"
#include "state/state_scope.h"
#include "stretch_meter.h"

using namespace orvane;
using orvane::bench::runToEnd;

namespace {

void spinFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

CatalogSnapshot liveCatalog(int channels) {
  const bench::BenchItems live = bench::benchLivePanel(channels, 400);
  CatalogSnapshot snapshot;
  snapshot.liveCategories = live.categories;
  snapshot.liveStreams = live.items;
  snapshot.fetchedAt = DateTime::now();
  snapshot.playlistId = QStringLiteral("bench-zap-%1").arg(channels);
  return snapshot;
}

// The full-screen player opened on a channel without a list of its own, so it zaps through the
// catalogue's 100,000 live channels, while address-based dead-stream keys are stored (hiding
// dead streams is on, as by default). The engine plays nothing: only the player's own work on the
// UI thread is timed. Each arrow key is posted alone (apart enough to zap at once) or in a quick
// series (summed, with the preview), and the UI thread's longest stretch of its own CPU time is
// taken while the key and all it starts is handled. On a shared virtual machine a stretch also
// holds the time the host took the processor away (the guest counts it to the running thread),
// which makes single maxima of tens of milliseconds with no work of ours in them: the 90th
// percentile is reported beside the maximum, and a fixed piece of work timed the same way after
// each key shows how much such a stretch grows without any more work in it.
void BM_ZapKeyOnBigCatalogue(benchmark::State& state) {
  const int channels = int(state.range(0));
  bench::CatalogScopeRig rig(liveCatalog(channels));
  StateScope& s = *rig.scope;
  const QList<MediaItem> live = s.catalog().state().valueOrNull()->liveStreams;
  for (int i = 0; i < 30; ++i) runToEnd(s.deadStreams().markDead(live.at(i * 997)));
  PlayerRoot::Inputs inputs;
  inputs.makeEngine = [](const QString&) { return std::make_unique<bench::NullEngine>(); };
  PlayerRoot player(s, std::move(inputs));
  PlayerArgs args;
  args.item = live.at(5000);
  args.title = args.item.name;
  auto screen = std::make_unique<PlayerScreen>(PlayerScreen::Inputs{
      args, player.playerCoreDeps(), s.favorites(), s.appSettings(), s.playlistAlerts(),
      s.playlistAlertFingerprint(), s.l10n(), s.clock(), [] {}});
  screen->resize(1280, 720);
  screen->show();
  spinFor(500);

  bench::StretchMeter meter;
  // The same fixed work (about 2 ms of arithmetic) timed the same way after every key: how far it
  // spreads shows what the host's taking the processor away adds to a stretch with no more work.
  const auto fixedWorkCpuMs = [] {
    const double before = bench::StretchMeter::threadCpuMs();
    volatile double x = 1.0;
    for (int i = 0; i < 400'000; ++i) x = x * 1.0000001 + 1e-9;
    return bench::StretchMeter::threadCpuMs() - before;
  };
  std::vector<double> fixed;
  const auto press = [&](int gapMs) {
    meter.start();
    QCoreApplication::postEvent(screen.get(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
    QCoreApplication::postEvent(screen.get(),
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier));
    spinFor(gapMs);
    meter.stop();
    fixed.push_back(fixedWorkCpuMs());
    return meter.longestCpuMs();
  };
  for (auto _ : state) {
    std::vector<double> single;
    std::vector<double> series;
    for (int i = 0; i < 20; ++i) single.push_back(press(500));
    for (int i = 0; i < 20; ++i) series.push_back(press(120));
    spinFor(600);
    std::sort(single.begin(), single.end());
    std::sort(series.begin(), series.end());
    state.counters["zap_key_median_cpu_ms"] = single[single.size() / 2];
    state.counters["zap_key_p90_cpu_ms"] = single[single.size() * 9 / 10];
    state.counters["zap_key_max_cpu_ms"] = single.back();
    state.counters["series_key_median_cpu_ms"] = series[series.size() / 2];
    state.counters["series_key_p90_cpu_ms"] = series[series.size() * 9 / 10];
    state.counters["series_key_max_cpu_ms"] = series.back();
    std::sort(fixed.begin(), fixed.end());
    state.counters["fixed_work_median_cpu_ms"] = fixed[fixed.size() / 2];
    state.counters["fixed_work_max_cpu_ms"] = fixed.back();
    state.counters["moved_to_index"] = screen->core().playlistIndex();
  }
  screen.reset();
  spinFor(300);
}
BENCHMARK(BM_ZapKeyOnBigCatalogue)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
