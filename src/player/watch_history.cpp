/*
 * Applies the watch rules and writes the history entries. The static tests decide the thresholds
 * on their own. saveProgress skips live items, positions too small for the moment and a history
 * that is gone; it removes a finished item's entry and saves any other through entryFor.
 * rememberLive writes a live channel at most once per kLiveRepeat for the same id.
 */
#include "player/watch_history.h"

#include "data/player/playback_urls.h"
#include "state/history_controller.h"

namespace orvane {

WatchHistory::WatchHistory(HistoryController& history, Clock& clock, QObject* parent)
    : QObject(parent), history_(&history), clock_(clock) {}

// A zero or negative duration is never finished, and this check also keeps the division from
// running on zero.
bool WatchHistory::finished(qint64 positionMs, qint64 durationMs) {
  return durationMs > 0 &&
         double(positionMs) / double(durationMs) >= WatchProgress::kFinishedFraction;
}

// Example: 15,000 ms is worth saving when closing (at least 2,000) but not while playing (below
// 20,000).
bool WatchHistory::worthSaving(qint64 positionMs, Moment moment) {
  return positionMs >= (moment == Moment::closing ? kLeastWhenClosingMs : kLeastWhilePlayingMs);
}

// Example: a resume asked at 30,000 with the position at 5,000 is unreached; one asked at 12,000
// never is, since it is not beyond 15,000.
bool WatchHistory::resumeUnreached(std::optional<qint64> requestedStartMs, qint64 positionMs) {
  return requestedStartMs && *requestedStartMs > kResumeGuardMs && positionMs < kUnreachedMs;
}

std::optional<qint64> WatchHistory::resumePointOf(const WatchProgress& entry) {
  // An entry whose fraction() is 0.95 or more gives no resume point, so it plays from the start.
  if (entry.fraction() >= kRewatchFraction) return std::nullopt;
  return entry.positionMs;
}

WatchProgress WatchHistory::entryFor(const Watched& watched, qint64 positionMs,
                                     qint64 durationMs) const {
  const MediaItem& item = watched.item;
  WatchProgress entry;
  entry.id = item.id;
  entry.type = item.type;
  entry.title = watched.title;
  entry.positionMs = positionMs;
  // A negative duration is stored as 0.
  entry.durationMs = durationMs > 0 ? durationMs : 0;
  entry.updatedAt = clock_.now();
  // The cover is preferred, then the logo, else an empty string.
  entry.imageUrl = item.cover ? item.cover : item.logo ? item.logo : QString();
  // A relay address carries the session token: it never goes into the history.
  entry.streamUrl = watched.streamUrl && !PlaybackUrls::isProxied(*watched.streamUrl)
                        ? watched.streamUrl
                        : std::optional<QString>(item.streamUrl);
  entry.streamId = item.streamId;
  entry.categoryId = item.categoryId;
  entry.playlistId = watched.profileId;
  // The container chosen for the address wins over the item's.
  entry.containerExtension = watched.containerExtension
                                 ? watched.containerExtension
                                 : std::optional<QString>(item.containerExtension);
  return entry;
}

QCoro::Task<void> WatchHistory::saveProgress(Watched watched, qint64 positionMs, qint64 durationMs,
                                             Moment moment) {
  if (watched.item.type == ContentType::live || !worthSaving(positionMs, moment) || !history_)
    co_return;
  // history_ can turn null when its controller goes, so it is checked above before it is
  // dereferenced here.
  HistoryController& history = *history_;
  if (finished(positionMs, durationMs)) {
    // Watched to the end: an older entry must not stay behind.
    QCoro::Task<void> removing = history.removeOf(watched.item.id, watched.profileId);
    co_await std::move(removing);
    co_return;
  }
  const WatchProgress entry = entryFor(watched, positionMs, durationMs);
  QCoro::Task<void> saving = history.save(entry);
  co_await std::move(saving);
}

QCoro::Task<void> WatchHistory::rememberLive(Watched watched) {
  if (watched.item.type != ContentType::live || !history_) co_return;
  const std::chrono::microseconds now = clock_.steadyNow();
  // Example: the same id at 0 s and again at 7 s is skipped; at 12 s it is written. A different id
  // is always written and becomes the one remembered.
  if (lastLiveId_ == watched.item.id && now - lastLiveAt_ < kLiveRepeat) co_return;
  // The id and time are stamped before the save, so a save that throws still counts for the repeat
  // window.
  lastLiveId_ = watched.item.id;
  lastLiveAt_ = now;
  const WatchProgress entry = entryFor(watched, 0, 0);
  try {
    QCoro::Task<void> saving = history_->save(entry);
    co_await std::move(saving);
  } catch (...) {
    // A history that went meanwhile takes no entry.
  }
}

}  // namespace orvane
