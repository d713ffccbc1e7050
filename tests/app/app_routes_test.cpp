/*
 * Drives the router set up by configureRoutes: the redirect table, login arguments, detail and
 * player pages, and unmatched paths. The fixture feeds the routes a catalogue lookup, the
 * session's player arguments and the language from its own fields, so a test can change them
 * between navigations.
 */
#include "app/app_routes.h"

#include <QStackedWidget>

#include <gtest/gtest.h>

#include "run_task.h"
#include "ui/app_preparing_screen.h"
#include "ui/pending_screen.h"

using namespace orvane;
using orvane::testkit::spinUntil;

namespace {

class AppRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RouteDeps deps;
    // Both type and id must match, so an id of another type is not found.
    deps.findCatalogItem = [this](ContentType type, const QString& id) -> std::optional<MediaItem> {
      for (const MediaItem& m : catalog)
        if (m.type == type && m.id == id) return m;
      return std::nullopt;
    };
    // Read at each navigation, not at setup, so later changes to sessionArgs or language reach
    // later routes.
    deps.currentPlayerArgs = [this] { return sessionArgs; };
    deps.language = [this] { return language; };
    configureRoutes(router, deps);
  }
  PendingScreen* shown() {
    // Null when the current page is not a PendingScreen, such as the preparing screen.
    return qobject_cast<PendingScreen*>(static_cast<QStackedWidget*>(router.navigator())->currentWidget());
  }
  QString shownName() {
    auto* s = shown();
    // An empty name means no PendingScreen is on top.
    return s ? s->screenName() : QString();
  }

  AppRouter router;
  QList<MediaItem> catalog;
  std::optional<PlayerArgs> sessionArgs;
  QString language = QStringLiteral("tr");
};

TEST(AppRoutesRedirect, Table) {
  struct Case { const char* path; bool loading; bool ready; const char* want; };
  // For example, /home while loading stays, but /home neither loading nor ready goes to
  // /playlists; a null want means no redirect.
  const Case cases[] = {
      {"/splash", false, false, nullptr},     {"/home", true, false, nullptr},
      {"/home", false, false, "/playlists"},  {"/login/m3u", false, false, nullptr},
      {"/playlists", false, false, nullptr},  {"/home", false, true, nullptr},
      {"/movies/42", false, false, "/playlists"}, {"/settings", false, true, nullptr},
  };
  for (const Case& c : cases) {
    const auto got = redirectFor(QLatin1String(c.path), c.loading, c.ready);
    if (c.want) {
      EXPECT_EQ(got, QString::fromLatin1(c.want)) << c.path;
    } else {
      EXPECT_EQ(got, std::nullopt) << c.path;
    }
  }
}

TEST_F(AppRoutesTest, XtreamPasswordOnlyFromTheExtraValue) {
  // The password in the query is dropped and the name falls back to Xtream.
  router.go(QStringLiteral("/login/xtream?host=h.tv&username=u&password=leak"));
  EXPECT_EQ(shownName(), QStringLiteral("XtreamLoginScreen"));
  EXPECT_EQ(shown()->argument(QStringLiteral("host")), QStringLiteral("h.tv"));
  EXPECT_EQ(shown()->argument(QStringLiteral("password")), QString());
  EXPECT_EQ(shown()->argument(QStringLiteral("name")), QStringLiteral("Xtream"));

  // The extra arguments supply the password and override the default name.
  router.go(QStringLiteral("/login/xtream?host=q.tv"),
            RouteArguments{{QStringLiteral("password"), QStringLiteral("p w")},
                           {QStringLiteral("name"), QStringLiteral("Mine")}});
  EXPECT_EQ(shown()->argument(QStringLiteral("host")), QStringLiteral("q.tv"));
  EXPECT_EQ(shown()->argument(QStringLiteral("password")), QStringLiteral("p w"));
  EXPECT_EQ(shown()->argument(QStringLiteral("name")), QStringLiteral("Mine"));

  router.go(QStringLiteral("/login/m3u?url=http%3A%2F%2Fx%2Fa.m3u"));
  // Query values arrive percent-decoded.
  EXPECT_EQ(shown()->argument(QStringLiteral("url")), QStringLiteral("http://x/a.m3u"));
  EXPECT_EQ(shown()->argument(QStringLiteral("name")), QStringLiteral("M3U"));
}

TEST_F(AppRoutesTest, DetailsFromExtraOrCatalogElseBackToTheTab) {
  MediaItem movie;
  movie.id = QStringLiteral("42");
  movie.type = ContentType::vod;
  catalog = {movie};
  router.go(QStringLiteral("/movies/42"));
  EXPECT_EQ(shownName(), QStringLiteral("VodDetailScreen"));
  // Not in the catalogue and not given as an extra: no screen, then the router moves to the series
  // tab later, hence the wait.
  router.go(QStringLiteral("/series/7"));
  EXPECT_EQ(shownName(), QString());
  EXPECT_TRUE(spinUntil([&] { return router.currentRoutePath() == QLatin1String("/series"); }));
}

TEST_F(AppRoutesTest, PlayerFromExtraOrSessionElseLeaves) {
  router.go(QStringLiteral("/home"));
  // Pushed with no session arguments, the player leaves, back to the page below it.
  router.push(QStringLiteral("/player"));
  EXPECT_TRUE(spinUntil([&] { return router.currentRoutePath() == QLatin1String("/home"); }));

  // With no page below, it leaves for /live instead.
  router.go(QStringLiteral("/player"));
  EXPECT_TRUE(spinUntil([&] { return router.currentRoutePath() == QLatin1String("/live"); }));

  PlayerArgs args;
  args.title = QStringLiteral("Mini");
  sessionArgs = args;
  // Once the session has arguments, the player opens with them.
  router.push(QStringLiteral("/player"));
  EXPECT_EQ(shownName(), QStringLiteral("PlayerScreen"));
  EXPECT_EQ(shown()->argument(QStringLiteral("title")), QStringLiteral("Mini"));
}

TEST_F(AppRoutesTest, UnmatchedShowsThePreparingScreen) {
  // The preparing screen shows first, then the router moves on to /home.
  router.go(QStringLiteral("/nowhere"));
  EXPECT_NE(qobject_cast<AppPreparingScreen*>(
                static_cast<QStackedWidget*>(router.navigator())->currentWidget()),
            nullptr);
  EXPECT_TRUE(spinUntil([&] { return router.currentRoutePath() == QLatin1String("/home"); }));
}

// The bridging page speaks the app's language, whatever the platform's is.
TEST_F(AppRoutesTest, UnmatchedPageSpeaksTheAppsLanguage) {
  const struct {
    const char* code;
    QLocale::Language want;
  } cases[] = {{"ar", QLocale::Arabic}, {"de", QLocale::German}, {"tr", QLocale::Turkish}};
  for (const auto& c : cases) {
    // The language is read at each navigation, so each case's page follows the code just set.
    language = QLatin1String(c.code);
    router.go(QStringLiteral("/nowhere"));
    auto* page = qobject_cast<AppPreparingScreen*>(
        static_cast<QStackedWidget*>(router.navigator())->currentWidget());
    ASSERT_NE(page, nullptr) << c.code;
    EXPECT_EQ(page->textLocale().language(), c.want) << c.code;
    EXPECT_TRUE(spinUntil([&] { return router.currentRoutePath() == QLatin1String("/home"); }));
  }
}

}  // namespace
