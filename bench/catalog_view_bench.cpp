// Catalogue lists at full size in the kit's model/view: a grid of 100,000 posters and a list of
// 50,000 channels at 1920 × 1080.
// - first paint: from handing the catalogue's list to a new view to its first frame drawn;
// - scroll: the view moves one page per step and is repainted at once; the time is the mean step
//   and `longest_ms` the longest stretch the UI thread spent on one step (goal under 16 ms);
// - memory: what the views add per 10,000 rows, as heap in use and as resident memory (two sizes,
//   so that what does not grow with the rows, such as the window's pixels, drops out).
// The scroll runs once in a plain window and once over the moving backdrop, as the browse pages
// will show it.
// And the idle cost of a page on the moving backdrop: the share of one core the process uses while
// it shows a rail and a poster grid over the backdrop and nothing else happens, next to the same
// page with the backdrop forced to repaint all of itself at 60 frames a second.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <algorithm>
#include <ctime>
#include <memory>

#include "bench_catalog.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/catalog_view/channel_row_delegate.h"
#include "ui/catalog_view/poster_card_delegate.h"
#include "ui/cinematic_background.h"
#include "ui/focus/focusable_tile.h"
#include "ui/theme/app_theme_host.h"
#include "ui/theme/packaged_fonts.h"

using namespace orvane;

