/*
 * Drives SplashScreen with shortened timings against a scope whose backend answers 503 to every
 * request, and checks which route it leaves to. Each test first writes any profiles and the active
 * id to storage, then calls scope(), and only then leavesTo(), which reads scope_ and router_.
 * scope() overrides the backend provider, registers three placeholder routes and starts the router
 * at /splash. leavesTo() builds the splash, spins until BootProgress no longer covers the window,
 * deletes the splash and returns the router's current path.
 */
#include "features/auth/presentation/splash_screen.h"

#include <gtest/gtest.h>

#include "core/utils/boot_progress.h"
#include "shared/widgets/routing/app_router.h"
#include "core/backend/backend_api.h"
#include "shared/providers/backend_api_provider.h"
#include "loopback_server.h"
#include "shared/providers/catalog_providers.h"
#include "shared/providers/scope_fixture.h"

using namespace orvane;
using namespace orvane::testkit;
using namespace std::chrono_literals;

namespace {

class SplashScreenTest : public orvane::testing::ScopeTest {
 protected:
  AppScope& scope() {
    AppScope& s = makeScope();
    // The backend is a loopback stand-in that refuses everything.
    BackendConfig config{backend.base(), backend.base()};
    // Every BackendApi read through this scope is built from the loopback server's base, used for
    // both addresses in the config.
    s.overrideNode(backendApiProvider,
                   std::make_unique<ValueNode<std::shared_ptr<BackendApi>>>(
                       s, [config](ProviderRef&) { return std::make_shared<BackendApi>(config); }));
    // Any request without its own route gets 503 "down", so no backend call can succeed.
    backend.fallback([](const RecordedRequest&) { return ScriptedResponse::text(503, "down"); });
    // The splash decides where to go; the pages themselves do not matter here.
    for (const char* path : {"/splash", "/playlists", "/home"})
      router_.addRoute(QString::fromLatin1(path), [](const RouteContext&) { return new QWidget(); });
    router_.go(QStringLiteral("/splash"));
    return s;
  }

  // Runs the splash and gives the route it left to.
  QString leavesTo(int catalogPolls = 80) {
    AppScope& s = *scope_;
    AppRouter* router = &router_;
    SplashScreen::Timing timing;
    timing.first = 1ms;
    timing.playlistPoll = 10ms;
    timing.catalogPoll = 20ms;
    timing.catalogPolls = catalogPolls;
    timing.beforeGo = 1ms;
    timing.beforeHide = 1ms;
    // The splash is heap-allocated and deleted at the end through the guard, because it may
    // already be gone by then.
    auto* splash = new SplashScreen(s, *router, timing);
    // The QPointer turns null if the splash is deleted before the spin ends; deleting a null
    // pointer does nothing.
    QPointer<SplashScreen> guard(splash);
    // Leaving is signalled by BootProgress dropping its cover; after 15 s without that, the result
    // is "(still waiting)" instead of a path.
    const bool left = spinUntil([&] { return !BootProgress::cover(); }, 15s);
    delete guard.data();
    return left ? router->currentRoutePath() : QStringLiteral("(still waiting)");
  }

  PlaylistProfile fileProfile(const QString& id, const QString& path) {
    PlaylistProfile p;
    p.id = id;
    p.name = id;
    p.type = PlaylistType::m3uFile;
    p.m3uPath = path;
    return p;
  }

  LoopbackServer backend;
  LoopbackServer panel;
  AppRouter router_;
};

TEST_F(SplashScreenTest, NoProfilesGoesToTheChooser) {
  scope();
  EXPECT_EQ(leavesTo(), QStringLiteral("/playlists"));
  EXPECT_DOUBLE_EQ(BootProgress::progress(), 1.0);
}

TEST_F(SplashScreenTest, UnknownActiveProfileGoesToTheChooser) {
  runTask(storage_->savePlaylists({fileProfile(QStringLiteral("a"), tempPath(QStringLiteral("a.m3u")))}));
  // The active id names no saved profile, so the splash has nothing to resume.
  runTask(storage_->setActivePlaylistId(QStringLiteral("gone")));
  scope();
  EXPECT_EQ(leavesTo(), QStringLiteral("/playlists"));
}

TEST_F(SplashScreenTest, FailedCatalogueStillGoesHome) {
  runTask(storage_->savePlaylists({fileProfile(QStringLiteral("a"), tempPath(QStringLiteral("missing.m3u")))}));
  runTask(storage_->setActivePlaylistId(QStringLiteral("a")));
  scope();
  EXPECT_EQ(leavesTo(), QStringLiteral("/home"));
  // missing.m3u is never written, so the catalogue load fails, yet the splash still leaves to
  // /home.
  EXPECT_TRUE(scope_->read(catalogProvider).hasError());
}

TEST_F(SplashScreenTest, CatalogueStillLoadingAfterTheLastPollGoesHome) {
  // The playlist reply hangs for 20 s, longer than the 15 s spin, so the catalogue is still
  // loading when the splash gives up.
  panel.route("/slow.m3u", ScriptedResponse::hang(20'000));
  PlaylistProfile p;
  p.id = QStringLiteral("u");
  p.name = QStringLiteral("u");
  p.type = PlaylistType::m3uUrl;
  p.m3uUrl = panel.url(QStringLiteral("/slow.m3u")).toString();
  runTask(storage_->savePlaylists({p}));
  runTask(storage_->setActivePlaylistId(QStringLiteral("u")));
  scope();
  // Three catalogue polls at 20 ms each allow about 60 ms before the splash leaves anyway.
  EXPECT_EQ(leavesTo(3), QStringLiteral("/home"));
  EXPECT_TRUE(scope_->read(catalogProvider).isLoading());
}

}  // namespace
