// How long the UI thread is held while a large or hostile panel answer is read and parsed.
//
// A panel on 127.0.0.1 (its own thread) sends one answer: a live list of about 100 MB
// (BM_UiStallWhilePanelListArrives100MB, through XtreamClient::getLiveStreams), a playlist of
// about 100 MB (BM_UiStallWhilePlaylistArrives100MB, through M3uParser::fromUrl), a live list
// that never ends, sent in chunks until the client stops it at its size cap
// (BM_UiStallWhileEndlessPanelListArrives), and a list nested 32 million levels deep
// (BM_UiStallWhileNestedPanelListArrives). Meanwhile a zero-interval timer on the UI thread
// measures the longest gap between two turns of its event loop, in wall time and in the
// thread's own CPU time. The goal is a longest stall under 50 ms for the large answers and under
// 100 ms for the hostile ones: the window keeps repainting whatever comes in.
#include <benchmark/benchmark.h>

#include "catalog_generator.h"
#include "core/errors/app_exception.h"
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

// The live list of a panel, read as sign-in reads it; a failure (the cap, a list no panel sends)
// is what the hostile answers end in, and counts as 0 entries.
QCoro::Task<qsizetype> liveListEntries(QString base) {
  XtreamClient client(base, QStringLiteral("bench"), QStringLiteral("bench"));
  try {
    const QList<MediaItem> items = co_await client.getLiveStreams();
    co_return items.size();
  } catch (const AppException&) {
    co_return 0;
  }
}

// Measures the UI thread while a hostile `answer` is read as a live list (the reading must fail).
void measureHostile(benchmark::State& state, bench::LoopbackHttp::Answer answer,
                    double sentMegabytes) {
  bench::LoopbackHttp server([answer](const QByteArray&) { return answer; });
  double longestWall = 0, longestCpu = 0;
  for (auto _ : state) {
    bench::StretchMeter meter;
    meter.start();
    const qsizetype entries = bench::runToEnd(liveListEntries(server.base()));
    meter.stop();
    if (entries != 0) state.SkipWithError("a hostile answer was read as a list");
    longestWall = std::max(longestWall, meter.longestWallMs());
    longestCpu = std::max(longestCpu, meter.longestCpuMs());
  }
  state.counters["MB"] = sentMegabytes;
  state.counters["longest_stall_ms"] = longestWall;
  state.counters["longest_stall_cpu_ms"] = longestCpu;
}

void BM_UiStallWhileEndlessPanelListArrives(benchmark::State& state) {
  bench::LoopbackHttp::Answer answer;
  answer.contentType = "application/json";
  answer.body = "[";
  answer.endlessPiece = QByteArray(
      "{\"num\":1,\"name\":\"Endless channel\",\"stream_type\":\"live\",\"stream_id\":7,"
      "\"category_id\":\"1\"},").repeated(1000);
  measureHostile(state, answer, double(kMaxPanelAnswerBytes) / 1e6);
}
BENCHMARK(BM_UiStallWhileEndlessPanelListArrives)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_UiStallWhileNestedPanelListArrives(benchmark::State& state) {
  constexpr qsizetype kDepth = 32 * 1000 * 1000;
  bench::LoopbackHttp::Answer answer;
  answer.contentType = "application/json";
  answer.body = QByteArray(kDepth, '[') + QByteArray(kDepth, ']');
  measureHostile(state, answer, double(answer.body.size()) / 1e6);
}
BENCHMARK(BM_UiStallWhileNestedPanelListArrives)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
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
