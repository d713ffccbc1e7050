// A poster grid of 100,000 movies whose pictures arrive from an image server on loopback, at
// 1920 × 1080, through the app's one image loader at the app's settings (a disk cache in a
// temporary folder, the memory cache at 220 pictures and 0x3000000 bytes).
// - scroll: the view moves one page per step; after each step the UI thread runs its loop for
//   120 ms while pictures are fetched, decoded on workers and painted. A frame is what the viewer
//   waits on: each event the UI thread delivers (a paint, a network answer, a finished decode, a
//   timer), and each scroll step. `longest_event_ms` and `p99_event_ms` are the longest and the
//   99th percentile of those (the goal: none over 16 ms); the label names the longest one.
//   `longest_event_cpu_ms` is the most UI-thread CPU time one of them took (on a loaded machine
//   wall times also hold waits for a core); `step_cpu_ms` is the mean UI-thread CPU time of a
//   scroll step.
//   `longest_pass_ms` is the older, coarser figure: the longest single processEvents call, which
//   holds every event that queued up meanwhile.
// - memory: resident memory and the memory cache after scrolling through 5,000 posters.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "models/media_item.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/catalog_view/poster_card_delegate.h"
#include "ui/images/network_image_loader.h"
#include "ui/theme/app_theme_host.h"
#include "ui/theme/packaged_fonts.h"

#include "event_clock.h"
#include "picture_server.h"

using namespace orvane;
using orvane::bench::PictureServer;

namespace {

constexpr QSize kScreen(1920, 1080);
constexpr int kPosters = 100'000;

QList<MediaItem> postersFrom(const QString& base) {
  QList<MediaItem> items;
  items.reserve(kPosters);
  for (int i = 0; i < kPosters; ++i) {
    MediaItem m;
    m.id = QString::number(i);
    m.name = QStringLiteral("Film %1").arg(i);
    m.type = ContentType::vod;
    m.cover = QStringLiteral("%1/p/%2").arg(base).arg(i);
    items.append(std::move(m));
  }
  return items;
}

qint64 residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

struct Grid {
  Grid() = default;
  Grid(Grid&&) = default;
  // The loader goes before the folder of its disk cache.
  ~Grid() {
    if (!diskCache) return;
    window.reset();
    NetworkImageLoader::installShared(nullptr);
  }

  std::unique_ptr<QTemporaryDir> diskCache;
  std::unique_ptr<QWidget> window;
  CatalogView* view = nullptr;
};

Grid makeGrid(const QList<MediaItem>& items) {
  static bool themed = false;
  if (!themed) {
    themed = true;
    loadPackagedFonts();
    applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
  }
  Grid grid;
  grid.diskCache = std::make_unique<QTemporaryDir>();
  NetworkImageLoader::Options options;
  options.diskCacheDir = grid.diskCache->path();
  NetworkImageLoader::installShared(std::make_unique<NetworkImageLoader>(options));
  grid.window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(grid.window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  grid.view = new CatalogView(CatalogLayout::grid(180, 300, 16, {32, 16, 32, 24}),
                              std::make_unique<PosterCardDelegate>(nullptr, true));
  grid.view->setItems(items);
  layout->addWidget(grid.view);
  grid.window->resize(kScreen);
  grid.window->show();
  return grid;
}

// Runs the UI thread's loop for `ms`, one pass at a time; gives the longest pass in ns.
qint64 runLoop(int ms) {
  qint64 longest = 0;
  QElapsedTimer total;
  total.start();
  while (total.elapsed() < ms) {
    QElapsedTimer pass;
    pass.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    longest = std::max(longest, pass.nsecsElapsed());
    QThread::usleep(500);  // a frame's idle gap, so that the loop is not a busy spin
  }
  return longest;
}

void scrollWithPictures(benchmark::State& state) {
  PictureServer server;
  const QList<MediaItem> items = postersFrom(server.base());
  Grid grid = makeGrid(items);
  runLoop(300);
  QScrollBar* bar = grid.view->verticalScrollBar();
  qint64 longestPass = 0;
  qint64 stepCpuTotal = 0;
  bench::EventClock events;
  events.start();
  for (auto _ : state) {
    // The step's own paint is part of the step's frame, not an event of its own.
    events.pause();
    const qint64 cpu = bench::EventClock::threadCpuNs();
    QElapsedTimer clock;
    clock.start();
    bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
    grid.view->viewport()->repaint();
    const qint64 step = clock.nsecsElapsed();
    events.resume();
    state.SetIterationTime(double(step) / 1e9);
    const qint64 stepCpu = bench::EventClock::threadCpuNs() - cpu;
    stepCpuTotal += stepCpu;
    events.record(step, stepCpu, QEvent::Paint, "a scroll step");
    longestPass = std::max({longestPass, step, runLoop(120)});
  }
  events.stop();
  state.counters["longest_event_ms"] = events.longestMs();
  state.counters["longest_event_cpu_ms"] = events.longestCpuMs();
  state.counters["step_cpu_ms"] = double(stepCpuTotal) / 1e6 / double(state.iterations());
  state.counters["p99_event_ms"] = events.percentileMs(0.99);
  state.counters["events"] = events.count();
  state.counters["longest_pass_ms"] = double(longestPass) / 1e6;
  state.counters["cached_images"] = NetworkImageLoader::shared().cachedCount();
  state.SetLabel(events.longestWhat().toStdString());
}

void firstPaintWithPictures(benchmark::State& state) {
  PictureServer server;
  const QList<MediaItem> items = postersFrom(server.base());
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    Grid grid = makeGrid(items);
    QCoreApplication::processEvents();
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
  }
}

void memoryAfter5000(benchmark::State& state) {
  PictureServer server;
  const QList<MediaItem> items = postersFrom(server.base());
  for (auto _ : state) {
    const qint64 before = residentBytes();
    Grid grid = makeGrid(items);
    QScrollBar* bar = grid.view->verticalScrollBar();
    const int perPage = grid.view->geometry().columns() * grid.view->geometry().linesPerPage();
    for (int seen = 0; seen < 5000; seen += perPage) {
      bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
      runLoop(60);
    }
    runLoop(500);
    state.counters["rss_growth_mb"] = double(residentBytes() - before) / (1 << 20);
    state.counters["cache_mb"] = double(NetworkImageLoader::shared().cachedBytes()) / (1 << 20);
    state.counters["cached_images"] = NetworkImageLoader::shared().cachedCount();
  }
}

}  // namespace

BENCHMARK(firstPaintWithPictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(scrollWithPictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(memoryAfter5000)->Unit(benchmark::kMillisecond)->Iterations(1);
