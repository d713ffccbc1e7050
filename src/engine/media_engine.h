#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "engine/render_context.h"

namespace orvane {

// HTTP request headers of one stream, in sending order.
using RequestHeaders = QList<QPair<QString, QString>>;

// Size of the picture the engine decodes; 0 where it does not know (yet).
struct VideoParams {
  int width = 0;
  int height = 0;
  int displayWidth = 0;  // after the stream's pixel aspect
  int displayHeight = 0;

  bool operator==(const VideoParams&) const = default;
};

enum class TrackKind { video, audio, subtitle };

// One selectable track. The ids "auto" and "no" are the engine's automatic and off choices.
struct MediaTrack {
  QString id;
  QString title;
  QString language;
  int width = 0;  // video only
  int height = 0;
  qint64 bitrate = 0;  // bits per second, video only; 0 when unknown

  bool operator==(const MediaTrack&) const = default;
};

struct MediaTracks {
  QList<MediaTrack> video;
  QList<MediaTrack> audio;
  QList<MediaTrack> subtitle;
  // The id of the track of each kind in use ("auto" when the engine chooses, "no" when off).
  QString videoInUse = QStringLiteral("auto");
  QString audioInUse = QStringLiteral("auto");
  QString subtitleInUse = QStringLiteral("auto");

  bool operator==(const MediaTracks&) const = default;
};

// A media engine: opens one stream at a time and reports what it does through its signals.
// All calls and signals belong to the UI thread. Commands complete once the engine has taken
// them; what becomes of a stream (first picture, failure, end) arrives later on the signals.
// Error texts are the engine's own words; they may carry a stream address (use
// redactUrlSecrets before showing or logging one).
class MediaEngine : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual bool isPlaying() const = 0;
  virtual bool isBuffering() const = 0;
  virtual qint64 positionMs() const = 0;  // 0 without a stream
  virtual qint64 durationMs() const = 0;  // 0 while unknown
  virtual VideoParams videoParams() const = 0;
  virtual MediaTracks tracks() const = 0;

  // Replaces what plays with `url`, sending `headers`, from `startMs` when given, paused unless
  // `play`. Fails (EngineException) for an address the engine does not accept or a command it
  // refuses.
  virtual QCoro::Task<void> open(QString url, RequestHeaders headers, std::optional<qint64> startMs,
                                 bool play) = 0;
  virtual QCoro::Task<void> play() = 0;
  virtual QCoro::Task<void> pause() = 0;
  virtual QCoro::Task<void> playOrPause() = 0;
  virtual QCoro::Task<void> seek(qint64 positionMs) = 0;
  virtual QCoro::Task<void> setRate(double rate) = 0;
  // 0 to 200, 100 being the stream's own level.
  virtual QCoro::Task<void> setVolume(double volume) = 0;
  virtual QCoro::Task<void> setTrack(TrackKind kind, QString id) = 0;
  // Adds and selects a subtitle track from a local file the viewer chose.
  virtual QCoro::Task<void> addSubtitle(QString fileUri, QString title) = 0;
  // One engine option as text; fails (EngineException) when the engine refuses it. For options
  // that only the app changes: a value equal to the one the engine last took here need not be
  // sent again.
  virtual QCoro::Task<void> setProperty(QString name, QString value) = 0;
  // Stops and lets go of the engine without blocking the caller; afterwards commands do nothing
  // and no signal comes. Free every render context first.
  virtual QCoro::Task<void> dispose() = 0;

  // A render context for the picture, or none when the engine draws nothing (the scripted engine
  // of tests) or one exists already: an engine has at most one at a time.
  virtual std::unique_ptr<RenderContext> createRenderContext(const RenderSetup& setup) = 0;

 Q_SIGNALS:
  void playingChanged(bool playing);
  void bufferingChanged(bool buffering);
  void positionChanged(qint64 positionMs);
  void durationChanged(qint64 durationMs);
  void videoParamsChanged(orvane::VideoParams params);
  // The stream played to its end.
  void completed();
  // The stream stopped on a failure (after errorText told why, or with `text`): nothing plays.
  void failed(QString text);
  // The stream plays sound and has no picture to show (a radio channel): it has started.
  void audioOnlyStarted();
  // No sound device could be opened: streams play on without sound. Once per engine.
  void soundUnavailable();
  void errorText(QString text);
  void tracksChanged();
};

}  // namespace orvane
