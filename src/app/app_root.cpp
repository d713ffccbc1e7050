/*
 * Builds the app's object graph once storage is open: a StateScope from the boot inputs, a
 * PlayerRoot over that state, the parental gate, and then a RouteDeps whose page factories close
 * over this root and are handed to a RouterProvider. The factories reach state_, player_, gate_
 * and router() only when a route builds a page, so the router and the root element can be made
 * after the factories are written. The mini player overlay, the window lifecycle watcher and the
 * storage notice presenter are made around the root element. start() begins the state's work and
 * then shows "/splash" if no location is current yet.
 */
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

// Reads the current catalogue snapshot once and scans it in order. vod searches vodStreams, and
// every other type searches seriesList. The first item whose id matches is returned as a copy.
// With no snapshot value yet, or with no match, the result is empty.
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
  deps.l10n = s.l10n().state();
  deps.router = &router;
  const SessionReadyProvider* ready = &s.sessionReady();
  // The provider is captured by address, not by value, so the screen sees readiness change after
  // it is made.
  deps.sessionReady = [ready] { return ready->state(); };
  PlaylistConnector::Deps connect;
  connect.playlists = &s.playlists();
  connect.catalog = &s.catalog();
  connect.storage = s.sharedStorage();
  connect.backend = s.sharedBackend();
  connect.clock = &s.clock();
  deps.connector = PlaylistConnector(std::move(connect));
  // Whether secrets are persisted is read from the profile store when the deps are built.
  deps.passwordsKept = s.appStorage().profiles().secretsPersistent();
  deps.usePlatformFacilities();
  return deps;
}

// Any path that matches none of the tests, "/playlists" included, gets the playlist chooser.
QWidget* signInScreen(const StateScope& s, AppRouter& router, const QString& path,
                      const RouteArguments& args) {
  SignInDeps deps = signInDeps(s, router);
  if (path == QLatin1String("/onboarding")) return new OnboardingScreen(std::move(deps));
  if (path == QLatin1String("/login/xtream")) return new XtreamLoginScreen(std::move(deps), args);
  if (path == QLatin1String("/login/m3u")) return new M3uUrlLoginScreen(std::move(deps), args);
  if (path == QLatin1String("/login/m3u-file")) return new M3uFileLoginScreen(std::move(deps));
  if (path == QLatin1String("/login/tv-portal")) {
    // The phone's page speaks the phone's language, from the same tables as the app.
    TvWebPortalService::Options portal;
    // The portal is given the whole translation tables, not only the current language's texts.
    portal.texts = s.l10n().maps();
    return new TvWebPortalScreen(std::move(deps), std::move(portal));
  }
  return new PlaylistSwitchScreen(std::move(deps), &s.playlists(), s.sharedStorage());
}

}  // namespace

