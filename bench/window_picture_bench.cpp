// The player's picture on a real screen against bare libmpv's in a window and a process of its
// own, drawn by the engine's own thread (bare_mpv_process.h); and what the app keeps after
// playback. Needs a real X server whose screen is twice the window's width (the app's window on
// the left, bare libmpv's on the right), with software OpenGL as on a machine without a graphics
// driver: bench/window_runs.sh starts one, pins it and both processes to the same cores, and runs
// the memory row in a process of its own. A thread with its own X connection reads the pixel at a
// window's centre every millisecond: a picture counts once the X server shows it, whoever drew
// it; that thread's CPU time is taken out of the app's.
//
// BM_WindowZap/<w>/<h>/<zaps>: the whole app in its window, the player route open on one of two
// loopback live channels (640×360 H.264/AAC, red and blue), and bare libmpv on its other channel
// each get the channel key (Up) in turns, through the X server to the window that has the focus
// (window_keys.h); each side's time runs from the key's send to the new channel's colour on
// screen. Two passes: `alone_*` with the side not zapping paused, and
// `together_*` with both playing all along. `*_orvane_held_median_ms` is when the UI thread first
// held the new picture; `*_cpu_s` each process's CPU time over the pass. A zap over 8 s is a miss
// and counts as 8 s in the maximum. ORVANE_WINDOW_ZAPS sets the number of zaps per pass.
//
// BM_WindowFilm/<w>/<h>/<seconds>: a 1920×1080 H.264 film whose centre changes colour at every
// picture plays in the player route, then in bare libmpv, in turns of `seconds`; the changes seen
// on screen per second are the pictures shown per second. `*_cpu_percent` is each process's CPU
// time over its turns (the X server's is apart), `*_cpu_ms_per_picture` the same per picture
// shown.
//
// BM_WindowAfterPlayback/<w>/<h>/<cycles>: the app's resident memory before and after cycles of
// 10 live plays (each left, the session ended), one play left to the mini player, and 2
// multiviews of four tiles; and the process's CPU share over the 10 s after a key on the home
// page (the moving backdrop), before the first play and after the cycles. The engines keep the
// app's own sound settings here. Run alone in its process: rows before it would leave their own
// memory in the figures.
#include <cstdio>

#include <malloc.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "app_rig.h"
#include "bare_mpv_process.h"
#include "engine/player_session.h"
#include "engine/video_controller.h"
#include "features/multiview/multi_view_screen.h"
#include "features/player/player_screen.h"
#include "loopback_http.h"
#include "media_tools.h"
#include "player/player_root.h"
#include "screen_probe.h"
#include "window_keys.h"
#include "state/session_ready_provider.h"
#include "ui/cinematic_background.h"
#include "zap_spread.h"

using namespace orvane;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr auto kZapLimit = std::chrono::seconds(8);
const QColor kChannelColours[2] = {QColor(255, 0, 0), QColor(0, 0, 255)};

void settleFor(int ms) { bench::spinUntil([] { return false; }, std::chrono::milliseconds(ms)); }

