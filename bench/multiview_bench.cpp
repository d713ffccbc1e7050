#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bare_mpv.h"
#include "features/multiview/multi_view_slots.h"
#include "engine/player_session.h"
#include "loopback_http.h"
#include "media_tools.h"

using namespace orvane;

namespace {

constexpr int kTiles = 4;
constexpr auto kWindow = std::chrono::seconds(6);

bench::LoopbackHttp& server() {
  static std::unique_ptr<bench::LoopbackHttp> s =
      bench::serveFiles({{"/mv/0.ts", bench::makeTsClip(20, "red")},
                         {"/mv/1.ts", bench::makeTsClip(20, "green")},
                         {"/mv/2.ts", bench::makeTsClip(20, "blue")},
                         {"/mv/3.ts", bench::makeTsClip(20, "yellow")}});
  return *s;
}

QString tileUrl(int i) { return server().url(QStringLiteral("/mv/%1.ts").arg(i).toUtf8().constData()); }

QCoro::Task<QString> urlOf(QString url) { co_return url; }

// CPU use (percent of one core) of the whole process while the engines play, over a fixed span.
double cpuPercentOver(std::chrono::milliseconds span) {
  const double cpu0 = bench::processCpuSeconds();
  QElapsedTimer wall;
  wall.start();
  bench::spinUntil([] { return false; }, span);
  return 100.0 * (bench::processCpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
}

// Four multiview tiles (each its own engine with the live settings and a software picture
// output) against four bare libmpv instances given the same live properties, each playing a
// 640x360 loopback stream. Run each argument in a process of its own for the resident memory:
// freed memory is not always returned to the system. Arg 0: the tiles; arg 1: bare libmpv.
void BM_MultiviewFourStreams(benchmark::State& state) {
  const bool bare = state.range(0) == 1;
  for (int i = 0; i < kTiles; ++i) tileUrl(i);  // clips made before the baseline
  PlayerSession::ensureEngineInitialized();
  for (auto _ : state) {
    const double before = bench::residentMb();
    std::unique_ptr<MultiViewSlots> tiles;
    std::vector<std::unique_ptr<bench::BareMpv>> peers;
    if (!bare) {
      tiles = std::make_unique<MultiViewSlots>(MultiViewSlots::Deps{
          .makeEngine =
              [] {
                std::unique_ptr<MediaEngine> e = PlayerSession::createPlayer();
                bench::runToEnd(e->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
                return e;
              },
          .resolveUrl = [](MediaItem m) { return urlOf(*m.streamUrl); },
          .friendlyError = [](const QString& text) { return text; },
      });
      for (int i = 0; i < kTiles; ++i) {
        MediaItem item;
        item.id = QString::number(i);
        item.streamUrl = tileUrl(i);
        bench::runToEnd(tiles->start(i, item));
      }
      const bool drawing = bench::spinUntil([&] {
        for (int i = 0; i < kTiles; ++i) {
          const MultiViewSlots::Slot s = tiles->slot(i);
          if (!s.controller || s.controller->framesRendered() == 0) return false;
        }
        return true;
      });
      if (!drawing) state.SkipWithError("a tile drew no picture");
    } else {
      const PlayerSession::PropertyTable live =
          PlayerSession::nativeProperties(true, false, QStringLiteral("normal"));
      for (int i = 0; i < kTiles; ++i) {
        peers.push_back(std::make_unique<bench::BareMpv>());
        for (const auto& [name, value] : live)
          peers.back()->setProperty(name.toUtf8().constData(), value.toUtf8());
        if (peers.back()->load(tileUrl(i), false) < 0) state.SkipWithError("no picture");
      }
    }
    bench::spinUntil([] { return false; }, std::chrono::milliseconds(1000));  // settle
    state.counters["cpu_pct"] = cpuPercentOver(kWindow);
    state.counters["rss_added_mb"] = bench::residentMb() - before;
    tiles.reset();
    peers.clear();
    bench::spinUntil([] { return false; }, std::chrono::milliseconds(500));
  }
}
BENCHMARK(BM_MultiviewFourStreams)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
