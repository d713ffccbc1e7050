#include "app/orvane_app.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "spy_wait.h"

#include "app/app_entry.h"
#include "app/app_root.h"
#include "app/router_provider.h"
#include "storage/profile_store.h"
#include "features/auth/onboarding_screen.h"
#include "features/auth/loopback_panel.h"
#include "features/auth/playlist_switch_screen.h"
#include "features/auth/xtream_login_screen.h"
#include "features/home/home_hub_screen.h"
#include "state/playlists_controller.h"
#include "state/scope_fixture.h"
#include "state/session_ready_provider.h"
#include "state/setting_controllers.h"
#include "ui/auth/auth_cta.h"
#include "ui/auth/auth_profile_tile.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focusable_tile.h"
#include "ui/text_controller.h"
#include "ui/theme/app_theme.h"

using namespace orvane;
using orvane::testkit::runTask;

namespace {

class OrvaneAppTest : public orvane::testing::ScopeTest {
 protected:
  void TearDown() override {
    root_.reset();
    ScopeTest::TearDown();
  }

  // The whole app over the test's storage, clock and loopback backend.
  AppRoot& makeRoot() {
    StateScope::Inputs inputs;
    inputs.storage = storage_;
    inputs.clock = &clock_;
    inputs.backend = BackendConfig{backend_.base(), backend_.base()};
    root_ = std::make_unique<AppRoot>(std::move(inputs));
    return *root_;
  }

