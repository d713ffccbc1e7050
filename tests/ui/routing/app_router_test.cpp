/*
 * Tests AppRouter, which maps locations to page builders and shows the built pages in its
 * navigator. In these tests the navigator is a stacked widget, because the shell wrapper returns
 * the container unchanged. Plain routes are pushed and popped on a stack, while shell branches are
 * built on first visit, kept, and indexed in the order given to setShell. A redirect callback is
 * asked before every navigation and on refresh, and refreshes can be held back. Unmatched
 * locations show a placeholder before moving on to home, and pages regain or take keyboard focus
 * as they are shown.
 */
#include "ui/routing/app_router.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "run_task.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"

using namespace orvane;

namespace {

// A page of two buttons named after its path, so tests can move the keys between them.
QWidget* buttonsPage(const RouteContext& c) {
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  for (const char* name : {"first", "second"}) {
    // The text starts with the path, which the focus tests split off at the first space to tell
    // pages apart.
    auto* button = new QPushButton(c.path + QLatin1Char(' ') + QLatin1String(name), page);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(button);
  }
  return page;
}

QWidget* labelPage(const RouteContext& c) {
  auto* label = new QLabel(c.path);
  // Route parameters, query values and extra arguments are copied into properties so tests can
  // read what the page was given.
  label->setProperty("id", c.params.value(QStringLiteral("id")));
  label->setProperty("host", c.query.value(QStringLiteral("host")));
  // extraAs gives null when the extra is of another type, which leaves the property invalid.
  if (const auto* a = c.extraAs<RouteArguments>())
    label->setProperty("extra", a->value(QStringLiteral("v")));
  if (const auto* item = c.extraAs<MediaItem>()) label->setProperty("item", item->id);
  return label;
}

class AppRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plain routes, outside the shell.
    for (const char* p : {"/splash", "/playlists", "/login/xtream", "/movies/:id", "/search"})
      router.addRoute(QLatin1String(p), labelPage);
    std::vector<AppRouter::Branch> branches;
    // The branch index follows this order: /home is 0, /live 1 and /settings 5.
    for (const char* p : {"/home", "/live", "/movies", "/series", "/favorites", "/settings"})
      branches.push_back({QLatin1String(p), [this](const RouteContext& c) {
                            // Counts branch builds so a test can check that a kept branch is not
                            // built again.
                            ++branchBuilds;
                            return labelPage(c);
                          }});
    // The wrapper returns the container as it is, so navigator() is the stacked widget that
    // shownText casts to.
    router.setShell(std::move(branches), [](QWidget* container) { return container; });
    router.setUnmatchedPage([](const RouteContext&) { return new QLabel(QStringLiteral("preparing")); });
  }
  QString shownText() {
    auto* view = static_cast<QStackedWidget*>(router.navigator());
    auto* label = qobject_cast<QLabel*>(view->currentWidget());
    // Empty when the current page is not a label.
    return label ? label->text() : QString();
  }

  AppRouter router;
  int branchBuilds = 0;
};

TEST_F(AppRouterTest, ArgumentsReachPages) {
  // The path fills :id with 42, and the query is decoded: '+' becomes a space and %2F a slash,
  // giving host "a b/c".
  router.go(QStringLiteral("/movies/42?host=a+b%2Fc"),
            RouteArguments{{QStringLiteral("v"), QStringLiteral("item")}});
  QWidget* page = static_cast<QStackedWidget*>(router.navigator())->currentWidget();
  EXPECT_EQ(page->property("id").toString(), QStringLiteral("42"));
  EXPECT_EQ(page->property("host").toString(), QStringLiteral("a b/c"));
  EXPECT_EQ(page->property("extra").toString(), QStringLiteral("item"));
  // The route path leaves the query out.
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/movies/42"));

  MediaItem movie;
  movie.id = QStringLiteral("7");
  router.push(QStringLiteral("/movies/7"), movie);
  page = static_cast<QStackedWidget*>(router.navigator())->currentWidget();
  EXPECT_EQ(page->property("item").toString(), QStringLiteral("7"));
  // A MediaItem extra takes the place of the previous one; the RouteArguments given to the first
  // page do not carry over.
  EXPECT_FALSE(page->property("extra").isValid());
}

