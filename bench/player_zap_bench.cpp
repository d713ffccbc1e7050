#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "core/storage/app_storage.h"
#include "core/storage/box_store.h"
#include "core/storage/memory_secret_store.h"
#include "core/storage/preference_store.h"
#include "features/player/engine/player_session.h"
#include "features/player/providers/playback_providers.h"
#include "loopback_http.h"
#include "media_tools.h"
#include "shared/providers/app_providers.h"

using namespace orvane;

namespace {

bench::LoopbackHttp& zapServer() {
  static std::unique_ptr<bench::LoopbackHttp> s = bench::serveFiles(
      {{"/zap/1.ts", bench::makeTsClip(60, "red")}, {"/zap/2.ts", bench::makeTsClip(60, "blue")}});
  return *s;
}

MediaItem liveChannel(int n) {
  MediaItem item;
  item.id = QStringLiteral("live_%1").arg(n);
  item.name = QStringLiteral("Bench Channel %1").arg(n);
  item.type = ContentType::live;
  item.streamUrl = zapServer().url(n == 1 ? "/zap/1.ts" : "/zap/2.ts");
  return item;
}

// The app's providers over storage in a temp folder, with the real session and engines.
struct PlayerRig {
  PlayerRig() {
    prefs = PreferenceStore::load(dir.filePath(QStringLiteral("prefs.json")));
    storage = std::make_shared<AppStorage>(prefs, std::make_shared<MemorySecretStore>(),
                                           dir.filePath(QStringLiteral("boxes")));
    bench::runToEnd(storage->init());
    scope = std::make_unique<AppScope>();
    scope->overrideWith(sharedPrefsProvider, prefs);
    scope->overrideWith(appStorageProvider, storage);
    scope->overrideWith(i18nMapsProvider, I18nMaps());
  }
  ~PlayerRig() {
    core.reset();
    bench::spinUntil([] { return false; }, std::chrono::milliseconds(300));
    scope.reset();
    storage.reset();
    bench::runToEnd(BoxStore::instance().closeAll());
  }
  // Starts the player on channel 1 of a two-channel list and waits for its first picture.
  bool start() {
    PlayerArgs args;
    args.item = liveChannel(1);
    args.title = args.item.name;
    args.playlist = QList<MediaItem>{liveChannel(1), liveChannel(2)};
    core = std::make_unique<PlayerCore>(args, playerCoreDeps(*scope));
    core->start();
    if (!core->player()) return false;
    bench::runToEnd(core->player()->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    return bench::spinUntil([&] { return core->videoReady(); });
  }
  // Milliseconds from the channel change to the next channel's first picture drawn.
  double zap() {
    QElapsedTimer timer;
    double at = -1;
    const QString before = core->media().id;
    QMetaObject::Connection c =
        QObject::connect(core->videoController(), &VideoController::frameRendered, [&] {
          if (at < 0 && core->videoReady() && core->media().id != before)
            at = timer.nsecsElapsed() / 1e6;
        });
    timer.start();
    core->changeChannel(+1);
    bench::spinUntil([&] { return at >= 0; });
    QObject::disconnect(c);
    return at;
  }

  QTemporaryDir dir;
  std::shared_ptr<PreferenceStore> prefs;
  std::shared_ptr<AppStorage> storage;
  std::unique_ptr<AppScope> scope;
  std::unique_ptr<PlayerCore> core;
};

// One engine of bare libmpv with default options changing files with loadfile replace.
struct BareZapper {
  BareZapper() {
    PlayerSession::ensureEngineInitialized();
    handle = mpv_create();
    mpv_set_option_string(handle, "vo", "libmpv");
    mpv_set_option_string(handle, "ao", "null");
    mpv_initialize(handle);
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_create(&render, handle, params);
    mpv_render_context_set_update_callback(render, &BareZapper::onUpdate, this);
  }
  ~BareZapper() {
    mpv_render_context_free(render);
    mpv_terminate_destroy(handle);
  }
  static void onUpdate(void* data) {
    auto* self = static_cast<BareZapper*>(data);
    // Queued on an object of its own: draws still queued when it goes die with it.
    if (!self->queued.exchange(true))
      QMetaObject::invokeMethod(
          &self->context, [self] { self->draw(); }, Qt::QueuedConnection);
  }
  void draw() {
    queued = false;
    if (!(mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME)) return;
    int size[2] = {image.width(), image.height()};
    size_t stride = size_t(image.bytesPerLine());
    char format[] = "rgb0";
    mpv_render_param p[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                            {MPV_RENDER_PARAM_SW_FORMAT, format},
                            {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                            {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                            {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(render, p);
    // The first picture of the new file: drawn once its playback has started.
    if (started && at < 0) at = timer.nsecsElapsed() / 1e6;
  }
  void pollEvents() {
    while (mpv_event* e = mpv_wait_event(handle, 0)) {
      if (e->event_id == MPV_EVENT_NONE) break;
      if (e->event_id == MPV_EVENT_PLAYBACK_RESTART) started = true;
    }
  }
  double load(const QString& url) {
    const QByteArray u = url.toUtf8();
    const char* cmd[] = {"loadfile", u.constData(), "replace", nullptr};
    started = false;
    at = -1;
    timer.start();
    mpv_command(handle, cmd);
    bench::spinUntil([&] {
      pollEvents();
      return at >= 0;
    });
    return at;
  }

  mpv_handle* handle = nullptr;
  mpv_render_context* render = nullptr;
  QObject context;
  std::atomic<bool> queued{false};
  QImage image{320, 180, QImage::Format_RGBX8888};
  QElapsedTimer timer;
  bool started = false;
  double at = -1;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The player on one of two loopback live channels changes to the other, and a bare engine does
// the same, in turn, so both see the same load; the time runs from the change to the next
// channel's first picture drawn. Medians of the changes.
void BM_ZapToFirstFrame(benchmark::State& state) {
  const int runs = int(state.range(0));
  PlayerRig rig;
  BareZapper bare;
  if (!rig.start() || bare.load(zapServer().url("/zap/1.ts")) < 0) {
    state.SkipWithError("the first channel showed no picture");
    return;
  }
  for (auto _ : state) {
    std::vector<double> ours;
    std::vector<double> plain;
    for (int i = 0; i < runs; ++i) {
      ours.push_back(rig.zap());
      plain.push_back(bare.load(zapServer().url(i % 2 == 0 ? "/zap/2.ts" : "/zap/1.ts")));
    }
    if (*std::min_element(ours.begin(), ours.end()) < 0 ||
        *std::min_element(plain.begin(), plain.end()) < 0)
      state.SkipWithError("no picture after a change");
    state.counters["orvane_ms"] = median(ours);
    state.counters["bare_ms"] = median(plain);
    state.counters["ratio"] = median(ours) / median(plain);
  }
}
BENCHMARK(BM_ZapToFirstFrame)->Arg(21)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
