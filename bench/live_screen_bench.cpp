#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

#include "bench_catalog.h"
#include "catalog_scope_rig.h"
#include "storage/app_storage.h"
#include "core/utils/clock.h"
#include "data/catalog/xtream_mapping.h"
#include "features/live/live_screen_state.h"
#include "features/live/live_tv_browse.h"
#include "player/watch_history.h"
#include "run_to_end.h"
#include "state/catalog_controller.h"
#include "state/state_scope.h"
#include "state/visible_catalog.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/theme/app_theme_host.h"
#include "ui/theme/packaged_fonts.h"
#include "stretch_meter.h"

using namespace orvane;
using orvane::bench::runToEnd;

namespace {

QCoro::Task<bool> never(MediaItem) { co_return false; }
QCoro::Task<void> nothing(PlayerArgs) { co_return; }

// The app's state over real storage whose cached catalogue holds the live channels of a large
// panel.
struct LiveRig {
  bench::CatalogScopeRig rig;
  std::shared_ptr<AppStorage> storage = rig.storage;
  StateScope* scope = rig.scope.get();
  std::unique_ptr<WatchHistory> watchHistory_ =
      std::make_unique<WatchHistory>(scope->history(), scope->clock());

  explicit LiveRig(int channels) : rig(liveCatalog(channels)) {}
  explicit LiveRig(CatalogSnapshot catalog) : rig(std::move(catalog)) {}

  static CatalogSnapshot liveCatalog(int channels) {
    const bench::BenchItems live = bench::benchLivePanel(channels, 400);
    CatalogSnapshot snapshot;
    snapshot.liveCategories = live.categories;
    snapshot.liveStreams = live.items;
    snapshot.fetchedAt = DateTime::now();
    snapshot.playlistId = QStringLiteral("bench-live-%1").arg(channels);
    return snapshot;
  }

  std::unique_ptr<LiveScreenState> makeState() {
    StateScope& st = *scope;
    return std::make_unique<LiveScreenState>(LiveScreenState::Inputs{
        .catalog = st.catalog(),
        .favorites = st.favorites(),
        .history = st.history(),
        .watchHistory = *watchHistory_,
        .filters = st.contentFilters(),
        .settings = st.appSettings(),
        .l10n = st.l10n(),
        .storage = storage,
        .clock = Clock::system(),
        .playing = [] { return std::optional<MediaItem>(); },
        .loadShortEpg = nullptr,
        .unlock = &never,
        .pushPlayer = &nothing,
    });
  }
};

LiveTvBrowseInputs inputsOf(const LiveScreenState& state) {
  const LiveBrowseView& v = state.view();
  LiveTvBrowseInputs in;
  in.l10n = state.l10n();
  in.channelCountLabel = v.channelCountLabel;
  in.countries = v.countries;
  in.packs = v.packs;
  in.selectedCountry = v.selectedCountry;
  in.selectedPack = v.selectedPack;
  in.channels = v.channels;
  in.hero = v.hero;
  in.favoriteIds = v.favoriteIds;
  in.indexLoading = v.indexLoading;
  in.lastWatchedId = v.lastWatchedId;
  return in;
}

// Sets a flag when the watched widget receives a paint.
class PaintWatch : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

void prepareApp() {
  static bool done = false;
  if (done) return;
  done = true;
  loadPackagedFonts();
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
}

// From making the page's state (a new catalogue key, nothing remembered) to the first painted
// rows of the channel list; the skeleton lists the channels while the index builds. Then the
// longest stretch of the UI thread until the built index is shown.
void liveFirstRowsOf(benchmark::State& state, LiveRig& rig, int channels) {
  double longestWall = 0;
  double longestCpu = 0;
  for (auto _ : state) {
    // Nothing remembered: every iteration builds the index again.
    LiveBrowseIndex::remember(BrowseIndexKey{}, LiveBrowseIndex(QList<MediaItem>{}, {}));
    QWidget window;
    window.resize(1280, 720);
    QElapsedTimer clock;
    bench::StretchMeter meter;
    clock.start();
    std::unique_ptr<LiveScreenState> page = rig.makeState();
    bool settled = false;
    QEventLoop loop;
    QObject::connect(page.get(), &LiveScreenState::indexBuildSettled, &loop, [&settled, &loop] {
      settled = true;
      loop.quit();
    });
    auto* browse = new LiveTvBrowse(nullptr, &window);
    browse->resize(window.size());
    QObject::connect(page.get(), &LiveScreenState::viewChanged, browse,
                     [&page, browse] { browse->setInputs(inputsOf(*page)); });
    browse->setInputs(inputsOf(*page));
    PaintWatch watch;
    browse->pane()->list()->viewport()->installEventFilter(&watch);
    window.show();
    while (!watch.painted) QCoreApplication::processEvents();
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    meter.start();
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    if (!settled) loop.exec();
    if (!settled) state.SkipWithError("the index was never built");
    meter.stop();
    longestWall = std::max(longestWall, meter.longestWallMs());
    longestCpu = std::max(longestCpu, meter.longestCpuMs());
    if (page->view().indexLoading) state.SkipWithError("still a skeleton");
  }
  state.counters["channels"] = channels;
  state.counters["longest_stretch_wall_ms"] = longestWall;
  state.counters["longest_stretch_cpu_ms"] = longestCpu;
}

void liveFirstRows(benchmark::State& state, int channels) {
  prepareApp();
  LiveRig rig(channels);
  liveFirstRowsOf(state, rig, channels);
}

// A panel whose first `huge` channels carry names of a megabyte each, among `channels`: as the
// panel sends them (a body the mapping reads, which bounds every name where it enters), or, to
// compare, with the names kept whole as they were before that bound.
CatalogSnapshot hugeNameCatalog(int channels, int huge, bool whole) {
  const QByteArray hugeName(1 << 20, 'N');
  QByteArray body = "[";
  for (int i = 0; i < channels; ++i) {
    QByteArray name = hugeName;
    if (i >= huge) name = "Kanal " + QByteArray::number(i);
    body += (i ? "," : "") + QByteArray(R"({"stream_id":)") + QByteArray::number(i) +
            R"(,"category_id":")" + QByteArray::number(i % 40) + R"(","name":")" + name + "\"}";
  }
  body += "]";
  CatalogSnapshot snapshot;
  for (int c = 0; c < 40; ++c)
    snapshot.liveCategories.append(
        Category{QString::number(c), QStringLiteral("TR | Pack %1").arg(c), std::nullopt});
  snapshot.liveStreams = XtreamMapping::liveStreams(body);
  if (whole) {
    for (int i = 0; i < huge; ++i) snapshot.liveStreams[i].name = QString::fromLatin1(hugeName);
  }
  snapshot.fetchedAt = DateTime::now();
  snapshot.playlistId = QStringLiteral("bench-huge-names-%1").arg(whole);
  return snapshot;
}

void liveFirstRowsHugeNames(benchmark::State& state, int channels, int huge, bool whole) {
  prepareApp();
  LiveRig rig(hugeNameCatalog(channels, huge, whole));
  liveFirstRowsOf(state, rig, channels);
  state.counters["megabyte_names"] = huge;
}

}  // namespace

BENCHMARK_CAPTURE(liveFirstRows, live_50k, 50'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// Names of a megabyte, as the panel's mapping keeps them (bounded), and whole for comparison.
BENCHMARK_CAPTURE(liveFirstRowsHugeNames, live_20k_40_mb_names, 20'000, 40, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(liveFirstRowsHugeNames, live_20k_40_mb_names_whole, 20'000, 40, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
