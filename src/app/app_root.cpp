#include "app/app_root.h"

#include <QPointer>

#include "app/orvane_app.h"
#include "app/router_provider.h"
#include "app/storage_notice_presenter.h"
#include "storage/profile_store.h"
#include "storage/storage_notices.h"
#include "data/catalog/catalog_repository.h"
#include "features/auth/m3u_file_login_screen.h"
#include "features/auth/m3u_url_login_screen.h"
#include "features/auth/onboarding_screen.h"
#include "features/auth/playlist_switch_screen.h"
#include "features/auth/sign_in_deps.h"
#include "features/auth/splash_screen.h"
#include "features/auth/tv_web_portal_screen.h"
#include "features/auth/xtream_login_screen.h"
#include "features/epg/epg_screen.h"
#include "features/favorites/favorites_screen.h"
#include "features/history/history_screen.h"
#include "features/home/home_hub_screen.h"
#include "features/live/live_screen.h"
#include "features/live/main_shell.h"
#include "features/multiview/multi_view_screen.h"
#include "features/navigation/parental_gate.h"
#include "features/notifications/notifications_screen.h"
#include "engine/player_session.h"
#include "features/player/mini_player_overlay.h"
#include "features/player/player_screen.h"
#include "player/playback_controller.h"
#include "player/player_root.h"
#include "features/playlist_alerts/playlist_alert_banner.h"
#include "features/search/search_screen.h"
#include "features/settings/settings_screen.h"
#include "features/vod/vod_routes.h"
#include "features/watchlist/watchlist_screen.h"
#include "state/catalog_controller.h"
#include "state/connectivity.h"
#include "state/dead_streams_controller.h"
#include "state/favorites_controller.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/playlists_controller.h"
#include "state/session_ready_provider.h"
#include "state/setting_controllers.h"
#include "state/state_scope.h"
#include "state/visible_catalog.h"
#include "state/watchlist_controller.h"
#include "ui/window_lifecycle_watcher.h"

