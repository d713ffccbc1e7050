#include "engine/mpv_engine.h"

#include <QByteArrayList>
#include <QPointer>
#include <QSysInfo>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/utils/url_redaction.h"
#include "core/utils/web_address.h"
#include "engine/engine_exception.h"
#include "core/utils/log.h"

namespace orvane {

// The bridge from libmpv's wakeup callback (any thread) to the engine on the UI thread. Shared
// with the teardown worker, so it outlives every callback libmpv may still make.
struct MpvEngine::WakeupSink {
  std::mutex mutex;
  MpvEngine* target = nullptr;
  std::atomic<bool> queued{false};
};

namespace {

void onWakeup(void* data) {
  auto* sink = static_cast<MpvEngine::WakeupSink*>(data);
  std::lock_guard lock(sink->mutex);
  if (!sink->target || sink->queued.exchange(true)) return;
  MpvEngine* target = sink->target;
  QMetaObject::invokeMethod(target, "drainEvents", Qt::QueuedConnection);
}

// A dedicated pool, so that a teardown stuck on the network never holds a worker that the app's
// background work needs. Its destruction at exit waits for the last teardown.
QThreadPool& teardownPool() {
  static QThreadPool pool;
  return pool;
}

// Heap thresholds while no engine is being destroyed: the largest that glibc's own adjustment
// reaches. Playing, an engine allocates and frees blocks of several MiB at every stream change;
// lower thresholds make each of them a fresh mapping and cost zaps several times their time.
constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 64 << 20;
// While one is: freeing a block returns its arena's free top above this to the system.
constexpr int kTeardownTrimThreshold = 128 << 10;

std::mutex teardownMutex;
int teardownsRunning = 0;

// How long a teardown waits for the render context to be freed on its drawing thread.
constexpr std::chrono::seconds kRenderFreeLimit{20};

// Destroys a handle on a teardown worker. The engine's demuxer caches and decoders were allocated
// on its own threads, in heap arenas of their own, whose free tops malloc_trim does not return
// (it returns only the main arena's). While engines are destroyed the trim threshold is low, so
// the engine's last frees give each arena's top back; malloc_trim then returns free pages inside.
void destroyHandle(mpv_handle* handle, const std::shared_ptr<MpvEngine::RenderLink>& link) {
  // The render context is freed on its drawing thread, which may still be at it: the core goes
  // only after it (libmpv's rule). A free that never ends leaves the core rather than break it.
  if (link && !link->waitFreed(kRenderFreeLimit)) {
    qCWarning(lcPlayer, "the picture output did not let go of the engine; the engine is left");
    return;
  }
  {
    std::lock_guard lock(teardownMutex);
    if (teardownsRunning++ == 0) mallopt(M_TRIM_THRESHOLD, kTeardownTrimThreshold);
  }
  mpv_terminate_destroy(handle);
  malloc_trim(0);
  std::lock_guard lock(teardownMutex);
  if (--teardownsRunning == 0) {
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  }
}

// mpv's quoting of one value in a key=value list: "%<bytes>%<value>" keeps any character.
QByteArray quoted(const QByteArray& value) {
  return '%' + QByteArray::number(value.size()) + '%' + value;
}

bool safeHeaderPart(const QString& text) {
  return !text.contains(u',') && !text.contains(u'\r') && !text.contains(u'\n');
}

// The per-file options of one open: start position and request headers.
QByteArray fileOptions(const RequestHeaders& headers, std::optional<qint64> startMs) {
  QByteArrayList options;
  if (startMs && *startMs > 0)
    options << "start=" + QByteArray::number(double(*startMs) / 1000.0, 'f', 3);
  QByteArrayList fields;
  for (const auto& [name, value] : headers) {
    // A comma would split the header list; line breaks would forge headers.
    if (!safeHeaderPart(name) || !safeHeaderPart(value) || name.contains(u':')) continue;
    if (name.compare(u"User-Agent", Qt::CaseInsensitive) == 0) {
      options << "user-agent=" + quoted(value.toUtf8());
    } else if (name.compare(u"Referer", Qt::CaseInsensitive) == 0) {
      options << "referrer=" + quoted(value.toUtf8());
    } else {
      fields << (name + QStringLiteral(": ") + value).toUtf8();
    }
  }
  if (!fields.isEmpty()) options << "http-header-fields=" + quoted(fields.join(','));
  return options.join(',');
}

// The command array `args`; libmpv copies what it needs.
int runCommand(mpv_handle* handle, const QByteArrayList& args, mpv_node* result) {
  std::vector<mpv_node> values(args.size());
  std::vector<QByteArray> keep(args.begin(), args.end());
  for (size_t i = 0; i < keep.size(); ++i) {
    values[i].format = MPV_FORMAT_STRING;
    values[i].u.string = keep[i].data();
  }
  mpv_node_list list{int(values.size()), values.data(), nullptr};
  mpv_node node;
  node.format = MPV_FORMAT_NODE_ARRAY;
  node.u.list = &list;
  return mpv_command_node(handle, &node, result);
}

const mpv_node* mapValue(const mpv_node& map, const char* key) {
  if (map.format != MPV_FORMAT_NODE_MAP || !map.u.list) return nullptr;
  for (int i = 0; i < map.u.list->num; ++i) {
    if (qstrcmp(map.u.list->keys[i], key) == 0) return &map.u.list->values[i];
  }
  return nullptr;
}

qint64 intValue(const mpv_node& map, const char* key) {
  const mpv_node* v = mapValue(map, key);
  if (!v) return 0;
  if (v->format == MPV_FORMAT_INT64) return v->u.int64;
  if (v->format == MPV_FORMAT_DOUBLE) return qint64(v->u.double_);
  return 0;
}

QString textValue(const mpv_node& map, const char* key) {
  const mpv_node* v = mapValue(map, key);
  return v && v->format == MPV_FORMAT_STRING ? QString::fromUtf8(v->u.string) : QString();
}

VideoParams readVideoParams(const mpv_node* node) {
  VideoParams params;
  if (!node) return params;
  params.width = int(intValue(*node, "w"));
  params.height = int(intValue(*node, "h"));
  params.displayWidth = int(intValue(*node, "dw"));
  params.displayHeight = int(intValue(*node, "dh"));
  return params;
}

MediaTracks readTracks(const mpv_node* node, const MediaTracks& previous) {
  MediaTracks tracks;
  tracks.videoInUse = previous.videoInUse;
  tracks.audioInUse = previous.audioInUse;
  tracks.subtitleInUse = previous.subtitleInUse;
  if (!node || node->format != MPV_FORMAT_NODE_ARRAY || !node->u.list) return tracks;
  for (int i = 0; i < node->u.list->num; ++i) {
    const mpv_node& entry = node->u.list->values[i];
    MediaTrack track;
    track.id = QString::number(intValue(entry, "id"));
    track.title = textValue(entry, "title");
    track.language = textValue(entry, "lang");
    const QString type = textValue(entry, "type");
    if (type == u"video") {
      track.width = int(intValue(entry, "demux-w"));
      track.height = int(intValue(entry, "demux-h"));
      track.bitrate = intValue(entry, "demux-bitrate");
      tracks.video.append(track);
    } else if (type == u"audio") {
      tracks.audio.append(track);
    } else if (type == u"sub") {
      tracks.subtitle.append(track);
    }
  }
  return tracks;
}

void throwOnError(int error, const QString& what) {
  if (error < 0)
    throw EngineException(what + QStringLiteral(": ") + QString::fromUtf8(mpv_error_string(error)));
}

}  // namespace

// ---------------------------------------------------------------- render context

class MpvRenderContext final : public RenderContext {
 public:
  MpvRenderContext(std::shared_ptr<MpvEngine::RenderLink> link, RenderSetup setup)
      : link_(std::move(link)), setup_(std::move(setup)) {}
  ~MpvRenderContext() override { link_->free(); }

