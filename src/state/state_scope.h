#pragma once

#include <memory>

#include "backend/backend_config.h"
#include "core/utils/l10n.h"

namespace orvane {

class AccentController;
class ActivePlaylistProvider;
class AppLifecycle;
class AppStorage;
class AudioBoostController;
class AutoHideControlsController;
class BackendApi;
class BoolSettingController;
class BufferProfileController;
class CatalogController;
class CatalogRepository;
class Clock;
class DeadStreamsController;
class EpgEnabledController;
class FavoritesController;
class FlagProvider;
class HistoryController;
class InboxAckController;
class InboxItemsProvider;
class InboxUnreadProvider;
class L10nProvider;
class LocaleController;
class LockedCategoriesController;
class LockedChannelsController;
class OnlineStatusProvider;
class PlaybackActivity;
class PlaylistAlertController;
class PlaylistAlertDismissedProvider;
class PlaylistAlertFpProvider;
class PlaylistsController;
class PreferenceStore;
class RemoteAppConfigProvider;
class ScreenLayoutController;
class SessionReadyProvider;
class SleepTimerController;
class StreamFormatController;
class VisibleCatalog;
class WatchlistController;

// The shared state of the app, made at boot once local storage is open: the global providers and
// the data controllers, created in dependency order and owned here for the life of the run.
// Accessors carry the providers' names. Nothing starts when an object is made or read: start()
// starts the work. Screens get the few objects they use, never this scope.
class StateScope {
 public:
  struct Inputs {
    std::shared_ptr<AppStorage> storage;  // opened (init done)
    I18nMaps translations;
    Clock* clock = nullptr;  // the system clock when none is given
    BackendConfig backend = BackendConfig::fromEnvironment();
  };

  explicit StateScope(Inputs inputs);
  ~StateScope();
  StateScope(const StateScope&) = delete;
  StateScope& operator=(const StateScope&) = delete;

  // Starts the work, once: the profile list loads and the catalogue bootstrap follows; the online
  // probe and the community alert polls run; the remote configuration is fetched.
  void start();

  PreferenceStore& sharedPrefsProvider() const;
  AppStorage& appStorageProvider() const { return *storage_; }
  const std::shared_ptr<AppStorage>& sharedStorage() const { return storage_; }
  const I18nMaps& i18nMapsProvider() const;
  Clock& clock() const { return clock_; }

  BackendApi& backendApiProvider() const { return *backend_; }
  const std::shared_ptr<BackendApi>& sharedBackend() const { return backend_; }
  PlaylistsController& playlistsProvider() const { return *playlists_; }
  SessionReadyProvider& sessionReadyProvider() const { return *sessionReady_; }
  CatalogRepository& catalogRepositoryProvider() const { return *repository_; }
  const std::shared_ptr<CatalogRepository>& sharedRepository() const { return repository_; }
  CatalogController& catalogProvider() const { return *catalog_; }
  // The catalogue's lists without hidden dead streams, with every item's key worked out once.
  VisibleCatalog& visibleCatalogProvider() const { return *visibleCatalog_; }
  HistoryController& historyProvider() const { return *history_; }
  FavoritesController& favoritesProvider() const { return *favorites_; }
  WatchlistController& watchlistProvider() const { return *watchlist_; }
  DeadStreamsController& deadStreamKeysProvider() const { return *deadStreams_; }

  LocaleController& localeProvider() const { return *locale_; }
  L10nProvider& l10nProvider() const { return *l10n_; }
  AccentController& accentIndexProvider() const { return *accentIndex_; }
  EpgEnabledController& epgEnabledProvider() const { return *epgEnabled_; }
  StreamFormatController& streamFormatProvider() const { return *streamFormat_; }
  LockedChannelsController& lockedChannelsProvider() const { return *lockedChannels_; }
  LockedCategoriesController& lockedCategoriesProvider() const { return *lockedCategories_; }
  BoolSettingController& lockAdultProvider() const { return *lockAdult_; }
  BoolSettingController& hideAdultProvider() const { return *hideAdult_; }
  BoolSettingController& hideDeadStreamsProvider() const { return *hideDeadStreams_; }
  BoolSettingController& compactChannelsProvider() const { return *compactChannels_; }
  BoolSettingController& autoplayNextProvider() const { return *autoplayNext_; }
  BoolSettingController& hwDecodeProvider() const { return *hwDecode_; }
  BoolSettingController& resumePlaybackProvider() const { return *resumePlayback_; }
  AutoHideControlsController& autoHideControlsProvider() const { return *autoHideControls_; }
  AudioBoostController& audioBoostProvider() const { return *audioBoost_; }
  BufferProfileController& bufferProfileProvider() const { return *bufferProfile_; }
  ScreenLayoutController& screenLayoutProvider() const { return *screenLayout_; }
  SleepTimerController& sleepTimerMinutesProvider() const { return *sleepTimerMinutes_; }

