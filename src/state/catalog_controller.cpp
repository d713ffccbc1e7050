/*
 * Holds the catalogue state shown to the viewer and moves it through the start, background checks,
 * forced refreshes and profile binds, each ending in publish, which logs the state and emits
 * catalogChanged. A binding counter, raised only by bindPlaylist, is read before every await, and
 * a result that comes back after it has moved on is not shown. Refresh shortfalls become the
 * refresh issue. After a refresh with no shortfall, saved favourites, watchlist entries and
 * channel locks are placed against the new catalogue. start runs bootstrap once, and a start from
 * cache leaves renewal to a delayed background check.
 */
#include "state/catalog_controller.h"

#include <QPointer>
#include <QSet>

#include "core/utils/boot_progress.h"
#include "core/utils/clock.h"
#include "core/utils/guarded_task.h"
#include "core/utils/log.h"
#include "state/favorites_controller.h"
#include "state/flag_provider.h"
#include "state/playback_activity.h"
#include "state/playlists_controller.h"
#include "state/saved_placement.h"
#include "state/setting_controllers.h"
#include "state/watchlist_controller.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"

namespace orvane {

CatalogController::CatalogController(Inputs inputs, QObject* parent)
    : QObject(parent), in_(std::move(inputs)) {}

CatalogController::~CatalogController() {
  // Ends the repository's refreshes as the controller goes; skipped when no repository was given.
  if (in_.repo) in_.repo->endRefreshes();
}

void CatalogController::publish(State state) {
  // Only the log line depends on the kind; the state is always stored and catalogChanged always
  // emitted.
  if (state.isLoading()) {
    qCDebug(lcState, "catalogue: loading");
  } else if (state.hasError()) {
    qCWarning(lcState, "catalogue: failed: %s", qUtf8Printable(logSafe(state.error().message)));
  } else if (state.hasValue()) {
    qCDebug(lcState, "catalogue: %lld channels, %lld films, %lld series",
            qlonglong(state.value().liveStreams.size()), qlonglong(state.value().vodStreams.size()),
            qlonglong(state.value().seriesList.size()));
  }
  state_ = std::move(state);
  Q_EMIT catalogChanged();
}

std::optional<AddressAccount> CatalogController::addressAccount() const {
  const CatalogSnapshot* shown = state_.valueOrNull();
  // The shown snapshot's profile wins over the bound id, because bindPlaylist moves
  // boundPlaylistId_ before the new catalogue has arrived.
  return in_.playlists.addressAccountOf(shown ? shown->playlistId : boundPlaylistId_);
}

CatalogPartial CatalogController::partialPublisher() {
  // The repository may deliver after this controller is gone.
  QPointer<CatalogController> self(this);
  // The binding is captured now, so partial lists of a refresh begun before a rebind are dropped
  // once binding_ has moved on.
  return [self, binding = binding_](const CatalogSnapshot& partial) {
    if (self && self->binding_ == binding) self->publish(State::data(partial));
  };
}

CatalogShortfallSink CatalogController::shortfallCollector(
    std::shared_ptr<std::optional<CatalogShortfall>> into) {
  // The shared optional outlives the call, so the caller reads it after the awaited refresh; a
  // later shortfall overwrites an earlier one.
  return [into](const CatalogShortfall& shortfall) { *into = shortfall; };
}

void CatalogController::setIssue(std::optional<CatalogRefreshIssue> issue) {
  // Clearing an absent issue emits nothing; setting one always emits, even when it equals the old
  // one.
  if (!issue && !issue_) return;
  issue_ = std::move(issue);
  Q_EMIT refreshIssueChanged();
}

void CatalogController::reportShortfall(const std::optional<CatalogShortfall>& shortfall) {
  if (!shortfall) {
    setIssue(std::nullopt);
    return;
  }
  setIssue(CatalogRefreshIssue{shortfall->cause, shortfall->parts, shortfall->keptSaved,
                               shortfall->loginFailed});
}

void CatalogController::reloadPlaylists() {
  // Not awaited; reload reports its own failures in the playlists state.
  fireAndForget(in_.playlists.reload(), "profile list reload");
}

void CatalogController::scheduleBackgroundRefresh(std::chrono::milliseconds delay) {
  // The context ends the timer with the controller.
  in_.clock.callLater(delay, this,
                      [this] { fireAndForget(backgroundRefreshIfNeeded(), "catalogue check"); });
}

void CatalogController::start() {
  if (started_) return;
  started_ = true;
  fireAndForget(bootstrap(), "catalogue bootstrap");
}

QCoro::Task<void> CatalogController::bootstrap() {
  if (bootstrapping_) co_return;
  bootstrapping_ = true;
  const std::shared_ptr<CatalogRepository> repo = in_.repo;
  // A profile bound while the start still loads is what the viewer sees from then on: what the
  // start brings of the one it began with is not shown.
  const quint64 binding = binding_;
  try {
    const std::optional<QString> active = in_.storage->profiles().activePlaylistId();
    boundPlaylistId_ = active;
    // Boot progress is raised in steps as the start goes on, cache or no cache.
    BootProgress::set(0.72);
    const std::optional<CatalogSnapshot> cached =
        co_await guarded(this, repo->loadCachedAsync(active, this));
    // With a cache the viewer sees it at once and renewal waits kBackgroundRefreshDelay; without
    // one a full refresh is awaited, showing partial lists as they come.
    if (cached) {
      BootProgress::set(0.9);
      if (binding == binding_) {
        publish(State::data(*cached));
        scheduleBackgroundRefresh(kBackgroundRefreshDelay);
      }
    } else {
      BootProgress::set(0.78);
      auto shortfall = std::make_shared<std::optional<CatalogShortfall>>();
      const std::optional<CatalogSnapshot> fresh =
          co_await guarded(this, repo->refresh(partialPublisher(), shortfallCollector(shortfall)));
      if (binding == binding_) {
        // A refresh that brings nothing shows an empty catalogue rather than staying in loading.
        publish(State::data(fresh.value_or(CatalogSnapshot::empty())));
        reportShortfall(*shortfall);
      }
      BootProgress::set(0.9);
      // The profile list is reloaded even when a rebind hid this result.
      reloadPlaylists();
    }
  } catch (const OwnerGone&) {
    // OwnerGone passes on untouched, so nothing more reaches a controller that is gone; any other
    // failure is shown only for the same binding.
    throw;
  } catch (...) {
    if (binding == binding_) publish(State::failure(AsyncError::current()));
  }
  bootstrapping_ = false;
}

QCoro::Task<void> CatalogController::backgroundRefreshIfNeeded() {
  // While playback runs the check is put off by kSessionRetryDelay and tried again then, as often
  // as needed.
  if (in_.playback.sessionActive()) {
    scheduleBackgroundRefresh(kSessionRetryDelay);
    co_return;
  }
  const std::shared_ptr<CatalogRepository> repo = in_.repo;
  const std::optional<QString> active = in_.storage->profiles().activePlaylistId();
  auto shortfall = std::make_shared<std::optional<CatalogShortfall>>();
  std::optional<CatalogSnapshot> fresh;
  const quint64 binding = binding_;
  try {
    fresh = co_await guarded(this, repo->refreshIfNeeded(shortfallCollector(shortfall)));
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // A background check never disturbs what is shown, but the viewer hears why it is old.
    if (boundPlaylistId_ == active)
      setIssue(CatalogRefreshIssue{std::current_exception(), {}, true, false});
    co_return;
  }
  // No newer catalogue, or a rebind meanwhile: nothing changes.
  if (!fresh || binding != binding_) co_return;
  // Taken before publish replaces it; nullopt when the shown catalogue is another profile's, which
  // skips lock placement.
  std::optional<CatalogSnapshot> previous = shownOf(active);
  publish(State::data(*fresh));
  reportShortfall(*shortfall);
  // A background refresh prunes nothing, but locks follow their channels all the same.
  if (!shortfall->has_value())
    fireAndForget(placeSavedEntries(std::move(previous), *fresh, false), "saved entries placement");
  reloadPlaylists();
}

QCoro::Task<void> CatalogController::forceRefresh() {
  const std::shared_ptr<CatalogRepository> repo = in_.repo;
  const std::optional<QString> active = in_.storage->profiles().activePlaylistId();
  const std::optional<CatalogSnapshot> current =
      state_.hasValue() ? std::optional<CatalogSnapshot>(state_.value()) : std::nullopt;
  // The Xtream state is reset when nothing is shown or the shown catalogue is another profile's; a
  // snapshot with no playlist id counts as this profile's.
  if (!current || (current->playlistId && current->playlistId != active)) {
    repo->resetXtream();
    boundPlaylistId_ = active;
  }
  // A catalogue with channels stays on screen and only the extras flag shows progress; otherwise
  // the view goes to loading.
  const bool keepVisible = current && !current->liveStreams.isEmpty();
  if (!keepVisible) publish(State::loading());
  in_.extrasLoading.set(keepVisible);
  auto shortfall = std::make_shared<std::optional<CatalogShortfall>>();
  const quint64 binding = binding_;
  try {
    const std::optional<CatalogSnapshot> fresh =
        co_await guarded(this, repo->refresh(partialPublisher(), shortfallCollector(shortfall)));
    // Another profile was bound meanwhile (this one removed or switched away from): what this
    // refresh brought is not shown.
    if (binding != binding_) {
      // extrasLoading is cleared on every way out, including these early returns.
      in_.extrasLoading.set(false);
      co_return;
    }
    const CatalogSnapshot result = fresh.value_or(CatalogSnapshot::empty());
    // What was shown before the refresh began: partial lists of this one may be shown by now.
    std::optional<CatalogSnapshot> previous =
        current && active && current->playlistId == active ? current : std::nullopt;
    // With no active profile the binding follows the result, e.g. a snapshot of id "a" binds "a".
    boundPlaylistId_ = active ? active : result.playlistId;
    publish(State::data(result));
    reportShortfall(*shortfall);
    // Kinds that failed this time are no reason to drop the viewer's entries of them.
    if (!shortfall->has_value())
      fireAndForget(placeSavedEntries(std::move(previous), result, true),
                    "saved entries placement");
    reloadPlaylists();
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // A failure after a rebind changes nothing shown.
    if (binding != binding_) {
      in_.extrasLoading.set(false);
      co_return;
    }
    // The same profile keeps its last catalogue and the issue says why; another profile's failure
    // replaces the view and clears the issue.
    const bool sameProfile = current && (!current->playlistId || current->playlistId == active);
    publish(sameProfile ? State::data(*current) : State::failure(AsyncError::current()));
    // The catalogue kept in view is last time's: say why it was not renewed.
    setIssue(sameProfile
                 ? std::optional(CatalogRefreshIssue{std::current_exception(), {}, true, false})
                 : std::nullopt);
  }
  in_.extrasLoading.set(false);
}

std::optional<CatalogSnapshot> CatalogController::shownOf(
    const std::optional<QString>& active) const {
  const CatalogSnapshot* shown = state_.valueOrNull();
  // Without an active profile nothing counts as shown for it.
  if (!shown || !active || shown->playlistId != active) return std::nullopt;
  return *shown;
}

QCoro::Task<void> CatalogController::placeSavedEntries(std::optional<CatalogSnapshot> previous,
                                                       CatalogSnapshot fresh, bool prune) {
  // Only the entries of the catalogue's own profile are its to place.
  if (!fresh.playlistId || fresh.playlistId->isEmpty()) co_return;
  SavedEntriesDropped dropped;
  // Only forceRefresh prunes: favourites and watchlist entries without a match in the fresh
  // catalogue are dropped, with a default account when the profile has none.
  if (prune) {
    const AddressAccount account =
        in_.playlists.addressAccountOf(fresh.playlistId).value_or(AddressAccount{});
    dropped.favorites = co_await guarded(this, in_.favorites.dropUnmatched(fresh, account));
    dropped.watchlist = co_await guarded(this, in_.watchlist.dropUnmatched(fresh, account));
  }
  // Locks are moved only between two catalogues of the same profile.
  if (previous && previous->playlistId == fresh.playlistId) {
    const LockPlacement locks = placeChannelLocks(in_.lockedChannels.state(), *previous, fresh);
    if (locks.changed) co_await guarded(this, in_.lockedChannels.setIds(locks.ids));
    dropped.locks = locks.droppedNames;
  }
  // dropped_ is replaced only when something was dropped, so a quiet refresh keeps the last
  // notice.
  if (dropped.isEmpty()) co_return;
  qCInfo(lcState, "a refresh removed %d favourites, %d watchlist entries and %lld locks",
         dropped.favorites, dropped.watchlist, qlonglong(dropped.locks.size()));
  dropped_ = std::move(dropped);
  Q_EMIT savedEntriesDroppedChanged();
}

QCoro::Task<void> CatalogController::bindPlaylist(QString playlistId) {
  // Binding the bound profile again does nothing.
  if (boundPlaylistId_ == playlistId) co_return;
  const std::shared_ptr<CatalogRepository> repo = in_.repo;
  repo->resetXtream();
  boundPlaylistId_ = playlistId;
  // Raising the binding makes every refresh and start still in flight drop its result.
  ++binding_;
  setIssue(std::nullopt);
  const std::optional<CatalogSnapshot> cached =
      co_await guarded(this, repo->loadCachedAsync(playlistId, this));
  // The cached copy is shown when there is one; otherwise the view waits in loading for a refresh
  // started elsewhere.
  publish(cached ? State::data(*cached) : State::loading());
}

}  // namespace orvane
