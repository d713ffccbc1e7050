#pragma once

#include <QStringList>

#include <coroutine>
#include <functional>
#include <vector>

#include "engine/engine_exception.h"
#include "engine/media_engine.h"

namespace orvane::testing {

// Holds the coroutines that wait on it until the test lets them go.
class Gate {
 public:
  void close() { closed_ = true; }
  void open() {
    closed_ = false;
    // The handles are moved out before any is resumed, so that a resumed coroutine which closes
    // the gate and waits again joins a new list rather than the vector this loop is walking.
    std::vector<std::coroutine_handle<>> waiting = std::move(waiting_);
    for (auto h : waiting) h.resume();
  }
  bool closed() const { return closed_; }
  bool hasWaiters() const { return !waiting_.empty(); }
  auto wait() {
    struct Awaiter {
      Gate* gate;
      // A gate that is not closed does not suspend at all and stores no handle, so with all gates
      // left open every command runs straight through.
      bool await_ready() const noexcept { return !gate->closed_; }
      void await_suspend(std::coroutine_handle<> h) { gate->waiting_.push_back(h); }
      void await_resume() const noexcept {}
    };
    return Awaiter{this};
  }

 private:
  bool closed_ = false;
  std::vector<std::coroutine_handle<>> waiting_;
};

// A scripted engine: records what it is told, reports what the test makes it report, and can
// hold or fail commands. Playing follows play and pause at once.
class FakeMediaEngine : public MediaEngine {
 public:
  struct Open {
    QString url;
    RequestHeaders headers;
    std::optional<qint64> startMs;
    bool play = false;
  };

  // ---- what it was told
  QList<QPair<QString, QString>> properties;
  QList<Open> opens;
  QStringList calls;  // "play", "pause", "seek 1234", "rate 1.5", "volume 100"
  bool disposed = false;

  // ---- scripts
  QStringList refusedProperties;
  std::function<bool(const QString& url)> failOpen;
  Gate openGate;  // opens wait here (only those `holdOpen` picks, when set)
  std::function<bool(const QString& url)> holdOpen;
  Gate pauseGate;  // pauses wait here
  Gate propertyGate;
  // Where an open with a start position, and a seek, land instead of their target, when set.
  std::optional<qint64> openLandsAt;
  std::function<qint64(qint64 target)> seekLandsAt;
  // The tracks it reports; a chosen track becomes the one in use.
  MediaTracks scriptedTracks;

  // ---- the test drives these
  void setPosition(qint64 ms) {
    position_ = ms;
    Q_EMIT positionChanged(ms);
  }
  void setDuration(qint64 ms) {
    duration_ = ms;
    Q_EMIT durationChanged(ms);
  }
  void setPlayingState(bool playing) {
    // Emits only on a real change, so a spy counts transitions: two opens with play true emit
    // playingChanged once.
    if (playing == playing_) return;
    playing_ = playing;
    Q_EMIT playingChanged(playing);
  }
  void setBufferingState(bool buffering) {
    buffering_ = buffering;
    Q_EMIT bufferingChanged(buffering);
  }
  void showPicture(int width = 1280, int height = 720) {
    // The display size equals the picture size. For example, showPicture() reports 1280x720 twice.
    params_ = {width, height, width, height};
    Q_EMIT videoParamsChanged(params_);
  }
  void fail(const QString& text) { Q_EMIT errorText(text); }
  // The stream stops on a failure after it started.
  void stopOnFailure(const QString& text) {
    Q_EMIT errorText(text);
    Q_EMIT failed(text);
  }
  void startSoundOnly() { Q_EMIT audioOnlyStarted(); }
  void finish() { Q_EMIT completed(); }
  QString lastUrl() const { return opens.isEmpty() ? QString() : opens.last().url; }
  QStringList openedUrls() const {
    QStringList out;
    for (const Open& o : opens) out << o.url;
    return out;
  }
  // The last value set under the name wins, since properties keeps every set in order. The result
  // is an empty string if the name was never set.
  QString property(const QString& name) const {
    QString value;
    for (const auto& [n, v] : properties)
      if (n == name) value = v;
    return value;
  }

