#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/media_engine.h"

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;
struct mpv_event_property;

namespace orvane {

// Protocols a stream, and the playlists and segments it names, may use. Neither "file" nor
// "data": a remote manifest could otherwise make the engine read local files.
inline constexpr const char* kProtocolWhitelist =
    "protocol_whitelist=[udp,rtp,tcp,tls,http,https,crypto]";

// Whether an engine log line is a side complaint that stops nothing: a hardware decoder tried
// before the software one, an audio or video output that another one replaces, a missing sound
// device. `module` is the engine's module name ("vd", "ffmpeg/video", "ao/alsa", ...).
bool isSideComplaint(QByteArrayView module, QStringView text);

// The media engine on libmpv. Made only through PlayerSession::createPlayer, which sets the
// fixed configuration (no window of its own, no scripts, no config files, no input handling,
// the network protocol whitelist). Events reach the UI thread as a queued drain of the event
// queue; teardown runs on a worker thread, as it may wait for a stalled network read.
class MpvEngine final : public MediaEngine {
  Q_OBJECT
 public:
  // Throws EngineException when libmpv cannot be made or initialised.
  static std::unique_ptr<MpvEngine> create(qint64 demuxerMaxBytes);
  ~MpvEngine() override;

  // Only http, https, rtp and udp addresses with a host reach the engine: playlist data is
  // outside input, and other schemes would read local files or run engine-internal sources.
  static bool isAcceptedStreamUrl(const QString& url);
  // The address as the engine gets it, or none when it is not accepted. Playlists carry blanks,
  // braces, quotes and bars in paths: such an address is read leniently and percent-encoded;
  // one that is already well-formed goes as it is.
  static std::optional<QByteArray> engineAddress(const QString& url);

  bool isPlaying() const override;
  bool isBuffering() const override { return pausedForCache_; }
  qint64 positionMs() const override;
  qint64 durationMs() const override;
  VideoParams videoParams() const override { return videoParams_; }
  MediaTracks tracks() const override { return tracks_; }

  QCoro::Task<void> open(QString url, RequestHeaders headers, std::optional<qint64> startMs,
                         bool play) override;
  QCoro::Task<void> play() override;
  QCoro::Task<void> pause() override;
  QCoro::Task<void> playOrPause() override;
  QCoro::Task<void> seek(qint64 positionMs) override;
  QCoro::Task<void> setRate(double rate) override;
  QCoro::Task<void> setVolume(double volume) override;
  QCoro::Task<void> setTrack(TrackKind kind, QString id) override;
  QCoro::Task<void> addSubtitle(QString fileUri, QString title) override;
  QCoro::Task<void> setProperty(QString name, QString value) override;
  QCoro::Task<void> dispose() override;
  std::unique_ptr<RenderContext> createRenderContext(const RenderSetup& setup) override;

  // A property's value as libmpv prints it; empty when it has none. For checks and diagnostics.
  QString propertyText(const char* name) const;

  struct WakeupSink;
  // Shared by the engine and its render context, which lives on a drawing thread: the context is
  // used and freed there alone, and the engine's teardown waits for the free.
  struct RenderLink {
    mpv_render_context* ctx = nullptr;  // the drawing thread's alone
    std::function<void(const std::function<void()>&)> releaseOnDrawingThread;
    std::mutex mutex;
    std::condition_variable changed;
    bool freed = false;

    void free();  // on the drawing thread
    bool waitFreed(std::chrono::milliseconds limit);
    bool isFreed();
  };

 private:
  explicit MpvEngine(mpv_handle* handle);

  // Queued by libmpv's wakeup callback: handles every waiting event.
  Q_INVOKABLE void drainEvents();
  void handle(const mpv_event& event);
  void onProperty(const mpv_event_property& property);
  void updatePlaying();
  // Reports the current file's picture size (and, with none, its start as sound only) once the
  // file has started; a new file's picture counts even when it has the old one's size.
  void checkPicture(bool started);
  // The answer to checkPicture's read; none when the engine had no value.
  void onPictureReply(quint64 tag, const mpv_event_property* property);
  void setFlag(const char* name, bool value);
  // Hands the handle to a worker that destroys it; returns when the worker has finished.
  QCoro::Task<void> teardown();
  // The engine goes before its render context: asks the drawing thread to free it.
  void releaseRenderContext();

  mpv_handle* handle_ = nullptr;
  std::shared_ptr<WakeupSink> sink_;
  // The render context made last (it lives on its drawing thread).
  std::shared_ptr<RenderLink> renderLink_;
  qint64 currentEntry_ = -1;  // playlist entry of the latest open
  bool currentStarted_ = false;  // the engine began loading it (older files' events come first)
  bool audioOnlyReported_ = false;
  bool soundUnavailableReported_ = false;

  bool paused_ = false;
  bool idle_ = true;
  bool pausedForCache_ = false;
  bool playing_ = false;
  double timePos_ = 0;
  double duration_ = 0;
  VideoParams videoParams_;
  MediaTracks tracks_;
  // What setProperty last gave the engine, by name: options that only the app changes.
  QHash<QString, QString> optionsSet_;
};

}  // namespace orvane
