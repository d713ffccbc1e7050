/*
 * Builds the application's shared state objects in the order they depend on each other and starts
 * the background work once. The constructor makes the storage-backed controllers first, then the
 * catalogue repository and controller, saved-list placement, the visible catalogue and the content
 * filters, and last the playlist-alert and inbox providers. Qt connections let profile list
 * changes reach history, the saved lists and placement, and catalogue changes reach placement.
 * start() loads the profile list before the catalogue starts, while online status, alerts and the
 * remote configuration start beside it.
 */
#include "state/state_scope.h"

#include <QPointer>

#include "backend/backend_api.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/package_info.h"
#include "core/utils/clock.h"
#include "core/utils/guarded_task.h"
#include "data/auth/backend_xtream_relay.h"
#include "data/catalog/catalog_repository.h"
#include "data/notifications/changelog.h"
#include "state/catalog_controller.h"
#include "state/connectivity.h"
#include "state/dead_streams_controller.h"
#include "state/favorites_controller.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/notifications/inbox_ack_controller.h"
#include "state/notifications/inbox_items_provider.h"
#include "state/notifications/remote_app_config_provider.h"
#include "state/playback_activity.h"
#include "state/playlist_alerts/active_playlist_provider.h"
#include "state/playlist_alerts/playlist_alert_controller.h"
#include "state/playlist_alerts/playlist_alert_dismissed_provider.h"
#include "state/playlist_alerts/playlist_alert_fp_provider.h"
#include "state/playlists_controller.h"
#include "state/saved_placer.h"
#include "state/session_ready_provider.h"
#include "state/setting_controllers.h"
#include "state/visible_catalog.h"
#include "state/watchlist_controller.h"
#include "storage/app_storage.h"

