#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bare_mpv.h"
#include "data/player/playback_urls.h"
#include "engine/player_session.h"
#include "engine/video_controller.h"
#include "loopback_http.h"
#include "media_tools.h"

using namespace orvane;

namespace {

bench::LoopbackHttp& server() {
  static std::unique_ptr<bench::LoopbackHttp> s = bench::serveFiles(
      {{"/live/a.ts", bench::makeTsClip(8, "red")}, {"/live/b.ts", bench::makeTsClip(8, "blue")}});
  return *s;
}

// Our engine as the session makes it for a live channel: fixed configuration, live settings,
// the picture output (software here, as in headless use) and the stream's headers.
struct OurEngine {
  OurEngine() {
    engine = PlayerSession::createPlayer(QStringLiteral("normal"));
    bench::runToEnd(engine->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    video = std::make_unique<VideoController>(*engine, true);
    bench::runToEnd(PlayerSession::configureNative(*engine, true));
  }
  ~OurEngine() {
    video.reset();
    bench::runToEnd(engine->dispose());
  }
  // Milliseconds from the open to the first picture drawn; negative when none came.
  double openToFirstFrame(const QString& url) {
    QElapsedTimer timer;
    double at = -1;
    QMetaObject::Connection c = QObject::connect(video.get(), &VideoController::frameRendered, [&] {
      if (at < 0) at = timer.nsecsElapsed() / 1e6;
    });
    timer.start();
    bench::runToEnd(engine->open(url, PlaybackUrls::httpHeaders(url), std::nullopt, true));
    bench::spinUntil([&] { return at >= 0; });
    QObject::disconnect(c);
    return at;
  }

  std::unique_ptr<MediaEngine> engine;
  std::unique_ptr<VideoController> video;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// A fresh engine of each kind opens the loopback live stream in turn, so both see the same load
// on the machine; the time runs from the open to the first picture drawn. Medians of the runs.
void BM_OpenToFirstFrame(benchmark::State& state) {
  const QString url = server().url("/live/a.ts");
  const int runs = int(state.range(0));
  for (auto _ : state) {
    std::vector<double> ours;
    std::vector<double> bare;
    for (int i = 0; i < runs; ++i) {
      {
        OurEngine engine;
        ours.push_back(engine.openToFirstFrame(url));
      }
      {
        bench::BareMpv engine;
        bare.push_back(engine.load(url, false));
      }
    }
    if (*std::min_element(ours.begin(), ours.end()) < 0 ||
        *std::min_element(bare.begin(), bare.end()) < 0)
      state.SkipWithError("no picture");
    state.counters["orvane_ms"] = median(ours);
    state.counters["bare_ms"] = median(bare);
    state.counters["ratio"] = median(ours) / median(bare);
  }
}
BENCHMARK(BM_OpenToFirstFrame)->Arg(21)->Iterations(1)->Unit(benchmark::kMillisecond);

// Four engines playing at once, as multiview holds them: the resident memory they add.
void BM_FourEnginesResident(benchmark::State& state) {
  const QString url = server().url("/live/a.ts");
  for (auto _ : state) {
    const double before = bench::residentMb();
    std::vector<std::unique_ptr<OurEngine>> engines;
    for (int i = 0; i < 4; ++i) {
      engines.push_back(std::make_unique<OurEngine>());
      engines.back()->openToFirstFrame(url);
    }
    bench::spinUntil([] { return false; }, std::chrono::milliseconds(1500));  // settle
    state.counters["engines"] = double(engines.size());
    state.counters["rss_mb"] = bench::residentMb();
    state.counters["added_mb"] = bench::residentMb() - before;
  }
}
BENCHMARK(BM_FourEnginesResident)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