  FlagProvider& parentalUnlockedProvider() const { return *parentalUnlocked_; }
  FlagProvider& catalogExtrasLoadingProvider() const { return *catalogExtrasLoading_; }
  OnlineStatusProvider& onlineStatusProvider() const { return *onlineStatus_; }
  // Set by the player; read by the catalogue's background refresh.
  PlaybackActivity& playbackActivity() const { return *playbackActivity_; }
  // The app's lifecycle notifications, reported by whoever watches the app's window.
  AppLifecycle& appLifecycleProvider() const { return *appLifecycle_; }
  const std::shared_ptr<AppLifecycle>& sharedAppLifecycle() const { return appLifecycle_; }

  ActivePlaylistProvider& activePlaylistProvider() const { return *activePlaylist_; }
  PlaylistAlertFpProvider& playlistAlertFpProvider() const { return *alertFingerprint_; }
  PlaylistAlertController& playlistAlertsProvider() const { return *alerts_; }
  PlaylistAlertDismissedProvider& playlistAlertDismissedProvider() const {
    return *alertDismissed_;
  }
  RemoteAppConfigProvider& remoteAppConfigProvider() const { return *remoteConfig_; }
  InboxAckController& inboxAckProvider() const { return *inboxAck_; }
  InboxItemsProvider& inboxItemsProvider() const { return *inboxItems_; }
  InboxUnreadProvider& inboxUnreadProvider() const { return *inboxUnread_; }

 private:
  // Members in dependency order: each is made after, and destroyed before, what it uses.
  std::shared_ptr<AppStorage> storage_;
  I18nMaps translations_;
  Clock& clock_;
  std::unique_ptr<PlaybackActivity> playbackActivity_;
  std::shared_ptr<AppLifecycle> appLifecycle_;
  std::unique_ptr<FlagProvider> parentalUnlocked_;
  std::unique_ptr<FlagProvider> catalogExtrasLoading_;

  std::unique_ptr<LocaleController> locale_;
  std::unique_ptr<L10nProvider> l10n_;
  std::unique_ptr<AccentController> accentIndex_;
  std::unique_ptr<EpgEnabledController> epgEnabled_;
  std::unique_ptr<StreamFormatController> streamFormat_;
  std::unique_ptr<LockedChannelsController> lockedChannels_;
  std::unique_ptr<LockedCategoriesController> lockedCategories_;
  std::unique_ptr<BoolSettingController> lockAdult_;
  std::unique_ptr<BoolSettingController> hideAdult_;
  std::unique_ptr<BoolSettingController> hideDeadStreams_;
  std::unique_ptr<BoolSettingController> compactChannels_;
  std::unique_ptr<BoolSettingController> autoplayNext_;
  std::unique_ptr<BoolSettingController> hwDecode_;
  std::unique_ptr<BoolSettingController> resumePlayback_;
  std::unique_ptr<AutoHideControlsController> autoHideControls_;
  std::unique_ptr<AudioBoostController> audioBoost_;
  std::unique_ptr<BufferProfileController> bufferProfile_;
  std::unique_ptr<ScreenLayoutController> screenLayout_;
  std::unique_ptr<SleepTimerController> sleepTimerMinutes_;

  std::shared_ptr<BackendApi> backend_;
  std::unique_ptr<OnlineStatusProvider> onlineStatus_;
  std::unique_ptr<PlaylistsController> playlists_;
  std::unique_ptr<SessionReadyProvider> sessionReady_;
  std::unique_ptr<HistoryController> history_;
  std::unique_ptr<FavoritesController> favorites_;
  std::unique_ptr<WatchlistController> watchlist_;
  std::unique_ptr<DeadStreamsController> deadStreams_;
  std::shared_ptr<CatalogRepository> repository_;
  std::unique_ptr<CatalogController> catalog_;
  std::unique_ptr<VisibleCatalog> visibleCatalog_;

  std::unique_ptr<ActivePlaylistProvider> activePlaylist_;
  std::unique_ptr<PlaylistAlertFpProvider> alertFingerprint_;
  std::unique_ptr<PlaylistAlertController> alerts_;
  std::unique_ptr<PlaylistAlertDismissedProvider> alertDismissed_;
  std::unique_ptr<RemoteAppConfigProvider> remoteConfig_;
  std::unique_ptr<InboxAckController> inboxAck_;
  std::unique_ptr<InboxItemsProvider> inboxItems_;
  std::unique_ptr<InboxUnreadProvider> inboxUnread_;
  bool started_ = false;
};

}  // namespace orvane