namespace orvane {

namespace {

std::optional<MediaItem> findInCatalog(const CatalogController& catalog, ContentType type,
                                       const QString& id) {
  const CatalogSnapshot* snapshot = catalog.state().valueOrNull();
  if (!snapshot) return std::nullopt;
  const QList<MediaItem>& items =
      type == ContentType::vod ? snapshot->vodStreams : snapshot->seriesList;
  for (const MediaItem& item : items)
    if (item.id == id) return item;
  return std::nullopt;
}

// What a sign-in screen is made with; texts are read as the screen is made.
SignInDeps signInDeps(const StateScope& s, AppRouter& router) {
  SignInDeps deps;
  deps.l10n = s.l10nProvider().state();
  deps.router = &router;
  const SessionReadyProvider* ready = &s.sessionReadyProvider();
  deps.sessionReady = [ready] { return ready->state(); };
  PlaylistConnector::Deps connect;
  connect.playlists = &s.playlistsProvider();
  connect.catalog = &s.catalogProvider();
  connect.storage = s.sharedStorage();
  connect.backend = s.sharedBackend();
  connect.clock = &s.clock();
  deps.connector = PlaylistConnector(std::move(connect));
  deps.passwordsKept = s.appStorageProvider().profiles().secretsPersistent();
  deps.usePlatformFacilities();
  return deps;
}

QWidget* signInScreen(const StateScope& s, AppRouter& router, const QString& path,
                      const RouteArguments& args) {
  SignInDeps deps = signInDeps(s, router);
  if (path == QLatin1String("/onboarding")) return new OnboardingScreen(std::move(deps));
  if (path == QLatin1String("/login/xtream")) return new XtreamLoginScreen(std::move(deps), args);
  if (path == QLatin1String("/login/m3u")) return new M3uUrlLoginScreen(std::move(deps), args);
  if (path == QLatin1String("/login/m3u-file")) return new M3uFileLoginScreen(std::move(deps));
  if (path == QLatin1String("/login/tv-portal")) return new TvWebPortalScreen(std::move(deps));
  return new PlaylistSwitchScreen(std::move(deps), &s.playlistsProvider(), s.sharedStorage());
}

}  // namespace

AppRoot::AppRoot(StateScope::Inputs inputs)
    : state_(std::make_unique<StateScope>(std::move(inputs))),
      player_(std::make_unique<PlayerRoot>(*state_, PlayerRoot::Inputs{})) {
  StateScope& s = *state_;
  gate_ = std::make_unique<ParentalGate>(ParentalGate{
      .catalog = s.catalogProvider(),
      .lockedChannels = s.lockedChannelsProvider(),
      .lockedCategories = s.lockedCategoriesProvider(),
      .lockAdult = s.lockAdultProvider(),
      .parentalUnlocked = s.parentalUnlockedProvider(),
      .storage = s.sharedStorage(),
      .l10n = s.l10nProvider(),
      .guesses = std::make_shared<PinGuessLimit>(s.clock()),
  });

  RouteDeps deps;
  CatalogController* catalog = &s.catalogProvider();
  PlaybackController* playback = &player_->playbackControllerProvider();
  deps.findCatalogItem = [catalog](ContentType type, const QString& id) {
    return findInCatalog(*catalog, type, id);
  };
  deps.currentPlayerArgs = [playback] { return playback->state().args; };
  // The router is made below; the factories run only once it navigates.
  deps.splash = [this] {
    StateScope& st = *state_;
    const auto passwordPrompt = [&st] {
      const ProfileStore& profiles = st.appStorageProvider().profiles();
      return passwordPromptForActive(st.playlistsProvider().state().valueOrNull(),
                                     profiles.activePlaylistId(), profiles.secretsPersistent());
    };
    return new SplashScreen(SplashScreen::Inputs{st.playlistsProvider(), st.sessionReadyProvider(),
                                                 st.catalogProvider(), routerProvider(),
                                                 st.clock(), passwordPrompt});
  };
  deps.shell = [this](QWidget* branches) {
    StateScope& st = *state_;
    return new MainShell(MainShell::Inputs{st.catalogProvider(), st.l10nProvider(),
                                           st.epgEnabledProvider(), st.onlineStatusProvider(),
                                           routerProvider()},
                         branches);
  };
  deps.signIn = [this](const QString& path, const RouteArguments& args) {
    return signInScreen(*state_, routerProvider(), path, args);
  };
  deps.vod = [this](const QString& route, const std::optional<MediaItem>& item) -> QWidget* {
    StateScope& st = *state_;
    VodScreenDeps vod;
    vod.catalog = &st.catalogProvider();
    vod.repository = st.sharedRepository();
    vod.storage = st.sharedStorage();
    vod.l10n = &st.l10nProvider();
    vod.locale = &st.localeProvider();
    vod.history = &st.historyProvider();
    vod.watchlist = &st.watchlistProvider();
    vod.extrasLoading = &st.catalogExtrasLoadingProvider();
    vod.parentalUnlocked = &st.parentalUnlockedProvider();
    vod.hideAdult = &st.hideAdultProvider();
    vod.lockAdult = &st.lockAdultProvider();
    vod.hideDeadStreams = &st.hideDeadStreamsProvider();
    vod.lockedCategories = &st.lockedCategoriesProvider();
    vod.deadStreams = &st.deadStreamKeysProvider();
    vod.visible = &st.visibleCatalogProvider();
    vod.playback = &player_->playbackControllerProvider();
    vod.gate = gate_.get();
    vod.router = &routerProvider();
    return makeVodRoutePage(vod, route, item);
  };
  deps.hubPages = [this](const QString& path) -> QWidget* {
    StateScope& st = *state_;
    const WatchResumeDeps resume{*gate_, st.hideAdultProvider(), &routerProvider()};
    if (path == QLatin1String("/history"))
      return new HistoryScreen({st.historyProvider(), st.l10nProvider(), resume});
    if (path == QLatin1String("/notifications"))
      return new NotificationsScreen(
          {st.l10nProvider(), st.inboxItemsProvider(), st.inboxAckProvider(), resume, nullptr});
    return new HomeHubScreen({.l10n = st.l10nProvider(),
                              .locale = st.localeProvider(),
                              .catalog = st.catalogProvider(),
                              .history = st.historyProvider(),
                              .favorites = st.favoritesProvider(),
                              .playback = player_->playbackControllerProvider(),
                              .extrasLoading = st.catalogExtrasLoadingProvider(),
                              .lockAdult = st.lockAdultProvider(),
                              .lockedCategories = st.lockedCategoriesProvider(),
                              .playlists = st.playlistsProvider(),
                              .storage = st.sharedStorage(),
                              .unread = st.inboxUnreadProvider(),
                              .deadStreams = st.deadStreamKeysProvider(),
                              .hideDeadStreams = st.hideDeadStreamsProvider(),
                              .visible = st.visibleCatalogProvider(),
                              .epgEnabled = st.epgEnabledProvider(),
                              .repository = st.sharedRepository(),
                              .alerts = st.playlistAlertsProvider(),
                              .alertDismissed = st.playlistAlertDismissedProvider(),
                              .alertFingerprint = st.playlistAlertFpProvider(),
                              .resume = resume,
                              .clock = st.clock()});
  };
  deps.savedLists = [this](const QString& path) -> QWidget* {
    StateScope& st = *state_;
    if (path == QLatin1String("/watchlist")) {
      return new WatchlistScreen(WatchlistScreen::Inputs{
          st.watchlistProvider(), st.catalogProvider(), st.l10nProvider(),
          st.deadStreamKeysProvider(), st.hideDeadStreamsProvider(), st.sharedStorage(), *gate_,
          routerProvider()});
    }
    return new FavoritesScreen(FavoritesScreen::Inputs{
        st.favoritesProvider(), st.catalogProvider(), st.historyProvider(), st.l10nProvider(),
        st.compactChannelsProvider(), st.deadStreamKeysProvider(), st.hideDeadStreamsProvider(),
        st.sharedStorage(), *gate_, routerProvider(), &player_->playbackControllerProvider()});
  };
  deps.live = [this](const RouteContext&) -> QWidget* {
    StateScope& st = *state_;
    std::shared_ptr<CatalogRepository> repo = st.sharedRepository();
    LiveScreenState::Inputs live{
        .catalog = st.catalogProvider(),
        .favorites = st.favoritesProvider(),
        .history = st.historyProvider(),
        .watchHistory = player_->watchHistory(),
        .lockedCategories = st.lockedCategoriesProvider(),
        .lockedChannels = st.lockedChannelsProvider(),
        .parentalUnlocked = st.parentalUnlockedProvider(),
        .hideAdult = st.hideAdultProvider(),
        .lockAdult = st.lockAdultProvider(),
        .hideDeadStreams = st.hideDeadStreamsProvider(),
        .deadStreams = st.deadStreamKeysProvider(),
        .visible = st.visibleCatalogProvider(),
        .epgEnabled = st.epgEnabledProvider(),
        .l10n = st.l10nProvider(),
        .storage = st.sharedStorage(),
        .clock = st.clock(),
        .playingId = nullptr,
        .loadShortEpg =
            [repo](MediaItem channel) { return repo->loadShortEpg(std::move(channel)); },
        .unlock = nullptr,
        .pushPlayer = nullptr,
    };
    const auto banner = [&st]() -> QWidget* {
      return new PlaylistAlertBanner(st.playlistAlertsProvider(),
                                     st.playlistAlertDismissedProvider(),
                                     st.playlistAlertFpProvider(), st.l10nProvider().state());
    };
    return new LiveScreen(LiveScreen::Inputs{std::move(live), playbackControllerProvider(),
                                             parentalGate(), routerProvider(), banner});
  };
  deps.epg = [this](const RouteContext&) -> QWidget* {
    StateScope& st = *state_;
    std::shared_ptr<CatalogRepository> repo = st.sharedRepository();
    EpgScreenState::Inputs epg{
        .catalog = st.catalogProvider(),
        .hideDeadStreams = st.hideDeadStreamsProvider(),
        .deadStreams = st.deadStreamKeysProvider(),
        .visible = st.visibleCatalogProvider(),
        .epgEnabled = st.epgEnabledProvider(),
        .l10n = st.l10nProvider(),
        .parentalUnlocked = st.parentalUnlockedProvider(),
        .storage = st.sharedStorage(),
        .clock = st.clock(),
        .loadDay = [repo](MediaItem channel,
                          DateTime day) { return repo->loadEpgForDay(std::move(channel), day); },
        .catchUpUrl =
            [repo](MediaItem channel, int minutes, DateTime start) {
              return repo->catchUpUrl(std::move(channel), minutes, start);
            },
        .unlock = nullptr,
        .pushPlayer = nullptr,
    };
    return new EpgScreen(EpgScreen::Inputs{std::move(epg), parentalGate(), routerProvider()});
  };
  deps.player = [this](const PlayerArgs& args) -> QWidget* {
    StateScope& st = *state_;
    QPointer<AppRouter> router(&routerProvider());
    return new PlayerScreen(PlayerScreen::Inputs{
        args, player_->playerCoreDeps(), st.favoritesProvider(), st.autoHideControlsProvider(),
        st.epgEnabledProvider(), st.playlistAlertsProvider(), st.playlistAlertFpProvider(),
        st.l10nProvider(), st.clock(), [router] {
          if (!router) return;
          if (router->canPop()) {
            router->pop();
          } else {
            router->go(QStringLiteral("/live"));
          }
        }});
  };
  deps.search = [this](const RouteContext&) -> QWidget* {
    StateScope& st = *state_;
    return new SearchScreen(SearchScreen::Inputs{
        st.catalogProvider(), st.l10nProvider(), st.hideAdultProvider(),
        st.deadStreamKeysProvider(), st.hideDeadStreamsProvider(), st.sharedStorage(), *gate_,
        routerProvider(), st.clock(), &player_->playbackControllerProvider()});
  };
  deps.settings = [this](const RouteContext&) -> QWidget* {
    StateScope& st = *state_;
    SettingsDeps d;
    d.l10n = &st.l10nProvider();
    d.locale = &st.localeProvider();
    d.accent = &st.accentIndexProvider();
    d.epgEnabled = &st.epgEnabledProvider();
    d.streamFormat = &st.streamFormatProvider();
    d.playlists = &st.playlistsProvider();
    d.bufferProfile = &st.bufferProfileProvider();
    d.audioBoost = &st.audioBoostProvider();
    d.hideDeadStreams = &st.hideDeadStreamsProvider();
    d.compactChannels = &st.compactChannelsProvider();
    d.hwDecode = &st.hwDecodeProvider();
    d.autoplayNext = &st.autoplayNextProvider();
    d.resumePlayback = &st.resumePlaybackProvider();
    d.deadStreams = &st.deadStreamKeysProvider();
    d.screenLayout = &st.screenLayoutProvider();
    d.autoHideControls = &st.autoHideControlsProvider();
    d.sleepTimer = &st.sleepTimerMinutesProvider();
    d.history = &st.historyProvider();
    d.playback = &player_->playbackControllerProvider();
    d.repository = st.sharedRepository();
    d.storage = st.sharedStorage();
    d.backend = st.sharedBackend();
    d.gate = gate_.get();
    d.parental.emplace(ParentalLockStores{st.catalogProvider(), st.lockedCategoriesProvider(),
                                          st.lockedChannelsProvider(), st.lockAdultProvider(),
                                          st.hideAdultProvider(), st.parentalUnlockedProvider()});
    d.connector = signInDeps(st, routerProvider()).connector;
    d.router = &routerProvider();
    const BackendConfig site = BackendConfig::fromEnvironment();
    d.siteOrigin = site.healthOrigin;
    ProbeOptions probe = ProbeOptions::defaults();
    probe.healthUrl = site.healthUrl();
    d.online = [probe] { return probeOnline(probe); };
    d.usePlatformFacilities();
    return new SettingsScreen(std::move(d));
  };
  deps.multiview = [this](const RouteContext&) -> QWidget* {
    StateScope& st = *state_;
    std::shared_ptr<CatalogRepository> repo = st.sharedRepository();
    const L10nProvider* l10n = &st.l10nProvider();
    QPointer<AppRouter> router(&routerProvider());
    MultiViewSlots::Deps engines{
        .makeEngine = [] { return PlayerSession::createPlayer(QStringLiteral("normal")); },
        .resolveUrl = [repo](MediaItem channel) { return repo->resolveStreamUrl(std::move(channel)); },
        .friendlyError =
            [l10n](const QString& text) { return PlayerSession::friendlyError(text, l10n->state()); },
    };
    return new MultiViewScreen(MultiViewScreen::Inputs{
        st.catalogProvider(), st.hideAdultProvider(), st.hideDeadStreamsProvider(),
        st.deadStreamKeysProvider(), st.sharedStorage(), st.l10nProvider(), *gate_,
        player_->playbackControllerProvider(), std::move(engines), [router] {
          if (!router) return;
          if (router->canPop()) {
            router->pop();
          } else {
            router->go(QStringLiteral("/live"));
          }
        }});
  };
  router_ = std::make_unique<RouterProvider>(std::move(deps), s.playlistsProvider(),
                                             s.sessionReadyProvider());
  // The mini player floats above every route.
  auto* mini = new MiniPlayerOverlay(routerProvider().navigator(),
                                     {player_->playbackControllerProvider(), routerProvider(),
                                      s.clock()});
  root_ = new OrvaneApp(routerProvider(), s.accentIndexProvider(), s.localeProvider(), nullptr,
                        mini);
  new WindowLifecycleWatcher(root_, s.sharedAppLifecycle());
  new StorageNoticePresenter(root_, s.appStorageProvider().notices(), s.l10nProvider(), s.clock());
}

AppRoot::~AppRoot() {
  // The root element holds every page, and pages hold on to the objects below.
  delete root_.data();
}

QWidget* AppRoot::widget() { return root_; }

PlaybackController& AppRoot::playbackControllerProvider() {
  return player_->playbackControllerProvider();
}

AppRouter& AppRoot::routerProvider() { return router_->router(); }

void AppRoot::start() {
  state_->start();
  AppRouter& router = routerProvider();
  if (router.currentLocation().isEmpty()) router.go(QStringLiteral("/splash"));
}

}  // namespace orvane
