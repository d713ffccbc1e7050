#include "app/router_provider.h"

#include <QTimer>

#include "app/app_routes.h"
#include "features/auth/presentation/splash_screen.h"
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
