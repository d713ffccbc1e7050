#include "app/orvane_app.h"

#include <gtest/gtest.h>

#include "shared/widgets/theme/app_theme.h"
#include "app/router_provider.h"
#include "shared/providers/scope_fixture.h"
#include "shared/providers/setting_controllers.h"
#include "shared/providers/setting_providers.h"

using namespace orvane;
using orvane::testkit::runTask;

namespace {

class OrvaneAppTest : public orvane::testing::ScopeTest {};

TEST_F(OrvaneAppTest, AccentAndLanguageChangesKeepTheRouterAndItsBranches) {
  runTask(storage_->savePlaylists(
      {orvane::testing::xtreamProfile(QStringLiteral("p"), QStringLiteral("http://127.0.0.1:1"))}));
  AppScope& scope = makeScope();
  OrvaneApp app(scope);
  AppRouter* router = scope.read(routerProvider);
  ASSERT_TRUE(orvane::testkit::spinUntil([&] { return scope.read(sessionReadyProvider); }));
  EXPECT_EQ(router->currentRoutePath(), QStringLiteral("/splash"));
  EXPECT_EQ(app.appliedLanguage(), QStringLiteral("tr"));
  EXPECT_EQ(app.palette().color(QPalette::Highlight).rgba(), accentForIndex(0).rgba());

  router->go(QStringLiteral("/live"));
  QWidget* live = router->branchPage(1);
  runTask(scope.node(accentIndexProvider).controller().setIndex(7));
  runTask(scope.node(localeProvider).controller().setLocale(QStringLiteral("ar")));
  EXPECT_EQ(app.appliedAccentIndex(), 7);
  EXPECT_EQ(app.palette().color(QPalette::Highlight).rgba(), 0xFFFF7A59u);
  EXPECT_EQ(app.appliedLanguage(), QStringLiteral("ar"));
  EXPECT_EQ(app.locale().language(), QLocale::Turkish);  // toolkit texts resolve to Turkish
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("İptal"));
  runTask(scope.node(localeProvider).controller().setLocale(QStringLiteral("en")));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  runTask(scope.node(localeProvider).controller().setLocale(QStringLiteral("ar")));
  EXPECT_EQ(app.layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(scope.read(routerProvider), router);
  EXPECT_EQ(router->branchPage(1), live);
  EXPECT_EQ(router->currentRoutePath(), QStringLiteral("/live"));
}

TEST_F(OrvaneAppTest, RemovingTheLastProfileSendsTheViewerToTheChooser) {
  PlaylistProfile p = orvane::testing::xtreamProfile(QStringLiteral("p"), QStringLiteral("http://127.0.0.1:1"));
  runTask(storage_->savePlaylists({p}));
  AppScope& scope = makeScope();
  OrvaneApp app(scope);
  AppRouter* router = scope.read(routerProvider);
  ASSERT_TRUE(orvane::testkit::spinUntil([&] { return !scope.read(playlistsProvider).isLoading(); }));
  router->go(QStringLiteral("/home"));
  EXPECT_EQ(router->currentRoutePath(), QStringLiteral("/home"));
  runTask(scope.node(playlistsProvider).controller().remove(QStringLiteral("p")));
  EXPECT_TRUE(orvane::testkit::spinUntil([&] { return router->currentRoutePath() == QLatin1String("/playlists"); }));
}

}  // namespace
