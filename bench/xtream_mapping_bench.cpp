#include <QByteArray>
#include <QFile>

#include <benchmark/benchmark.h>

#include "catalog_generator.h"
#include "features/auth/data/xtream_mapping.h"

using namespace orvane;

namespace {

// The six list answers of a big panel: 20,000 channels, 100,000 movies, 20,000 series. Read from
// ORVANE_XTREAM_DIR when set (so a side-by-side run maps the very bytes another reader parsed),
// generated otherwise.
struct PanelAnswers {
  QByteArray liveCategories, liveStreams, vodCategories, vodStreams, seriesCategories, series;

  qint64 bytes() const {
    return liveCategories.size() + liveStreams.size() + vodCategories.size() + vodStreams.size() +
           seriesCategories.size() + series.size();
  }
};

QByteArray readAnswer(const QString& dir, const char* action) {
  QFile file(dir + QLatin1Char('/') + QLatin1String(action) + QStringLiteral(".json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

const PanelAnswers& answers() {
  static const PanelAnswers a = [] {
    PanelAnswers out;
    const QString dir = qEnvironmentVariable("ORVANE_XTREAM_DIR");
    if (!dir.isEmpty()) {
      out.liveCategories = readAnswer(dir, "get_live_categories");
      out.liveStreams = readAnswer(dir, "get_live_streams");
      out.vodCategories = readAnswer(dir, "get_vod_categories");
      out.vodStreams = readAnswer(dir, "get_vod_streams");
      out.seriesCategories = readAnswer(dir, "get_series_categories");
      out.series = readAnswer(dir, "get_series");
      return out;
    }
    const bench::XtreamLists lists = bench::generateXtream({});
    const auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
    out.liveCategories = bytes(lists.liveCategories);
    out.liveStreams = bytes(lists.liveStreams);
    out.vodCategories = bytes(lists.vodCategories);
    out.vodStreams = bytes(lists.vodStreams);
    out.seriesCategories = bytes(lists.seriesCategories);
    out.series = bytes(lists.series);
    return out;
  }();
  return a;
}

struct MappedCatalog {
  QList<Category> liveCategories, vodCategories, seriesCategories;
  QList<MediaItem> liveStreams, vodStreams, series;

  qsizetype items() const { return liveStreams.size() + vodStreams.size() + series.size(); }
};

MappedCatalog mapAll(const PanelAnswers& a) {
  MappedCatalog out;
  // The bodies as the client hands them over after a download.
  out.liveCategories = XtreamMapping::categories(a.liveCategories, true);
  out.liveStreams = XtreamMapping::liveStreams(a.liveStreams);
  out.vodCategories = XtreamMapping::categories(a.vodCategories, false);
  out.vodStreams = XtreamMapping::vodStreams(a.vodStreams);
  out.seriesCategories = XtreamMapping::categories(a.seriesCategories, false);
  out.series = XtreamMapping::series(a.series);
  return out;
}

// The first mapping in a fresh process, memory untouched: what the viewer waits for after start.
void BM_XtreamMapCatalogCold(benchmark::State& state) {
  const PanelAnswers& a = answers();
  std::optional<MappedCatalog> kept;  // freed after the timing
  for (auto _ : state) kept.emplace(mapAll(a));
}
BENCHMARK(BM_XtreamMapCatalogCold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Body bytes to records, as the client does after each download. Freeing the records is left
// out of the timing, as a script engine's collector is left out of its parse.
void BM_XtreamMapCatalog(benchmark::State& state) {
  const PanelAnswers& a = answers();
  qsizetype items = 0;
  for (auto _ : state) {
    auto catalog = std::make_unique<MappedCatalog>(mapAll(a));
    items = catalog->items();
    state.PauseTiming();
    catalog.reset();
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(a.bytes()) / 1e6;
  state.counters["items"] = static_cast<double>(items);
  state.SetBytesProcessed(state.iterations() * a.bytes());
}
BENCHMARK(BM_XtreamMapCatalog)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The same with freeing the records inside the timing.
void BM_XtreamMapCatalogAndFree(benchmark::State& state) {
  const PanelAnswers& a = answers();
  for (auto _ : state) benchmark::DoNotOptimize(mapAll(a).items());
}
BENCHMARK(BM_XtreamMapCatalogAndFree)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
