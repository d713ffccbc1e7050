#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "catalog_generator.h"
#include "storage/app_storage.h"
#include "storage/box_store.h"
#include "storage/memory_secret_store.h"
#include "storage/preference_store.h"
#include "storage/profile_store.h"
#include "data/catalog/catalog_repository.h"
#include "loopback_http.h"
#include "run_to_end.h"

using namespace orvane;
using orvane::bench::runToEnd;

namespace {

// A panel on 127.0.0.1 in its own thread, as a remote panel works beside the app: one prepared
// answer per action.
class PanelServer {
 public:
  explicit PanelServer(QHash<QString, QByteArray> answers)
      : http_([answers](const QByteArray& target) {
          const QUrlQuery query(QUrl(QString::fromLatin1(target)));
          return bench::LoopbackHttp::Answer{
              200, "application/json",
              answers.value(query.queryItemValue(QStringLiteral("action")))};
        }) {}
  QString base() const { return http_.base(); }

 private:
  bench::LoopbackHttp http_;
};

QHash<QString, QByteArray> bigPanelAnswers() {
  const bench::XtreamLists lists = bench::generateXtream({});  // 20,000 / 100,000 / 20,000
  const auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
  return {
      {QString(), R"({"user_info":{"auth":1,"status":"Active","exp_date":"1900000000"}})"},
      {QStringLiteral("get_live_categories"), bytes(lists.liveCategories)},
      {QStringLiteral("get_live_streams"), bytes(lists.liveStreams)},
      {QStringLiteral("get_vod_categories"), bytes(lists.vodCategories)},
      {QStringLiteral("get_vod_streams"), bytes(lists.vodStreams)},
      {QStringLiteral("get_series_categories"), bytes(lists.seriesCategories)},
      {QStringLiteral("get_series"), bytes(lists.series)},
  };
}

// The process's peak resident memory so far (VmHWM).
double peakRssMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  }
  return 0;
}

// Real storage in a temp folder holding one active profile of the served panel.
struct RefreshRig {
  QTemporaryDir dir;
  PanelServer panel{bigPanelAnswers()};
  std::shared_ptr<AppStorage> storage;

  RefreshRig() {
    storage =
        std::make_unique<AppStorage>(PreferenceStore::load(dir.filePath("prefs.json")),
                                     std::make_shared<MemorySecretStore>(), dir.filePath("boxes"));
    runToEnd(storage->init());
    PlaylistProfile profile;
    profile.id = QStringLiteral("bench");
    profile.name = QStringLiteral("Big panel");
    profile.host = panel.base();
    profile.username = QStringLiteral("user");
    profile.password = QStringLiteral("pass");
    runToEnd(storage->profiles().savePlaylists({profile}));
    runToEnd(storage->profiles().setActivePlaylistId(profile.id));
  }
  ~RefreshRig() {
    storage.reset();
    runToEnd(BoxStore::instance().closeAll());
  }
};

// From a repository with nothing held to the final catalogue saved and handed back; the partial
// catalogues on the way are counted, and when the complete one was first published.
void refreshOnce(RefreshRig& rig, benchmark::State& state) {
  CatalogRepository repo([] { return StreamFormat::ts; }, {}, {}, rig.storage);
  QElapsedTimer clock;
  clock.start();
  int partials = 0;
  double completeAtMs = 0;
  auto onPartial = [&](const CatalogSnapshot& s) {
    ++partials;
    if (!s.liveStreams.isEmpty() && !s.vodStreams.isEmpty() && !s.seriesList.isEmpty())
      completeAtMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  };
  const std::optional<CatalogSnapshot> result = runToEnd(repo.refresh(onPartial));
  if (!result || result->vodStreams.size() != 100'000) state.SkipWithError("incomplete catalogue");
  state.counters["partials"] = partials;
  state.counters["completePublishedMs"] = completeAtMs;
}

// The floor under a refresh: the panel client alone logging in and fetching the six lists, with
// the same overlap (live first, then movies and series together).
QCoro::Task<qsizetype> fetchLists(XtreamClient& client) {
  co_await client.login();
  auto liveCategories = client.getLiveCategories();
  auto live = client.getLiveStreams();
  qsizetype items = (co_await std::move(liveCategories)).size() * 0;
  items += (co_await std::move(live)).size();
  auto vodCategories = client.getVodCategories();
  auto vod = client.getVodStreams();
  auto seriesCategories = client.getSeriesCategories();
  auto series = client.getSeries();
  co_await std::move(vodCategories);
  items += (co_await std::move(vod)).size();
  co_await std::move(seriesCategories);
  items += (co_await std::move(series)).size();
  co_return items;
}

void BM_XtreamClientListsCold(benchmark::State& state) {
  PanelServer panel(bigPanelAnswers());
  for (auto _ : state) {
    XtreamClient client(panel.base(), QStringLiteral("user"), QStringLiteral("pass"));
    if (runToEnd(fetchLists(client)) != 140'000) state.SkipWithError("incomplete lists");
  }
  state.counters["peakRssMB"] = peakRssMb();
}
BENCHMARK(BM_XtreamClientListsCold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Peak memory before the first refresh (the served answers, storage) and after it.
void BM_CatalogRefreshCold(benchmark::State& state) {
  RefreshRig rig;
  state.counters["rigPeakRssMB"] = peakRssMb();
  for (auto _ : state) refreshOnce(rig, state);
  state.counters["peakRssMB"] = peakRssMb();
}
BENCHMARK(BM_CatalogRefreshCold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CatalogRefresh(benchmark::State& state) {
  RefreshRig rig;
  for (auto _ : state) refreshOnce(rig, state);
  state.counters["peakRssMB"] = peakRssMb();
}
BENCHMARK(BM_CatalogRefresh)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