double msSince(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A film of `seconds` at 1920×1080, 25 pictures a second, a moving test pattern with a square at
// its centre whose colour is one of 16, changing at every picture.
// Kept in the temp folder between runs: making it takes minutes.
QByteArray makeFilm(int seconds) {
  const QString path =
      QDir::temp().filePath(QStringLiteral("orvane-bench-film-%1s.ts").arg(seconds));
  if (QFile cached(path); cached.size() > 0 && cached.open(QIODevice::ReadOnly))
    return cached.readAll();
  const QString d = QString::number(seconds);
  const QStringList args = {
      QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
      QStringLiteral("testsrc2=s=1920x1080:r=25:d=") + d, QStringLiteral("-f"),
      QStringLiteral("lavfi"), QStringLiteral("-i"),
      QStringLiteral("nullsrc=s=240x240:r=25:d=") + d, QStringLiteral("-f"),
      QStringLiteral("lavfi"), QStringLiteral("-i"),
      QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + d,
      QStringLiteral("-filter_complex"),
      QStringLiteral("[1:v]format=gbrp,geq=r='85*mod(N,4)':g='255-85*mod(floor(N/4),4)':"
                     "b='128+127*mod(N,2)'[box];[0:v][box]overlay=(W-w)/2:(H-h)/2,"
                     "format=yuv420p[v]"),
      QStringLiteral("-map"), QStringLiteral("[v]"), QStringLiteral("-map"), QStringLiteral("2:a"),
      QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
      QStringLiteral("veryfast"), QStringLiteral("-g"), QStringLiteral("50"),
      QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"),
      QStringLiteral("mpegts"), QStringLiteral("-y"), path + QStringLiteral(".part")};
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), args);
  if (!ffmpeg.waitForFinished(600'000) || ffmpeg.exitCode() != 0) return {};
  if (!QFile::rename(path + QStringLiteral(".part"), path)) return {};
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bench::LoopbackHttp& zapServer() {
  static std::unique_ptr<bench::LoopbackHttp> s =
      bench::serveFiles({{"/zap/1.ts", bench::makeTsClip(60, "red", true)},
                         {"/zap/2.ts", bench::makeTsClip(60, "blue", true)}});
  return *s;
}

bench::LoopbackHttp& filmServer() {
  static std::unique_ptr<bench::LoopbackHttp> s = bench::serveFiles({{"/film.ts", makeFilm(40)}}, true);
  return *s;
}

MediaItem channel(int n) {
  MediaItem item;
  item.id = QStringLiteral("live_%1").arg(n);
  item.name = QStringLiteral("Bench Channel %1").arg(n);
  item.type = ContentType::live;
  item.streamUrl = zapServer().url(n == 1 ? "/zap/1.ts" : "/zap/2.ts");
  return item;
}

MediaItem film() {
  MediaItem item;
  item.id = QStringLiteral("vod_1");
  item.name = QStringLiteral("Bench Film");
  item.type = ContentType::vod;
  item.streamUrl = filmServer().url("/film.ts");
  return item;
}

// The whole app in a window made as the program makes it, over a small generated catalogue,
// resting on its home page; the player and multiview routes open over it as a viewer's choice
// opens them.
struct AppPlayerWindow {
  explicit AppPlayerWindow(QRect geometry) : rig(2000) {
    rig.window->setGeometry(geometry);
    rig.window->show();
    bench::spinUntil([&] { return rig.root->state().sessionReady().state(); });
    rig.router().go(QStringLiteral("/home"));
    QApplication::setActiveWindow(rig.window.get());
    settleFor(1500);
  }
  ~AppPlayerWindow() { close(); }

  // Opens the player route on `args`; false when the screen did not come. `silent`: the engine
  // gets no sound output from its second file on, as bare libmpv has none.
  bool open(const PlayerArgs& args, bool silent) {
    rig.router().push(QStringLiteral("/player"), RouteExtra(args));
    bench::spinUntil([&] {
      screen = rig.window->findChild<PlayerScreen*>();
      return screen && screen->isVisible() && screen->core().player();
    });
    if (!screen || !screen->core().player()) return false;
    if (silent)
      bench::runToEnd(
          screen->core().player()->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    return true;
  }
  // Leaves the player route; the session plays on in the mini player.
  void leave() {
    if (!screen) return;
    rig.router().pop();
    screen = nullptr;
  }
  // Leaves the player and ends the session (the mini player goes too).
  void close() {
    leave();
    bench::runToEnd(rig.root->player().playbackController().stop());
    settleFor(500);
  }
  // Opens the multiview route, starts `channels` in its tiles and lets them play for `playMs`
  // once every tile draws, then leaves it. False when a tile drew nothing.
  bool multiview(const QList<MediaItem>& channels, int playMs) {
    rig.router().push(QStringLiteral("/multiview"));
    auto* tiles = rig.window->findChild<MultiViewScreen*>();
    if (!tiles) return false;
    settleFor(300);  // the screen first ends any playback
    for (int i = 0; i < channels.size() && i < MultiViewSlots::kSlotCount; ++i)
      bench::runToEnd(tiles->slots().start(i, channels.at(i)));
    const bool drawing = bench::spinUntil([&] {
      for (int i = 0; i < channels.size() && i < MultiViewSlots::kSlotCount; ++i) {
        const MultiViewSlots::Slot s = tiles->slots().slot(i);
        if (!s.controller || s.controller->currentFrame().isNull()) return false;
      }
      return true;
    });
    if (!drawing) {
      for (int i = 0; i < channels.size() && i < MultiViewSlots::kSlotCount; ++i) {
        const MultiViewSlots::Slot s = tiles->slots().slot(i);
        std::fprintf(stderr, "tile %d: engine %d, loading %d, message '%s', picture %d\n", i,
                     s.player != nullptr, s.loading,
                     qPrintable(s.message.value_or(QString())),
                     s.controller && !s.controller->currentFrame().isNull());
      }
    }
    settleFor(playMs);
    rig.router().pop();
    settleFor(1500);
    return drawing;
  }
  // The key as the window system hands it to the native window.
  void key(Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(rig.window->windowHandle(), &press);
    QApplication::sendEvent(rig.window->windowHandle(), &release);
  }
  void pause() {
    if (screen && screen->core().player()) bench::runToEnd(screen->core().player()->pause());
  }
  void play() {
    if (screen && screen->core().player()) bench::runToEnd(screen->core().player()->play());
  }
  QPoint centre() const { return rig.window->mapToGlobal(rig.window->rect().center()); }
  quint32 windowId() const { return quint32(rig.window->winId()); }

  bench::AppRig rig;
  PlayerScreen* screen = nullptr;
};

// Milliseconds from `since` until the probe's point shows `colour`, or -1 past `limit`.
double untilShown(bench::ScreenProbe& probe, QColor colour, SteadyClock::time_point since,
                  std::chrono::milliseconds limit) {
  std::optional<SteadyClock::time_point> at;
  bench::spinUntil(
      [&] {
        at = probe.firstShown(colour, since);
        return at.has_value();
      },
      limit);
  return at ? msSince(since, *at) : -1;
}

bool screenHolds(QSize window) {
  if (QGuiApplication::platformName() != u"xcb") return false;
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  return screen.width() >= 2 * window.width() && screen.height() >= window.height();
}

// One side's zap: from `at` (its key or load) until `target` shows at the probe's point.
struct ZapTimes {
  std::vector<double> shown;
  std::vector<double> held;  // the app only: when its UI thread first held the new picture
};

void BM_WindowZap(benchmark::State& state) {
  const QSize size(int(state.range(0)), int(state.range(1)));
  bool given = false;
  const int zapsSet = qEnvironmentVariableIntValue("ORVANE_WINDOW_ZAPS", &given);
  const int zaps = given && zapsSet > 0 ? zapsSet : int(state.range(2));
  if (!screenHolds(size)) {
    state.SkipWithError("needs an X server whose screen holds two windows side by side");
    return;
  }
  bench::WindowKeys keys;
  if (!keys.valid()) {
    state.SkipWithError("needs the X server's test extension (XTEST)");
    return;
  }
  zapServer();
  bench::ScreenProbe probe;
  AppPlayerWindow ours(QRect(QPoint(0, 0), size));
  bench::BareMpvProcess bare;
  PlayerArgs args;
  args.item = channel(1);
  args.title = args.item.name;
  args.playlist = QList<MediaItem>{channel(1), channel(2)};
  if (!ours.open(args, true) || !bare.start(QRect(QPoint(size.width(), 0), size))) {
    state.SkipWithError("bare libmpv did not start");
    return;
  }
  bare.setChannels({channel(1).streamUrl.value(), channel(2).streamUrl.value()});
  probe.watch(ours.centre());
  const auto t0 = SteadyClock::now();
  if (untilShown(probe, kChannelColours[0], t0, std::chrono::seconds(20)) < 0) {
    state.SkipWithError("the player showed no first picture");
    return;
  }
  probe.watch(bare.centre());
  bare.load(channel(1).streamUrl.value());
  if (untilShown(probe, kChannelColours[0], SteadyClock::now(), std::chrono::seconds(20)) < 0) {
    state.SkipWithError("bare libmpv showed no first picture");
    return;
  }
  // Which channel each side shows now (0 or 1).
  int oursOn = 0;
  int bareOn = 0;

  // The window that takes the key gets the focus first, and a moment to settle as a viewer's
  // click would leave it.
  const auto keyTo = [&](quint32 window) {
    keys.focus(window);
    settleFor(200);
    return keys.tap(bench::WindowKeys::kUp).value_or(SteadyClock::now());
  };
  const auto zapOurs = [&](ZapTimes& times) {
    oursOn = 1 - oursOn;
    const QColor target = kChannelColours[oursOn];
    probe.watch(ours.centre());
    VideoController* video = ours.screen->core().videoController();
    std::optional<SteadyClock::time_point> heldAt;
    const QMetaObject::Connection held =
        QObject::connect(video, &VideoController::frameRendered, [&] {
          if (!heldAt && bench::centreIs(video->currentFrame(), target))
            heldAt = SteadyClock::now();
        });
    const auto keyAt = keyTo(ours.windowId());
    times.shown.push_back(untilShown(probe, target, keyAt, kZapLimit));
    QObject::disconnect(held);
    if (heldAt) times.held.push_back(msSince(keyAt, *heldAt));
    settleFor(450);  // past the window in which keys add up
  };
  const auto zapBare = [&](ZapTimes& times) {
    bareOn = 1 - bareOn;
    probe.watch(bare.centre());
    const auto keyAt = keyTo(bare.windowId());
    times.shown.push_back(untilShown(probe, kChannelColours[bareOn], keyAt, kZapLimit));
    settleFor(450);
  };

  for (auto _ : state) {
    // Alone: the side not zapping stands paused. Together: both play all along, as two players
    // side by side on the same cores.
    for (const bool together : {false, true}) {
      const std::string mode = together ? "together_" : "alone_";
      ZapTimes mine;
      ZapTimes theirs;
      const double oursCpu0 = bench::processCpuSeconds() - probe.cpuSeconds();
      const double bareCpu0 = bare.cpuSeconds();
      if (together) ours.play();
      for (int i = 0; i < zaps; ++i) {
        if (!together) bare.setPaused(true);
        zapOurs(mine);
        if (!together) ours.pause();
        zapBare(theirs);
        if (!together) bare.setPaused(true);
      }
      const bench::ZapSpread o = bench::zapSpreadOf(mine.shown, kZapLimit);
      const bench::ZapSpread b = bench::zapSpreadOf(theirs.shown, kZapLimit);
      state.counters[mode + "orvane_median_ms"] = o.median;
      state.counters[mode + "orvane_p95_ms"] = o.p95;
      state.counters[mode + "orvane_max_ms"] = o.max;
      state.counters[mode + "orvane_misses"] = o.misses;
      state.counters[mode + "orvane_held_median_ms"] =
          bench::zapSpreadOf(mine.held, kZapLimit).median;
      state.counters[mode + "bare_median_ms"] = b.median;
      state.counters[mode + "bare_p95_ms"] = b.p95;
      state.counters[mode + "bare_max_ms"] = b.max;
      state.counters[mode + "bare_misses"] = b.misses;
      state.counters[mode + "median_over_bare"] = b.median > 0 ? o.median / b.median : 0;
      state.counters[mode + "p95_over_bare"] = b.p95 > 0 ? o.p95 / b.p95 : 0;
      state.counters[mode + "orvane_cpu_s"] =
          bench::processCpuSeconds() - probe.cpuSeconds() - oursCpu0;
      state.counters[mode + "bare_cpu_s"] = bare.cpuSeconds() - bareCpu0;
    }
  }
}
BENCHMARK(BM_WindowZap)
    ->Args({1280, 720, 100})
    ->Args({1920, 1080, 100})
    ->ArgNames({"w", "h", "zaps"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_WindowFilm(benchmark::State& state) {
  const QSize size(int(state.range(0)), int(state.range(1)));
  const int seconds = int(state.range(2));
  if (!screenHolds(size)) {
    state.SkipWithError("needs an X server whose screen holds two windows side by side");
    return;
  }
  filmServer();
  bench::ScreenProbe probe;
  AppPlayerWindow ours(QRect(QPoint(0, 0), size));
  bench::BareMpvProcess bare;
  if (!bare.start(QRect(QPoint(size.width(), 0), size))) {
    state.SkipWithError("bare libmpv did not start");
    return;
  }
  const auto span = std::chrono::seconds(seconds);
  // The app's own CPU time: the process's without the probe's thread.
  const auto oursCpuNow = [&] { return bench::processCpuSeconds() - probe.cpuSeconds(); };
  for (auto _ : state) {
    double oursShown = 0, bareShown = 0, oursCpu = 0, bareCpu = 0, wall = 0;
    for (int turn = 0; turn < 2; ++turn) {
      PlayerArgs args;
      args.item = film();
      args.title = args.item.name;
      probe.watch(ours.centre());
      if (!ours.open(args, true) || !bench::spinUntil([&] { return ours.screen->core().videoReady(); })) {
        state.SkipWithError("the player showed no picture");
        return;
      }
      settleFor(2000);
      auto from = SteadyClock::now();
      double cpu = oursCpuNow();
      settleFor(int(std::chrono::milliseconds(span).count()));
      auto to = SteadyClock::now();
      oursCpu += oursCpuNow() - cpu;
      oursShown += probe.changesBetween(from, to);
      wall += std::chrono::duration<double>(to - from).count();
      ours.close();

      probe.watch(bare.centre());
      bare.load(film().streamUrl.value());
      settleFor(2000);
      from = SteadyClock::now();
      cpu = bare.cpuSeconds();
      settleFor(int(std::chrono::milliseconds(span).count()));
      to = SteadyClock::now();
      bareCpu += bare.cpuSeconds() - cpu;
      bareShown += probe.changesBetween(from, to);
      bare.stop();
      settleFor(1000);
    }
    state.counters["orvane_fps"] = oursShown / wall;
    state.counters["bare_fps"] = bareShown / wall;
    state.counters["fps_ratio"] = bareShown > 0 ? oursShown / bareShown : 0;
    state.counters["orvane_cpu_percent"] = 100 * oursCpu / wall;
    state.counters["bare_cpu_percent"] = 100 * bareCpu / wall;
    state.counters["orvane_cpu_ms_per_picture"] = oursShown > 0 ? 1000 * oursCpu / oursShown : 0;
    state.counters["bare_cpu_ms_per_picture"] = bareShown > 0 ? 1000 * bareCpu / bareShown : 0;
  }
}
BENCHMARK(BM_WindowFilm)
    ->Args({1280, 720, 10})
    ->Args({1920, 1080, 10})
    ->ArgNames({"w", "h", "s"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The process's CPU use, in percent of one core, over the backdrop's moving span after a key on
// the home page (the key is the viewer's last touch: the backdrop rests 10 s later).
double homeCpuPercent(AppPlayerWindow& app) {
  app.rig.router().go(QStringLiteral("/home"));
  settleFor(1500);
  app.key(Qt::Key_Shift);
  const auto from = SteadyClock::now();
  const double cpu = bench::processCpuSeconds();
  settleFor(CinematicBackground::kRestAfterMs);
  const double wall = std::chrono::duration<double>(SteadyClock::now() - from).count();
  return 100 * (bench::processCpuSeconds() - cpu) / wall;
}

void BM_WindowAfterPlayback(benchmark::State& state) {
  const QSize size(int(state.range(0)), int(state.range(1)));
  // ORVANE_WINDOW_CYCLES runs more cycles, to see whether what is kept grows.
  bool cyclesGiven = false;
  const int cyclesSet = qEnvironmentVariableIntValue("ORVANE_WINDOW_CYCLES", &cyclesGiven);
  const int cycles = cyclesGiven && cyclesSet > 0 ? cyclesSet : int(state.range(2));
  if (QGuiApplication::platformName() != u"xcb") {
    state.SkipWithError("needs an X server");
    return;
  }
  zapServer();
  PlayerSession::ensureEngineInitialized();
  const QList<MediaItem> channels = {channel(1), channel(2), channel(1), channel(2)};
  for (auto _ : state) {
    AppPlayerWindow app(QRect(QPoint(0, 0), size));
    state.counters["home_cpu_percent_before"] = homeCpuPercent(app);
    settleFor(1000);
    const double before = bench::residentMb();
    state.counters["rss_before_mb"] = before;
    int playsWithoutPicture = 0;
    int multiviewsWithoutPicture = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
      for (int i = 0; i < 10; ++i) {
        PlayerArgs args;
        args.item = channel(1 + i % 2);
        args.title = args.item.name;
        if (!(app.open(args, false) &&
              bench::spinUntil([&] { return app.screen->core().videoReady(); })))
          ++playsWithoutPicture;
        settleFor(2000);
        app.close();
      }
      PlayerArgs args;
      args.item = channel(1);
      args.title = args.item.name;
      if (!(app.open(args, false) &&
            bench::spinUntil([&] { return app.screen->core().videoReady(); })))
        ++playsWithoutPicture;
      app.leave();
      settleFor(2000);  // in the mini player
      app.close();
      for (int i = 0; i < 2; ++i) multiviewsWithoutPicture += app.multiview(channels, 2000) ? 0 : 1;
      settleFor(2000);
      const std::string n = std::to_string(cycle);
      state.counters["rss_kept_mb_after_cycle_" + n] = bench::residentMb() - before;
    }
    // What the allocator still holds but no longer uses, apart from what is still in use.
    malloc_trim(0);
    state.counters["rss_kept_mb_after_trim"] = bench::residentMb() - before;
    state.counters["plays_without_picture"] = playsWithoutPicture;
    state.counters["multiviews_without_picture"] = multiviewsWithoutPicture;
    if (playsWithoutPicture + multiviewsWithoutPicture > 0) {
      std::fprintf(stderr, "without a picture: %d plays, %d multiviews\n", playsWithoutPicture,
                   multiviewsWithoutPicture);
      state.SkipWithError("a play or a tile showed no picture");
    }
    state.counters["home_cpu_percent_after"] = homeCpuPercent(app);
    state.counters["engine_threads_left"] = bench::threadCount("mpv/");
  }
}
BENCHMARK(BM_WindowAfterPlayback)
    ->Args({1280, 720, 2})
    ->Args({1920, 1080, 2})
    ->ArgNames({"w", "h", "cycles"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
