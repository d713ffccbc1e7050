/*
 * Holds the shown entries of one saved list, favourites or watchlist, for the active playlist.
 * read places the stored entries through placeEntries, using a matcher only when it was built for
 * the shown playlist, and may start storePlacement to write the moves back. adopt takes a matcher
 * and a placement computed elsewhere. Writes go through writeThenReread or storePlacement, which
 * re-read state_ and emit entriesChanged. placing_ stops a second placement write from starting
 * while one runs.
 */
#include "state/saved_list_controller.h"

#include <algorithm>

#include "core/utils/guarded_task.h"
#include "storage/library_store.h"
#include "storage/profile_store.h"

namespace orvane {

SavedListController::SavedListController(SavedList list, std::shared_ptr<AppStorage> storage,
                                         Clock& clock, QObject* parent)
    : QObject(parent),
      list_(list),
      storage_(std::move(storage)),
      clock_(clock),
      state_(read(false)) {}

QList<Placed<FavoriteEntry>> SavedListController::stored() const {
  return list_ == SavedList::favorites ? storage_->library().favoriteEntries()
                                       : storage_->library().watchlistEntries();
}

const SavedEntryMatcher* SavedListController::matcherNow() const {
  // A matcher counts only when it was built for the playlist now shown; after a profile switch,
  // read works without one until adopt brings a new one.
  return matcher_ && shownFor_ && matcher_->catalog().playlistId == shownFor_ ? matcher_.get()
                                                                              : nullptr;
}

QList<FavoriteEntry> SavedListController::read(bool place) {
  shownFor_ = storage_->profiles().activePlaylistId();
  const QList<Placed<FavoriteEntry>> all = stored();
  const SavedEntryMatcher* matcher = matcherNow();
  Placement<FavoriteEntry> placement = placeEntries(all, shownFor_, matcher);
  // Records whether this read used a matcher; toggleEntry relies on it to choose between toggling
  // by entry and removing shown keys.
  matched_ = matcher != nullptr;
  shown_ = std::move(placement.shown);
  // Skipped while a placement write is running; after it ends, the following read of a changed
  // catalogue or list places again.
  if (place && placement.needsWrite() && !placing_)
    fireAndForget(storePlacement(std::move(placement.moves), std::move(placement.vacated)),
                  "saved list placement");
  return entriesOf(shown_);
}

QCoro::Task<void> SavedListController::storePlacement(QList<Placed<FavoriteEntry>> moves,
                                                      QStringList vacated) {
  const std::shared_ptr<AppStorage> storage = storage_;
  QCoro::Task<void> write =
      list_ == SavedList::favorites
          ? storage->library().placeFavorites(std::move(moves), std::move(vacated))
          : storage->library().placeWatchlist(std::move(moves), std::move(vacated));
  placing_ = true;
  try {
    co_await guarded(this, std::move(write));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // Reset on failure as on success; OwnerGone is rethrown without touching members.
    placing_ = false;
    throw;
  }
  placing_ = false;
  // Read back without placing again: the next change of catalogue or list places anew.
  state_ = read(false);
  Q_EMIT entriesChanged();
}

void SavedListController::profilesChanged() {
  // Only a change of active id re-reads; other profile edits keep the shown list as it is.
  if (storage_->profiles().activePlaylistId() == shownFor_) return;
  state_ = read();
  Q_EMIT entriesChanged();
}

void SavedListController::adopt(std::shared_ptr<const SavedEntryMatcher> matcher,
                                Placement<FavoriteEntry> placement, bool current) {
  matcher_ = std::move(matcher);
  const std::optional<QString> active = storage_->profiles().activePlaylistId();
  // A placement that is not current, or that was made for another playlist, is not used as it
  // stands; read redoes the placement and uses the new matcher only if it fits the shown playlist.
  if (!current || active != matcher_->catalog().playlistId) {
    state_ = read();
  } else {
    shownFor_ = active;
    matched_ = true;
    shown_ = std::move(placement.shown);
    state_ = entriesOf(shown_);
    if (placement.needsWrite() && !placing_)
      fireAndForget(storePlacement(std::move(placement.moves), std::move(placement.vacated)),
                    "saved list placement");
  }
  Q_EMIT entriesChanged();
}

AddressAccount SavedListController::accountFor(const std::optional<QString>& profile) const {
  return accountForProfile(matcher_.get(), accountOf_, profile);
}

bool SavedListController::contains(const QString& id) const {
  return std::any_of(state_.cbegin(), state_.cend(),
                     [&id](const FavoriteEntry& entry) { return entry.id == id; });
}

QStringList SavedListController::keysShown(const QString& id) const {
  QStringList keys;
  for (const Placed<FavoriteEntry>& p : shown_)
    if (p.entry.id == id) keys.append(p.key);
  return keys;
}

QCoro::Task<void> SavedListController::writeThenReread(QCoro::Task<void> write) {
  // The storage stays alive until the write is done, whatever happens to this object meanwhile.
  const std::shared_ptr<AppStorage> storage = storage_;
  co_await guarded(this, std::move(write));
  state_ = read();
  Q_EMIT entriesChanged();
}

QCoro::Task<void> SavedListController::toggleEntry(MediaItem item, std::optional<QString> folder) {
  const std::shared_ptr<AppStorage> storage = storage_;
  // Read before the write and compared with shownFor_ to know whether the shown keys still fit.
  const std::optional<QString> active = storage->profiles().activePlaylistId();
  FavoriteEntry entry{item.id, item.type, clock_.now().toLocal(), std::move(folder), active};
  // What names the item beside its id goes with it: a playlist's ids are positions.
  if (active && !active->isEmpty())
    entry = placedOn(std::move(entry), item, *active,
                     savedAddressKey(item.streamUrl.view(), accountFor(active)));
  LibraryStore& library = storage->library();
  const bool favorites = list_ == SavedList::favorites;
  QCoro::Task<void> write = [&]() -> QCoro::Task<void> {
    // With no match, or with a changed active playlist since the last read, the shown keys cannot
    // be used, so the store toggles by entry.
    if (!matched_ || active != shownFor_)
      return favorites ? library.toggleFavorite(std::move(entry))
                       : library.toggleWatchlist(std::move(entry));
    // Matched, the list names the keys of the item's entries; an entry stored under its id that
    // the list does not show is another row's, and stays.
    if (QStringList keys = keysShown(item.id); !keys.isEmpty())
      return favorites ? library.removeFavorites(std::move(keys))
                       : library.removeFromWatchlist(std::move(keys));
    // No shown key for this id: the entry is added even if another row stores the same id.
    return favorites ? library.addFavorite(std::move(entry))
                     : library.addToWatchlist(std::move(entry));
  }();
  co_await writeThenReread(std::move(write));
}

QCoro::Task<void> SavedListController::pruneOrphans(QString playlistId, QSet<QString> keep) {
  const std::shared_ptr<AppStorage> storage = storage_;
  QCoro::Task<void> write =
      list_ == SavedList::favorites
          ? storage->library().pruneFavorites(std::move(playlistId), std::move(keep))
          : storage->library().pruneWatchlist(std::move(playlistId), std::move(keep));
  co_await writeThenReread(std::move(write));
}

QCoro::Task<int> SavedListController::dropUnmatched(CatalogSnapshot catalog,
                                                    AddressAccount account) {
  const std::shared_ptr<AppStorage> storage = storage_;
  // Works only on the active playlist's catalogue; otherwise it returns 0 without writing.
  if (!catalog.playlistId || catalog.playlistId != storage->profiles().activePlaylistId())
    co_return 0;
  const QList<Placed<FavoriteEntry>> all = stored();
  // The placement's matcher serves when it is over this catalogue: no second walk.
  std::optional<SavedEntryMatcher> own;
  const SavedEntryMatcher* matcher = matcher_.get();
  // Reuses matcher_ when it covers the same catalogue, else builds one into own, which lives until
  // the coroutine ends.
  if (!matcher || !sameCatalogue(matcher->catalog(), catalog))
    matcher = &own.emplace(matcherFor(catalog, account, all));
  const Placement<FavoriteEntry> placement = placeEntries(all, catalog.playlistId, matcher);
  QStringList keys;
  for (const Placed<FavoriteEntry>& p : placement.unmatched) keys.append(p.key);
  // With nothing unmatched, it returns 0 with no write and no signal.
  if (keys.isEmpty()) co_return 0;
  QCoro::Task<void> write = list_ == SavedList::favorites
                                ? storage->library().removeFavorites(keys)
                                : storage->library().removeFromWatchlist(keys);
  co_await writeThenReread(std::move(write));
  // Counts the keys asked for removal; for example, 3 unmatched entries give 3.
  co_return int(keys.size());
}

}  // namespace orvane