TEST_F(AppRouterTest, PushStacksAndPopReturns) {
  router.go(QStringLiteral("/home"));
  // Going to a branch leaves nothing to pop.
  EXPECT_FALSE(router.canPop());
  router.push(QStringLiteral("/search"));
  EXPECT_EQ(shownText(), QStringLiteral("/search"));
  EXPECT_TRUE(router.canPop());
  router.pop();
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/home"));
  // Pop returns to the branch at index 0, /home.
  EXPECT_EQ(router.currentBranch(), 0);
}

TEST_F(AppRouterTest, BranchesAreBuiltOnceAndKept) {
  router.go(QStringLiteral("/live"));
  QWidget* live = router.branchPage(1);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(router.branchPage(5), nullptr);  // not built before its first visit
  router.go(QStringLiteral("/settings"));
  router.go(QStringLiteral("/live"));
  EXPECT_EQ(router.branchPage(1), live);
  // One build for /live and one for /settings; coming back to /live reused its page.
  EXPECT_EQ(branchBuilds, 2);
  router.go(QStringLiteral("/playlists"));
  // Leaving the shell for a plain route and coming back still keeps the branch page.
  router.go(QStringLiteral("/live"));
  EXPECT_EQ(router.branchPage(1), live);
}

TEST_F(AppRouterTest, RedirectRunsBeforeEveryNavigationAndOnRefresh) {
  bool ready = false;
  const QStringList signIn = {QStringLiteral("/login/xtream"), QStringLiteral("/playlists")};
  router.setRedirect([&](const QString& path) -> std::optional<QString> {
    // Splash and the sign-in pages are never redirected; everything else goes to /playlists until
    // ready is set.
    if (path == QLatin1String("/splash") || signIn.contains(path) || ready) return std::nullopt;
    return QStringLiteral("/playlists");
  });
  router.go(QStringLiteral("/home"));
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/playlists"));
  // The callback sees the path without its query, so /playlists?x=1 matches the list and its query
  // stays in the location.
  router.go(QStringLiteral("/playlists?x=1"));
  EXPECT_EQ(router.currentLocation(), QStringLiteral("/playlists?x=1"));
  ready = true;
  router.go(QStringLiteral("/home"));
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/home"));
  ready = false;
  // Refresh asks the redirect again for the current location, which now sends /home away.
  router.refresh();
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/playlists"));
}

// A refresh asked while a hold is on waits for the last hold to go; navigations still redirect.
TEST_F(AppRouterTest, ARefreshWaitsWhileItIsHeld) {
  bool ready = true;
  router.setRedirect([&](const QString& path) -> std::optional<QString> {
    if (path == QLatin1String("/playlists") || ready) return std::nullopt;
    return QStringLiteral("/playlists");
  });
  router.go(QStringLiteral("/settings"));
  AppRouter::RefreshHold first = router.holdRefresh();
  AppRouter::RefreshHold second = router.holdRefresh();
  ready = false;
  // Asked while two holds are on, the refresh does not run.
  router.refresh();
  orvane::testkit::spin(20);
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/settings"));
  first.reset();
  orvane::testkit::spin(20);
  // Releasing one of two holds is not enough.
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/settings"));
  second.reset();
  // The refresh runs after the last hold goes, and not at once, hence the wait.
  EXPECT_TRUE(orvane::testkit::spinUntil(
      [&] { return router.currentRoutePath() == QLatin1String("/playlists"); }));

  // Let go with nothing asked meanwhile, and with the list filled again: the page stays.
  ready = true;
  router.go(QStringLiteral("/settings"));
  AppRouter::RefreshHold third = router.holdRefresh();
  ready = false;
  router.refresh();
  // The redirect is asked when the hold goes, not when the refresh was asked, and by then it lets
  // /settings stay.
  ready = true;
  third.reset();
  orvane::testkit::spin(20);
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/settings"));
}

