#include "app/router_provider.h"

#include <QTimer>

#include "app/app_routes.h"
#include "features/auth/presentation/m3u_file_login_screen.h"
#include "features/auth/presentation/m3u_url_login_screen.h"
#include "features/auth/presentation/onboarding_screen.h"
#include "features/auth/presentation/playlist_switch_screen.h"
#include "features/auth/presentation/splash_screen.h"
#include "features/auth/presentation/xtream_login_screen.h"
#include "shared/providers/backend_api_provider.h"
#include "features/live/presentation/main_shell.h"
#include "features/player/providers/playback_providers.h"
#include "shared/providers/app_providers.h"
#include "shared/providers/catalog_providers.h"

namespace orvane {

namespace {

std::optional<MediaItem> findInCatalog(AppScope& scope, ContentType type, const QString& id) {
  const auto& state = scope.read(catalogProvider);
  if (!state.hasValue()) return std::nullopt;
  const CatalogSnapshot& catalog = state.value();
  const QList<MediaItem>& items = type == ContentType::vod ? catalog.vodStreams : catalog.seriesList;
  for (const MediaItem& item : items)
    if (item.id == id) return item;
  return std::nullopt;
}

SignInDeps signInDeps(AppScope& scope, AppRouter* router) {
  SignInDeps deps;
  deps.l10n = scope.read(l10nProvider);
  deps.router = router;
  AppScope* s = &scope;
  deps.sessionReady = [s] { return s->read(sessionReadyProvider); };
  const std::shared_ptr<AppStorage> storage = scope.read(appStorageProvider);
  PlaylistConnector::Deps connect;
  connect.playlists = &scope.node(playlistsProvider).controller();
  connect.catalog = &scope.node(catalogProvider).controller();
  connect.storage = storage;
  connect.backend = scope.read(backendApiProvider);
  connect.clock = scope.read(clockProvider);
  deps.connector = PlaylistConnector(connect);
  deps.passwordsKept = storage->secretsPersistent();
  deps.usePlatformFacilities();
  return deps;
}

QWidget* signInScreen(AppScope& scope, AppRouter* router, const QString& path,
                      const RouteArguments& args) {
  SignInDeps deps = signInDeps(scope, router);
  if (path == QLatin1String("/onboarding")) return new OnboardingScreen(std::move(deps));
  if (path == QLatin1String("/login/xtream")) return new XtreamLoginScreen(std::move(deps), args);
  if (path == QLatin1String("/login/m3u")) return new M3uUrlLoginScreen(std::move(deps), args);
  if (path == QLatin1String("/login/m3u-file")) return new M3uFileLoginScreen(std::move(deps));
  return new PlaylistSwitchScreen(std::move(deps), &scope.node(playlistsProvider).controller(),
                                  scope.read(appStorageProvider));
}

}  // namespace

RouterNode::RouterNode(AppScope& scope) : router_(std::make_unique<AppRouter>()) {
  AppScope* s = &scope;
  RouteDeps deps;
  deps.findCatalogItem = [s](ContentType type, const QString& id) { return findInCatalog(*s, type, id); };
  deps.currentPlayerArgs = [s]() -> std::optional<PlayerArgs> {
    return s->read(playbackControllerProvider).args;
  };
  AppRouter* router = router_.get();
  deps.splash = [s, router] { return new SplashScreen(*s, *router); };
  deps.shell = [s, router](QWidget* branches) { return new MainShell(*s, *router, branches); };
  deps.signIn = [s, router](const QString& path, const RouteArguments& args) {
    return signInScreen(*s, router, path, args);
  };
  configureRoutes(*router_, deps);
  router_->setRedirect([s](const QString& path) {
    // A failed load counts as no longer loading.
    const bool loading = s->read(playlistsProvider).isLoading();
    return redirectFor(path, loading, s->read(sessionReadyProvider));
  });
  // A change of the list or of the session flag only asks for a refresh; the router evaluates
  // the redirect once the current event is done.
  const auto queueRefresh = [this] {
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      refreshQueued_ = false;
      ++refreshCount_;
      router_->refresh();
    });
  };
  connect(&scope.node(playlistsProvider), &ProviderNode::changed, this, queueRefresh);
  connect(&scope.node(sessionReadyProvider), &ProviderNode::changed, this, queueRefresh);
}

const Provider<RouterNode> routerProvider{
    "router", [](AppScope& scope) { return std::make_unique<RouterNode>(scope); }};

AppRouter* routerOf(AppScope& scope) noexcept {
  try {
    return scope.read(routerProvider);
  } catch (...) {
    return nullptr;
  }
}

QString currentRoutePath(AppScope& scope) noexcept {
  try {
    return scope.read(routerProvider)->currentRoutePath();
  } catch (...) {
    return QString();
  }
}

}  // namespace orvane
