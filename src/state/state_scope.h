#pragma once

#include <memory>

#include "backend/backend_config.h"
#include "core/utils/l10n.h"
#include "state/app_settings.h"
#include "state/content_filters.h"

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
class SavedPlacer;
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

  PreferenceStore& preferences() const;
  AppStorage& appStorage() const { return *storage_; }
  const std::shared_ptr<AppStorage>& sharedStorage() const { return storage_; }
  const I18nMaps& i18nMaps() const;
  Clock& clock() const { return clock_; }

  BackendApi& backendApi() const { return *backend_; }
  const std::shared_ptr<BackendApi>& sharedBackend() const { return backend_; }
  PlaylistsController& playlists() const { return *playlists_; }
  SessionReadyProvider& sessionReady() const { return *sessionReady_; }
  CatalogRepository& catalogRepository() const { return *repository_; }
  const std::shared_ptr<CatalogRepository>& sharedRepository() const { return repository_; }
  CatalogController& catalog() const { return *catalog_; }
  // The catalogue's lists without hidden dead streams, with every item's key worked out once.
  VisibleCatalog& visibleCatalog() const { return *visibleCatalog_; }
  HistoryController& history() const { return *history_; }
  FavoritesController& favorites() const { return *favorites_; }
  WatchlistController& watchlist() const { return *watchlist_; }
  DeadStreamsController& deadStreams() const { return *deadStreams_; }

  // The local settings, and the filters every catalogue page applies (made once, here).
  AppSettings& appSettings() const { return *settings_; }
  const ContentFilters& contentFilters() const { return *contentFilters_; }

  LocaleController& locale() const { return settings_->locale(); }
  L10nProvider& l10n() const { return *l10n_; }
  AccentController& accent() const { return settings_->accent(); }
  EpgEnabledController& epgEnabled() const { return settings_->epgEnabled(); }
  StreamFormatController& streamFormat() const { return settings_->streamFormat(); }
  LockedChannelsController& lockedChannels() const { return settings_->lockedChannels(); }
  LockedCategoriesController& lockedCategories() const { return settings_->lockedCategories(); }
  BoolSettingController& lockAdult() const { return settings_->flag(settings::lockAdult); }
  BoolSettingController& hideAdult() const { return settings_->flag(settings::hideAdult); }
  BoolSettingController& hideDeadStreams() const {
    return settings_->flag(settings::hideDeadStreams);
  }
  BoolSettingController& compactChannels() const {
    return settings_->flag(settings::compactChannels);
  }
  BoolSettingController& autoplayNext() const { return settings_->flag(settings::autoplayNext); }
  BoolSettingController& hwDecode() const { return settings_->flag(settings::hwDecode); }
  BoolSettingController& resumePlayback() const {
    return settings_->flag(settings::resumePlayback);
  }
  AutoHideControlsController& autoHideControls() const { return settings_->autoHideControls(); }
  AudioBoostController& audioBoost() const { return settings_->audioBoost(); }
  BufferProfileController& bufferProfile() const { return settings_->bufferProfile(); }
  ScreenLayoutController& screenLayout() const { return settings_->screenLayout(); }
  SleepTimerController& sleepTimer() const { return settings_->sleepTimer(); }

  FlagProvider& parentalUnlocked() const { return *parentalUnlocked_; }
  FlagProvider& catalogExtrasLoading() const { return *catalogExtrasLoading_; }
  OnlineStatusProvider& onlineStatus() const { return *onlineStatus_; }
  // Set by the player; read by the catalogue's background refresh.
  PlaybackActivity& playbackActivity() const { return *playbackActivity_; }
  // The app's lifecycle notifications, reported by whoever watches the app's window.
  AppLifecycle& appLifecycle() const { return *appLifecycle_; }
  const std::shared_ptr<AppLifecycle>& sharedAppLifecycle() const { return appLifecycle_; }

  ActivePlaylistProvider& activePlaylist() const { return *activePlaylist_; }
  PlaylistAlertFpProvider& playlistAlertFingerprint() const { return *alertFingerprint_; }
  PlaylistAlertController& playlistAlerts() const { return *alerts_; }
  PlaylistAlertDismissedProvider& playlistAlertDismissed() const { return *alertDismissed_; }
  RemoteAppConfigProvider& remoteAppConfig() const { return *remoteConfig_; }
  InboxAckController& inboxAck() const { return *inboxAck_; }
  InboxItemsProvider& inboxItems() const { return *inboxItems_; }
  InboxUnreadProvider& inboxUnread() const { return *inboxUnread_; }

 private:
  // Members in dependency order: each is made after, and destroyed before, what it uses.
  std::shared_ptr<AppStorage> storage_;
  I18nMaps translations_;
  Clock& clock_;
  std::unique_ptr<PlaybackActivity> playbackActivity_;
  std::shared_ptr<AppLifecycle> appLifecycle_;
  std::unique_ptr<FlagProvider> parentalUnlocked_;
  std::unique_ptr<FlagProvider> catalogExtrasLoading_;

  std::unique_ptr<AppSettings> settings_;
  std::unique_ptr<L10nProvider> l10n_;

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
  std::unique_ptr<SavedPlacer> savedPlacer_;
  std::unique_ptr<VisibleCatalog> visibleCatalog_;
  std::unique_ptr<ContentFilters> contentFilters_;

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
