#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "ui/routing/app_router.h"
#include "models/content_type.h"
#include "models/media_item.h"
#include "models/player_args.h"

namespace orvane {

// What the route table needs from the rest of the app.
struct RouteDeps {
  // The catalogue entry of a kind with this id, read once (no watching).
  std::function<std::optional<MediaItem>(ContentType, const QString& id)> findCatalogItem;
  // The arguments of the playback session in progress, if any.
  std::function<std::optional<PlayerArgs>()> currentPlayerArgs;
  // Builds the shell around the branch container (the navigation shell); plain when absent.
  AppRouter::ShellFactory shell;
  // Builds the splash screen; a pending page when absent.
  std::function<QWidget*()> splash;
  // Builds the sign-in screens and the playlist chooser from the route's path and arguments;
  // pending pages when absent.
  std::function<QWidget*(const QString& path, const RouteArguments& args)> signIn;
  // Builds the movie and series pages ("/movies", "/series") and their detail pages
  // ("/movies/:id", "/series/:id", with the resolved item); pending pages when absent.
  std::function<QWidget*(const QString& route, const std::optional<MediaItem>& item)> vod;
  // Builds the home hub ("/home"), the history ("/history") and the notifications
  // ("/notifications") from the route's path; pending pages when absent.
  std::function<QWidget*(const QString& path)> hubPages;
  // Builds the favourites ("/favorites") and watchlist ("/watchlist") pages; pending pages when
  // absent.
  std::function<QWidget*(const QString& path)> savedLists;
  // Builds the live TV page; a pending page when absent.
  std::function<QWidget*(const RouteContext&)> live;
  // Builds the full-screen player for the resolved arguments; a pending page when absent.
  std::function<QWidget*(const PlayerArgs& args)> player;
  // Builds the settings tab's page; a pending page when absent.
  std::function<QWidget*(const RouteContext&)> settings;
  // Builds the programme guide ("/epg"); a pending page when absent.
  std::function<QWidget*(const RouteContext&)> epg;
  // Builds the search page ("/search"); a pending page when absent.
  std::function<QWidget*(const RouteContext&)> search;
  // Builds the multiview screen ("/multiview"); a pending page when absent.
  std::function<QWidget*(const RouteContext&)> multiview;
  // The app's language code ("tr", "en", ...), read when a page that bridges a frame is made;
  // absent: the platform's.
  std::function<QString()> language;
};

// The sign-in routes, which the redirect never touches.
const QStringList& signInRoutes();

// The redirect: nothing while the profiles load, the splash and sign-in routes stay, a ready
// session stays; everything else goes to the playlist chooser.
std::optional<QString> redirectFor(const QString& path, bool playlistsLoading, bool sessionReady);

// Fills the router with the app's route table; the initial location is "/splash".
void configureRoutes(AppRouter& router, RouteDeps deps);

// "/login/xtream" arguments: host, username and name from the extra map, else the query;
// the password only ever from the extra map.
RouteArguments xtreamLoginArguments(const RouteContext& context);
// "/login/m3u" arguments: url and name from the extra map, else the query.
RouteArguments m3uLoginArguments(const RouteContext& context);

}  // namespace orvane