// player_ is initialised from *state_. This relies on state_ being declared before player_ in the
// class, because members are initialised in declaration order.
AppRoot::AppRoot(StateScope::Inputs inputs)
    : state_(std::make_unique<StateScope>(std::move(inputs))),
      player_(std::make_unique<PlayerRoot>(*state_, PlayerRoot::Inputs{})) {
  StateScope& s = *state_;
  // The PIN guess limit is shared and runs on the state's clock, so every screen that receives
  // this gate counts against the same limit.
  gate_ = std::make_unique<ParentalGate>(ParentalGate{
      .catalog = s.catalog(),
      .filters = s.contentFilters(),
      .storage = s.sharedStorage(),
      .l10n = s.l10n(),
      .guesses = std::make_shared<PinGuessLimit>(s.clock()),
  });

  RouteDeps deps;
  // Raw addresses are captured. They point into state_ and player_, which this root owns together
  // with the router that calls these functions.
  CatalogController* catalog = &s.catalog();
  PlaybackController* playback = &player_->playbackController();
  deps.findCatalogItem = [catalog](ContentType type, const QString& id) {
    return findInCatalog(*catalog, type, id);
  };
  // Reads the playback state at the moment of the call, so "/player" without an extra value can
  // reopen the session in progress.
  deps.currentPlayerArgs = [playback] { return playback->state().args; };
  deps.language = [this] { return state_->l10n().state().language(); };
  // The router is made below; the factories run only once it navigates.
  deps.splash = [this] {
    StateScope& st = *state_;
    // Worked out again on every call from the current playlists value, the active playlist id and
    // whether secrets are kept, not when the splash is made.
    const auto passwordPrompt = [&st] {
      const ProfileStore& profiles = st.appStorage().profiles();
      return passwordPromptForActive(st.playlists().state().valueOrNull(),
                                     profiles.activePlaylistId(), profiles.secretsPersistent());
    };
    return new SplashScreen(SplashScreen::Inputs{st.playlists(), st.sessionReady(),
                                                 st.catalog(), router(),
                                                 st.clock(), passwordPrompt});
  };
  deps.shell = [this](QWidget* branches) {
    StateScope& st = *state_;
    return new MainShell(
        MainShell::Inputs{st.catalog(), st.l10n(), st.appSettings(), st.onlineStatus(), router()},
        branches);
  };
  deps.signIn = [this](const QString& path, const RouteArguments& args) {
    return signInScreen(*state_, router(), path, args);
  };
  // makeVodRoutePage picks the page from the route string. item is empty for the "/movies" and
  // "/series" lists and set for the detail routes.
  deps.vod = [this](const QString& route, const std::optional<MediaItem>& item) -> QWidget* {
    StateScope& st = *state_;
    VodScreenDeps vod;
    vod.catalog = &st.catalog();
    vod.repository = st.sharedRepository();
    vod.storage = st.sharedStorage();
    vod.l10n = &st.l10n();
    vod.settings = &st.appSettings();
    vod.history = &st.history();
    vod.watchlist = &st.watchlist();
    vod.extrasLoading = &st.catalogExtrasLoading();
    vod.filters = &st.contentFilters();
    vod.playback = &player_->playbackController();
    vod.gate = gate_.get();
    vod.router = &router();
    return makeVodRoutePage(vod, route, item);
  };
  // Any path other than "/history" and "/notifications" builds the home hub. A new resume
  // dependency, holding the gate and the router, is made for each page.
  deps.hubPages = [this](const QString& path) -> QWidget* {
    StateScope& st = *state_;
    const WatchResumeDeps resume{*gate_, &router()};
    if (path == QLatin1String("/history"))
      return new HistoryScreen({st.history(), st.l10n(), resume});
    if (path == QLatin1String("/notifications"))
      return new NotificationsScreen(
          {st.l10n(), st.inboxItems(), st.inboxAck(), resume, nullptr});
    return new HomeHubScreen({.l10n = st.l10n(),
                              .settings = st.appSettings(),
                              .catalog = st.catalog(),
                              .history = st.history(),
                              .favorites = st.favorites(),
                              .playback = player_->playbackController(),
                              .extrasLoading = st.catalogExtrasLoading(),
                              .filters = st.contentFilters(),
                              .playlists = st.playlists(),
                              .storage = st.sharedStorage(),
                              .unread = st.inboxUnread(),
                              .repository = st.sharedRepository(),
                              .alerts = st.playlistAlerts(),
                              .alertDismissed = st.playlistAlertDismissed(),
                              .alertFingerprint = st.playlistAlertFingerprint(),
                              .resume = resume,
                              .clock = st.clock()});
  };
  // "/watchlist" builds the watchlist, and every other path builds the favourites page.
  deps.savedLists = [this](const QString& path) -> QWidget* {
    StateScope& st = *state_;
    if (path == QLatin1String("/watchlist")) {
      return new WatchlistScreen(WatchlistScreen::Inputs{st.watchlist(), st.catalog(), st.l10n(),
                                                         st.contentFilters(), st.sharedStorage(),
                                                         *gate_, router(),
                                                         &player_->playbackController()});
    }
    return new FavoritesScreen(FavoritesScreen::Inputs{
        st.favorites(), st.catalog(), st.history(), st.l10n(), st.appSettings(),
        st.contentFilters(), st.sharedStorage(), *gate_, router(), &player_->playbackController()});
  };
  deps.live = [this](const RouteContext&) -> QWidget* {
    StateScope& st = *state_;
    // The repository is held by shared pointer inside the loader, so the loader keeps the
    // repository alive as long as the page holds it.
    std::shared_ptr<CatalogRepository> repo = st.sharedRepository();
    LiveScreenState::Inputs live{
        .catalog = st.catalog(),
        .favorites = st.favorites(),
        .history = st.history(),
        .watchHistory = player_->watchHistory(),
        .filters = st.contentFilters(),
        .settings = st.appSettings(),
        .l10n = st.l10n(),
        .storage = st.sharedStorage(),
        .clock = st.clock(),
        .playing = nullptr,
        .loadShortEpg =
            [repo](MediaItem channel) { return repo->loadShortEpg(std::move(channel)); },
        .unlock = nullptr,
        .pushPlayer = nullptr,
    };
    // Each call makes a new banner. The banner reads the alerts, the dismissal state and the
    // fingerprint from the shared state, with texts from the l10n state at that moment.
    const auto banner = [&st]() -> QWidget* {
      return new PlaylistAlertBanner(st.playlistAlerts(),
                                     st.playlistAlertDismissed(),
                                     st.playlistAlertFingerprint(), st.l10n().state());
    };
    return new LiveScreen(LiveScreen::Inputs{std::move(live), playbackController(),
                                             parentalGate(), router(), banner});
  };
  deps.epg = [this](const RouteContext&) -> QWidget* {
    StateScope& st = *state_;
    // As in the live page, the day loader and the catch-up URL builder each hold their own share
    // of the repository.
    std::shared_ptr<CatalogRepository> repo = st.sharedRepository();
    EpgScreenState::Inputs epg{
        .catalog = st.catalog(),
        .filters = st.contentFilters(),
        .settings = st.appSettings(),
        .l10n = st.l10n(),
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
    return new EpgScreen(EpgScreen::Inputs{std::move(epg), parentalGate(), router()});
  };
  deps.player = [this](const PlayerArgs& args) -> QWidget* {
    StateScope& st = *state_;
    // A QPointer becomes null when the AppRouter is destroyed. The close callback, which may run
    // after that, then does nothing instead of touching a deleted router.
    QPointer<AppRouter> router(&this->router());
    return new PlayerScreen(PlayerScreen::Inputs{
        args, player_->playerCoreDeps(), st.favorites(), st.appSettings(), st.playlistAlerts(),
        st.playlistAlertFingerprint(), st.l10n(), st.clock(),
        [router] {
          if (router) router->popOr(QStringLiteral("/live"));
        },
        gate_.get()});
  };
  deps.search = [this](const RouteContext&) -> QWidget* {
    StateScope& st = *state_;
    return new SearchScreen(SearchScreen::Inputs{st.catalog(), st.l10n(), st.contentFilters(),
                                                 st.sharedStorage(), *gate_, router(), st.clock(),
                                                 &player_->playbackController()});
  };
  // Each visit to the settings tab builds its dependencies again.
  deps.settings = [this](const RouteContext&) -> QWidget* {
    StateScope& st = *state_;
    SettingsDeps d;
    d.l10n = &st.l10n();
    d.settings = &st.appSettings();
    d.playlists = &st.playlists();
    d.deadStreams = &st.deadStreams();
    d.history = &st.history();
    d.playback = &player_->playbackController();
    d.repository = st.sharedRepository();
    d.storage = st.sharedStorage();
    d.backend = st.sharedBackend();
    d.gate = gate_.get();
    d.parental.emplace(ParentalLockStores{st.catalog(), st.contentFilters()});
    // A full set of sign-in dependencies is built only to take its connector, so settings connects
    // playlists the same way the sign-in screens do.
    d.connector = signInDeps(st, router()).connector;
    d.router = &router();
    // The backend configuration is read from the environment each time the page is made. The probe
    // is copied into the online check, so later changes to the local copy do not affect it.
    const BackendConfig site = BackendConfig::fromEnvironment();
    d.siteOrigin = site.healthOrigin;
    ProbeOptions probe = ProbeOptions::defaults();
    probe.healthUrl = site.healthUrl();
    d.online = [probe] { return probeOnline(probe); };
    d.usePlatformFacilities();
    return new SettingsScreen(std::move(d));
  };
  // Each slot engine is a new player session. Stream URLs are resolved through the shared
  // repository, and error texts use the l10n state at the moment the error is shown.
  deps.multiview = [this](const RouteContext&) -> QWidget* {
    StateScope& st = *state_;
    std::shared_ptr<CatalogRepository> repo = st.sharedRepository();
    const L10nProvider* l10n = &st.l10n();
    // Same guard as the player page: the back callback does nothing once the router is gone.
    QPointer<AppRouter> router(&this->router());
    MultiViewSlots::Deps engines{
        .makeEngine = [] { return PlayerSession::createPlayer(QStringLiteral("normal")); },
        .resolveUrl = [repo](MediaItem channel) { return repo->resolveStreamUrl(std::move(channel)); },
        .friendlyError =
            [l10n](const QString& text) { return PlayerSession::friendlyError(text, l10n->state()); },
    };
    return new MultiViewScreen(MultiViewScreen::Inputs{
        st.catalog(), st.contentFilters(), st.sharedStorage(), st.l10n(), *gate_,
        player_->playbackController(), std::move(engines), [router] {
          if (router) router->popOr(QStringLiteral("/live"));
        }});
  };
  // The route table is complete here. From this point router() is usable, for the factories and
  // for the lines below.
  router_ = std::make_unique<RouterProvider>(std::move(deps), s.playlists(),
                                             s.sessionReady());
  // The mini player floats above every route.
  auto* mini = new MiniPlayerOverlay(router().navigator(),
                                     {player_->playbackController(), router(),
                                      s.clock()});
  // root_ is a QPointer, so it becomes null if the root element is destroyed somewhere else.
  // widget() and the destructor then see null.
  root_ = new OrvaneApp(router(), s.accent(), s.locale(), s.l10n(), nullptr, mini);
  // Neither object is stored by this root. Each is given root_ when it is made.
  new WindowLifecycleWatcher(root_, s.sharedAppLifecycle());
  new StorageNoticePresenter(root_, s.appStorage().notices(), s.l10n());
}

// The body runs before the unique_ptr members are destroyed, so the pages go while the state,
// player, gate and router they refer to still exist. Deleting a null pointer does nothing.
AppRoot::~AppRoot() {
  // The root element holds every page, and pages hold on to the objects below.
  delete root_.data();
}

// Returns null after the root element has been destroyed.
QWidget* AppRoot::widget() { return root_; }

PlaybackController& AppRoot::playbackController() {
  return player_->playbackController();
}

// Only valid after the constructor has assigned router_.
AppRouter& AppRoot::router() { return router_->router(); }

// The state's work starts first, so the splash finds its controllers already running.
void AppRoot::start() {
  state_->start();
  AppRouter& router = this->router();
  // A location that is already set, for example from an earlier navigation, is kept. "/splash" is
  // only the first location when there is none.
  if (router.currentLocation().isEmpty()) router.go(QStringLiteral("/splash"));
}

}  // namespace orvane
