#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <memory>

#include "storage/app_storage.h"
#include "storage/box_store.h"
#include "storage/memory_secret_store.h"
#include "storage/preference_store.h"
#include "features/multiview/multi_view_slots.h"
#include "engine/player_session.h"
#include "features/player/player_screen.h"
#include "player/player_root.h"
#include "loopback_http.h"
#include "media_tools.h"
#include "state/playback_activity.h"
#include "state/state_scope.h"

using namespace orvane;

namespace {

bench::LoopbackHttp& memoryServer() {
  static std::unique_ptr<bench::LoopbackHttp> s =
      bench::serveFiles({{"/mem/0.ts", bench::makeTsClip(30, "red", true)},
                         {"/mem/1.ts", bench::makeTsClip(30, "green", true)},
                         {"/mem/2.ts", bench::makeTsClip(30, "blue", true)},
                         {"/mem/3.ts", bench::makeTsClip(30, "yellow", true)}});
  return *s;
}

QString clipUrl(int i) {
  return memoryServer().url(QStringLiteral("/mem/%1.ts").arg(i % 4).toUtf8().constData());
}

MediaItem channel(int i) {
  MediaItem item;
  item.id = QStringLiteral("live_%1").arg(i);
  item.name = QStringLiteral("Channel %1").arg(i);
  item.type = ContentType::live;
  item.streamUrl = clipUrl(i);
  return item;
}

QCoro::Task<QString> urlOf(QString url) { co_return url; }

// Bytes the heap hands out now (every arena, and its own mappings), in MiB: what stays of it
// after everything has closed is held by live objects, the rest of a growth is the heap's.
double heapInUseMb() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / (1024 * 1024);
}

void settleFor(int ms) {
  bench::spinUntil([] { return false; }, std::chrono::milliseconds(ms));
}

// The app's state and player over storage in a temp folder: the real session, real engines and
// the real player screen (offscreen, so its picture is drawn in software).
struct Rig {
  Rig() {
    storage =
        std::make_shared<AppStorage>(PreferenceStore::load(dir.filePath("prefs.json")),
                                     std::make_shared<MemorySecretStore>(), dir.filePath("boxes"));
    bench::runToEnd(storage->init());
    StateScope::Inputs inputs;
    inputs.storage = storage;
    state = std::make_unique<StateScope>(std::move(inputs));
    PlayerRoot::Inputs playerInputs;
    playerInputs.makeEngine = [](const QString& profile) {
      std::unique_ptr<MediaEngine> e = PlayerSession::createPlayer(profile);
      bench::runToEnd(e->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
      return e;
    };
    player = std::make_unique<PlayerRoot>(*state, std::move(playerInputs));
  }
  ~Rig() {
    player.reset();
    state.reset();
    storage.reset();
    bench::runToEnd(BoxStore::instance().closeAll());
  }

  // Opens the player on `item`, lets it play, closes it as the route's end does and waits until
  // the session has let its engine go. False when no picture came.
  bool play(const MediaItem& item, int playMs) {
    PlayerArgs args;
    args.item = item;
    args.title = item.name;
    const StateScope& s = *state;
    auto screen = std::make_unique<PlayerScreen>(PlayerScreen::Inputs{
        args, player->playerCoreDeps(), s.favorites(), s.appSettings(), s.playlistAlerts(),
        s.playlistAlertFingerprint(), s.l10n(), s.clock(), [] {}});
    screen->resize(1280, 720);
    screen->show();
    const bool shown = bench::spinUntil([&] { return screen->core().videoReady(); });
    settleFor(playMs);
    screen.reset();
    bench::spinUntil([&] { return !state->playbackActivity().sessionActive(); });
    settleFor(1000);
    return shown;
  }

  // Four multiview tiles, each with its own engine, until all draw; then the screen goes.
  bool multiview(int playMs) {
    auto tiles = std::make_unique<MultiViewSlots>(MultiViewSlots::Deps{
        .makeEngine =
            [] {
              std::unique_ptr<MediaEngine> e = PlayerSession::createPlayer();
              bench::runToEnd(e->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
              return e;
            },
        .resolveUrl = [](MediaItem m) { return urlOf(*m.streamUrl); },
        .friendlyError = [](const QString& text) { return text; },
    });
    for (int i = 0; i < MultiViewSlots::kSlotCount; ++i)
      bench::runToEnd(tiles->start(i, channel(i)));
    const bool drawing = bench::spinUntil([&] {
      for (int i = 0; i < MultiViewSlots::kSlotCount; ++i) {
        const MultiViewSlots::Slot s = tiles->slot(i);
        if (!s.controller || s.controller->framesRendered() == 0) return false;
      }
      return true;
    });
    settleFor(playMs);
    tiles.reset();
    settleFor(1500);
    return drawing;
  }

  QTemporaryDir dir;
  std::shared_ptr<AppStorage> storage;
  std::unique_ptr<StateScope> state;
  std::unique_ptr<PlayerRoot> player;
};

// Resident memory across open/close cycles of the real player: 10 plays of live channels in
// the player screen (each closed as the route's end closes it), then 2 multiviews of four tiles.
// "before" is taken once the app's state exists, before the first play; "kept" is what stays
// after everything has closed, of resident memory and of the heap's live blocks; the engines' own
// threads left then say whether every engine was destroyed.
void BM_PlayerMemoryAfterClose(benchmark::State& state) {
  memoryServer();
  PlayerSession::ensureEngineInitialized();
  for (auto _ : state) {
    Rig rig;
    settleFor(500);
    const double before = bench::residentMb();
    const double heapBefore = heapInUseMb();
    double peak = before;
    double afterPlays = 0;
    bool ok = true;
    for (int i = 0; i < 10; ++i) {
      ok = rig.play(channel(i), 2000) && ok;
      afterPlays = bench::residentMb();
      peak = std::max(peak, afterPlays);
      if (i == 0) state.counters["rss_after_1_play_mb"] = afterPlays;
    }
    for (int i = 0; i < 2; ++i) {
      ok = rig.multiview(2000) && ok;
      peak = std::max(peak, bench::residentMb());
      if (i == 0) state.counters["rss_after_1_multiview_mb"] = bench::residentMb();
    }
    const double after = bench::residentMb();
    if (!ok) state.SkipWithError("a play or a tile showed no picture");
    state.counters["rss_before_mb"] = before;
    state.counters["rss_after_10_plays_mb"] = afterPlays;
    state.counters["rss_after_all_mb"] = after;
    state.counters["rss_kept_mb"] = after - before;
    state.counters["heap_in_use_kept_mb"] = heapInUseMb() - heapBefore;
    state.counters["engine_threads_left"] = bench::threadCount("mpv/");
  }
}
BENCHMARK(BM_PlayerMemoryAfterClose)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