namespace orvane {

namespace {

// The repository wired to the backend's M3U proxy and Xtream relay, to the stream format setting
// (read at each use) and to the playlists controller (reloaded when a refresh rewrote the stored
// profiles). Its tasks may outlive this scope: the callbacks then do nothing, and what they use
// stays alive as long as they need it.
std::shared_ptr<CatalogRepository> makeRepository(std::shared_ptr<BackendApi> api,
                                                  std::shared_ptr<AppStorage> storage,
                                                  StreamFormatController& streamFormat,
                                                  PlaylistsController& playlists, Clock& clock) {
  // QPointer guards the controller: once it is destroyed, reads fall back to ts.
  QPointer<StreamFormatController> format(&streamFormat);
  ReadStreamFormat readFormat = [format] { return format ? format->state() : StreamFormat::ts; };
  // The backend's shared pointer is captured by value, so the backend lives as long as this
  // fetcher.
  M3uProxyFetch proxyFetch = [api](QString url) { return api->fetchPlaylistViaProxy(url); };
  XtreamRelay relay = backendXtreamRelay(api);
  QPointer<PlaylistsController> list(&playlists);
  // Nothing happens once the playlists controller is gone; otherwise the reload runs without being
  // awaited.
  auto playlistsRewritten = [list] {
    if (list) fireAndForget(list->reload(), "profile list reload");
  };
  CatalogRefreshLimits limits;
  limits.clock = &clock;
  return std::make_shared<CatalogRepository>(std::move(readFormat), std::move(proxyFetch),
                                             std::move(relay), std::move(storage),
                                             std::move(playlistsRewritten), limits);
}

}  // namespace

StateScope::StateScope(Inputs inputs)
    : storage_(std::move(inputs.storage)),
      translations_(std::move(inputs.translations)),
      clock_(inputs.clock ? *inputs.clock : Clock::system()) {
  playbackActivity_ = std::make_unique<PlaybackActivity>();
  appLifecycle_ = std::make_shared<AppLifecycle>();
  parentalUnlocked_ = std::make_unique<FlagProvider>();
  catalogExtrasLoading_ = std::make_unique<FlagProvider>();

  settings_ = std::make_unique<AppSettings>(storage_);
  // The localisation provider reads its locale from the settings, so the settings come first.
  l10n_ = std::make_unique<L10nProvider>(settings_->locale(), translations_);

  backend_ = std::make_shared<BackendApi>(inputs.backend);
  ProbeOptions probe = ProbeOptions::defaults();
  probe.healthUrl = inputs.backend.healthUrl();
  // The probe options are captured by copy and aimed at the backend's health URL.
  onlineStatus_ =
      std::make_unique<OnlineStatusProvider>([probe] { return probeOnline(probe); }, clock_);
  playlists_ = std::make_unique<PlaylistsController>(storage_);
  sessionReady_ = std::make_unique<SessionReadyProvider>(*playlists_, storage_);
  history_ = std::make_unique<HistoryController>(storage_, clock_);
  // History hears every change of the profile list.
  QObject::connect(playlists_.get(), &PlaylistsController::playlistsChanged, history_.get(),
                   &HistoryController::profilesChanged);
  favorites_ = std::make_unique<FavoritesController>(storage_, clock_);
  watchlist_ = std::make_unique<WatchlistController>(storage_, clock_);
  // Favourites and watchlist share the saved-list base, so both are connected through it.
  for (SavedListController* list : {static_cast<SavedListController*>(favorites_.get()),
                                    static_cast<SavedListController*>(watchlist_.get())})
    QObject::connect(playlists_.get(), &PlaylistsController::playlistsChanged, list,
                     &SavedListController::profilesChanged);
  // One lookup shared by history, favourites and watchlist, asking the playlists controller for
  // the account of a profile's address.
  const AccountLookup accountOf = [playlists =
                                       playlists_.get()](const std::optional<QString>& profile) {
    return playlists->addressAccountOf(profile);
  };
  history_->setAccountLookup(accountOf);
  favorites_->setAccountLookup(accountOf);
  watchlist_->setAccountLookup(accountOf);
  deadStreams_ = std::make_unique<DeadStreamsController>(storage_);
  // The repository is handed the stream format controller and reads the format at each use.
  repository_ = makeRepository(backend_, storage_, streamFormat(), *playlists_, clock_);
  // Every reference passed here must already exist, so the catalogue controller comes after the
  // repository, the saved lists, playback and the extras flag.
  catalog_ = std::make_unique<CatalogController>(CatalogController::Inputs{
      .repo = repository_,
      .storage = storage_,
      .playlists = *playlists_,
      .favorites = *favorites_,
      .watchlist = *watchlist_,
      .lockedChannels = lockedChannels(),
      .playback = *playbackActivity_,
      .extrasLoading = *catalogExtrasLoading_,
      .clock = clock_,
  });
  // The saved lists name their items as the active profile's catalogue does now.
  savedPlacer_ = std::make_unique<SavedPlacer>(SavedPlacer::Inputs{
      .storage = storage_,
      .catalog = *catalog_,
      .playlists = *playlists_,
      .history = *history_,
      .favorites = *favorites_,
      .watchlist = *watchlist_,
  });
  // Placement is worked out again when a catalogue is published and when the profile list changes.
  QObject::connect(catalog_.get(), &CatalogController::catalogChanged, savedPlacer_.get(),
                   &SavedPlacer::catalogPublished);
  QObject::connect(playlists_.get(), &PlaylistsController::playlistsChanged, savedPlacer_.get(),
                   &SavedPlacer::profilesChanged);
  // Needs the catalogue controller, the dead streams and the hide-dead-streams setting, all made
  // above.
  visibleCatalog_ =
      std::make_unique<VisibleCatalog>(*catalog_, *deadStreams_, hideDeadStreams(), storage_);
  // Groups the adult settings, the locks, the unlock flag, the dead-stream setting and store and
  // the visible catalogue, so all of them are made first.
  contentFilters_ = std::make_unique<ContentFilters>(ContentFilters{
      .hideAdult = hideAdult(),
      .lockAdult = lockAdult(),
      .lockedCategories = lockedCategories(),
      .lockedChannels = lockedChannels(),
      .parentalUnlocked = *parentalUnlocked_,
      .hideDeadStreams = hideDeadStreams(),
      .deadStreams = *deadStreams_,
      .visible = *visibleCatalog_,
  });

  // The alert chain follows the active playlist: the fingerprint reads it and the alert controller
  // reads the fingerprint.
  activePlaylist_ = std::make_unique<ActivePlaylistProvider>(*playlists_, storage_);
  alertFingerprint_ = std::make_unique<PlaylistAlertFpProvider>(*activePlaylist_);
  alerts_ = std::make_unique<PlaylistAlertController>(backend_.get(), *alertFingerprint_, clock_);
  alertDismissed_ = std::make_unique<PlaylistAlertDismissedProvider>();
  remoteConfig_ = std::make_unique<RemoteAppConfigProvider>(backend_.get());
  inboxAck_ = std::make_unique<InboxAckController>(storage_);
  // The inbox gathers acknowledgements, history, alerts, remote configuration and the adult
  // settings, so it comes after all of them.
  inboxItems_ = std::make_unique<InboxItemsProvider>(InboxItemsProvider::Inputs{
      .ack = *inboxAck_,
      .history = *history_,
      .alerts = *alerts_,
      .remoteConfig = *remoteConfig_,
      .locale = locale(),
      .translations = translations_,
      .hideAdult = hideAdult(),
      .lockAdult = lockAdult(),
      .lockedCategories = lockedCategories(),
      .catalog = *catalog_,
      .changelog = loadChangelogEntries(),
      .appBuild = PackageInfo::current().buildNumber.toLongLong(),
  });
  // The unread provider reads the inbox items, so it comes last.
  inboxUnread_ = std::make_unique<InboxUnreadProvider>(*inboxItems_);
}

// Defaulted here, where every owned type is complete, so the unique_ptr members can destroy them.
StateScope::~StateScope() = default;

PreferenceStore& StateScope::preferences() const { return storage_->prefs(); }

const I18nMaps& StateScope::i18nMaps() const { return translations_; }

namespace {

// The catalogue belongs to the active profile, which the first load of the list settles (making
// the first profile active when none is): the bootstrap follows that load.
QCoro::Task<void> loadProfilesThenCatalogue(PlaylistsController& playlists,
                                            CatalogController& catalog) {
  // catalog.start() runs only after the reload's await returns.
  co_await guarded(&catalog, playlists.reload());
  catalog.start();
}

}  // namespace

void StateScope::start() {
  // A second call does nothing.
  if (started_) return;
  started_ = true;
  // Not awaited: start returns at once while the profile load and then the catalogue start run,
  // and the work below does not wait for them.
  fireAndForget(loadProfilesThenCatalogue(*playlists_, *catalog_), "start-up load");
  onlineStatus_->start();
  alerts_->start();
  fireAndForget(remoteConfig_->load(), "remote configuration");
}

}  // namespace orvane
