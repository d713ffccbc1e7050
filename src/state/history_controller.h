#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "storage/app_storage.h"
#include "core/utils/clock.h"
#include "models/watch_progress.h"

namespace orvane {

// The viewing history, newest first. Progress saves arrive repeatedly during playback: every save
// is written, but the list is read back and republished at most once per 20 s for the same item
// unless its position moved by 15 s or more, and never for the live channel already first. A save
// of an item the list does not hold is always published.
class HistoryController : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kThrottleMicros = 20'000'000;
  static constexpr qint64 kThrottlePositionMs = 15'000;

  explicit HistoryController(std::shared_ptr<AppStorage> storage, Clock& clock = Clock::system(),
                             QObject* parent = nullptr);

  const QList<WatchProgress>& state() const { return state_; }

  QCoro::Task<void> save(WatchProgress progress);
  QCoro::Task<void> remove(QString id);
  // The entry of `id` watched under `playlistId` (and an unowned one of that id).
  QCoro::Task<void> removeOf(QString id, std::optional<QString> playlistId);
  // One batch and one flush; no ids does nothing.
  QCoro::Task<void> removeMany(QStringList ids);
  // Empties the history; a save still writing when this runs does not bring the old list back.
  QCoro::Task<void> clear();
  QCoro::Task<void> clearLive();

  // The active profile may have changed: the list is read again for it when it did.
  void profilesChanged();

 Q_SIGNALS:
  void entriesChanged();

 private:
  // A save of the item last published, within 20 s and 15 s of play of it.
  bool throttled(const WatchProgress& progress) const;
  void notePublished(const WatchProgress& progress);
  void reread();
  std::optional<QString> activeId() const;
  // The keys an entry of `id` may be stored under for the profile.
  static QStringList keysOf(const QString& id, const std::optional<QString>& playlistId);

  std::shared_ptr<AppStorage> storage_;
  Clock& clock_;
  std::optional<QString> shownFor_;  // the profile the list was read for
  QList<WatchProgress> state_;
  int generation_ = 0;
  std::optional<DateTime> lastStateAt_;
  std::optional<QString> lastId_;
  qint64 lastPositionMs_ = -1;
};

}  // namespace orvane
