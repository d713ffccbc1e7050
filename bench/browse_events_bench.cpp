#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroSignal>
#include <QCoroTask>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "bench_catalog.h"
#include "catalog_scope_rig.h"
#include "catalog/dead_streams.h"
#include "core/utils/clock.h"
#include "event_clock.h"
#include "features/history/watch_resume.h"
#include "features/home/home_hub_screen.h"
#include "features/live/live_screen.h"
#include "features/navigation/parental_gate.h"
#include "player/player_root.h"
#include "features/vod/poster_browse_screen.h"
#include "features/vod/vod_routes.h"
#include "run_to_end.h"
#include "state/catalog_controller.h"
#include "state/dead_streams_controller.h"
#include "state/history_controller.h"
#include "state/state_scope.h"
#include "state/visible_catalog.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme_host.h"
#include "ui/theme/packaged_fonts.h"

using namespace orvane;
using orvane::bench::runToEnd;

// Events of the browse pages over a catalogue of 150,000 entries with stored address-based
// dead-stream marks, the pages made as the app's route table makes them and shown in a window:
// a history save while the movies page and the hub are open, and one batch of now-playing
// titles on the live page. The cost is the UI thread's CPU time over every event it handles from
// the change until it is idle again (paints included); the longest single event is reported too.

namespace {

constexpr int kEntries = 150'000;
constexpr int kDeadMarks = 200;

void prepareApp() {
  static bool done = false;
  if (done) return;
  done = true;
  loadPackagedFonts();
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
}

// Runs the event loop for `ms` of wall time.
void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The guide answers at once while the gate is open; while it is closed, the answers wait until it
// opens (the pages' own transitions are then over before the titles arrive).
struct GuideGate {
  bool open = true;
  QTimer opened;
  void close() { open = false; }
  void release() {
    open = true;
    opened.start(0);
  }
};

GuideGate& guideGate() {
  static GuideGate* gate = [] {
    auto* g = new GuideGate;
    g->opened.setSingleShot(true);
    return g;
  }();
  return *gate;
}

QCoro::Task<QList<EpgProgram>> programmeNow(MediaItem channel) {
  if (!guideGate().open) {
    auto opened = qCoro(&guideGate().opened, &QTimer::timeout);
    co_await std::move(opened);
  }
  EpgProgram p;
  p.title = QStringLiteral("On now at ") + channel.name;
  p.start = DateTime::now().addSeconds(-600);
  p.end = DateTime::now().addSeconds(3600);
  co_return QList<EpgProgram>{p};
}

// The app's state with the big catalogue, its dead marks, a player root and a router.
struct BrowseRig {
  bench::CatalogScopeRig rig{
      bench::benchCatalog(kEntries, QStringLiteral("bench-browse"), DateTime::now())};
  StateScope& st = *rig.scope;
  std::unique_ptr<PlayerRoot> player = std::make_unique<PlayerRoot>(
      st, PlayerRoot::Inputs{nullptr, QDBusConnection(QStringLiteral("orvane-no-bus"))});
  std::unique_ptr<ParentalGate> gate = std::make_unique<ParentalGate>(
      ParentalGate{st.catalog(), st.contentFilters(), rig.storage, st.l10n()});
  AppRouter router;
  QWidget window;

  BrowseRig() {
    prepareApp();
    // Marks of the kind an M3U profile gathers: addresses of streams that failed to play.
    const CatalogSnapshot& catalog = st.catalog().state().value();
    const QString playlist = catalog.playlistId.value_or(QString());
    QStringList keys;
    for (const QList<MediaItem>* list :
         {&catalog.liveStreams, &catalog.vodStreams, &catalog.seriesList})
      for (qsizetype i = 7; i < list->size() && keys.size() < kDeadMarks; i += list->size() / 67)
        keys << deadStreamKey(playlist, (*list)[i]);
    runToEnd(st.deadStreams().addKeys(keys));
    new QVBoxLayout(&window);
    window.resize(1280, 720);
    window.show();
  }

