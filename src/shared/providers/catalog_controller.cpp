/*
 * Holds the active profile's catalogue as an async value and keeps it current. Construction starts
 * the bootstrap. The bootstrap shows a cached snapshot and schedules a background freshness check,
 * or, with no cache, downloads the catalogue while publishing partial snapshots. forceRefresh and
 * bindPlaylist change which profile is bound and what is shown. A successful forced refresh then
 * prunes favourites and watchlist entries that the new catalogue no longer holds. Each coroutine
 * checks a QPointer after resuming and keeps its own copy of the repository pointer, so an awaited
 * call can finish after the controller is gone.
 */
#include "shared/providers/catalog_controller.h"

#include <QPointer>
#include <QSet>

#include "core/utils/boot_progress.h"
#include "shared/providers/app_providers.h"

namespace orvane {

namespace {

// Ids of a list's entries whose kind came back empty: a refresh that lost one kind (one failed
// request) must not wipe the viewer's entries of that kind.
QSet<QString> keptOfEmptyKinds(const QList<FavoriteEntry>& entries, const CatalogSnapshot& fresh) {
  QSet<QString> kept;
  for (const FavoriteEntry& entry : entries) {
    // Example: when vodStreams came back empty, a vod favourite "x" lands here even though no
    // catalogue item has that id, so pruning keeps it.
    const bool emptyKind = (entry.type == ContentType::live && fresh.liveStreams.isEmpty()) ||
                           (entry.type == ContentType::vod && fresh.vodStreams.isEmpty()) ||
                           (entry.type == ContentType::series && fresh.seriesList.isEmpty());
    if (emptyKind) kept.insert(entry.id);
  }
  return kept;
}

}  // namespace

CatalogController::CatalogController(std::shared_ptr<CatalogRepository> repo, AppScope& scope,
                                     Clock& clock, QObject* parent)
    : QObject(parent),
      repo_(std::move(repo)),
      scope_(scope),
      clock_(clock),
      storage_(scope.read(appStorageProvider)) {
  // Runs after every member is set, because bootstrap reads storage_ before its first suspension;
  // the returned task is not awaited.
  bootstrap();
}

void CatalogController::publish(State state) {
  // Every state change goes through here, so each replacement emits changed once.
  state_ = std::move(state);
  Q_EMIT changed();
}

CatalogPartial CatalogController::partialPublisher() {
  // Partial snapshots can arrive while the refresh runs; the guard drops any that arrive after the
  // controller is destroyed.
  QPointer<CatalogController> self(this);
  return [self](const CatalogSnapshot& partial) {
    if (self) self->publish(State::data(partial));
  };
}

void CatalogController::reloadPlaylists() {
  // Not awaited; reload reports its own failures in the playlists state.
  scope_.node(playlistsProvider).controller().reload();
}

void CatalogController::setExtrasLoading(bool loading) {
  scope_.node(catalogExtrasLoadingProvider).set(loading);
}

void CatalogController::scheduleBackgroundRefresh(std::chrono::milliseconds delay) {
  // The context ends the timer with the controller.
  clock_.callLater(delay, this, [this] { backgroundRefreshIfNeeded(); });
}

QCoro::Task<void> CatalogController::bootstrap() {
  // Stops a second bootstrap while one is suspended; the flag is reset only at the end, also after
  // a caught failure.
  if (bootstrapping_) co_return;
  bootstrapping_ = true;
  QPointer<CatalogController> self(this);
  // The local copy keeps the repository alive across the awaits even if the controller dies.
  const std::shared_ptr<CatalogRepository> repo = repo_;
  try {
    const std::optional<QString> active = storage_->activePlaylistId();
    // Bound before loading, so the state and the bound id name the same profile.
    boundPlaylistId_ = active;
    BootProgress::set(0.72);
    const std::optional<CatalogSnapshot> cached = co_await repo->loadCachedAsync(active);
    if (cached) {
      BootProgress::set(0.9);
      if (self) {
        self->publish(State::data(*cached));
        // The cached copy may be stale, so its freshness is checked kBackgroundRefreshDelay later.
        self->scheduleBackgroundRefresh(kBackgroundRefreshDelay);
      }
    } else {
      BootProgress::set(0.78);
      // The controller may have gone with its scope while the cache was read.
      if (!self) co_return;
      // No cache: download, publishing partial results as they come; an absent result becomes the
      // empty snapshot.
      const std::optional<CatalogSnapshot> fresh = co_await repo->refresh(self->partialPublisher());
      if (self) {
        self->publish(State::data(fresh.value_or(CatalogSnapshot::empty())));
        BootProgress::set(0.9);
        self->reloadPlaylists();
      }
    }
  } catch (...) {
    if (self) self->publish(State::failure(AsyncError::current()));
  }
  if (self) self->bootstrapping_ = false;
}

QCoro::Task<void> CatalogController::backgroundRefreshIfNeeded() {
  // While playback holds a media engine, the check is postponed by kSessionRetryDelay and tested
  // again, so each postponement adds another 25 s.
  if (scope_.read(playbackActivityProvider)) {
    scheduleBackgroundRefresh(kSessionRetryDelay);
    co_return;
  }
  QPointer<CatalogController> self(this);
  const std::shared_ptr<CatalogRepository> repo = repo_;
  try {
    // An absent result means there is nothing new; the shown snapshot stays.
    const std::optional<CatalogSnapshot> fresh = co_await repo->refreshIfNeeded();
    if (fresh && self) {
      self->publish(State::data(*fresh));
      self->reloadPlaylists();
    }
  } catch (...) {
    // A background check never disturbs what is shown.
  }
}

QCoro::Task<void> CatalogController::forceRefresh() {
  QPointer<CatalogController> self(this);
  const std::shared_ptr<CatalogRepository> repo = repo_;
  const std::optional<QString> active = storage_->activePlaylistId();
  const std::optional<CatalogSnapshot> current =
      state_.hasValue() ? std::optional<CatalogSnapshot>(state_.value()) : std::nullopt;
  // A missing catalogue, or one from another profile, resets the Xtream session and rebinds to the
  // active profile. A snapshot without a playlist id counts as the same profile.
  if (!current || (current->playlistId && current->playlistId != active)) {
    repo->resetXtream();
    boundPlaylistId_ = active;
  }
  // With live streams on screen, the old catalogue stays visible and only the extras-loading flag
  // shows the work; otherwise the state drops to loading.
  const bool keepVisible = current && !current->liveStreams.isEmpty();
  if (!keepVisible) publish(State::loading());
  setExtrasLoading(keepVisible);
  try {
    const std::optional<CatalogSnapshot> fresh = co_await repo->refresh(partialPublisher());
    if (self) {
      const CatalogSnapshot result = fresh.value_or(CatalogSnapshot::empty());
      // Without an active id, the profile the refresh itself produced is bound.
      self->boundPlaylistId_ = active ? active : result.playlistId;
      self->publish(State::data(result));
      // The prune starts without being awaited, after the new state is published.
      self->pruneFavorites(result);
      self->reloadPlaylists();
    }
  } catch (...) {
    if (self) {
      // On failure, a snapshot of the same profile, or of an unknown one, is shown again; this
      // also replaces the loading state. Otherwise the error is published.
      const bool sameProfile = current && (!current->playlistId || current->playlistId == active);
      self->publish(sameProfile ? State::data(*current) : State::failure(AsyncError::current()));
    }
  }
  // Cleared on both the success and the failure path.
  if (self) self->setExtrasLoading(false);
}

QCoro::Task<void> CatalogController::pruneFavorites(CatalogSnapshot catalog) {
  QSet<QString> ids;
  for (const QList<MediaItem>* list :
       {&catalog.liveStreams, &catalog.vodStreams, &catalog.seriesList}) {
    for (const MediaItem& item : *list) ids.insert(item.id);
  }
  // When all three kinds are empty, nothing is pruned, so a refresh that returned no items cannot
  // wipe the lists.
  if (ids.isEmpty()) co_return;
  QPointer<CatalogController> self(this);
  try {
    FavoritesController& favorites = scope_.node(favoritesProvider).controller();
    // Each list keeps the ids present in the new catalogue plus its own entries of kinds that came
    // back empty. The watchlist is pruned only after the favourites, and only if the controller
    // still lives.
    QSet<QString> keepFavorites = ids + keptOfEmptyKinds(favorites.state(), catalog);
    co_await favorites.pruneOrphans(std::move(keepFavorites));
    if (!self) co_return;
    WatchlistController& watchlist = self->scope_.node(watchlistProvider).controller();
    QSet<QString> keepWatchlist = ids + keptOfEmptyKinds(watchlist.state(), catalog);
    co_await watchlist.pruneOrphans(std::move(keepWatchlist));
  } catch (...) {
    // Started without waiting: a failed prune leaves the lists as they were.
  }
}

QCoro::Task<void> CatalogController::bindPlaylist(QString playlistId) {
  // Binding the already bound id does nothing. Because boundPlaylistId_ is set before the await, a
  // repeated call during the load also returns here.
  if (boundPlaylistId_ == playlistId) co_return;
  QPointer<CatalogController> self(this);
  const std::shared_ptr<CatalogRepository> repo = repo_;
  repo->resetXtream();
  boundPlaylistId_ = playlistId;
  const std::optional<CatalogSnapshot> cached = co_await repo->loadCachedAsync(playlistId);
  if (!self) co_return;
  // Without a cache the state shows loading; nothing is downloaded here.
  self->publish(cached ? State::data(*cached) : State::loading());
}

}  // namespace orvane
