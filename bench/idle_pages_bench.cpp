// What the app's pages cost while nobody touches them: the whole app (`AppRoot` over real storage
// holding a cached 150,000-entry catalogue, a continue list and the translation tables, pictures
// from a server on 127.0.0.1) in a top-level window made as the program makes it, at 1280 × 720
// and 1920 × 1080. Each page is opened, a key press stands for the viewer's last touch, and after
// the page has settled (pictures in, fades done) the process is left alone for a span:
// `cpu_percent` is the share of one core the whole process used over that span (CPU time over wall
// time, every thread), `frames_per_s` how often per second the window was put on screen and
// `paints_per_s` the paint events the UI thread delivered per second. The span is cut in two at
// `kRestAfterMs` of the viewer's inactivity: `moving_cpu_percent` is before it (the backdrop in
// motion), `resting_cpu_percent` after it.
//
// The figures that count come from a real X server, as on a machine without a graphics driver:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24"
//     build/bench/orvane_bench --benchmark_filter=IdlePage
// ORVANE_IDLE_SECONDS sets the span (60 by default).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "app/app_entry.h"
#include "app/app_root.h"
#include "bench_catalog.h"
#include "catalog/adult_content.h"
#include "core/utils/l10n.h"
#include "picture_server.h"
#include "run_to_end.h"
#include "state/session_ready_provider.h"
#include "storage/app_storage.h"
#include "storage/box_store.h"
#include "storage/catalog_cache.h"
#include "storage/library_store.h"
#include "storage/memory_secret_store.h"
#include "storage/preference_store.h"
#include "storage/profile_store.h"
#include "ui/cinematic_background.h"
#include "ui/images/network_image_loader.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme_host.h"

using namespace orvane;
using orvane::bench::runToEnd;

namespace {

constexpr int kEntries = 150'000;
const char* const kPages[] = {"/home",      "/live",     "/movies", "/series",
                              "/favorites", "/settings", "/search", "/history"};

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

int spanMs() {
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("ORVANE_IDLE_SECONDS", &ok);
  return (ok && seconds > 0 ? seconds : 60) * 1000;
}

void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// The catalogue with its pictures on the loopback server, and a continue list over it.
CatalogSnapshot pictured(CatalogSnapshot s, const bench::PictureServer& pictures) {
  int n = 0;
  for (QList<MediaItem>* list : {&s.liveStreams, &s.vodStreams, &s.seriesList}) {
    for (MediaItem& item : *list) {
      if (item.logo) item.logo = pictures.url(n);
      if (item.cover) item.cover = pictures.url(n);
      ++n;
    }
  }
  return s;
}

QList<WatchProgress> continueList(const CatalogSnapshot& s) {
  QList<WatchProgress> out;
  const DateTime now = DateTime::now();
  const auto add = [&](const MediaItem& item, int minutesAgo) {
    WatchProgress p;
    p.id = item.id;
    p.type = item.type;
    p.title = item.name;
    p.positionMs = 20 * 60'000;
    p.durationMs = item.type == ContentType::live ? 0 : 90 * 60'000;
    p.updatedAt = now.addMicroseconds(-qint64(minutesAgo) * 60'000'000);
    p.imageUrl = item.logo ? item.logo : item.cover;
    p.streamId = item.streamId;
    p.categoryId = item.categoryId;
    out.append(p);
  };
  for (int i = 0; i < 3; ++i) {
    add(s.liveStreams.at(i * 7), 10 + i);
    add(s.vodStreams.at(i * 11), 20 + i);
    add(s.seriesList.at(i * 13), 30 + i);
  }
  return out;
}

// The app over storage in a temporary folder, in a window made as the program makes it.
struct AppRig {
  QTemporaryDir dir;
  bench::PictureServer pictures;
  std::shared_ptr<AppStorage> storage;
  std::unique_ptr<AppRoot> root;
  std::unique_ptr<QWidget> window;