  VodScreenDeps vodDeps() {
    VodScreenDeps d;
    d.catalog = &st.catalog();
    d.repository = st.sharedRepository();
    d.storage = rig.storage;
    d.l10n = &st.l10n();
    d.settings = &st.appSettings();
    d.history = &st.history();
    d.watchlist = &st.watchlist();
    d.extrasLoading = &st.catalogExtrasLoading();
    d.filters = &st.contentFilters();
    d.playback = &player->playbackController();
    d.gate = gate.get();
    d.router = &router;
    return d;
  }

  QWidget* makeHub() {
    return new HomeHubScreen({.l10n = st.l10n(),
                              .settings = st.appSettings(),
                              .catalog = st.catalog(),
                              .history = st.history(),
                              .favorites = st.favorites(),
                              .playback = player->playbackController(),
                              .extrasLoading = st.catalogExtrasLoading(),
                              .filters = st.contentFilters(),
                              .playlists = st.playlists(),
                              .storage = rig.storage,
                              .unread = st.inboxUnread(),
                              .repository = st.sharedRepository(),
                              .alerts = st.playlistAlerts(),
                              .alertDismissed = st.playlistAlertDismissed(),
                              .alertFingerprint = st.playlistAlertFingerprint(),
                              .resume = {*gate, &router},
                              .clock = st.clock()});
  }

  LiveScreen* makeLive() {
    LiveScreenState::Inputs live{
        .catalog = st.catalog(),
        .favorites = st.favorites(),
        .history = st.history(),
        .watchHistory = player->watchHistory(),
        .filters = st.contentFilters(),
        .settings = st.appSettings(),
        .l10n = st.l10n(),
        .storage = rig.storage,
        .clock = st.clock(),
        .playing = nullptr,
        .loadShortEpg = &programmeNow,
        .unlock = nullptr,
        .pushPlayer = nullptr,
    };
    return new LiveScreen(LiveScreen::Inputs{std::move(live), player->playbackController(),
                                             *gate, router, nullptr});
  }

