#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/utils/clock.h"
#include "models/catalog_snapshot.h"
#include "models/watch_progress.h"
#include "state/saved_placement.h"
#include "storage/app_storage.h"

namespace orvane {

// The viewing history the active profile is offered, newest first: once its catalogue is known,
// each entry as it names its item there now (placeEntries; entries that moved are stored again
// that way, older entries without a profile are claimed by it), else as stored. Progress saves
// arrive repeatedly during playback: every save is written, but the list is read back and
// republished at most once per 20 s for the same item unless its position moved by 15 s or more,
// and never for the live channel already first. A save of an item the list does not hold is always
// published.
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
  // Empties the active profile's history: its own entries and the older ones offered to it;
  // other profiles' stay. A save still writing when this runs does not bring the old list back.
  QCoro::Task<void> clear();
  QCoro::Task<void> clearLive();

  // The active profile may have changed: the list is read again for it when it did.
  void profilesChanged();
  // Where the profiles' accounts are read: new entries keep their address key without them.
  void setAccountLookup(AccountLookup lookup) { accountOf_ = std::move(lookup); }
  // A placement of the list made off the UI thread (placeSavedLists), as
  // SavedListController::adopt takes it.
  void adopt(std::shared_ptr<const SavedEntryMatcher> matcher, Placement<WatchProgress> placement,
             bool current);

 Q_SIGNALS:
  void entriesChanged();

 private:
  // A save of the item last published, within 20 s and 15 s of play of it.
  bool throttled(const WatchProgress& progress) const;
  void notePublished(const WatchProgress& progress);
  // Reads the list again; `place` stores what the placement moved.
  void reread(bool place = true);
  QCoro::Task<void> storePlacement(QList<Placed<WatchProgress>> moves, QStringList vacated);
  std::optional<QString> activeId() const;
  // The account of the profile's addresses: the catalogue's while it is that profile's.
  AddressAccount accountFor(const std::optional<QString>& profile) const;
  // The keys the entries of `id` are stored under for the profile: what the list shows of the
  // active one, else its own key.
  QStringList keysOf(const QString& id, const std::optional<QString>& playlistId) const;

  std::shared_ptr<AppStorage> storage_;
  Clock& clock_;
  std::optional<QString> shownFor_;  // the profile the list was read for
  std::shared_ptr<const SavedEntryMatcher> matcher_;
  AccountLookup accountOf_;
  QList<Placed<WatchProgress>> shown_;
  QList<WatchProgress> state_;
  bool placing_ = false;
  bool matched_ = false;  // the list was matched to the active profile's catalogue
  int generation_ = 0;
  std::optional<DateTime> lastStateAt_;
  std::optional<QString> lastId_;
  qint64 lastPositionMs_ = -1;
};

}  // namespace orvane