  bool create(mpv_handle* handle) {
    int advanced = 0;
    mpv_render_context* ctx = nullptr;
    if (setup_.api == RenderSetup::Api::openGl) {
      mpv_opengl_init_params gl{&MpvRenderContext::procAddress, this};
      mpv_render_param params[] = {
          {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
          {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
          {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
          {MPV_RENDER_PARAM_INVALID, nullptr}};
      if (mpv_render_context_create(&ctx, handle, params) < 0) return false;
    } else {
      mpv_render_param params[] = {
          {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
          {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
          {MPV_RENDER_PARAM_INVALID, nullptr}};
      if (mpv_render_context_create(&ctx, handle, params) < 0) return false;
    }
    link_->ctx = ctx;
    return true;
  }

  void setUpdateCallback(std::function<void()> fn) override {
    if (!link_->ctx) return;
    update_ = std::move(fn);
    mpv_render_context_set_update_callback(link_->ctx, &MpvRenderContext::onUpdate, this);
  }

  bool frameWaiting() override {
    return link_->ctx && (mpv_render_context_update(link_->ctx) & MPV_RENDER_UPDATE_FRAME) != 0;
  }

  void renderOpenGl(unsigned int framebuffer, QSize size) override {
    if (!link_->ctx || size.isEmpty()) return;
    mpv_opengl_fbo fbo{int(framebuffer), size.width(), size.height(), 0};
    int flip = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(link_->ctx, params);
  }

  void renderSoftware(QImage& target) override {
    if (!link_->ctx || target.isNull()) return;
    int size[2] = {target.width(), target.height()};
    size_t stride = size_t(target.bytesPerLine());
    // RGB32 holds each pixel as one 32-bit word 0xffRRGGBB, whose bytes lie in memory in the
    // machine's order.
    char format[5] = "rgb0";
    if (target.format() == QImage::Format_RGB32)
      qstrcpy(format, QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "bgr0" : "0rgb");
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, target.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(link_->ctx, params);
  }

 private:
  static void* procAddress(void* data, const char* name) {
    auto* self = static_cast<MpvRenderContext*>(data);
    return self->setup_.glProcAddress ? self->setup_.glProcAddress(name) : nullptr;
  }
  static void onUpdate(void* data) {
    auto* self = static_cast<MpvRenderContext*>(data);
    if (self->update_) self->update_();
  }

  std::shared_ptr<MpvEngine::RenderLink> link_;
  RenderSetup setup_;
  std::function<void()> update_;
};

void MpvEngine::RenderLink::free() {
  // Only the drawing thread gets here, so nothing draws meanwhile. After the free libmpv makes no
  // more update callbacks.
  if (ctx) mpv_render_context_free(std::exchange(ctx, nullptr));
  std::lock_guard lock(mutex);
  freed = true;
  changed.notify_all();
}

bool MpvEngine::RenderLink::waitFreed(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex);
  return changed.wait_for(lock, limit, [this] { return freed; });
}

bool MpvEngine::RenderLink::isFreed() {
  std::lock_guard lock(mutex);
  return freed;
}

// ---------------------------------------------------------------- engine

std::unique_ptr<MpvEngine> MpvEngine::create(qint64 demuxerMaxBytes) {
  mpv_handle* handle = mpv_create();
  if (!handle) throw EngineException(QStringLiteral("The media engine could not be started"));
  struct Option {
    const char* name;
    QByteArray value;
    bool optional;  // an option of a facility this build may lack (then nothing can run it)
  };
  const Option options[] = {
      {"config", "no", false},
      {"load-scripts", "no", true},
      {"ytdl", "no", true},
      {"osc", "no", true},
      {"input-default-bindings", "no", false},
      {"input-vo-keyboard", "no", false},
      {"terminal", "no", false},
      {"idle", "yes", false},
      // The history is the app's: the engine neither reads nor writes resume files of its own.
      {"resume-playback", "no", false},
      {"save-position-on-quit", "no", false},
      {"vo", "libmpv", false},
      {"title", "Orvane", false},
      // Without a sound device the stream plays on without sound instead of stopping (which,
      // before the picture has started, takes the picture with it).
      {"audio-fallback-to-null", "yes", true},
      // SDL's sound output keeps state for the whole process, which engines opening and closing
      // at once (multiview's tiles, a new play beside the mini player) tore down under each
      // other: a crash where no other sound output opens. It is left out; names this build
      // lacks are skipped.
      {"ao", "pipewire,pulse,alsa,jack,oss,sndio,openal,null", false},
      {"demuxer-max-bytes", QByteArray::number(demuxerMaxBytes), false},
      {"demuxer-lavf-o", kProtocolWhitelist, false},
  };
  for (const Option& o : options) {
    const int error = mpv_set_option_string(handle, o.name, o.value.constData());
    if (error < 0 && !(o.optional && error == MPV_ERROR_OPTION_NOT_FOUND)) {
      mpv_terminate_destroy(handle);
      throw EngineException(QStringLiteral("The media engine refused its configuration (%1)")
                                .arg(QString::fromLatin1(o.name)));
    }
  }
  mpv_request_log_messages(handle, "warn");
  if (mpv_initialize(handle) < 0) {
    mpv_terminate_destroy(handle);
    throw EngineException(QStringLiteral("The media engine could not be started"));
  }
  return std::unique_ptr<MpvEngine>(new MpvEngine(handle));
}

MpvEngine::MpvEngine(mpv_handle* handle) : handle_(handle), sink_(std::make_shared<WakeupSink>()) {
  mpv_observe_property(handle_, 0, "pause", MPV_FORMAT_FLAG);
  mpv_observe_property(handle_, 0, "idle-active", MPV_FORMAT_FLAG);
  mpv_observe_property(handle_, 0, "paused-for-cache", MPV_FORMAT_FLAG);
  mpv_observe_property(handle_, 0, "time-pos", MPV_FORMAT_DOUBLE);
  mpv_observe_property(handle_, 0, "duration", MPV_FORMAT_DOUBLE);
  mpv_observe_property(handle_, 0, "video-params", MPV_FORMAT_NODE);
  mpv_observe_property(handle_, 0, "track-list", MPV_FORMAT_NODE);
  mpv_observe_property(handle_, 0, "current-ao", MPV_FORMAT_STRING);
  sink_->target = this;
  mpv_set_wakeup_callback(handle_, &onWakeup, sink_.get());
}

MpvEngine::~MpvEngine() {
  if (!handle_) return;
  releaseRenderContext();
  {
    std::lock_guard lock(sink_->mutex);
    sink_->target = nullptr;
  }
  mpv_set_wakeup_callback(handle_, nullptr, nullptr);
  mpv_handle* handle = std::exchange(handle_, nullptr);
  std::shared_ptr<WakeupSink> sink = sink_;
  QThreadPool& pool = teardownPool();
  pool.start([handle, sink, link = renderLink_] { destroyHandle(handle, link); });
}

std::optional<QByteArray> MpvEngine::engineAddress(const QString& url) {
  const auto accepted = [](const QUrl& parsed) {
    // A host with a zone is refused here as on every sign-in form.
    if (!parsed.isValid() || parsed.host().isEmpty() || AddressReading::hasZonedHost(parsed))
      return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"rtp" || scheme == u"udp";
  };
  if (accepted(QUrl(url, QUrl::StrictMode))) return url.toUtf8();
  const QUrl lenient(url, QUrl::TolerantMode);
  if (!accepted(lenient)) return std::nullopt;
  return lenient.toEncoded(QUrl::FullyEncoded);
}

bool MpvEngine::isAcceptedStreamUrl(const QString& url) { return engineAddress(url).has_value(); }

bool MpvEngine::isPlaying() const { return playing_; }
qint64 MpvEngine::positionMs() const { return timePos_ > 0 ? qint64(timePos_ * 1000.0) : 0; }
qint64 MpvEngine::durationMs() const { return duration_ > 0 ? qint64(duration_ * 1000.0) : 0; }

QCoro::Task<void> MpvEngine::open(QString url, RequestHeaders headers,
                                  std::optional<qint64> startMs, bool play) {
  if (!handle_) throw EngineException(QStringLiteral("The media engine has been closed"));
  const std::optional<QByteArray> address = engineAddress(url);
  if (!address) {
    throw EngineException(QString::fromLatin1(kUnsupportedAddressSentence),
                          AddressReading::hasZonedHost(url) ? ErrorKind::zonedAddress
                                                            : ErrorKind::streamAddress);
  }
  setFlag("pause", !play);
  mpv_node result;
  const int error = runCommand(
      handle_, {"loadfile", *address, "replace", fileOptions(headers, startMs)}, &result);
  throwOnError(error, QStringLiteral("The stream could not be opened"));
  currentEntry_ = intValue(result, "playlist_entry_id");
  mpv_free_node_contents(&result);
  // Until the new file starts, what the engine reports belongs to the one it replaces.
  currentStarted_ = false;
  audioOnlyReported_ = false;
  videoParams_ = {};
  tracks_.videoInUse = tracks_.audioInUse = tracks_.subtitleInUse = QStringLiteral("auto");
  co_return;
}

QCoro::Task<void> MpvEngine::play() {
  setFlag("pause", false);
  co_return;
}

QCoro::Task<void> MpvEngine::pause() {
  setFlag("pause", true);
  co_return;
}

QCoro::Task<void> MpvEngine::playOrPause() {
  if (!idle_) setFlag("pause", !paused_);
  co_return;
}

QCoro::Task<void> MpvEngine::seek(qint64 positionMs) {
  if (!handle_) co_return;
  mpv_node result;
  const int error = runCommand(
      handle_,
      {"seek", QByteArray::number(double(std::max<qint64>(positionMs, 0)) / 1000.0, 'f', 3),
       "absolute"},
      &result);
  throwOnError(error, QStringLiteral("Seeking failed"));
  mpv_free_node_contents(&result);
}

QCoro::Task<void> MpvEngine::setRate(double rate) {
  if (handle_) mpv_set_property(handle_, "speed", MPV_FORMAT_DOUBLE, &rate);
  co_return;
}

QCoro::Task<void> MpvEngine::setVolume(double volume) {
  double v = std::clamp(volume, 0.0, 200.0);
  if (handle_) mpv_set_property(handle_, "volume", MPV_FORMAT_DOUBLE, &v);
  co_return;
}

QCoro::Task<void> MpvEngine::setTrack(TrackKind kind, QString id) {
  if (!handle_) co_return;
  const char* property = kind == TrackKind::video   ? "vid"
                         : kind == TrackKind::audio ? "aid"
                                                    : "sid";
  throwOnError(mpv_set_property_string(handle_, property, id.toUtf8().constData()),
               QStringLiteral("The track could not be chosen"));
  QString& inUse = kind == TrackKind::video   ? tracks_.videoInUse
                   : kind == TrackKind::audio ? tracks_.audioInUse
                                              : tracks_.subtitleInUse;
  inUse = id;
  Q_EMIT tracksChanged();
}

QCoro::Task<void> MpvEngine::addSubtitle(QString fileUri, QString title) {
  if (!handle_) co_return;
  const QUrl uri(fileUri);
  if (!uri.isLocalFile())
    throw EngineException(QStringLiteral("Subtitles load from local files only"));
  mpv_node result;
  const int error = runCommand(
      handle_, {"sub-add", uri.toLocalFile().toUtf8(), "select", title.toUtf8()}, &result);
  throwOnError(error, QStringLiteral("The subtitles could not be loaded"));
  mpv_free_node_contents(&result);
  // The added track is selected: it is the one in use now.
  const QString selected = propertyText("sid");
  if (!selected.isEmpty() && selected != tracks_.subtitleInUse) {
    tracks_.subtitleInUse = selected;
    Q_EMIT tracksChanged();
  }
}

QCoro::Task<void> MpvEngine::setProperty(QString name, QString value) {
  if (!handle_) throw EngineException(QStringLiteral("The media engine has been closed"));
  // Every open sets the same options again. Each set waits for the engine's playback thread to
  // take it, so an unchanged value is not sent: a zap then hands over only its address.
  const auto held = optionsSet_.constFind(name);
  if (held != optionsSet_.cend() && *held == value) co_return;
  const QByteArray key = name.toUtf8();
  const int error = mpv_set_property_string(handle_, key.constData(), value.toUtf8().constData());
  if (error < 0) optionsSet_.remove(name);
  throwOnError(error, QStringLiteral("The engine refused %1").arg(name));
  optionsSet_.insert(name, value);
}

QString MpvEngine::propertyText(const char* name) const {
  if (!handle_) return {};
  char* text = mpv_get_property_string(handle_, name);
  if (!text) return {};
  const QString out = QString::fromUtf8(text);
  mpv_free(text);
  return out;
}

QCoro::Task<void> MpvEngine::dispose() {
  if (!handle_) co_return;
  releaseRenderContext();
  co_await teardown();
}

void MpvEngine::releaseRenderContext() {
  std::shared_ptr<RenderLink> link = renderLink_;
  if (!link || link->isFreed()) return;
  // Freed on the drawing thread, soon; the teardown waits for that.
  if (link->releaseOnDrawingThread) {
    link->releaseOnDrawingThread([link] { link->free(); });
  } else {
    link->free();
  }
}

QCoro::Task<void> MpvEngine::teardown() {
  {
    std::lock_guard lock(sink_->mutex);
    sink_->target = nullptr;
  }
  mpv_set_wakeup_callback(handle_, nullptr, nullptr);
  mpv_handle* handle = std::exchange(handle_, nullptr);
  paused_ = pausedForCache_ = playing_ = false;
  idle_ = true;
  timePos_ = duration_ = 0;
  std::shared_ptr<WakeupSink> sink = sink_;
  QFuture<void> done = QtConcurrent::run(
      &teardownPool(), [handle, sink, link = renderLink_] { destroyHandle(handle, link); });
  co_await done;
}

std::unique_ptr<RenderContext> MpvEngine::createRenderContext(const RenderSetup& setup) {
  if (!handle_ || (renderLink_ && !renderLink_->isFreed())) return nullptr;
  auto link = std::make_shared<RenderLink>();
  link->releaseOnDrawingThread = setup.releaseOnDrawingThread;
  auto context = std::make_unique<MpvRenderContext>(link, setup);
  if (!context->create(handle_)) return nullptr;
  renderLink_ = std::move(link);
  return context;
}

void MpvEngine::setFlag(const char* name, bool value) {
  if (!handle_) return;
  int flag = value ? 1 : 0;
  mpv_set_property(handle_, name, MPV_FORMAT_FLAG, &flag);
}

void MpvEngine::drainEvents() {
  sink_->queued = false;
  QPointer<MpvEngine> self(this);
  while (self && handle_) {
    mpv_event* event = mpv_wait_event(handle_, 0);
    if (!event || event->event_id == MPV_EVENT_NONE) break;
    handle(*event);
  }
}

bool isSideComplaint(QByteArrayView module, QStringView text) {
  const qsizetype slash = module.indexOf('/');
  const QByteArrayView head = slash < 0 ? module : module.first(slash);
  // A video output that cannot start at all is reported once more by the player core itself.
  for (const char* side : {"vd", "ad", "ao", "vo", "hwdec", "vaapi", "vdpau", "cuda", "vulkan"}) {
    if (head == side) return true;
  }
  if (module == "ffmpeg/video" || module == "ffmpeg/audio") return true;
  if (module == "ffmpeg" && text.startsWith(u"AVHWDeviceContext")) return true;
  if (module == "cplayer" && text.contains(u"audio device")) return true;
  return false;
}

void MpvEngine::handle(const mpv_event& event) {
  switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
      onProperty(*static_cast<mpv_event_property*>(event.data));
      break;
    case MPV_EVENT_LOG_MESSAGE: {
      const auto* message = static_cast<mpv_event_log_message*>(event.data);
      const QString text = QString::fromUtf8(message->text).trimmed();
      // A stream that no decoder or output can show is caught by the missing picture instead.
      if (isSideComplaint(QByteArrayView(message->prefix), text)) break;
      const bool error = message->log_level <= MPV_LOG_LEVEL_ERROR;
      const bool httpWarning = message->log_level == MPV_LOG_LEVEL_WARN &&
                               text.contains(u"HTTP error", Qt::CaseInsensitive);
      if ((error || httpWarning) && !text.isEmpty()) {
        qCWarning(lcPlayer, "engine [%s]: %s", message->prefix, qUtf8Printable(logSafe(text)));
        Q_EMIT errorText(redactUrlSecrets(text));
      }
      break;
    }
    case MPV_EVENT_START_FILE: {
      const auto* start = static_cast<mpv_event_start_file*>(event.data);
      if (start->playlist_entry_id == currentEntry_) currentStarted_ = true;
      break;
    }
    case MPV_EVENT_VIDEO_RECONFIG:
      checkPicture(false);
      break;
    case MPV_EVENT_PLAYBACK_RESTART:
      checkPicture(true);
      break;
    case MPV_EVENT_END_FILE: {
      const auto* end = static_cast<mpv_event_end_file*>(event.data);
      // A file replaced by a later open reports its end too; only the latest one counts.
      if (end->playlist_entry_id != currentEntry_) break;
      currentStarted_ = false;
      if (end->reason == MPV_END_FILE_REASON_EOF) {
        Q_EMIT completed();
      } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
        const QString text = QString::fromUtf8(mpv_error_string(end->error));
        qCWarning(lcPlayer, "playback ended with an error: %s", qUtf8Printable(text));
        Q_EMIT errorText(text);
        if (handle_) Q_EMIT failed(text);
      }
      break;
    }
    case MPV_EVENT_GET_PROPERTY_REPLY:
      onPictureReply(event.reply_userdata, event.error >= 0 && event.data
                                               ? static_cast<mpv_event_property*>(event.data)
                                               : nullptr);
      break;
    case MPV_EVENT_SHUTDOWN:
      break;
    default:
      break;
  }
}

void MpvEngine::onProperty(const mpv_event_property& property) {
  const QByteArray name(property.name);
  const bool has = property.format != MPV_FORMAT_NONE && property.data;
  if (name == "pause" || name == "idle-active" || name == "paused-for-cache") {
    const bool value = has && *static_cast<int*>(property.data) != 0;
    if (name == "pause") {
      paused_ = value;
    } else if (name == "idle-active") {
      idle_ = has ? value : true;
    } else if (value != pausedForCache_) {
      pausedForCache_ = value;
      Q_EMIT bufferingChanged(value);
    }
    updatePlaying();
  } else if (name == "time-pos") {
    timePos_ = has ? *static_cast<double*>(property.data) : 0;
    Q_EMIT positionChanged(positionMs());
  } else if (name == "duration") {
    const double value = has ? *static_cast<double*>(property.data) : 0;
    if (value == duration_) return;
    duration_ = value;
    Q_EMIT durationChanged(durationMs());
  } else if (name == "video-params") {
    // The file being replaced may still report its picture.
    if (!currentStarted_) return;
    const VideoParams params =
        readVideoParams(has ? static_cast<mpv_node*>(property.data) : nullptr);
    if (params == videoParams_) return;
    videoParams_ = params;
    Q_EMIT videoParamsChanged(params);
  } else if (name == "track-list") {
    tracks_ = readTracks(has ? static_cast<mpv_node*>(property.data) : nullptr, tracks_);
    Q_EMIT tracksChanged();
  } else if (name == "current-ao") {
    // The engine's null output where the app did not ask for it: no sound device opened.
    const bool fellBack = has && qstrcmp(*static_cast<char**>(property.data), "null") == 0 &&
                          optionsSet_.value(QStringLiteral("ao")) != u"null";
    if (!fellBack || soundUnavailableReported_) return;
    soundUnavailableReported_ = true;
    qCWarning(lcPlayer, "no sound device could be opened: playing without sound");
    Q_EMIT soundUnavailable();
  }
}

void MpvEngine::checkPicture(bool started) {
  if (!handle_ || !currentStarted_) return;
  // The observed property only reports a change: a new file whose picture has the old one's size
  // would otherwise never report its picture. Asked without waiting: this thread also draws the
  // picture, and while the engine reconfigures its output it waits for a draw, so a waiting read
  // here stalled both until the engine's time-out (a fifth of a second at each stream change).
  const quint64 tag = (quint64(currentEntry_) << 1) | (started ? 1 : 0);
  mpv_get_property_async(handle_, tag, "video-params", MPV_FORMAT_NODE);
}

void MpvEngine::onPictureReply(quint64 tag, const mpv_event_property* property) {
  // An answer about a file that a later open replaced says nothing about the current one.
  if (!handle_ || !currentStarted_ || qint64(tag >> 1) != currentEntry_) return;
  const bool started = (tag & 1) != 0;
  if (property && property->format == MPV_FORMAT_NODE && property->data) {
    const VideoParams params = readVideoParams(static_cast<mpv_node*>(property->data));
    if (params.width > 0 && params.height > 0 && params != videoParams_) {
      videoParams_ = params;
      Q_EMIT videoParamsChanged(params);
      return;
    }
  }
  if (!started || audioOnlyReported_ || videoParams_.width > 0) return;
  // Without a picture nothing waits for a draw: these reads cannot stall the output.
  if (!propertyText("current-tracks/video/id").isEmpty()) return;
  if (propertyText("current-tracks/audio/id").isEmpty()) return;
  audioOnlyReported_ = true;
  Q_EMIT audioOnlyStarted();
}

void MpvEngine::updatePlaying() {
  const bool playing = !paused_ && !idle_;
  if (playing == playing_) return;
  playing_ = playing;
  Q_EMIT playingChanged(playing);
}

}  // namespace orvane
