#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bare_mpv.h"
#include "core/storage/app_storage.h"
#include "core/storage/box_store.h"
#include "core/storage/memory_secret_store.h"
#include "core/storage/preference_store.h"
#include "features/player/providers/playback_providers.h"
#include "loopback_http.h"
#include "media_tools.h"
#include "shared/providers/app_providers.h"

using namespace orvane;

namespace {

bench::LoopbackHttp& zapServer() {
  static std::unique_ptr<bench::LoopbackHttp> s = bench::serveFiles(
      {{"/zap/1.ts", bench::makeTsClip(60, "red")}, {"/zap/2.ts", bench::makeTsClip(60, "blue")}});
  return *s;
}

MediaItem liveChannel(int n) {
  MediaItem item;
  item.id = QStringLiteral("live_%1").arg(n);
  item.name = QStringLiteral("Bench Channel %1").arg(n);
  item.type = ContentType::live;
  item.streamUrl = zapServer().url(n == 1 ? "/zap/1.ts" : "/zap/2.ts");
  return item;
}

// The app's providers over storage in a temp folder, with the real session and engines.
struct PlayerRig {
  PlayerRig() {
    prefs = PreferenceStore::load(dir.filePath(QStringLiteral("prefs.json")));
    storage = std::make_shared<AppStorage>(prefs, std::make_shared<MemorySecretStore>(),
                                           dir.filePath(QStringLiteral("boxes")));
    bench::runToEnd(storage->init());
    scope = std::make_unique<AppScope>();
    scope->overrideWith(sharedPrefsProvider, prefs);
    scope->overrideWith(appStorageProvider, storage);
    scope->overrideWith(i18nMapsProvider, I18nMaps());
  }
  ~PlayerRig() {
    core.reset();
    bench::spinUntil([] { return false; }, std::chrono::milliseconds(300));
    scope.reset();
    storage.reset();
    bench::runToEnd(BoxStore::instance().closeAll());
  }
  // Starts the player on channel 1 of a two-channel list and waits for its first picture.
  bool start() {
    PlayerArgs args;
    args.item = liveChannel(1);
    args.title = args.item.name;
    args.playlist = QList<MediaItem>{liveChannel(1), liveChannel(2)};
    core = std::make_unique<PlayerCore>(args, playerCoreDeps(*scope));
    core->start();
    if (!core->player()) return false;
    bench::runToEnd(core->player()->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    return bench::spinUntil([&] { return core->videoReady(); });
  }
  // Milliseconds from the channel change to the next channel's first picture drawn.
  double zap() {
    QElapsedTimer timer;
    double at = -1;
    const QString before = core->media().id;
    QMetaObject::Connection c =
        QObject::connect(core->videoController(), &VideoController::frameRendered, [&] {
          if (at < 0 && core->videoReady() && core->media().id != before)
            at = timer.nsecsElapsed() / 1e6;
        });
    timer.start();
    core->changeChannel(+1);
    bench::spinUntil([&] { return at >= 0; });
    QObject::disconnect(c);
    return at;
  }

  QTemporaryDir dir;
  std::shared_ptr<PreferenceStore> prefs;
  std::shared_ptr<AppStorage> storage;
  std::unique_ptr<AppScope> scope;
  std::unique_ptr<PlayerCore> core;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The player on one of two loopback live channels changes to the other, and a bare engine does
// the same, in turn, so both see the same load; the time runs from the change to the next
// channel's first picture drawn. Medians of the changes.
void BM_ZapToFirstFrame(benchmark::State& state) {
  const int runs = int(state.range(0));
  PlayerRig rig;
  bench::BareMpv bare;
  if (!rig.start() || bare.load(zapServer().url("/zap/1.ts"), true) < 0) {
    state.SkipWithError("the first channel showed no picture");
    return;
  }
  for (auto _ : state) {
    std::vector<double> ours;
    std::vector<double> plain;
    for (int i = 0; i < runs; ++i) {
      ours.push_back(rig.zap());
      plain.push_back(bare.load(zapServer().url(i % 2 == 0 ? "/zap/2.ts" : "/zap/1.ts"), true));
    }
    if (*std::min_element(ours.begin(), ours.end()) < 0 ||
        *std::min_element(plain.begin(), plain.end()) < 0)
      state.SkipWithError("no picture after a change");
    state.counters["orvane_ms"] = median(ours);
    state.counters["bare_ms"] = median(plain);
    state.counters["ratio"] = median(ours) / median(plain);
  }
}
BENCHMARK(BM_ZapToFirstFrame)->Arg(21)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
