#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <optional>

#include "catalog_generator.h"
#include "core/platform/memory_advice.h"
#include "loopback_http.h"
#include "run_to_end.h"
#include "data/catalog/xtream_client.h"
#include "data/catalog/xtream_mapping.h"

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

constexpr std::array<const char*, 6> kActions = {
    "get_live_categories", "get_live_streams", "get_vod_categories",
    "get_vod_streams",     "get_series_categories", "get_series"};

// Read into room backed by huge pages, as the client's body is once it grows past a few MB.
QByteArray readAnswer(const QString& dir, const char* action) {
  QFile file(dir + QLatin1Char('/') + QLatin1String(action) + QStringLiteral(".json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes(qsizetype(file.size()), Qt::Uninitialized);
  adviseLargeBuffer(bytes.data(), size_t(bytes.size()));
  if (file.read(bytes.data(), bytes.size()) != bytes.size()) return {};
  return bytes;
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

// The bodies as the client hands them over after a download: moved in, so that each is freed
// once its list is made unless the caller keeps it.
MappedCatalog mapAll(PanelAnswers a) {
  MappedCatalog out;
  out.liveCategories = XtreamMapping::categories(std::move(a.liveCategories), true);
  out.liveStreams = XtreamMapping::liveStreams(std::move(a.liveStreams));
  out.vodCategories = XtreamMapping::categories(std::move(a.vodCategories), false);
  out.vodStreams = XtreamMapping::vodStreams(std::move(a.vodStreams));
  out.seriesCategories = XtreamMapping::categories(std::move(a.seriesCategories), false);
  out.series = XtreamMapping::series(std::move(a.series));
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

// --- the app's whole path: from file or socket bytes to the kept records, freeing included ---

// The folder of the six answers: ORVANE_XTREAM_DIR, or the generated ones written once to a
// temporary folder.
QString answersDir() {
  static std::unique_ptr<QTemporaryDir> written;
  const QString named = qEnvironmentVariable("ORVANE_XTREAM_DIR");
  if (!named.isEmpty()) return named;
  if (!written) {
    written = std::make_unique<QTemporaryDir>();
    const PanelAnswers& a = answers();
    const QByteArray* bodies[] = {&a.liveCategories, &a.vodCategories, &a.seriesCategories,
                                  &a.liveStreams,    &a.vodStreams,    &a.series};
    const char* names[] = {"get_live_categories", "get_vod_categories", "get_series_categories",
                           "get_live_streams",    "get_vod_streams",    "get_series"};
    for (int i = 0; i < 6; ++i) {
      QFile out(written->filePath(QLatin1String(names[i]) + QStringLiteral(".json")));
      if (out.open(QIODevice::WriteOnly)) out.write(*bodies[i]);
    }
  }
  return written->path();
}

// Each answer read from its file in turn, as the client's thread receives them, and mapped in the
// background as soon as it is in, as the client maps a body it downloaded (the UTF-8 check is part
// of the mapping) while the next answer still arrives; the records are freed before the clock
// stops.
qsizetype mapFiles(const QString& dir) {
  qint64 bytes = 0;
  const auto mapped = [&](const char* action, auto map) {
    QByteArray body = readAnswer(dir, action);
    bytes += body.size();
    auto job = [body = std::move(body), map]() mutable { return map(std::move(body)); };
    return QtConcurrent::run(QThreadPool::globalInstance(), std::move(job));
  };
  auto liveCategories = mapped("get_live_categories", [](QByteArray b) {
    return XtreamMapping::categories(std::move(b), true);
  });
  auto liveStreams = mapped("get_live_streams",
                            [](QByteArray b) { return XtreamMapping::liveStreams(std::move(b)); });
  auto vodCategories = mapped("get_vod_categories", [](QByteArray b) {
    return XtreamMapping::categories(std::move(b), false);
  });
  auto vodStreams = mapped("get_vod_streams",
                           [](QByteArray b) { return XtreamMapping::vodStreams(std::move(b)); });
  auto seriesCategories = mapped("get_series_categories", [](QByteArray b) {
    return XtreamMapping::categories(std::move(b), false);
  });
  auto series =
      mapped("get_series", [](QByteArray b) { return XtreamMapping::series(std::move(b)); });
  MappedCatalog catalog;
  catalog.liveCategories = liveCategories.takeResult();
  catalog.liveStreams = liveStreams.takeResult();
  catalog.vodCategories = vodCategories.takeResult();
  catalog.vodStreams = vodStreams.takeResult();
  catalog.seriesCategories = seriesCategories.takeResult();
  catalog.series = series.takeResult();
  return catalog.items() > 0 ? bytes : 0;
}

void filesRun(benchmark::State& state) {
  const QString dir = answersDir();
  qsizetype bytes = 0;
  for (auto _ : state) bytes = mapFiles(dir);
  if (bytes == 0) state.SkipWithError("no records");
  state.counters["MB"] = double(bytes) / 1e6;
}

// The first reading in a fresh process; the compare script runs it once per process.
void BM_XtreamListsFromFilesCold(benchmark::State& state) { filesRun(state); }
BENCHMARK(BM_XtreamListsFromFilesCold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_XtreamListsFromFiles(benchmark::State& state) { filesRun(state); }
BENCHMARK(BM_XtreamListsFromFiles)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// A panel on 127.0.0.1 in its own thread serving the six answers; the client asks for all six at
// once as a catalogue load does, and each answer becomes records on arrival.
void socketRun(benchmark::State& state) {
  const QString dir = answersDir();
  QHash<QByteArray, QByteArray> bodies;
  for (const char* action : kActions) bodies.insert(action, readAnswer(dir, action));
  bench::LoopbackHttp panel([bodies](const QByteArray& target) {
    const QByteArray query = target.mid(target.indexOf('?') + 1);
    const QString action = QUrlQuery(QString::fromLatin1(query)).queryItemValue(
        QStringLiteral("action"));
    return bench::LoopbackHttp::Answer{200, "application/json", bodies.value(action.toLatin1())};
  });
  XtreamClient client(panel.base(), QStringLiteral("bench"), QStringLiteral("bench"));
  auto loadAll = [](XtreamClient& c) -> QCoro::Task<qsizetype> {
    auto liveCats = c.getLiveCategories();
    auto live = c.getLiveStreams();
    auto vodCats = c.getVodCategories();
    auto vod = c.getVodStreams();
    auto seriesCats = c.getSeriesCategories();
    auto series = c.getSeries();
    MappedCatalog out;
    out.liveCategories = co_await std::move(liveCats);
    out.liveStreams = co_await std::move(live);
    out.vodCategories = co_await std::move(vodCats);
    out.vodStreams = co_await std::move(vod);
    out.seriesCategories = co_await std::move(seriesCats);
    out.series = co_await std::move(series);
    co_return out.items();
  };
  qsizetype items = 0;
  for (auto _ : state) items = bench::runToEnd(loadAll(client));
  if (items == 0) state.SkipWithError("no records");
  state.counters["items"] = double(items);
}

void BM_XtreamListsFromSocketCold(benchmark::State& state) { socketRun(state); }
BENCHMARK(BM_XtreamListsFromSocketCold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_XtreamListsFromSocket(benchmark::State& state) { socketRun(state); }
BENCHMARK(BM_XtreamListsFromSocket)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
