/*
 * Defines the app-wide providers: three fixed values that must be supplied through overrideWith
 * before use, a replaceable clock, the data controllers built from storage and the clock, and
 * derived values for session readiness and translations. Each node is made once per scope on first
 * use. Controllers read their inputs rather than watching them, so they are not rebuilt
 * afterwards. A controller's creation reads appStorageProvider first, so the storage node sits
 * earlier in the scope's order and is disposed after the controllers that use it.
 */
#include "shared/providers/app_providers.h"

#include "shared/providers/setting_providers.h"

namespace orvane {

const Provider<FixedNode<std::shared_ptr<PreferenceStore>>> sharedPrefsProvider =
    fixedProvider<std::shared_ptr<PreferenceStore>>("sharedPrefs");
const Provider<FixedNode<std::shared_ptr<AppStorage>>> appStorageProvider =
    fixedProvider<std::shared_ptr<AppStorage>>("appStorage");
const Provider<FixedNode<I18nMaps>> i18nMapsProvider = fixedProvider<I18nMaps>("i18nMaps");

// Holds a pointer that controllers dereference when they are made, so a clock set afterwards does
// not reach controllers already created in the scope.
const Provider<StateNode<Clock*>> clockProvider = stateProvider<Clock*>("clock", &Clock::system());

const Provider<NotifierNode<PlaylistsController>> playlistsProvider =
    notifierProvider<PlaylistsController>("playlists", [](AppScope& scope) {
      return std::make_unique<PlaylistsController>(scope.read(appStorageProvider));
    });

const Provider<NotifierNode<HistoryController>> historyProvider =
    notifierProvider<HistoryController>("history", [](AppScope& scope) {
      return std::make_unique<HistoryController>(scope.read(appStorageProvider),
                                                 *scope.read(clockProvider));
    });

const Provider<NotifierNode<FavoritesController>> favoritesProvider =
    notifierProvider<FavoritesController>("favorites", [](AppScope& scope) {
      return std::make_unique<FavoritesController>(scope.read(appStorageProvider),
                                                   *scope.read(clockProvider));
    });

const Provider<NotifierNode<WatchlistController>> watchlistProvider =
    notifierProvider<WatchlistController>("watchlist", [](AppScope& scope) {
      return std::make_unique<WatchlistController>(scope.read(appStorageProvider),
                                                   *scope.read(clockProvider));
    });

const Provider<NotifierNode<DeadStreamsController>> deadStreamKeysProvider =
    notifierProvider<DeadStreamsController>("deadStreamKeys", [](AppScope& scope) {
      return std::make_unique<DeadStreamsController>(scope.read(appStorageProvider));
    });

const Provider<NotifierNode<PlaybackActivity>> playbackActivityProvider =
    notifierProvider<PlaybackActivity>(
        "playbackActivity", [](AppScope&) { return std::make_unique<PlaybackActivity>(); });

const Provider<ValueNode<bool>> sessionReadyProvider =
    valueProvider<bool>("sessionReady", [](ProviderRef& ref) {
      const PlaylistsController::State& playlists = ref.watch(playlistsProvider);
      const std::shared_ptr<AppStorage>& storage = ref.watch(appStorageProvider);
      // A null result means the playlists are not loaded yet; that or an empty list gives false.
      const QList<PlaylistProfile>* profiles = playlists.valueOrNull();
      if (!profiles || profiles->isEmpty()) return false;
      const std::optional<QString> active =
          storage->prefs().getString(QStringLiteral("active_playlist_id"));
      // No stored active id counts as ready; a stored id must match one profile's id, otherwise
      // false.
      if (!active) return true;
      for (const PlaylistProfile& profile : *profiles) {
        if (profile.id == *active) return true;
      }
      return false;
    });

// Recomputed whenever the locale or the translation maps report a change.
const Provider<ValueNode<L10n>> l10nProvider = valueProvider<L10n>("l10n", [](ProviderRef& ref) {
  const QString code = ref.watch(localeProvider);
  return L10n::forLanguage(ref.watch(i18nMapsProvider), code);
});

// StateNode emits only when set changes the value, so setting false again notifies nobody.
const Provider<StateNode<bool>> parentalUnlockedProvider =
    stateProvider<bool>("parentalUnlocked", false);
const Provider<StateNode<bool>> catalogExtrasLoadingProvider =
    stateProvider<bool>("catalogExtrasLoading", false);

}  // namespace orvane
