#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <QCoroTask>

#include <memory>

#include "core/utils/l10n.h"
#include "engine/media_engine.h"

namespace orvane {

// Makes and tunes media engines: the fixed configuration, the buffer sizes of the buffer profile
// setting, the property tables of live and on-demand streams, the engine volume, and the
// viewer's words for engine errors. Used by the playback session and by every multiview tile.
class PlayerSession {
 public:
  using PropertyTable = QList<QPair<QString, QString>>;

  // A new engine with the fixed configuration and the profile's demuxer cache limit. Fails
  // (EngineException) when the engine cannot be made.
  static std::unique_ptr<MediaEngine> createPlayer(
      const QString& bufferProfile = QStringLiteral("normal"));
  // "low" 16 MiB, "high" 128 MiB, anything else 64 MiB (exact, case-sensitive comparison).
  static qint64 bufferBytesFor(const QString& profile);
  // Prepares the process for engines, once.
  static void ensureEngineInitialized();

  // The properties configureNative sets, in order.
  static PropertyTable nativeProperties(bool live, bool softDecode, const QString& bufferProfile);
  // Sets them one after another; the first one the engine refuses ends the call quietly.
  static QCoro::Task<void> configureNative(MediaEngine& player, bool live, bool softDecode = false,
                                           QString bufferProfile = QStringLiteral("normal"));

  // Engine volume 0..200 of the volume slider (0..100) and the audio boost percent.
  static double effectiveVolume(int boostPercent, double volume);
  // The viewer's words for an engine error text: the text of its kind (EngineError), never the
  // engine's own sentence.
  static QString friendlyError(const QString& text, const L10n& l10n);
};

}  // namespace orvane