  // ---- MediaEngine
  bool isPlaying() const override { return playing_; }
  bool isBuffering() const override { return buffering_; }
  qint64 positionMs() const override { return position_; }
  qint64 durationMs() const override { return duration_; }
  VideoParams videoParams() const override { return params_; }
  MediaTracks tracks() const override { return scriptedTracks; }

  QCoro::Task<void> open(QString url, RequestHeaders headers, std::optional<qint64> startMs,
                         bool play) override {
    // With holdOpen unset, every open awaits openGate. With it set, only the URLs it returns true
    // for wait. Because the gate starts open, an open is held only after the test has closed it.
    if (!holdOpen || holdOpen(url)) co_await openGate.wait();
    // The check comes after the gate, so a held open can be released and then fail. A failed open
    // appends nothing to opens and leaves position and playing state alone.
    if (failOpen && failOpen(url)) throw EngineException(QStringLiteral("Could not open"));
    opens.append({url, headers, startMs, play});
    // Clears the picture as a new stream has none yet, until the test calls showPicture.
    params_ = {};
    // With startMs 60000 and openLandsAt 58000 the position becomes 58000. Without startMs it is
    // 0, whatever openLandsAt holds.
    position_ = startMs ? openLandsAt.value_or(*startMs) : 0;
    setPlayingState(play);
  }
  QCoro::Task<void> play() override {
    calls << QStringLiteral("play");
    setPlayingState(true);
    co_return;
  }
  QCoro::Task<void> pause() override {
    calls << QStringLiteral("pause");
    // "pause" is recorded before the wait, so a held pause already shows in calls while isPlaying
    // still reports true.
    co_await pauseGate.wait();
    setPlayingState(false);
  }
  QCoro::Task<void> playOrPause() override {
    // Chooses by the state when the call starts. A held pause therefore leaves a second
    // playOrPause choosing pause again.
    if (playing_) {
      co_await pause();
    } else {
      co_await play();
    }
  }
  QCoro::Task<void> seek(qint64 ms) override {
    calls << QStringLiteral("seek %1").arg(ms);
    setPosition(seekLandsAt ? seekLandsAt(ms) : ms);
    co_return;
  }
  QCoro::Task<void> setRate(double rate) override {
    calls << QStringLiteral("rate %1").arg(rate);
    co_return;
  }
  QCoro::Task<void> setVolume(double volume) override {
    calls << QStringLiteral("volume %1").arg(volume);
    co_return;
  }
  QCoro::Task<void> setTrack(TrackKind kind, QString id) override {
    // For example, setTrack(TrackKind::audio, "2") records "aid 2" and makes audioInUse "2". Any
    // kind other than video or audio counts as a subtitle.
    const char* name = kind == TrackKind::video ? "vid" : kind == TrackKind::audio ? "aid" : "sid";
    calls << QStringLiteral("%1 %2").arg(QLatin1String(name), id);
    QString& inUse = kind == TrackKind::video   ? scriptedTracks.videoInUse
                     : kind == TrackKind::audio ? scriptedTracks.audioInUse
                                                : scriptedTracks.subtitleInUse;
    inUse = id;
    co_return;
  }
  QCoro::Task<void> addSubtitle(QString uri, QString title) override {
    calls << QStringLiteral("sub-add %1 %2").arg(uri, title);
    co_return;
  }
  QCoro::Task<void> setProperty(QString name, QString value) override {
    // The refusal is checked only after the gate lets the call through. A refused name is not
    // appended, so property() keeps the earlier value.
    co_await propertyGate.wait();
    if (refusedProperties.contains(name)) throw EngineException(QStringLiteral("refused"));
    properties.append({name, value});
  }
  QCoro::Task<void> dispose() override {
    disposed = true;
    co_return;
  }
  std::unique_ptr<RenderContext> createRenderContext(const RenderSetup&) override {
    return nullptr;
  }

 private:
  bool playing_ = false;
  bool buffering_ = false;
  qint64 position_ = 0;
  qint64 duration_ = 0;
  VideoParams params_;
};

}  // namespace orvane::testing
