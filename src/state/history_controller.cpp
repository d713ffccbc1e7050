/*
 * Holds the watch history shown for the active profile and writes changes through the library
 * store. reread loads every stored entry, and placeEntries picks what to show. Entries are matched
 * to a catalogue only when the adopted matcher's catalogue is the active profile's; adopt takes a
 * placement already computed for one. When a placement needs moves, storePlacement writes them and
 * rereads without placing, so placements do not chain. Saves, removals and clear write first, then
 * reread or empty the list; generation_ lets clear stop earlier saves from republishing.
 */
#include "state/history_controller.h"

#include "core/utils/guarded_task.h"
#include "storage/library_store.h"
#include "storage/profile_store.h"

#include <algorithm>
#include <cstdlib>

namespace orvane {

HistoryController::HistoryController(std::shared_ptr<AppStorage> storage, Clock& clock,
                                     QObject* parent)
    : QObject(parent), storage_(std::move(storage)), clock_(clock), shownFor_(activeId()) {
  // The first read never writes a placement.
  reread(false);
}

std::optional<QString> HistoryController::activeId() const {
  return storage_->profiles().activePlaylistId();
}

void HistoryController::reread(bool place) {
  shownFor_ = activeId();
  const QList<Placed<WatchProgress>> stored = storage_->library().historyEntries();
  // A matcher of another profile's catalogue is ignored. Entries are then shown unplaced, with
  // matched_ false.
  const SavedEntryMatcher* matcher =
      matcher_ && shownFor_ && matcher_->catalog().playlistId == shownFor_ ? matcher_.get()
                                                                           : nullptr;
  Placement<WatchProgress> placement = placeEntries(stored, shownFor_, matcher);
  matched_ = matcher != nullptr;
  shown_ = std::move(placement.shown);
  state_ = entriesOf(shown_);
  if (place && placement.needsWrite() && !placing_)
    fireAndForget(storePlacement(std::move(placement.moves), std::move(placement.vacated)),
                  "history placement");
  Q_EMIT entriesChanged();
}

QCoro::Task<void> HistoryController::storePlacement(QList<Placed<WatchProgress>> moves,
                                                    QStringList vacated) {
  const std::shared_ptr<AppStorage> storage = storage_;
  // While set, further placements are not written, so a second write cannot start before the first
  // is read back.
  placing_ = true;
  try {
    co_await guarded(this, storage->library().placeHistory(std::move(moves), std::move(vacated)));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    placing_ = false;
    throw;
  }
  placing_ = false;
  // Read back without placing again: the next change of catalogue or list places anew.
  reread(false);
}

void HistoryController::adopt(std::shared_ptr<const SavedEntryMatcher> matcher,
                              Placement<WatchProgress> placement, bool current) {
  matcher_ = std::move(matcher);
  const std::optional<QString> active = activeId();
  // A placement that is not current, or belongs to another profile's catalogue, is dropped and the
  // list is read again instead.
  if (!current || active != matcher_->catalog().playlistId) {
    reread();
    return;
  }
  shownFor_ = active;
  matched_ = true;
  shown_ = std::move(placement.shown);
  state_ = entriesOf(shown_);
  if (placement.needsWrite() && !placing_)
    fireAndForget(storePlacement(std::move(placement.moves), std::move(placement.vacated)),
                  "history placement");
  Q_EMIT entriesChanged();
}

void HistoryController::profilesChanged() {
  if (activeId() == shownFor_) return;
  // The throttle speaks of the previous profile's item.
  lastId_.reset();
  lastStateAt_.reset();
  reread();
}

AddressAccount HistoryController::accountFor(const std::optional<QString>& profile) const {
  return accountForProfile(matcher_.get(), accountOf_, profile);
}

QStringList HistoryController::keysOf(const QString& id,
                                      const std::optional<QString>& playlistId) const {
  // Example: for a profile not shown, only its scoped key. For the shown profile, unmatched: the
  // scoped key, the bare id and each shown key of the id. Matched: only the shown keys.
  QStringList keys{profileScopedKey(id, playlistId)};
  if (playlistId != shownFor_) return keys;
  // Matched to the catalogue, the list names each entry's key; an entry there that the list does
  // not show is another row's.
  if (matched_) {
    keys.clear();
  } else if (playlistId && !playlistId->isEmpty()) {
    keys.append(id);  // an older entry of the id, hidden behind the profile's own
  }
  for (const Placed<WatchProgress>& p : shown_)
    if (p.entry.id == id) keys.append(p.key);
  keys.removeDuplicates();
  return keys;
}

bool HistoryController::throttled(const WatchProgress& progress) const {
  // Throttled only when the same item was published less than kThrottleMicros ago and its position
  // moved by less than kThrottlePositionMs.
  return lastId_ == progress.id && lastStateAt_ &&
         lastStateAt_->microsecondsTo(clock_.now()) < kThrottleMicros &&
         std::llabs(progress.positionMs - lastPositionMs_) < kThrottlePositionMs;
}

void HistoryController::notePublished(const WatchProgress& progress) {
  lastStateAt_ = clock_.now();
  lastId_ = progress.id;
  lastPositionMs_ = progress.positionMs;
}

QCoro::Task<void> HistoryController::save(WatchProgress progress) {
  const std::shared_ptr<AppStorage> storage = storage_;
  const int generation = generation_;
  const bool live = progress.type == ContentType::live;
  // A live channel already first in the list is stored, but the list is not read again.
  const bool repeatedLive = live && !state_.isEmpty() && state_.first().id == progress.id &&
                            state_.first().type == ContentType::live;
  // The key is derived from the stream URL with the account of the entry's profile. An empty key
  // is dropped, not stored.
  if (!progress.addressKey && progress.streamUrl)
    progress.addressKey = savedAddressKey(*progress.streamUrl, accountFor(progress.playlistId));
  if (progress.addressKey && progress.addressKey->isEmpty()) progress.addressKey.reset();
  // The item's entry may be stored under another key (its row moved, or another row's entry held
  // its key): it is written there.
  std::optional<QString> at;
  // Only for a matched list of the shown profile; otherwise no key is passed.
  if (matched_ && progress.playlistId && progress.playlistId == shownFor_) {
    for (const Placed<WatchProgress>& p : shown_)
      if (p.entry.id == progress.id && p.entry.playlistId == progress.playlistId) at = p.key;
  }
  co_await guarded(this, storage->library().saveProgress(progress, std::move(at)));
  // A clear that ran during the write raised generation_, so this save does not reread and refill
  // the list.
  if (generation_ != generation || repeatedLive) co_return;
  if (!live) {
    // A title the list does not show (removed, then put back by undo) is always published.
    const bool listed = std::any_of(state_.cbegin(), state_.cend(),
                                    [&](const WatchProgress& e) { return e.id == progress.id; });
    // Repeated saves of a listed title inside the throttle window publish once. The entries are
    // still stored each time.
    if (listed && throttled(progress)) co_return;
    notePublished(progress);
  }
  reread();
}

QCoro::Task<void> HistoryController::remove(QString id) {
  return removeOf(std::move(id), activeId());
}

QCoro::Task<void> HistoryController::removeOf(QString id, std::optional<QString> playlistId) {
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await guarded(this, storage->library().deleteProgressMany(keysOf(id, playlistId)));
  reread();
}

QCoro::Task<void> HistoryController::removeMany(QStringList ids) {
  if (ids.isEmpty()) co_return;
  const std::optional<QString> active = activeId();
  QStringList keys;
  for (const QString& id : std::as_const(ids)) keys += keysOf(id, active);
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await guarded(this, storage->library().deleteProgressMany(std::move(keys)));
  reread();
}

QCoro::Task<void> HistoryController::clear() {
  const std::shared_ptr<AppStorage> storage = storage_;
  // Raised before the write, so a save already in flight skips its reread.
  ++generation_;
  const std::optional<QString> active = activeId();
  // With no active profile the whole history is cleared.
  if (!active || active->isEmpty()) {
    co_await guarded(this, storage->library().clearHistory());
  } else {
    // What the list shows, and the profile's own entries it does not (of items gone).
    QStringList keys;
    for (const Placed<WatchProgress>& p : shown_) keys.append(p.key);
    // The profile's stored entries that the list does not show go as well.
    for (const Placed<WatchProgress>& p : storage->library().historyEntries())
      if (p.entry.playlistId == active) keys.append(p.key);
    keys.removeDuplicates();
    co_await guarded(this, storage->library().clearHistoryOf(std::move(keys)));
  }
  // Emptied without a reread, so nothing of the cleared keys is shown again.
  shown_.clear();
  state_.clear();
  Q_EMIT entriesChanged();
}

QCoro::Task<void> HistoryController::clearLive() {
  QStringList ids;
  // Taken from the shown list. removeMany expands each id into its stored keys via keysOf.
  for (const WatchProgress& entry : state_) {
    if (entry.type == ContentType::live) ids.append(entry.id);
  }
  co_await removeMany(std::move(ids));
}

}  // namespace orvane
