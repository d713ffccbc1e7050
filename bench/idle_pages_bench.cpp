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
#include <memory>

#include "app_rig.h"
#include "media_tools.h"
#include "state/session_ready_provider.h"
#include "ui/cinematic_background.h"

using namespace orvane;

namespace {

constexpr int kEntries = 150'000;
const char* const kPages[] = {"/home",      "/live",     "/movies", "/series",
                              "/favorites", "/settings", "/search", "/history"};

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
  bench::AppRig rig(kEntries);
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
    const double cpu0 = bench::processCpuSeconds();
    const int first = std::min(span, restAt);
    runFor(first);
    const double movingCpu = bench::processCpuSeconds() - cpu0;
    const double movingWall = double(clock.nsecsElapsed()) / 1e9;
    const int movingFrames = counter.frames;
    runFor(span - first);
    const double cpu = bench::processCpuSeconds() - cpu0;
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
