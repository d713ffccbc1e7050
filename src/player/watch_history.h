#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

#include "core/utils/clock.h"
#include "models/media_item.h"
#include "models/watch_progress.h"

namespace orvane {

class HistoryController;

// The watch rules and the one writer of history entries: when progress is worth saving, when an
// item counts as watched to its end (then it leaves the history), what an entry holds, and the
// live channels the viewer watched. The player, the playback session and the live page write
// through it. Failures of a history that is gone are swallowed; others reach the caller. All on
// the UI thread.
class WatchHistory : public QObject {
  Q_OBJECT
 public:
  // When a save happens: while playing (the periodic, pause and channel-change saves) or when the
  // viewer closes what plays.
  enum class Moment { playing, closing };

  // What plays, as the history records it.
  struct Watched {
    MediaItem item;
    QString title;
    // The address that plays (else the item's), and the container chosen for it (else the
    // item's).
    std::optional<QString> streamUrl;
    std::optional<QString> containerExtension;
    // The profile it plays from: the entry is that profile's, whichever is active when it is
    // written (a closing save may run after another profile was made active).
    std::optional<QString> profileId = std::nullopt;
  };

  // Below these positions nothing is saved: a glance while playing, a start while closing.
  static constexpr qint64 kLeastWhilePlayingMs = 20'000;
  static constexpr qint64 kLeastWhenClosingMs = 2'000;
  // A resume beyond the first value that the engine has not reached yet (position below the
  // second) must not be overwritten by the early position.
  static constexpr qint64 kResumeGuardMs = 15'000;
  static constexpr qint64 kUnreachedMs = 10'000;
  // From this share on, a history entry is watched again from the start.
  static constexpr double kRewatchFraction = 0.95;
  // A live channel written again this soon (the page that opened it, then the player) is written
  // once.
  static constexpr std::chrono::seconds kLiveRepeat{10};

  WatchHistory(HistoryController& history, Clock& clock, QObject* parent = nullptr);

  static bool finished(qint64 positionMs, qint64 durationMs);
  static bool worthSaving(qint64 positionMs, Moment moment);
  // A resume asked for at `requestedStartMs` not reached at `positionMs`.
  static bool resumeUnreached(std::optional<qint64> requestedStartMs, qint64 positionMs);
  // Where a history entry resumes: none when it is watched nearly to its end.
  static std::optional<qint64> resumePointOf(const WatchProgress& entry);

  // The entry of `watched` at a position (0 for a live channel), stamped now.
  WatchProgress entryFor(const Watched& watched, qint64 positionMs, qint64 durationMs) const;

  // An on-demand item's progress: nothing below the moment's least position, the entry gone once
  // finished, else the entry saved. Nothing for a live item.
  QCoro::Task<void> saveProgress(Watched watched, qint64 positionMs, qint64 durationMs,
                                 Moment moment);
  // A live channel the viewer watches.
  QCoro::Task<void> rememberLive(Watched watched);

 private:
  QPointer<HistoryController> history_;
  Clock& clock_;
  std::optional<QString> lastLiveId_;
  std::chrono::microseconds lastLiveAt_{0};
};

}  // namespace orvane