  // Shows pages side by side in the window, as the shell keeps its branches alive.
  void show(const QList<QWidget*>& pages) {
    for (QWidget* page : pages) window.layout()->addWidget(page);
    runFor(300);
  }
};

// Waits (at most 60 s) until `done` holds, running the event loop.
template <typename Done>
bool waitFor(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 60'000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// What the iterations cost the UI thread, each timed by its own EventClock.
struct EventTotals {
  double cpuMs = 0;
  double worstCpuMs = 0;
  double longestEventMs = 0;
  double longestEventCpuMs = 0;
  int events = 0;
  int measured = 0;
  QByteArray longestWhat;

  void add(const bench::EventClock& clock) {
    ++measured;
    cpuMs += clock.cpuTotalMs();
    worstCpuMs = std::max(worstCpuMs, clock.cpuTotalMs());
    events += clock.count();
    longestEventCpuMs = std::max(longestEventCpuMs, clock.longestCpuMs());
    if (clock.longestMs() > longestEventMs) {
      longestEventMs = clock.longestMs();
      longestWhat = clock.longestWhat();
    }
  }
  void report(benchmark::State& state) const {
    const double iterations = double(std::max(measured, 1));
    state.counters["measured"] = measured;
    state.counters["ui_cpu_ms_mean"] = cpuMs / iterations;
    state.counters["ui_cpu_ms_worst"] = worstCpuMs;
    state.counters["longest_event_ms"] = longestEventMs;
    state.counters["longest_event_cpu_ms"] = longestEventCpuMs;
    state.counters["events"] = double(events) / iterations;
    state.SetLabel(longestWhat.toStdString());
  }
};

// A progress save of another movie each time (a save of the same one within 20 s is written but
// not published), with the movies page and the hub open.
void historySave(benchmark::State& state) {
  BrowseRig rig;
  auto* movies = static_cast<PosterBrowseScreen*>(
      makeVodRoutePage(rig.vodDeps(), QStringLiteral("/movies"), std::nullopt));
  QWidget* hub = rig.makeHub();
  rig.show({movies, hub});
  if (!waitFor([&] { return movies->model()->hasIndex() && !movies->model()->indexBuilding(); }))
    state.SkipWithError("the movies page never built its index");
  runFor(200);
  const CatalogSnapshot& catalog = rig.st.catalog().state().value();
  HistoryController& history = rig.st.history();
  EventTotals totals;
  int n = 0;
  // The first save after the page opened walks titles the UI thread has not touched yet; it is
  // made once, untimed, so that the figures are those of the saves that follow.
  {
    const MediaItem& movie = catalog.vodStreams[catalog.vodStreams.size() / 2];
    WatchProgress p;
    p.id = movie.id;
    p.type = ContentType::vod;
    p.title = movie.name;
    p.positionMs = 600'000;
    p.durationMs = 5'400'000;
    p.updatedAt = DateTime::now();
    runToEnd(history.save(p));
    runFor(200);
  }
  for (auto _ : state) {
    const MediaItem& movie = catalog.vodStreams[(n++ * 997) % catalog.vodStreams.size()];
    WatchProgress p;
    p.id = movie.id;
    p.type = ContentType::vod;
    p.title = movie.name;
    p.positionMs = 600'000;
    p.durationMs = 5'400'000;
    p.updatedAt = DateTime::now();
    p.streamUrl = movie.streamUrl;
    bool saved = false;
    QObject::connect(
        &history, &HistoryController::entriesChanged, &history, [&saved] { saved = true; },
        Qt::SingleShotConnection);
    // The loop's own idle turns are left out: only the time of the events handled counts.
    bench::EventClock events;
    events.start();
    QElapsedTimer wall;
    wall.start();
    runToEnd(history.save(p));
    if (!saved) state.SkipWithError("the save was not published");
    runFor(60);  // the pages' follow-up and paints
    events.stop();
    state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    totals.add(events);
  }
  totals.report(state);
}

// One batch of now-playing titles (the first 24 channels of the next pack each time, or of the
// next country's first pack) arriving on the live page.
void guideTitleBatch(benchmark::State& state) {
  BrowseRig rig;
  LiveScreen* live = rig.makeLive();
  rig.show({live});
  LiveScreenState& page = live->state();
  if (!waitFor([&] { return page.index() && !page.index()->isSkeleton(); }))
    state.SkipWithError("the live index was never built");
  runFor(400);
  EventTotals totals;
  for (auto _ : state) {
    // Another pack (of another country when one runs out): its first rows have no title yet.
    // Their requests wait until the page has settled.
    guideGate().close();
    const QStringList countries = page.view().countries;
    const QStringList packs = page.view().packs;
    const qsizetype at = packs.indexOf(page.view().selectedPack.value_or(QString()));
    if (at >= 0 && at + 1 < packs.size()) {
      page.choosePack(packs[at + 1]);
    } else {
      page.chooseCountry(
          countries[(countries.indexOf(*page.view().selectedCountry) + 1) % countries.size()]);
    }
    runFor(600);
    // The batch has arrived once the first row has its title (the hero's answer comes alone).
    const QString firstRow = page.view().channels.value(0).id;
    bool flushed = false;
    auto connection =
        QObject::connect(&page, &LiveScreenState::viewChanged, &page, [&page, &flushed, firstRow] {
          if (page.view().nowTitles.contains(firstRow)) flushed = true;
        });
    // The answers arrive (and the hero's title with its own repaint); the batch that shows the
    // rows' titles follows 140 ms after them, and only it is timed.
    guideGate().release();
    runFor(30);
    const bool early = flushed;
    bench::EventClock events;
    events.start();
    QElapsedTimer wall;
    wall.start();
    waitFor([&] { return flushed; });
    runFor(40);  // the repaint of the rows
    events.stop();
    QObject::disconnect(connection);
    if (!flushed) state.SkipWithError("no batch arrived");
    state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    // A loaded machine may take the batch in before the clock starts: that one is not counted.
    if (events.count() > 0 && !early) totals.add(events);
  }
  totals.report(state);
}

}  // namespace

BENCHMARK(historySave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(guideTitleBatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