TEST_F(AppRouterTest, UnmatchedLocationShowsPreparingThenHome) {
  router.go(QStringLiteral("/nowhere"));
  EXPECT_EQ(shownText(), QStringLiteral("preparing"));
  // The move to /home happens later, after the placeholder has been shown.
  EXPECT_TRUE(orvane::testkit::spinUntil([&] { return router.currentRoutePath() == QLatin1String("/home"); }));
}

}  // namespace

// A page shown again gets back the keys it had when another page covered it; without that, a
// keyboard viewer coming back had no focus anywhere until the first Tab.
TEST(AppRouterFocusTest, PagesShownAgainGetTheirFocusBack) {
  AppRouter router;
  router.addRoute(QStringLiteral("/pick"), buttonsPage);
  router.addRoute(QStringLiteral("/search"), buttonsPage);
  std::vector<AppRouter::Branch> branches;
  for (const char* p : {"/home", "/live"}) branches.push_back({QLatin1String(p), buttonsPage});
  router.setShell(std::move(branches), [](QWidget* container) { return container; });
  QWidget* view = router.navigator();
  view->resize(400, 300);
  view->show();
  // Reads the focused button as name@path, for example second@/pick, or an empty string when
  // nothing has focus.
  auto focused = [&] {
    QWidget* f = view->window()->focusWidget();
    return f ? f->objectName() + QLatin1Char('@') +
                   static_cast<QPushButton*>(f)->text().section(QLatin1Char(' '), 0, 0)
             : QString();
  };

  router.go(QStringLiteral("/home"));
  router.push(QStringLiteral("/pick"));
  QWidget* pick = static_cast<QStackedWidget*>(view)->currentWidget();
  pick->findChild<QPushButton*>(QStringLiteral("second"))->setFocus();
  router.push(QStringLiteral("/search"));
  static_cast<QStackedWidget*>(view)->currentWidget()->findChild<QPushButton*>(
      QStringLiteral("first"))->setFocus();
  router.pop();
  // Popping /search gives /pick back the button it had focused when /search covered it.
  EXPECT_EQ(focused(), QStringLiteral("second@/pick"));

  // The remembered widget is gone: the page's first tab stop takes the keys.
  router.push(QStringLiteral("/search"));
  // Deletes the remembered button while /pick is covered.
  delete pick->findChild<QPushButton*>(QStringLiteral("second"));
  router.pop();
  EXPECT_EQ(focused(), QStringLiteral("first@/pick"));

  // A branch visited again.
  router.go(QStringLiteral("/live"));
  router.branchPage(1)->findChild<QPushButton*>(QStringLiteral("second"))->setFocus();
  router.go(QStringLiteral("/home"));
  router.branchPage(0)->findChild<QPushButton*>(QStringLiteral("first"))->setFocus();
  router.go(QStringLiteral("/live"));
  // Each branch gets back its own focused button, checked going both ways.
  EXPECT_EQ(focused(), QStringLiteral("second@/live"));
  router.go(QStringLiteral("/home"));
  EXPECT_EQ(focused(), QStringLiteral("first@/home"));
}

