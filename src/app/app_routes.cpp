/*
 * Fills the router with the app's route table. Each path gets a factory that calls the matching
 * RouteDeps function, or shows a PendingScreen named after the screen when that function is empty.
 * Detail routes and "/player" take their item or arguments from the route's extra value, then from
 * a lookup. When neither gives a value, they show an empty page that navigates away after it is
 * shown. The redirect rule and the sign-in argument builders depend only on their inputs.
 */
#include "app/app_routes.h"

#include <QTimer>

#include "ui/app_preparing_screen.h"
#include "ui/pending_screen.h"

namespace orvane {

namespace {

const RouteArguments* extraArguments(const RouteContext& context) {
  return context.extraAs<RouteArguments>();
}

// The extra map wins whenever it contains the key, even with an empty value. For example, extra
// {"host": ""} with query host=x gives "".
QString fromExtraOrQuery(const RouteContext& context, const QString& key) {
  if (const RouteArguments* extra = extraArguments(context); extra && extra->contains(key))
    return extra->value(key);
  return context.query.value(key);
}

// name is kept as a pointer. Every call here passes a string literal, which lives as long as the
// program.
AppRouter::PageFactory pending(const char* name) {
  return [name](const RouteContext&) { return new PendingScreen(QLatin1String(name)); };
}

// An empty dark page that leaves after its first frame, if it is still the current page.
QWidget* leavingPage(AppRouter* router, const QString& location, std::function<void()> leave) {
  auto* page = new PendingScreen(QString());
  // After the frame that shows it; the page as context ends the call with the page.
  QTimer::singleShot(0, page, [router, location, leave = std::move(leave)] {
    if (router->currentLocation() == location) leave();
  });
  return page;
}

}  // namespace

const QStringList& signInRoutes() {
  // Built once, on the first call, and shared by every later call.
  static const QStringList routes = {
      QStringLiteral("/onboarding"),     QStringLiteral("/login/xtream"),
      QStringLiteral("/login/m3u"),      QStringLiteral("/login/m3u-file"),
      QStringLiteral("/login/tv-portal"), QStringLiteral("/playlists")};
  return routes;
}

// The order of the tests matters. With path "/live", playlists loaded and no ready session, the
// result is "/playlists". The same path while playlists load gives nothing. "/playlists" is itself
// a sign-in route, so the redirect never sends a page back to itself.
std::optional<QString> redirectFor(const QString& path, bool playlistsLoading, bool sessionReady) {
  if (path == QLatin1String("/splash")) return std::nullopt;
  if (playlistsLoading) return std::nullopt;
  if (signInRoutes().contains(path)) return std::nullopt;
  if (sessionReady) return std::nullopt;
  return QStringLiteral("/playlists");
}

RouteArguments xtreamLoginArguments(const RouteContext& context) {
  RouteArguments out;
  for (const char* key : {"host", "username", "name"})
    out.insert(QLatin1String(key), fromExtraOrQuery(context, QLatin1String(key)));
  // A password in the address would end up in logs and history: only the extra value carries it.
  if (const RouteArguments* extra = extraArguments(context))
    out.insert(QStringLiteral("password"), extra->value(QStringLiteral("password")));
  else
    out.insert(QStringLiteral("password"), QString());
  // A name that is missing from both sources, or empty, becomes "Xtream".
  if (out.value(QStringLiteral("name")).isEmpty()) out.insert(QStringLiteral("name"), QStringLiteral("Xtream"));
  return out;
}

RouteArguments m3uLoginArguments(const RouteContext& context) {
  RouteArguments out;
  out.insert(QStringLiteral("url"), fromExtraOrQuery(context, QStringLiteral("url")));
  const QString name = fromExtraOrQuery(context, QStringLiteral("name"));
  // As for Xtream, an empty name falls back to a fixed label, here "M3U".
  out.insert(QStringLiteral("name"), name.isEmpty() ? QStringLiteral("M3U") : name);
  return out;
}

void configureRoutes(AppRouter& router, RouteDeps deps) {
  AppRouter* r = &router;
  // The helper keeps a copy of savedLists, so the choice between the real page and the pending
  // page follows the deps given here.
  const auto savedList = [savedLists = deps.savedLists](const char* path, const char* screen) {
    return [=](const RouteContext&) -> QWidget* {
      if (savedLists) return savedLists(QLatin1String(path));
      return new PendingScreen(QLatin1String(screen));
    };
  };
  if (deps.splash) {
    router.addRoute(QStringLiteral("/splash"), [splash = deps.splash](const RouteContext&) { return splash(); });
  } else {
    router.addRoute(QStringLiteral("/splash"), pending("SplashScreen"));
  }
  // The argument builder is optional. When it is given, it runs on every navigation, and its
  // result also goes to the pending page.
  const auto signIn = [signInScreen = deps.signIn](const char* path, const char* screen,
                                                   RouteArguments (*arguments)(const RouteContext&)) {
    return [=](const RouteContext& c) -> QWidget* {
      const RouteArguments args = arguments ? arguments(c) : RouteArguments{};
      if (signInScreen) return signInScreen(QLatin1String(path), args);
      return new PendingScreen(QLatin1String(screen), args);
    };
  };
  router.addRoute(QStringLiteral("/onboarding"), signIn("/onboarding", "OnboardingScreen", nullptr));
  router.addRoute(QStringLiteral("/playlists"), signIn("/playlists", "PlaylistSwitchScreen", nullptr));
  router.addRoute(QStringLiteral("/login/xtream"),
                  signIn("/login/xtream", "XtreamLoginScreen", &xtreamLoginArguments));
  router.addRoute(QStringLiteral("/login/m3u"), signIn("/login/m3u", "M3uUrlLoginScreen", &m3uLoginArguments));
  router.addRoute(QStringLiteral("/login/m3u-file"),
                  signIn("/login/m3u-file", "M3uFileLoginScreen", nullptr));
  router.addRoute(QStringLiteral("/login/tv-portal"),
                  signIn("/login/tv-portal", "TvWebPortalScreen", nullptr));

  // The whole RouteDeps is copied into each detail factory. For "/movies/42" with no extra item
  // and no catalogue match, the factory shows an empty page, which then goes to "/movies" with go
  // rather than popping.
  const auto detail = [r, deps](ContentType type, const char* screen, QString back, const char* route) {
    return [r, deps, type, screen, back, route](const RouteContext& c) -> QWidget* {
      std::optional<MediaItem> item;
      if (const auto* given = c.extraAs<MediaItem>()) item = *given;
      if (!item && deps.findCatalogItem) item = deps.findCatalogItem(type, c.params.value(QStringLiteral("id")));
      if (!item) return leavingPage(r, c.location, [r, back] { r->go(back); });
      if (deps.vod) return deps.vod(QLatin1String(route), item);
      return new PendingScreen(QLatin1String(screen), {{QStringLiteral("id"), item->id}});
    };
  };
  router.addRoute(QStringLiteral("/movies/:id"),
                  detail(ContentType::vod, "VodDetailScreen", QStringLiteral("/movies"), "/movies/:id"));
  router.addRoute(QStringLiteral("/series/:id"),
                  detail(ContentType::series, "SeriesDetailScreen", QStringLiteral("/series"), "/series/:id"));
  // Unlike the other helpers, this one decides once, at configuration time, whether the route is
  // pending.
  const auto browse = [vod = deps.vod](const char* route, const char* screen) -> AppRouter::PageFactory {
    if (!vod) return pending(screen);
    return [vod, route](const RouteContext&) { return vod(QLatin1String(route), std::nullopt); };
  };

  // The arguments come from the extra value, or else from the session in progress. With neither,
  // the empty page calls popOr with "/live".
  router.addRoute(QStringLiteral("/player"), [r, deps](const RouteContext& c) -> QWidget* {
    std::optional<PlayerArgs> args;
    if (const auto* given = c.extraAs<PlayerArgs>()) args = *given;
    if (!args && deps.currentPlayerArgs) args = deps.currentPlayerArgs();
    if (!args) {
      return leavingPage(r, c.location, [r] { r->popOr(QStringLiteral("/live")); });
    }
    if (deps.player) return deps.player(*args);
    return new PendingScreen(QStringLiteral("PlayerScreen"), {{QStringLiteral("title"), args->title}});
  });
  router.addRoute(QStringLiteral("/search"), deps.search ? AppRouter::PageFactory(deps.search)
                                                         : pending("SearchScreen"));
  const auto hubPage = [hubPages = deps.hubPages](const char* path, const char* screen) {
    return [=](const RouteContext&) -> QWidget* {
      if (hubPages) return hubPages(QLatin1String(path));
      return new PendingScreen(QLatin1String(screen));
    };
  };
  router.addRoute(QStringLiteral("/notifications"), hubPage("/notifications", "NotificationsScreen"));
  router.addRoute(QStringLiteral("/epg"),
                  deps.epg ? AppRouter::PageFactory(deps.epg) : pending("EpgScreen"));
  router.addRoute(QStringLiteral("/history"), hubPage("/history", "HistoryScreen"));
  router.addRoute(QStringLiteral("/watchlist"), savedList("/watchlist", "WatchlistScreen"));
  router.addRoute(QStringLiteral("/multiview"), deps.multiview
                                                    ? AppRouter::PageFactory(deps.multiview)
                                                    : pending("MultiViewScreen"));

  // These six routes are the shell's branches, wrapped by deps.shell. An empty shell factory
  // leaves them plain.
  router.setShell({{QStringLiteral("/home"), hubPage("/home", "HomeHubScreen")},
                   {QStringLiteral("/live"), deps.live ? AppRouter::PageFactory(deps.live)
                                                       : pending("LiveScreen")},
                   {QStringLiteral("/movies"), browse("/movies", "VodScreen")},
                   {QStringLiteral("/series"), browse("/series", "SeriesScreen")},
                   {QStringLiteral("/favorites"), savedList("/favorites", "FavoritesScreen")},
                   {QStringLiteral("/settings"),
                    deps.settings ? AppRouter::PageFactory(deps.settings) : pending("SettingsScreen")}},
                  deps.shell);
  // Any location with no route gets a new AppPreparingScreen. Its language is read when the page
  // is made, and without a language function the page keeps its own default.
  router.setUnmatchedPage([language = deps.language](const RouteContext&) {
    auto* page = new AppPreparingScreen();
    if (language) page->setLanguage(language());
    return page;
  });
}

}  // namespace orvane
