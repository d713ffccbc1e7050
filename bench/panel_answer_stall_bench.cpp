// How long the UI thread is held while a 100 MB panel answer is read and parsed.
//
// A panel on 127.0.0.1 (its own thread) sends one answer of about 100 MB: the live list of a
// panel (BM_UiStallWhilePanelListArrives100MB, through XtreamClient::getLiveStreams) or a
// playlist (BM_UiStallWhilePlaylistArrives100MB, through M3uParser::fromUrl). Meanwhile a
// zero-interval timer on the UI thread measures the longest gap between two turns of its event
// loop, in wall time and in the thread's own CPU time. The goal is a longest stall under 50 ms:
// the window keeps repainting while a large catalogue comes in.
#include <benchmark/benchmark.h>

#include "catalog_generator.h"
#include "data/catalog/m3u_parser.h"
#include "data/catalog/xtream_client.h"
#include "loopback_http.h"
#include "run_to_end.h"
#include "stretch_meter.h"

namespace {

using namespace orvane;

constexpr qsizetype kTargetBytes = 100 * 1000 * 1000;

// A generated live list repeated until the answer reaches about 100 MB.
const QByteArray& bigLiveList() {
  static const QByteArray body = [] {
    bench::XtreamShape shape;
    shape.live = 50'000;
    shape.movies = 1;
    shape.series = 1;
    const std::string one = bench::generateXtream(shape).liveStreams;
    const QByteArray entries = QByteArray::fromStdString(one).mid(1).chopped(1);  // no [ ]
    QByteArray out("[");
    out.reserve(kTargetBytes + entries.size() + 2);
    for (int round = 0; out.size() < kTargetBytes; ++round) {
      if (round > 0) out += ',';
      out += entries;  // the same channels again: parsing does not care
    }
    out += ']';
    return out;
  }();
  return body;
}

const QByteArray& bigPlaylist() {
  static const QByteArray body = [] {
    bench::M3uShape shape;
    shape.entries = 150'000;
    const QByteArray one = QByteArray::fromStdString(bench::generateM3u(shape));
    QByteArray out;
    out.reserve(kTargetBytes + one.size());
    while (out.size() < kTargetBytes) out += one;
    return out;
  }();
  return body;
}

// `load` gives the records the answer became; the app keeps them, so they are let go only after
// the measured stretch (dropping 350,000 records is not reading an answer).
template <typename Load, typename Count>
void measure(benchmark::State& state, const QByteArray& body, const char* contentType, Load load,
             Count count) {
  bench::LoopbackHttp server([&body, contentType](const QByteArray&) {
    return bench::LoopbackHttp::Answer{200, contentType, body};
  });
  double longestWall = 0, longestCpu = 0;
  qsizetype entries = 0;
  for (auto _ : state) {
    bench::StretchMeter meter;
    meter.start();
    const auto records = bench::runToEnd(load(server));
    meter.stop();
    entries = count(records);
    longestWall = std::max(longestWall, meter.longestWallMs());
    longestCpu = std::max(longestCpu, meter.longestCpuMs());
  }
  if (entries == 0) state.SkipWithError("no entries");
  state.counters["MB"] = double(body.size()) / 1e6;
  state.counters["entries"] = double(entries);
  state.counters["longest_stall_ms"] = longestWall;
  state.counters["longest_stall_cpu_ms"] = longestCpu;
}

void BM_UiStallWhilePanelListArrives100MB(benchmark::State& state) {
  measure(state, bigLiveList(), "application/json", [](bench::LoopbackHttp& server) {
    return [](QString base) -> QCoro::Task<QList<MediaItem>> {
      XtreamClient client(base, QStringLiteral("bench"), QStringLiteral("bench"));
      QList<MediaItem> items = co_await client.getLiveStreams();
      co_return items;
    }(server.base());
  }, [](const QList<MediaItem>& items) { return items.size(); });
}
BENCHMARK(BM_UiStallWhilePanelListArrives100MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_UiStallWhilePlaylistArrives100MB(benchmark::State& state) {
  measure(state, bigPlaylist(), "audio/x-mpegurl", [](bench::LoopbackHttp& server) {
    return [](QString url) -> QCoro::Task<CatalogSnapshot> {
      M3uParser parser;
      CatalogSnapshot s = co_await parser.fromUrl(url);
      co_return s;
    }(server.url("/list.m3u"));
  }, [](const CatalogSnapshot& s) {
    return s.liveStreams.size() + s.vodStreams.size() + s.seriesList.size();
  });
}
BENCHMARK(BM_UiStallWhilePlaylistArrives100MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