  std::unique_ptr<AppRoot> root_;
};

TEST_F(OrvaneAppTest, NothingStartsUntilTheRootIsStarted) {
  runTask(storage_->profiles().savePlaylists(
      {orvane::testing::xtreamProfile(QStringLiteral("p"), QStringLiteral("http://127.0.0.1:1"))}));
  AppRoot& root = makeRoot();
  orvane::testkit::spin(20);
  EXPECT_TRUE(root.state().playlists().state().isLoading());
  EXPECT_TRUE(root.router().currentLocation().isEmpty());
  EXPECT_EQ(backend_.requests().size(), 0);

  QSignalSpy ready(&root.state().sessionReady(), &SessionReadyProvider::sessionReadyChanged);
  root.start();
  EXPECT_EQ(root.router().currentRoutePath(), QStringLiteral("/splash"));
  ASSERT_TRUE(orvane::testkit::waitForSignals(ready));
  EXPECT_TRUE(root.state().sessionReady().state());
}

TEST_F(OrvaneAppTest, AccentAndLanguageChangesKeepTheRouterAndItsBranches) {
  runTask(storage_->profiles().savePlaylists(
      {orvane::testing::xtreamProfile(QStringLiteral("p"), QStringLiteral("http://127.0.0.1:1"))}));
  AppRoot& root = makeRoot();
  auto& app = static_cast<OrvaneApp&>(*root.widget());
  AppRouter& router = root.router();
  root.start();
  // The application-wide theme reaches the widgets through posted events.
  orvane::testkit::spin(0);
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/splash"));
  EXPECT_EQ(app.appliedLanguage(), QStringLiteral("tr"));
  EXPECT_EQ(app.palette().color(QPalette::Highlight).rgba(), accentForIndex(0).rgba());

  StateScope& state = root.state();
  router.go(QStringLiteral("/live"));
  QWidget* live = router.branchPage(1);
  runTask(state.accent().setIndex(7));
  runTask(state.locale().setLocale(QStringLiteral("ar")));
  EXPECT_EQ(app.appliedAccentIndex(), 7);
  EXPECT_EQ(app.palette().color(QPalette::Highlight).rgba(), 0xFFFF7A59u);
  EXPECT_EQ(app.appliedLanguage(), QStringLiteral("ar"));
  // The toolkit's texts and locale (its dialogs' dates and numbers) speak the app's language, as
  // every text does; the layout stays left to right.
  EXPECT_EQ(app.locale().language(), QLocale::Arabic);
  EXPECT_EQ(QLocale().language(), QLocale::Arabic);
  const QString arabicCancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
  EXPECT_NE(arabicCancel, QStringLiteral("Cancel"));
  EXPECT_NE(arabicCancel, QStringLiteral("İptal"));
  runTask(state.locale().setLocale(QStringLiteral("tr")));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("İptal"));
  runTask(state.locale().setLocale(QStringLiteral("de")));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
  runTask(state.locale().setLocale(QStringLiteral("en")));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  runTask(state.locale().setLocale(QStringLiteral("ar")));
  EXPECT_EQ(app.layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(&root.router(), &router);
  EXPECT_EQ(router.branchPage(1), live);
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/live"));
}

TEST_F(OrvaneAppTest, RemovingTheLastProfileSendsTheViewerToTheChooser) {
  PlaylistProfile p =
      orvane::testing::xtreamProfile(QStringLiteral("p"), QStringLiteral("http://127.0.0.1:1"));
  runTask(storage_->profiles().savePlaylists({p}));
  AppRoot& root = makeRoot();
  AppRouter& router = root.router();
  PlaylistsController& playlists = root.state().playlists();
  QSignalSpy listed(&playlists, &PlaylistsController::playlistsChanged);
  root.start();
  ASSERT_TRUE(orvane::testkit::waitForSignals(listed));
  router.go(QStringLiteral("/home"));
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/home"));
  QSignalSpy moved(&router, &AppRouter::locationChanged);
  runTask(playlists.remove(QStringLiteral("p")));
  ASSERT_TRUE(orvane::testkit::waitForSignals(moved));
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/playlists"));
  // The sign-in routes get their screens from the root, not pending pages.
  const auto shown = [&] {
    return static_cast<QStackedWidget*>(router.navigator())->currentWidget();
  };
  EXPECT_NE(qobject_cast<PlaylistSwitchScreen*>(shown()), nullptr);
  router.go(QStringLiteral("/onboarding"));
  EXPECT_NE(qobject_cast<OnboardingScreen*>(shown()), nullptr);
}

TEST_F(OrvaneAppTest, EscapeThatNoPageTakesGoesOneRouteBack) {
  runTask(storage_->profiles().savePlaylists(
      {orvane::testing::xtreamProfile(QStringLiteral("p"), QStringLiteral("http://127.0.0.1:1"))}));
  AppRoot& root = makeRoot();
  auto& app = static_cast<OrvaneApp&>(*root.widget());
  AppRouter& router = root.router();
  root.start();
  ASSERT_TRUE(orvane::testkit::spinUntil([&] { return root.state().sessionReady().state(); }));
  router.go(QStringLiteral("/home"));
  router.push(QStringLiteral("/history"));
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/history"));
  QTest::keyClick(&app, Qt::Key_Escape);
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/home"));
  // Nothing to go back to: the key changes nothing.
  QTest::keyClick(&app, Qt::Key_Back);
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/home"));
}

// A page just shown may hold no focus yet: the window then gets the keys, and a back key still
// reaches the page's shell, which leads home from a tab, and the root after it.
TEST_F(OrvaneAppTest, BackWithNothingFocusedIsAnsweredAsTheShownPageWould) {
  runTask(storage_->profiles().savePlaylists(
      {orvane::testing::xtreamProfile(QStringLiteral("p"), QStringLiteral("http://127.0.0.1:1"))}));
  AppRoot& root = makeRoot();
  AppRouter& router = root.router();
  QWidget window;
  (new QVBoxLayout(&window))->addWidget(root.widget());  // the window owns the root from here
  window.show();
  root.start();
  ASSERT_TRUE(
      orvane::testkit::spinUntil([&] { return root.state().sessionReady().state(); }));
  const auto backAtTheWindow = [&](Qt::Key key) {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    EXPECT_TRUE(press.isAccepted());
  };
  router.go(QStringLiteral("/settings"));
  backAtTheWindow(Qt::Key_Escape);
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/home"));
  router.push(QStringLiteral("/history"));
  backAtTheWindow(Qt::Key_Back);
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/home"));
  backAtTheWindow(Qt::Key_Escape);  // home, with nothing below it: stays
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/home"));
}

// The chooser opened from home, and its last profile removed there: the pages below belong to
// the removed profile, so neither a back button nor a back key leads to them.
TEST_F(OrvaneAppTest, WithTheLastProfileRemovedNoBackKeyLeavesTheChooser) {
  runTask(storage_->profiles().savePlaylists(
      {orvane::testing::xtreamProfile(QStringLiteral("p"), QStringLiteral("http://127.0.0.1:1"))}));
  AppRoot& root = makeRoot();
  AppRouter& router = root.router();
  QWidget window;
  (new QVBoxLayout(&window))->addWidget(root.widget());
  window.show();
  root.start();
  ASSERT_TRUE(
      orvane::testkit::spinUntil([&] { return root.state().sessionReady().state(); }));
  router.go(QStringLiteral("/home"));
  router.push(QStringLiteral("/playlists"));
  auto* chooser = qobject_cast<PlaylistSwitchScreen*>(router.shownPage());
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->hasBackButton());
  runTask(root.state().playlists().remove(QStringLiteral("p")));
  ASSERT_TRUE(orvane::testkit::spinUntil([&] { return !chooser->hasBackButton(); }));
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Back}) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused && chooser->isAncestorOf(focused) ? focused : chooser, key);
    orvane::testkit::spin(10);
    EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/playlists"));
  }
}

