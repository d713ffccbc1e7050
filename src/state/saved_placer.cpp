/*
 * Reacts to each catalogue publish by placing the three saved lists on it off the UI thread and
 * handing each placement to its list's controller. A generation counter drops results overtaken by
 * a later publish, and a catalogue whose account is not known yet is tried again when the profiles
 * change.
 */
#include "state/saved_placer.h"

#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "state/catalog_controller.h"
#include "state/history_controller.h"
#include "state/playlists_controller.h"
#include "state/saved_list_controller.h"
#include "state/saved_placement.h"
#include "storage/app_storage.h"
#include "storage/library_store.h"
#include "storage/profile_store.h"

namespace orvane {

SavedPlacer::SavedPlacer(Inputs inputs, QObject* parent)
    : QObject(parent), in_(std::move(inputs)) {}

void SavedPlacer::catalogPublished() {
  const CatalogController::State& state = in_.catalog.state();
  // A loading or empty publish leaves the generation alone, so a placement already running can
  // still land.
  if (state.isLoading() || !state.hasValue()) return;
  waitingForAccount_ = false;
  // Whatever is still on its way speaks of an older catalogue.
  const quint64 generation = ++generation_;
  const CatalogSnapshot& catalog = state.value();
  const std::optional<QString> active = in_.storage->profiles().activePlaylistId();
  // The generation is already bumped here, so a catalogue of another profile still voids a
  // placement in flight.
  if (!catalog.playlistId || catalog.playlistId->isEmpty() || catalog.playlistId != active) return;
  const std::optional<AddressAccount> account = in_.playlists.addressAccountOf(active);
  if (!account) {
    waitingForAccount_ = true;
    return;
  }
  fireAndForget(place(generation, catalog, *account), "saved lists placement");
}

void SavedPlacer::profilesChanged() {
  if (waitingForAccount_) catalogPublished();
}

QCoro::Task<void> SavedPlacer::place(quint64 generation, CatalogSnapshot catalog,
                                     AddressAccount account) {
  // Held in a local so the storage lives across the suspension below.
  const std::shared_ptr<AppStorage> storage = in_.storage;
  const LibraryStore::StoredLists stored = storage->library().storedLists();
  const std::optional<QString> active = catalog.playlistId;
  // The job captures copies of its inputs and calls the pure placeSavedLists, so it can run on a
  // worker thread.
  auto job = [catalog, account, active, stored] {
    return placeSavedLists(catalog, account, active, stored);
  };
  SavedListsPlacement result = co_await guarded(this, runInBackground(std::move(job)));
  if (generation != generation_) co_return;
  // A list written meanwhile no longer shares its data with what was placed: it is placed again.
  const LibraryStore::StoredLists now = storage->library().storedLists();
  in_.history.adopt(result.matcher, std::move(result.historyPlacement),
                    now.history.isSharedWith(stored.history));
  in_.favorites.adopt(result.matcher, std::move(result.favoritesPlacement),
                      now.favorites.isSharedWith(stored.favorites));
  in_.watchlist.adopt(result.matcher, std::move(result.watchlistPlacement),
                      now.watchlist.isSharedWith(stored.watchlist));
  Q_EMIT placed();
}

}  // namespace orvane
