#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bare_mpv.h"
#include "storage/app_storage.h"
#include "storage/box_store.h"
#include "storage/memory_secret_store.h"
#include "storage/preference_store.h"
#include "player/player_root.h"
#include "loopback_http.h"
#include "media_tools.h"
#include "state/state_scope.h"
#include "zap_spread.h"

using namespace orvane;

namespace {

constexpr auto kZapLimit = std::chrono::seconds(8);

const QColor kColours[2] = {QColor(255, 0, 0), QColor(0, 0, 255)};

// Two loopback live channels, red and blue, in MPEG-2/MP2 or in H.264/AAC.
bench::LoopbackHttp& zapServer(bool h264) {
  static std::unique_ptr<bench::LoopbackHttp> servers[2];
  std::unique_ptr<bench::LoopbackHttp>& s = servers[h264 ? 1 : 0];
  if (!s)
    s = bench::serveFiles({{"/zap/1.ts", bench::makeTsClip(60, "red", h264)},
                           {"/zap/2.ts", bench::makeTsClip(60, "blue", h264)}});
  return *s;
}

MediaItem liveChannel(int n, bool h264) {
  MediaItem item;
  item.id = QStringLiteral("live_%1").arg(n);
  item.name = QStringLiteral("Bench Channel %1").arg(n);
  item.type = ContentType::live;
  item.streamUrl = zapServer(h264).url(n == 1 ? "/zap/1.ts" : "/zap/2.ts");
  return item;
}

// The app's state and player over storage in a temp folder, with the real session and engines.
struct PlayerRig {
  explicit PlayerRig(bool h264) : h264(h264) {
    prefs = PreferenceStore::load(dir.filePath(QStringLiteral("prefs.json")));
    storage = std::make_shared<AppStorage>(prefs, std::make_shared<MemorySecretStore>(),
                                           dir.filePath(QStringLiteral("boxes")));
    bench::runToEnd(storage->init());
    StateScope::Inputs inputs;
    inputs.storage = storage;
    state = std::make_unique<StateScope>(std::move(inputs));
    player = std::make_unique<PlayerRoot>(*state, PlayerRoot::Inputs{});
  }
  ~PlayerRig() {
    core.reset();
    bench::spinUntil([] { return false; }, std::chrono::milliseconds(300));
    player.reset();
    state.reset();
    storage.reset();
    bench::runToEnd(BoxStore::instance().closeAll());
  }
  // Starts the player on channel 1 of a two-channel list and waits for its first picture.
  bool start() {
    PlayerArgs args;
    args.item = liveChannel(1, h264);
    args.title = args.item.name;
    args.playlist = QList<MediaItem>{liveChannel(1, h264), liveChannel(2, h264)};
    core = std::make_unique<PlayerCore>(args, player->playerCoreDeps());
    core->start();
    if (!core->player()) return false;
    bench::runToEnd(core->player()->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    return bench::spinUntil([&] { return core->videoReady(); });
  }
  // Milliseconds from the channel change until the next channel's own picture is drawn and the
  // player counts it as shown (no spinner over it); negative when that took longer than the limit.
  double zap() {
    const int target = (core->playlistIndex() + 1) % 2;
    const QColor colour = kColours[target];
    QElapsedTimer timer;
    double drawnAt = -1;
    double readyAt = -1;
    VideoController* video = core->videoController();
    QMetaObject::Connection drawn = QObject::connect(video, &VideoController::frameRendered, [&] {
      if (drawnAt < 0 && bench::centreIs(video->currentFrame(), colour))
        drawnAt = timer.nsecsElapsed() / 1e6;
    });
    // The old channel's picture counts as shown until the new open begins: only a picture the
    // player takes as shown after that counts.
    bool opened = false;
    QMetaObject::Connection ready = QObject::connect(core.get(), &PlayerCore::changed, [&] {
      if (!core->videoReady()) opened = true;
      if (readyAt < 0 && opened && core->videoReady() && core->playlistIndex() == target)
        readyAt = timer.nsecsElapsed() / 1e6;
    });
    timer.start();
    core->changeChannel(+1);
    const bool shown = bench::spinUntil([&] { return drawnAt >= 0 && readyAt >= 0; }, kZapLimit);
    QObject::disconnect(drawn);
    QObject::disconnect(ready);
    return shown ? std::max(drawnAt, readyAt) : -1;
  }

  bool h264;
  QTemporaryDir dir;
  std::shared_ptr<PreferenceStore> prefs;
  std::shared_ptr<AppStorage> storage;
  std::unique_ptr<StateScope> state;
  std::unique_ptr<PlayerRoot> player;
  std::unique_ptr<PlayerCore> core;
};

// The player on one of two loopback live channels changes to the other, and a bare engine does
// the same, in turn, so both see the same load. A zap counts once the new channel's own colour
// is drawn (and, for the player, once it counts the picture as shown). The colour alone tells
// the new channel's picture from the old one: the bare engine's count does not also wait for its
// restart event, which reaches the event loop after the first new picture has been drawn and
// so used to add a frame's time (40 ms) to most of its zaps. One that takes longer
// than 8 s is a miss and is counted, never aborting the run. Arg 0: zaps; arg 1: 0 for
// MPEG-2/MP2, 1 for H.264/AAC. Run it in several fresh processes (bench/zap_runs.sh).
void BM_ZapToFirstFrame(benchmark::State& state) {
  const int runs = int(state.range(0));
  const bool h264 = state.range(1) == 1;
  zapServer(h264);
  PlayerRig rig(h264);
  bench::BareMpv bare;
  if (!rig.start() || bare.load(zapServer(h264).url("/zap/1.ts"), true, kColours[0]) < 0) {
    state.SkipWithError("the first channel showed no picture");
    return;
  }
  for (auto _ : state) {
    std::vector<double> ours;
    std::vector<double> plain;
    for (int i = 0; i < runs; ++i) {
      ours.push_back(rig.zap());
      const bool toBlue = i % 2 == 0;
      plain.push_back(bare.load(zapServer(h264).url(toBlue ? "/zap/2.ts" : "/zap/1.ts"), false,
                                kColours[toBlue ? 1 : 0], kZapLimit));
    }
    const bench::ZapSpread o = bench::zapSpreadOf(ours, kZapLimit);
    const bench::ZapSpread b = bench::zapSpreadOf(plain, kZapLimit);
    state.counters["orvane_median_ms"] = o.median;
    state.counters["orvane_p95_ms"] = o.p95;
    state.counters["orvane_max_ms"] = o.max;
    state.counters["orvane_misses"] = o.misses;
    state.counters["bare_median_ms"] = b.median;
    state.counters["bare_p95_ms"] = b.p95;
    state.counters["bare_max_ms"] = b.max;
    state.counters["bare_misses"] = b.misses;
    state.counters["max_over_bare_max"] = b.max > 0 ? o.max / b.max : 0;
  }
}
BENCHMARK(BM_ZapToFirstFrame)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One side of the pair alone, for timing whole processes against each other: the player's zaps
// (arg 2 = 0) or the bare engine's (arg 2 = 1), each after the same set-up (the clips, the app's
// state and both engines made), so that the processes differ only in whose zaps they run.
void BM_ZapAlone(benchmark::State& state) {
  const int runs = int(state.range(0));
  const bool h264 = state.range(1) == 1;
  const bool player = state.range(2) == 0;
  zapServer(h264);
  PlayerRig rig(h264);
  bench::BareMpv bare;
  const bool started = player ? rig.start()
                              : bare.load(zapServer(h264).url("/zap/1.ts"), true, kColours[0]) >= 0;
  if (!started) {
    state.SkipWithError("the first channel showed no picture");
    return;
  }
  for (auto _ : state) {
    std::vector<double> zaps;
    for (int i = 0; i < runs; ++i) {
      const bool toBlue = i % 2 == 0;
      zaps.push_back(player ? rig.zap()
                            : bare.load(zapServer(h264).url(toBlue ? "/zap/2.ts" : "/zap/1.ts"),
                                        false, kColours[toBlue ? 1 : 0], kZapLimit));
    }
    const bench::ZapSpread z = bench::zapSpreadOf(zaps, kZapLimit);
    state.counters["median_ms"] = z.median;
    state.counters["p95_ms"] = z.p95;
    state.counters["max_ms"] = z.max;
    state.counters["misses"] = z.misses;
  }
}
BENCHMARK(BM_ZapAlone)
    ->ArgsProduct({{100}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
