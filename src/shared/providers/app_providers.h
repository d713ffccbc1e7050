#pragma once

#include <memory>

#include "core/storage/app_storage.h"
#include "core/storage/preference_store.h"
#include "core/utils/clock.h"
#include "core/utils/l10n.h"
#include "shared/providers/app_scope.h"
#include "shared/providers/dead_streams_controller.h"
#include "shared/providers/favorites_controller.h"
#include "shared/providers/history_controller.h"
#include "shared/providers/playback_activity.h"
#include "shared/providers/playlists_controller.h"
#include "shared/providers/watchlist_controller.h"

namespace orvane {

// Given by the boot gate when it builds the scope; reading one that was not given fails with
// "override in main".
extern const Provider<FixedNode<std::shared_ptr<PreferenceStore>>> sharedPrefsProvider;
extern const Provider<FixedNode<std::shared_ptr<AppStorage>>> appStorageProvider;
extern const Provider<FixedNode<I18nMaps>> i18nMapsProvider;

// The clock the controllers measure time and schedule with; the system clock unless replaced
// before anything reads it.
extern const Provider<StateNode<Clock*>> clockProvider;

// The data controllers.
extern const Provider<NotifierNode<PlaylistsController>> playlistsProvider;
extern const Provider<NotifierNode<HistoryController>> historyProvider;
extern const Provider<NotifierNode<FavoritesController>> favoritesProvider;
extern const Provider<NotifierNode<WatchlistController>> watchlistProvider;
extern const Provider<NotifierNode<DeadStreamsController>> deadStreamKeysProvider;

// Whether a player holds a media player; the player sets it.
extern const Provider<NotifierNode<PlaybackActivity>> playbackActivityProvider;

// True once the playlist list is loaded and not empty, and the stored active profile, if any, is
// among it. Follows the playlist state; the active id is read, not watched.
extern const Provider<ValueNode<bool>> sessionReadyProvider;

// The translations of the language in localeProvider (English when it has no table).
extern const Provider<ValueNode<L10n>> l10nProvider;

// Memory only, false at every start: the parental PIN was entered in this run; catalogue extras
// are being fetched behind a visible catalogue.
extern const Provider<StateNode<bool>> parentalUnlockedProvider;
extern const Provider<StateNode<bool>> catalogExtrasLoadingProvider;

}  // namespace orvane