// A page pushed while something outside the pages can take the keys (the mini player's buttons):
// its own autofocus still gets them, and a page without one gets its first tab stop.
TEST(AppRouterFocusTest, APushedPageTakesTheFocusEvenWithControlsOutsideThePages) {
  AppRouter router;
  router.addRoute(QStringLiteral("/pick"), buttonsPage);
  router.addRoute(QStringLiteral("/search"), [](const RouteContext&) {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    auto* back = new QPushButton(QStringLiteral("back"), page);
    back->setObjectName(QStringLiteral("back"));
    layout->addWidget(back);
    FocusableTile::Options options;
    options.autofocus = true;
    auto* field = new FocusableTile(new QLabel(QStringLiteral("field")), options, page);
    field->setObjectName(QStringLiteral("field"));
    layout->addWidget(field);
    return page;
  });
  std::vector<AppRouter::Branch> branches;
  branches.push_back({QStringLiteral("/home"), buttonsPage});
  router.setShell(std::move(branches), [](QWidget* container) { return container; });
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->addWidget(router.navigator());
  // A focusable button in the same window but outside the navigator, which could otherwise take
  // the keys.
  auto* outside = new QPushButton(QStringLiteral("mini player"), &window);
  outside->setObjectName(QStringLiteral("outside"));
  column->addWidget(outside);
  window.resize(400, 300);
  window.show();
  // Makes the window active so QApplication::focusWidget reports the focus moves.
  QApplication::setActiveWindow(&window);

  router.go(QStringLiteral("/home"));
  router.branchPage(0)->findChild<QPushButton*>(QStringLiteral("second"))->setFocus();
  router.push(QStringLiteral("/search"));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  // The tile marked autofocus takes the keys, not the back button that comes first in layout
  // order.
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("field"));

  // After the pop, pushing a page without autofocus puts the keys on its first button; the parent
  // check places it on the shown page, not on the mini player.
  router.pop();
  router.push(QStringLiteral("/pick"));
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->objectName(), QStringLiteral("first"));
  EXPECT_EQ(focused->parentWidget(), static_cast<QStackedWidget*>(router.navigator())->currentWidget());
}

// A page that goes takes the keys with it: the page shown next takes them on its entry control,
// not on the next tab stop (its header's button, a control outside the pages). A tab keeps what
// it had while the viewer moves between tabs, and starts anew when entered from outside the
// shell (a sign-in, a chosen profile).
TEST(AppRouterFocusTest, APageThatGoesHandsTheKeysToTheNextPagesEntry) {
  AppRouter router;
  router.addRoute(QStringLiteral("/login"), buttonsPage);
  const auto hub = [](const RouteContext& c) {
    QWidget* page = buttonsPage(c);
    auto* door = new FocusableTile(new QLabel(QStringLiteral("door")), {}, page);
    door->setObjectName(QStringLiteral("door"));
    // Marks the door as the page's entry control, the one that takes the keys when the hub is
    // entered afresh.
    focus::setEntryFocus(door);
    page->layout()->addWidget(door);
    return page;
  };
  // Branch 0 is the hub with an entry control, branch 1 a plain buttons page.
  router.setShell({{QStringLiteral("/home"), hub}, {QStringLiteral("/settings"), buttonsPage}},
                  [](QWidget* container) { return container; });
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->addWidget(router.navigator());
  auto* outside = new QPushButton(QStringLiteral("mini player"), &window);
  outside->setObjectName(QStringLiteral("outside"));
  column->addWidget(outside);
  window.resize(400, 300);
  window.show();
  QApplication::setActiveWindow(&window);
  const auto focused = [] {
    QWidget* w = QApplication::focusWidget();
    // A widget on a hidden page can still be the focus widget, so a hidden one counts as none.
    return w && w->isVisible() ? w->objectName() : QStringLiteral("none");
  };

  const struct {
    const char* from;
    const char* focusedThere;
    const char* to;
    const char* expected;
  } steps[] = {
      {"/login", "second", "/home", "door"},      // signed in: the hub's entry
      {"/home", "first", "/settings", "first"},   // a tab first visited: its first tab stop
      {"/settings", "second", "/home", "first"},  // back between tabs: what it had
      {"/home", "second", "/login", "first"},     // out of the shell
      {"/login", "first", "/home", "door"},       // and in again: anew
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.from) + " -> " + step.to);
    // Steps chain: each starts where the previous one ended, and navigates to its start only when
    // it is not there already.
    if (router.currentRoutePath() != QLatin1String(step.from)) router.go(QLatin1String(step.from));
    // Sets the focus the leaving page holds before the navigation.
    router.shownPage()->findChild<QWidget*>(QLatin1String(step.focusedThere))->setFocus();
    router.go(QLatin1String(step.to));
    EXPECT_EQ(focused(), QLatin1String(step.expected));
  }
}