// With no window manager the keys reach the window under the pointer, which was never told it is
// active: the first key still shows the ring, whole, on the chooser's only card.
TEST_F(OrvaneAppTest, TheFirstKeyOnAnInactiveWindowShowsTheAddCardsRing) {
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Tab}) {
    AppRoot& root = makeRoot();
    AppRouter& router = root.router();
    QWidget window;
    prepareAppWindow(&window);
    (new QVBoxLayout(&window))->addWidget(root.widget());
    window.resize(1280, 720);
    window.show();
    root.start();
    router.go(QStringLiteral("/playlists"));
    ASSERT_TRUE(orvane::testkit::spinUntil([&] {
      auto* chooser = qobject_cast<PlaylistSwitchScreen*>(router.shownPage());
      return chooser && chooser->isVisible() && chooser->tiles().size() == 1;
    }));
    auto* chooser = qobject_cast<PlaylistSwitchScreen*>(router.shownPage());
    auto* card = chooser->tiles().first()->findChild<FocusableTile*>(QStringLiteral("authProfileCard"));
    ASSERT_NE(card, nullptr);
    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(window.isActiveWindow());
    // Straight to the window, as the X server hands it over, and looked at before anything
    // queued runs: where no window manager is, nothing else would make the window active.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &press);
    EXPECT_TRUE(window.isActiveWindow());
    EXPECT_TRUE(orvane::testing::showsOneFocusRing(&window, card)) << "key " << int(key);
  }
}

TEST_F(OrvaneAppTest, DestroyingTheRootWithWorkInFlightIsSafe) {
  runTask(storage_->profiles().savePlaylists(
      {orvane::testing::xtreamProfile(QStringLiteral("p"), QStringLiteral("http://127.0.0.1:1"))}));
  for (int round = 0; round < 3; ++round) {
    AppRoot& root = makeRoot();
    root.start();
    orvane::testkit::spin(round * 5);
    root_.reset();
  }
  // Whatever was in flight ends without touching the destroyed objects.
  orvane::testkit::spin(200);
  clock_.advance(std::chrono::minutes(1));
  SUCCEED();
}

}  // namespace

namespace {

// A profile chosen by keys in the chooser, or a sign-in that connects (as a phone's accepted
// submission does), opens the hub on its live door, ring and all, whatever the hub had before;
// at both window sizes.
TEST_F(OrvaneAppTest, AProfileChosenByKeysOrASignInOpensTheHubOnItsLiveDoor) {
  runTask(storage_->profiles().savePlaylists(
      {orvane::testing::xtreamProfile(QStringLiteral("p"), QStringLiteral("http://127.0.0.1:1"))}));
  orvane::testing::Panel panel;
  for (const auto& [size, signsIn] : {std::pair{QSize(1280, 720), false}, std::pair{QSize(1280, 720), true},
                                      std::pair{QSize(1920, 1080), false}, std::pair{QSize(1920, 1080), true}}) {
    SCOPED_TRACE(::testing::Message() << size.width() << (signsIn ? " sign-in" : " chooser"));
    AppRoot& root = makeRoot();
    AppRouter& router = root.router();
    QWidget window;
    prepareAppWindow(&window);
    (new QVBoxLayout(&window))->addWidget(root.widget());
    window.resize(size);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    root.start();
    ASSERT_TRUE(orvane::testkit::spinUntil([&] { return root.state().sessionReady().state(); }));
    // The hub once left from its settings action: that is what it would give back.
    router.go(QStringLiteral("/home"));
    auto* hub = qobject_cast<HomeHubScreen*>(router.shownPage());
    ASSERT_NE(hub, nullptr);
    hub->actionTile(2)->setFocus(Qt::TabFocusReason);
    router.go(QStringLiteral("/playlists"));
    PlaylistSwitchScreen* chooser = nullptr;
    ASSERT_TRUE(orvane::testkit::spinUntil([&] {
      chooser = qobject_cast<PlaylistSwitchScreen*>(router.shownPage());
      return chooser && chooser->isVisible() && !chooser->tiles().isEmpty();
    }));
    if (signsIn) {
      router.push(QStringLiteral("/login/xtream"));
      XtreamLoginScreen* form = nullptr;
      ASSERT_TRUE(orvane::testkit::spinUntil([&] {
        form = qobject_cast<XtreamLoginScreen*>(router.shownPage());
        return form && form->isVisible();
      }));
      form->hostField()->setText(panel.server.base());
      form->userField()->setText(QStringLiteral("u"));
      form->passwordField()->setText(QStringLiteral("p"));
      form->cta()->tile()->setFocus(Qt::TabFocusReason);
      QTest::keyClick(form->cta()->tile(), Qt::Key_Return);
    } else {
      auto* card =
          chooser->tiles().first()->findChild<FocusableTile*>(QStringLiteral("authProfileCard"));
      ASSERT_NE(card, nullptr);
      card->setFocus(Qt::TabFocusReason);
      QTest::keyClick(card, Qt::Key_Return);
    }
    ASSERT_TRUE(orvane::testkit::spinUntil(
        [&] { return router.currentRoutePath() == QStringLiteral("/home"); },
        std::chrono::seconds(20)));
    orvane::testkit::spin(20);
    EXPECT_EQ(router.shownPage(), hub);
    QTest::qWait(int(FocusableTile::kHighlightDuration.count()) + 40);
    EXPECT_TRUE(orvane::testing::showsOneFocusRing(&window, hub->doorTile(0)));
    root_.reset();
  }
}

}  // namespace
