#include "features/auth/splash_screen.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "storage/profile_store.h"
#include "core/utils/boot_progress.h"
#include "state/catalog_controller.h"
#include "state/playlists_controller.h"
#include "state/scope_fixture.h"
#include "state/session_ready_provider.h"
#include "ui/routing/app_router.h"
#include "spy_wait.h"

using namespace orvane;
using namespace orvane::testkit;
using orvane::testing::fileProfile;
using orvane::testing::xtreamProfile;
using namespace std::chrono_literals;

namespace {

class SplashScreenTest : public orvane::testing::ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    // The splash decides where to go; the pages themselves do not matter here.
    for (const char* path : {"/splash", "/playlists", "/home"})
      router_.addRoute(QString::fromLatin1(path), [](const RouteContext&) { return new QWidget(); });
    router_.go(QStringLiteral("/splash"));
  }

  // Starts the state and the splash and gives the route the splash left to. The splash's own
  // waits run on the manual clock; `catalogueWait` is how long the catalogue is given (none:
  // until it publishes).
  QString leavesTo(std::optional<std::chrono::milliseconds> catalogueWait = std::nullopt,
                   std::function<std::optional<PasswordPrompt>()> prompt = {}) {
    StateScope& state = makeScope();
    QSignalSpy listed(&state.playlists(), &PlaylistsController::playlistsChanged);
    QSignalSpy catalogued(&state.catalog(), &CatalogController::catalogChanged);
    state.start();
    SplashScreen splash(SplashScreen::Inputs{state.playlists(),
                                             state.sessionReady(),
                                             state.catalog(), router_, clock_, prompt});
    QCoreApplication::processEvents();  // its first frame: the flow starts with a short beat
    clock_.advance(24ms);
    if (!testkit::waitForSignals(listed)) return QStringLiteral("(profiles never loaded)");
    if (state.sessionReady().state()) {
      if (catalogueWait) {
        clock_.advance(*catalogueWait);
      } else if (!testkit::waitForSignals(catalogued)) {
        return QStringLiteral("(catalogue never published)");
      }
    }
    clock_.advance(80ms + 120ms);  // the beats before it goes and before the cover goes
    return BootProgress::cover() ? QStringLiteral("(still waiting)") : router_.currentRoutePath();
  }

  LoopbackServer panel_;
  AppRouter router_;
};

TEST_F(SplashScreenTest, NoProfilesGoesToTheChooser) {
  EXPECT_EQ(leavesTo(), QStringLiteral("/playlists"));
  EXPECT_DOUBLE_EQ(BootProgress::progress(), 1.0);
}

TEST_F(SplashScreenTest, UnknownActiveProfileGoesToTheChooser) {
  runTask(storage_->profiles().savePlaylists(
      {fileProfile(QStringLiteral("a"), tempPath(QStringLiteral("a.m3u")))}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("gone")));
  EXPECT_EQ(leavesTo(), QStringLiteral("/playlists"));
}

TEST_F(SplashScreenTest, FailedCatalogueStillGoesHome) {
  runTask(storage_->profiles().savePlaylists(
      {fileProfile(QStringLiteral("a"), tempPath(QStringLiteral("missing.m3u")))}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("a")));
  EXPECT_EQ(leavesTo(), QStringLiteral("/home"));
  EXPECT_TRUE(scope_->catalog().state().hasError());
}

TEST_F(SplashScreenTest, CatalogueStillLoadingWhenTheWaitEndsGoesHome) {
  panel_.route("/slow.m3u", ScriptedResponse::hang(20'000));
  PlaylistProfile p;
  p.id = QStringLiteral("u");
  p.name = QStringLiteral("u");
  p.type = PlaylistType::m3uUrl;
  p.m3uUrl = panel_.url(QStringLiteral("/slow.m3u")).toString();
  runTask(storage_->profiles().savePlaylists({p}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("u")));
  QSignalSpy progress(&BootProgress::instance(), &BootProgress::progressChanged);
  EXPECT_EQ(leavesTo(4s), QStringLiteral("/home"));
  EXPECT_TRUE(scope_->catalog().state().isLoading());
  QList<double> marks;
  for (const QList<QVariant>& args : progress) marks.append(args.at(0).toDouble());
  // The splash's mark once the catalogue wait has lasted, then the end.
  ASSERT_GE(marks.size(), 3);
  EXPECT_EQ(marks.mid(marks.size() - 3), (QList<double>{0.93, 0.97, 1.0}));
}

TEST_F(SplashScreenTest, APasswordThatWasNotKeptIsAskedForAgainOnTheProfilesForm) {
  // A run without a secure key store: the profile of an earlier run has no password.
  secrets_ = std::make_shared<MemorySecretStore>();
  secrets_->setWriteFails(true);
  restart();
  ASSERT_FALSE(storage_->profiles().secretsPersistent());
  PlaylistProfile profile = xtreamProfile(QStringLiteral("a"), QStringLiteral("http://127.0.0.1:9"));
  profile.password.reset();
  runTask(storage_->profiles().savePlaylists({profile}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("a")));
  RouteArguments given;
  router_.addRoute(QStringLiteral("/login/xtream"), [&given](const RouteContext& context) {
    if (const auto* args = std::get_if<RouteArguments>(&context.extra)) given = *args;
    return new QWidget();
  });
  const auto prompt = [this] {
    return passwordPromptForActive(scope_->playlists().state().valueOrNull(),
                                   storage_->profiles().activePlaylistId(),
                                   storage_->profiles().secretsPersistent());
  };
  EXPECT_EQ(leavesTo(0ms, prompt), QStringLiteral("/login/xtream"));
  EXPECT_EQ(given.value(QStringLiteral("host")), QStringLiteral("http://127.0.0.1:9"));
  EXPECT_EQ(given.value(QStringLiteral("username")), QStringLiteral("alice"));
  EXPECT_FALSE(given.contains(QStringLiteral("password")));

  // With the password this run holds, the splash goes home as ever.
  profile.password = QStringLiteral("given-again");
  runTask(storage_->profiles().savePlaylists({profile}));
  router_.go(QStringLiteral("/splash"));
  EXPECT_EQ(leavesTo(std::nullopt, prompt), QStringLiteral("/home"));
}

}  // namespace
