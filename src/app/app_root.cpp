#include "app/app_root.h"

#include "app/orvane_app.h"
#include "app/router_provider.h"
#include "features/auth/presentation/m3u_file_login_screen.h"
#include "features/auth/presentation/m3u_url_login_screen.h"
#include "features/auth/presentation/onboarding_screen.h"
#include "features/auth/presentation/playlist_switch_screen.h"
#include "features/auth/presentation/sign_in_deps.h"
#include "features/auth/presentation/splash_screen.h"
#include "features/auth/presentation/tv_web_portal_screen.h"
#include "features/auth/presentation/xtream_login_screen.h"
#include "features/live/presentation/main_shell.h"
#include "features/navigation/parental_gate.h"
#include "features/player/providers/playback_controller.h"
#include "features/player/providers/player_root.h"
#include "shared/providers/catalog_controller.h"
#include "shared/providers/l10n_provider.h"
#include "shared/providers/playlists_controller.h"
#include "shared/providers/session_ready_provider.h"
#include "shared/providers/state_scope.h"
#include "shared/widgets/window_lifecycle_watcher.h"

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
  deps.passwordsKept = s.appStorageProvider().secretsPersistent();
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
    return new SplashScreen(SplashScreen::Inputs{st.playlistsProvider(), st.sessionReadyProvider(),
                                                 st.catalogProvider(), routerProvider(),
                                                 st.clock()});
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
  router_ = std::make_unique<RouterProvider>(std::move(deps), s.playlistsProvider(),
                                             s.sessionReadyProvider());
  root_ = new OrvaneApp(routerProvider(), s.accentIndexProvider(), s.localeProvider());
  new WindowLifecycleWatcher(root_, s.sharedAppLifecycle());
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