namespace {

constexpr QSize kScreen(1920, 1080);

const CatalogSnapshot& catalogue() {
  // 45 % movies and 30 % live: 100,000 posters and 66,000 channels.
  static const CatalogSnapshot snapshot =
      bench::benchCatalog(222'223, QStringLiteral("bench-profile"), DateTime::nowUtc());
  return snapshot;
}

// The generated entries name picture hosts that do not exist: these lists leave the pictures out
// (the placeholder path), and the picture benchmark below serves its own from loopback.
QList<MediaItem> withoutPictures(QList<MediaItem> items) {
  for (MediaItem& m : items) {
    m.cover.reset();
    m.logo.reset();
  }
  return items;
}
QList<MediaItem> posters(int count) {
  return withoutPictures(catalogue().vodStreams.first(count));
}
QList<MediaItem> channels(int count) {
  return withoutPictures(catalogue().liveStreams.first(count));
}

void prepareApp() {
  static bool done = false;
  if (done) return;
  done = true;
  loadPackagedFonts();
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
}

// Tells when the view's delegate has painted something.
class WatchedDelegate : public CatalogDelegate {
 public:
  explicit WatchedDelegate(std::unique_ptr<CatalogDelegate> inner) : inner_(std::move(inner)) {}
  CatalogTileShape tileShape() const override { return inner_->tileShape(); }
  void paint(QPainter& painter, const CatalogCell& cell) const override {
    ++painted;
    inner_->paint(painter, cell);
  }
  mutable int painted = 0;

 private:
  std::unique_ptr<CatalogDelegate> inner_;
};

enum class Kind { PosterGrid, ChannelList };

CatalogLayout layoutOf(Kind kind) {
  return kind == Kind::PosterGrid ? CatalogLayout::grid(180, 300, 16, {32, 16, 32, 24})
                                  : CatalogLayout::list(96, 8, {32, 16, 32, 24});
}

std::unique_ptr<CatalogDelegate> delegateOf(Kind kind) {
  if (kind == Kind::PosterGrid) return std::make_unique<PosterCardDelegate>();
  return std::make_unique<ChannelRowDelegate>(QStringLiteral("LIVE"));
}

struct Page {
  std::unique_ptr<QWidget> window;
  CatalogView* view = nullptr;
  WatchedDelegate* delegate = nullptr;
};

// A window with one view filling it (over the backdrop when `backdrop` is set), its list handed
// over; shown and drawn when `show` is set.
Page makePage(Kind kind, const QList<MediaItem>& items, bool backdrop = false, bool show = true) {
  Page page;
  page.window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(page.window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto delegate = std::make_unique<WatchedDelegate>(delegateOf(kind));
  page.delegate = delegate.get();
  page.view = new CatalogView(layoutOf(kind), std::move(delegate));
  page.view->setItems(items);
  QWidget* content = page.view;
  if (backdrop) content = new CinematicBackground(page.view);
  layout->addWidget(content);
  page.window->resize(kScreen);
  if (show) {
    page.window->show();
    // Shown means drawn: the first frame is part of the cost.
    for (int i = 0; i < 1000 && page.delegate->painted == 0; ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return page;
}

void firstPaint(benchmark::State& state, Kind kind, int count) {
  prepareApp();
  const QList<MediaItem> items = kind == Kind::PosterGrid ? posters(count) : channels(count);
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    Page page = makePage(kind, items);
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    if (page.delegate->painted == 0) state.SkipWithError("the view never painted");
  }
  state.counters["rows"] = count;
}

void scrollPages(benchmark::State& state, Kind kind, int count, bool backdrop) {
  prepareApp();
  Page page = makePage(kind, kind == Kind::PosterGrid ? posters(count) : channels(count), backdrop);
  QScrollBar* bar = page.view->verticalScrollBar();
  qint64 longest = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    page.view->viewport()->repaint();
    const qint64 spent = clock.nsecsElapsed();
    longest = std::max(longest, spent);
    state.SetIterationTime(double(spent) / 1e9);
  }
  state.counters["longest_ms"] = double(longest) / 1e6;
  state.counters["cells_per_page"] =
      page.view->geometry().columns() * (page.view->geometry().linesPerPage() + 1);
}

qint64 residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

qint64 heapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return qint64(info.uordblks + info.hblkhd);
}

void memoryPerRows(benchmark::State& state, Kind kind) {
  prepareApp();
  constexpr int kSmall = 10'000;
  const int large = kind == Kind::PosterGrid ? 100'000 : 50'000;
  const auto source = [kind](int n) { return kind == Kind::PosterGrid ? posters(n) : channels(n); };
  const QList<MediaItem> small = source(kSmall);
  const QList<MediaItem> big = source(large);
  const auto perTenThousand = [large](qint64 start, qint64 afterSmall, qint64 afterLarge) {
    // What the second view added beyond the first is what its extra rows cost.
    const double growth = double((afterLarge - afterSmall) - (afterSmall - start));
    return growth * 10'000 / (large - kSmall);
  };
  for (auto _ : state) {
    const qint64 heap0 = heapBytes();
    const qint64 rss0 = residentBytes();
    Page a = makePage(kind, small);
    const qint64 heap1 = heapBytes();
    const qint64 rss1 = residentBytes();
    Page b = makePage(kind, big);
    const qint64 heap2 = heapBytes();
    const qint64 rss2 = residentBytes();
    state.counters["heap_per_10k_rows"] = perTenThousand(heap0, heap1, heap2);
    state.counters["rss_per_10k_rows"] = perTenThousand(rss0, rss1, rss2);
    state.counters["heap_per_view"] = double(heap1 - heap0);
  }
  // For scale: the catalogue's own entries, which the views share rather than copy.
  qint64 before = heapBytes();
  {
    const QList<MediaItem> copy(big.begin(), big.end());
    state.counters["catalogue_heap_per_10k_rows"] = double(heapBytes() - before) * 10'000 / large;
  }
}

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The movies page as the shell will show it: the moving backdrop, a rail of tiles at the left
// and a poster grid filling the rest.
std::unique_ptr<QWidget> backdropPage(CinematicBackground** backdrop) {
  auto window = std::make_unique<QWidget>();
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  auto* rail = new QWidget;
  rail->setFixedWidth(240);
  auto* column = new QVBoxLayout(rail);
  for (int i = 0; i < 10; ++i) {
    FocusableTile::Options options;
    options.onTap = [] {};
    column->addWidget(
        new FocusableTile(new QLabel(QStringLiteral("Rail entry %1").arg(i)), std::move(options)));
  }
  column->addStretch(1);
  row->addWidget(rail);
  auto* grid = new CatalogView(layoutOf(Kind::PosterGrid), delegateOf(Kind::PosterGrid));
  grid->setItems(posters(100'000));
  row->addWidget(grid, 1);
  auto* background = new CinematicBackground(content);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(background);
  window->resize(kScreen);
  window->show();
  *backdrop = background;
  return window;
}

void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void idleOnBackdrop(benchmark::State& state, bool fullRepaints) {
  prepareApp();
  CinematicBackground* backdrop = nullptr;
  auto window = backdropPage(&backdrop);
  QTimer everyFrame;
  if (fullRepaints) {
    QObject::connect(&everyFrame, &QTimer::timeout, backdrop, [backdrop] { backdrop->update(); });
    everyFrame.start(16);
  }
  runFor(500);  // settles the first frames
  if (!backdrop->isMoving()) state.SkipWithError("the backdrop does not move");
  double share = 0;
  for (auto _ : state) {
    const double cpu = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    runFor(int(state.range(0)));
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    share = (processCpuSeconds() - cpu) / wall;
    state.SetIterationTime(wall);
  }
  state.counters["cpu_percent_of_a_core"] = share * 100;
}

}  // namespace

BENCHMARK_CAPTURE(firstPaint, poster_grid_100k, Kind::PosterGrid, 100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(firstPaint, channel_list_50k, Kind::ChannelList, 50'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(scrollPages, poster_grid_100k, Kind::PosterGrid, 100'000, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK_CAPTURE(scrollPages, poster_grid_100k_on_backdrop, Kind::PosterGrid, 100'000, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK_CAPTURE(scrollPages, channel_list_50k, Kind::ChannelList, 50'000, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK_CAPTURE(scrollPages, channel_list_50k_on_backdrop, Kind::ChannelList, 50'000, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK_CAPTURE(memoryPerRows, poster_grid, Kind::PosterGrid)->Iterations(1);
BENCHMARK_CAPTURE(memoryPerRows, channel_list, Kind::ChannelList)->Iterations(1);
BENCHMARK_CAPTURE(idleOnBackdrop, repaint_what_moves, false)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(idleOnBackdrop, full_repaint_60fps, true)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