  AppRig() {
    NetworkImageLoader::Options images;
    images.diskCacheDir = dir.filePath(QStringLiteral("images"));
    NetworkImageLoader::installShared(std::make_unique<NetworkImageLoader>(images));
    storage =
        std::make_shared<AppStorage>(PreferenceStore::load(dir.filePath("prefs.json")),
                                     std::make_shared<MemorySecretStore>(), dir.filePath("boxes"));
    runToEnd(storage->init());
    // Stored in adult-last order, as every load stores it.
    CatalogSnapshot catalog = adultLastCatalog(pictured(
        bench::benchCatalog(kEntries, QStringLiteral("idle"), DateTime::nowUtc()), pictures));
    PlaylistProfile profile;
    profile.id = QStringLiteral("idle");
    profile.name = QStringLiteral("Big panel");
    profile.host = QStringLiteral("http://127.0.0.1:9");
    profile.username = QStringLiteral("user");
    profile.password = QStringLiteral("pass");
    runToEnd(storage->profiles().savePlaylists({profile}));
    runToEnd(storage->profiles().setActivePlaylistId(profile.id));
    runToEnd(storage->catalogCache().saveCatalog(catalog));
    for (const WatchProgress& p : continueList(catalog))
      runToEnd(storage->library().saveProgress(p));

    applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
    StateScope::Inputs inputs;
    inputs.storage = storage;
    inputs.translations = runToEnd(loadI18nMaps());
    inputs.backend =
        BackendConfig{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("http://127.0.0.1:9")};
    root = std::make_unique<AppRoot>(std::move(inputs));
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Orvane"));
    prepareAppWindow(window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root->widget());
    root->start();
  }
  ~AppRig() {
    window.reset();  // takes the root's widget with it
    root.reset();
    storage.reset();
    runToEnd(BoxStore::instance().closeAll());
    NetworkImageLoader::installShared(nullptr);
  }

  AppRouter& router() { return root->router(); }
};

// Counts the window's frames and the paint events the UI thread delivers.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  int frames = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    if (event->type() == QEvent::UpdateRequest && watched->isWidgetType()) ++frames;
    return false;
  }
};

void IdlePage(benchmark::State& state) {
  const QSize size(int(state.range(1)), int(state.range(2)));
  const QString page = QString::fromLatin1(kPages[state.range(0)]);
  AppRig rig;
  rig.window->resize(size);
  rig.window->show();
  while (!rig.root->state().sessionReady().state()) runFor(20);
  rig.router().go(page);
  if (rig.router().currentRoutePath() != page) {
    state.SkipWithError("the page did not open");
    return;
  }
  // The viewer's last touch: a key no page acts on.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : rig.window.get();
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  QElapsedTimer sinceTouch;
  sinceTouch.start();
  runFor(3000);  // pictures, fades and the first frames
  const int span = spanMs();
  const int restAt = std::max(0, CinematicBackground::kRestAfterMs - int(sinceTouch.elapsed()));
  PaintCounter counter;
  qApp->installEventFilter(&counter);
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = processCpuSeconds();
    const int first = std::min(span, restAt);
    runFor(first);
    const double movingCpu = processCpuSeconds() - cpu0;
    const double movingWall = double(clock.nsecsElapsed()) / 1e9;
    const int movingFrames = counter.frames;
    runFor(span - first);
    const double cpu = processCpuSeconds() - cpu0;
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double restingWall = wall - movingWall;
    state.SetIterationTime(wall);
    state.counters["cpu_percent"] = 100 * cpu / wall;
    state.counters["frames_per_s"] = counter.frames / wall;
    state.counters["paints_per_s"] = counter.paints / wall;
    state.counters["moving_cpu_percent"] = movingWall > 0.5 ? 100 * movingCpu / movingWall : 0;
    state.counters["moving_frames_per_s"] = movingWall > 0.5 ? movingFrames / movingWall : 0;
    state.counters["resting_cpu_percent"] =
        restingWall > 0.5 ? 100 * (cpu - movingCpu) / restingWall : 0;
    state.counters["resting_frames"] = counter.frames - movingFrames;
  }
  qApp->removeEventFilter(&counter);
  state.SetLabel(page.toStdString());
}

}  // namespace

BENCHMARK(IdlePage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kPages) - 1, 1), {1280}, {720}})
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kPages) - 1, 1), {1920}, {1080}})
    ->ArgNames({"page", "w", "h"})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
