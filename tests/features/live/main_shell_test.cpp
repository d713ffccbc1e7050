/*
 * Tests MainShell, the frame the router builds around its branches. It covers the digit-grouping
 * and route-to-tab helpers, when the side rail exists and which tab it selects, and keyboard and
 * mouse back handling. It also covers the offline strip fed by a scripted probe, the rebuild on a
 * new viewport generation, a window-wide notice after a short catalog refresh, focus rings, label
 * fit per language and accent changes. The fixture registers six branches whose pages are empty
 * widgets named after their paths, plus a /search route, and lets the router build the shell into
 * its container. The probe never reaches the network: each result comes from answer_ and is
 * released by probed() on the manual clock.
 */
#include "features/live/main_shell.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QTest>

#include <algorithm>

#include "loopback_server.h"
#include "state/catalog_controller.h"
#include "state/connectivity.h"
#include "state/l10n_provider.h"
#include "state/scope_fixture.h"
#include "state/setting_controllers.h"
#include "storage/profile_store.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focusable_tile.h"
#include "ui/layout/viewport_sync.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme_host.h"
#include "ui/transient_notice.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using shell_detail::fmtCount;
using shell_detail::indexFor;
using testkit::ScriptedResponse;

namespace {

// Grouping follows the locale: Turkish and German put a dot every three digits and English a
// comma. The Arabic row expects the escaped characters given rather than ASCII digits, and counts
// under 1000 stay ungrouped.
TEST(ShellHelpers, FmtCountGroupsDigitsInThreesAsTheLanguageDoes) {
  const struct {
    qint64 count;
    const char* language;
    const char16_t* text;
  } cases[] = {{0, "tr", u"0"},          {999, "tr", u"999"},
               {1000, "tr", u"1.000"},   {25000, "tr", u"25.000"},
               {1234567, "tr", u"1.234.567"}, {1234567, "de", u"1.234.567"},
               {1234567, "en", u"1,234,567"}, {1234, "ar", u"\u0661\u066C\u0662\u0663\u0664"}};
  for (const auto& c : cases)
    EXPECT_EQ(fmtCount(c.count, QLocale(QLatin1String(c.language))), QString::fromUtf16(c.text))
        << c.count << " " << c.language;
}

// Home maps to -1, meaning no tab, and query strings are ignored. Sub-paths such as /series/12
// pick their section's tab, and both /live and any unknown path fall to 0.
TEST(ShellHelpers, IndexForPicksTheTabOfTheLocation) {
  const std::pair<const char*, int> cases[] = {
      {"/home", -1},     {"/home?x=1", -1},   {"/movies", 1},     {"/series/12", 2},
      {"/favorites", 3}, {"/settings", 4},    {"/live", 0},       {"/elsewhere", 0}};
  for (const auto& [location, index] : cases)
    EXPECT_EQ(indexFor(QString::fromLatin1(location)), index) << location;
}

class MainShellTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    makeScope();
    // No probe leaves the machine: each probe gives what the test says, on the manual clock.
    online_ = std::make_unique<OnlineStatusProvider>(
        [this] { return [](bool online) -> QCoro::Task<bool> { co_return online; }(answer_); },
        clock_);
    // Each branch factory makes a fresh plain widget named page<path>, so tests can tell the pages
    // apart without real screens.
    std::vector<AppRouter::Branch> branches;
    for (const char* path : {"/home", "/live", "/movies", "/series", "/favorites", "/settings"}) {
      const QString name = QString::fromLatin1(path);
      branches.push_back({name, [name](const RouteContext&) {
                            auto* page = new QWidget();
                            page->setObjectName(QStringLiteral("page") + name);
                            return page;
                          }});
    }
    // The router calls this to build the shell in its container. shell_ is a QPointer, so it reads
    // null rather than dangling once the shell is deleted.
    router_->setShell(std::move(branches), [this](QWidget* container) {
      StateScope& state = *scope_;
      shell_ = new MainShell(
          MainShell::Inputs{state.catalog(), state.l10n(), state.appSettings(), *online_, *router_},
          container);
      return shell_.data();
    });
    // /search sits outside the branches, so going there pushes onto the stack instead of switching
    // tab, as RailSelectionsSwitchBranches expects.
    router_->addRoute(QStringLiteral("/search"), [](const RouteContext&) { return new QWidget(); });
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    // The navigator sits in a real, shown window, so the visibility, focus and rendering checks
    // run on laid-out widgets.
    layout->addWidget(router_->navigator());
    window_->resize(1280, 800);
    window_->show();
  }

  void TearDown() override {
    // The window owns the router's view; the router goes first so it never deletes it twice.
    router_.reset();
    window_.reset();
    online_.reset();
    ScopeTest::TearDown();
  }

  // Finds the tabs by the names railTab0 to railTab4 among the rail's descendants. Callers must be
  // on a route with a rail, because this dereferences it.
  QWidget* tab(int i) { return shell_->rail()->findChild<QWidget*>(QStringLiteral("railTab%1").arg(i)); }

  // The next probe result: the first one on start, later ones one interval on.
  void probed(bool online) {
    // The probe lambda reads answer_ when it runs, so the value must be set before the start or
    // clock advance that triggers the probe.
    answer_ = online;
    if (!started_) {
      started_ = true;
      online_->start();
    } else {
      clock_.advance(OnlineStatusProbe::kInterval);
    }
  }

  // TearDown resets this before window_ explicitly, because default member destruction would
  // destroy window_, the last member declared, first.
  std::unique_ptr<AppRouter> router_ = std::make_unique<AppRouter>();
  QPointer<MainShell> shell_;
  std::unique_ptr<OnlineStatusProvider> online_;
  bool answer_ = true;
  bool started_ = false;
  std::unique_ptr<QWidget> window_;
};

// The rail exists only on the favorites and settings routes. There, all five tabs are checked:
// only the one matching the route reports selected.
TEST_F(MainShellTest, RailShowsOnlyBesideFavouritesAndSettings) {
  const std::pair<const char*, int> cases[] = {{"/home", -1},     {"/live", -1},
                                               {"/movies", -1},   {"/series", -1},
                                               {"/favorites", 3}, {"/settings", 4}};
  for (const auto& [location, selected] : cases) {
    router_->go(QString::fromLatin1(location));
    ASSERT_TRUE(shell_);
    if (selected < 0) {
      EXPECT_EQ(shell_->rail(), nullptr) << location;
      continue;
    }
    ASSERT_NE(shell_->rail(), nullptr) << location;
    EXPECT_EQ(shell_->rail()->width(), MainShell::kRailWidth);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tab(i)->property("selected").toBool(), i == selected);
  }
}

// Every focusable descendant of the rail must be a FocusableTile, and there must be at least five
// such stops.
TEST_F(MainShellTest, OnlyTheRailsTilesTakeFocus) {
  router_->go(QStringLiteral("/favorites"));
  ASSERT_NE(shell_->rail(), nullptr);
  int stops = 0;
  for (QWidget* w : shell_->rail()->findChildren<QWidget*>()) {
    if (w->focusPolicy() == Qt::NoFocus) continue;
    EXPECT_NE(qobject_cast<FocusableTile*>(w), nullptr) << w->metaObject()->className();
    ++stops;
  }
  EXPECT_GE(stops, 5);
}

// Tab 0 leads to branch 1, /live in the order registered in SetUp, and that branch has no rail.
// The brand tile goes home, and a rail action pushes /search over /settings.
TEST_F(MainShellTest, RailSelectionsSwitchBranches) {
  router_->go(QStringLiteral("/favorites"));
  QTest::keyClick(tab(0), Qt::Key_Return);
  EXPECT_EQ(router_->currentBranch(), 1);
  EXPECT_EQ(shell_->rail(), nullptr);
  router_->go(QStringLiteral("/settings"));
  QTest::keyClick(shell_->rail()->findChild<QWidget*>(QStringLiteral("railBrand")), Qt::Key_Return);
  EXPECT_EQ(router_->currentRoutePath(), QStringLiteral("/home"));
  router_->go(QStringLiteral("/settings"));
  QTest::keyClick(shell_->rail()->findChild<QWidget*>(QStringLiteral("railAction:search")),
                  Qt::Key_Return);
  EXPECT_EQ(router_->stackLocations(),
            (QStringList{QStringLiteral("/settings"), QStringLiteral("/search")}));
}

TEST_F(MainShellTest, ActionsLeaveNoGapForTheGuideWhenItIsOff) {
  router_->go(QStringLiteral("/settings"));
  // mid(11) drops the 11-character "railAction:" prefix, leaving the action names in the order
  // findChildren returns them.
  auto actionNames = [this] {
    QStringList names;
    for (QWidget* w : shell_->rail()->findChildren<QWidget*>())
      if (w->objectName().startsWith(QLatin1String("railAction:")))
        names << w->objectName().mid(11);
    return names;
  };
  // findChildren also returns hidden widgets, so epg missing from the list means the guide action
  // is not built at all while the setting is off.
  runTask(scope_->epgEnabled().setEnabled(false));
  EXPECT_EQ(actionNames(), (QStringList{"search", "multi_view", "history", "watchlist"}));
  runTask(scope_->epgEnabled().setEnabled(true));
  EXPECT_EQ(actionNames(), (QStringList{"search", "epg", "multi_view", "history", "watchlist"}));
}

// Escape, the Back key and the mouse back button on the settings page must each return to /home.
// Branch page 5 is the /settings page from SetUp.
TEST_F(MainShellTest, BackOnATabOtherThanHomeGoesHome) {
  enum class Way { Escape, BackKey, MouseBack };
  for (Way way : {Way::Escape, Way::BackKey, Way::MouseBack}) {
    router_->go(QStringLiteral("/settings"));
    QWidget* target = router_->branchPage(5);
    if (way == Way::MouseBack) {
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::BackButton,
                        Qt::BackButton, Qt::NoModifier);
      QApplication::sendEvent(target, &press);
    } else {
      QTest::keyClick(target, way == Way::Escape ? Qt::Key_Escape : Qt::Key_Back);
    }
    EXPECT_EQ(router_->currentRoutePath(), QStringLiteral("/home")) << int(way);
  }
  // On home the request is let through.
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The event is sent straight to the shell while on home. It must stay unaccepted so an outer
  // handler can act on it, and the route must not change.
  QApplication::sendEvent(shell_, &back);
  EXPECT_FALSE(back.isAccepted());
  EXPECT_EQ(router_->currentRoutePath(), QStringLiteral("/home"));
}

// Before any probe has answered, the strip stays hidden even though nothing is known. The first
// result arrives on start, and each later one after one interval on the manual clock.
TEST_F(MainShellTest, OfflineStripFollowsProbesAndNeverShowsBeforeTheFirst) {
  router_->go(QStringLiteral("/home"));
  EXPECT_FALSE(shell_->offlineStrip()->isVisible());
  probed(false);
  EXPECT_TRUE(shell_->offlineStrip()->isVisible());
  probed(true);
  EXPECT_FALSE(shell_->offlineStrip()->isVisible());
}

// Returns the highest alpha over every pixel, which tells an icon that drew something apart from
// an empty pixmap.
int maxAlpha(const QImage& image) {
  int best = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) best = std::max(best, qAlpha(image.pixel(x, y)));
  return best;
}

// The strip's own fill at a corner clear of its icon and text.
int stripFillAlpha(QWidget* strip) {
  // Rendering into a transparent image means the pixel's alpha is the strip's own paint, not
  // whatever lies behind it.
  QImage image(strip->size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  strip->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  return qAlpha(image.pixel(2, 2));
}

// With the icon theme name cleared, each of the 13 icon labels must still hold a pixmap with some
// pixel above alpha 200, so no icon depends on a theme lookup.
TEST_F(MainShellTest, RailIconsAreDrawnWithoutAnIconTheme) {
  QIcon::setThemeName(QString());
  router_->go(QStringLiteral("/settings"));
  const QList<QLabel*> icons = shell_->rail()->findChildren<QLabel*>(QStringLiteral("shellIcon"));
  // Three stats, five tabs and five actions.
  ASSERT_EQ(icons.size(), 13);
  for (QLabel* icon : icons) EXPECT_GT(maxAlpha(icon->pixmap().toImage()), 200);
}

TEST_F(MainShellTest, OfflineStripFadesInEachTimeItAppears) {
  router_->go(QStringLiteral("/home"));
  // qRound(0.16 * 255) gives 41. Right after appearing, the fill must be under 20, half of that,
  // so the strip starts faint.
  const int full = qRound(0.16 * 255);
  for (int round = 0; round < 2; ++round) {
    probed(false);
    EXPECT_LT(stripFillAlpha(shell_->offlineStrip()), full / 2) << round;
    // The fade reaches the full fill and stays there.
    EXPECT_TRUE(testkit::spinUntil(
        [&] { return stripFillAlpha(shell_->offlineStrip()) == full; }, std::chrono::seconds(2)))
        << round;
    // A further 50 ms spin checks that the fade neither overshoots nor restarts once it has
    // settled.
    testkit::spin(50);
    EXPECT_EQ(stripFillAlpha(shell_->offlineStrip()), full) << round;
    // Going online hides the strip, so the second round checks that the fade replays on a fresh
    // appearance.
    probed(true);
  }
}

// ViewportSync::bump starts a new generation, so the shell drops its old frame and rail and builds
// a frame named shell-<generation>. The branch page survives that rebuild: it stays visible under
// the new frame, and tab 3 stays selected.
TEST_F(MainShellTest, NewViewportGenerationRebuildsTheFrameAndKeepsTheBranches) {
  router_->go(QStringLiteral("/favorites"));
  QPointer<QWidget> page = router_->branchPage(4);
  QPointer<QWidget> oldRail = shell_->rail();
  QPointer<QWidget> oldFrame = shell_->frame();
  ViewportSync::bump();
  testkit::spin(10);
  EXPECT_FALSE(oldFrame);
  EXPECT_FALSE(oldRail);
  EXPECT_EQ(shell_->frame()->objectName(),
            QStringLiteral("shell-%1").arg(ViewportSync::generation().value()));
  ASSERT_TRUE(page);
  EXPECT_EQ(router_->branchPage(4), page.data());
  EXPECT_TRUE(page->isVisible());
  EXPECT_TRUE(shell_->frame()->isAncestorOf(page));
  ASSERT_NE(shell_->rail(), nullptr);
  EXPECT_TRUE(tab(3)->property("selected").toBool());
}

// A refresh that fell short is told over the window, whatever page shows, until dismissed; its
// retry button refreshes again, and a refresh that brings everything takes the notice away.
TEST_F(MainShellTest, ARefreshThatFellShortIsToldOverTheWindow) {
  testkit::LoopbackServer panel;
  // Installs the panel script. A request without an action reports auth, and live streams return
  // one channel. When cutMovies is set, the movie list is cut mid-JSON with no Content-Length, so
  // only that part arrives short.
  const auto serve = [&panel](bool cutMovies) {
    ScriptedResponse cut = ScriptedResponse::json(R"([{"stream_id":10,"name":"A Fi)");
    cut.noContentLength = true;
    panel.route("/player_api.php", [cut, cutMovies](const testkit::RecordedRequest& r) {
      const QString action = r.queryValue(QStringLiteral("action"));
      if (action.isEmpty()) return ScriptedResponse::json(R"({"user_info":{"auth":1}})");
      if (action == QLatin1String("get_live_streams"))
        return ScriptedResponse::json(R"([{"stream_id":1,"name":"News"}])");
      if (action == QLatin1String("get_vod_streams") && cutMovies) return cut;
      return ScriptedResponse::json("[]");
    });
  };
  serve(true);
  runTask(storage_->profiles().savePlaylists(
      {xtreamProfile(QStringLiteral("p1"), panel.base(), QStringLiteral("u"))}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p1")));
  router_->go(QStringLiteral("/favorites"));
  CatalogController& catalog = scope_->catalog();
  runTask(catalog.forceRefresh(), orvane::testkit::kLongWait);
  testkit::spin(20);
  TransientNotice* notice = TransientNotice::current(window_.get());
  ASSERT_NE(notice, nullptr);
  // An empty table: each key reads as itself. No saved copy stood in for the movies.
  EXPECT_EQ(notice->text(), QStringLiteral("catalog_parts_not_loaded error_cut_short"));
  // The notice must stay until it is dismissed, and it must carry a retry tile.
  EXPECT_FALSE(notice->closesByItself());
  ASSERT_NE(notice->actionTile(), nullptr);

  // Retry asks the panel again; the movies still do not come whole, so the notice is back.
  const int before = panel.hits("/player_api.php");
  // Calling onTap directly runs the retry without focus or keys. The wait then needs at least four
  // more panel requests and the notice showing again.
  notice->actionTile()->options().onTap();
  ASSERT_TRUE(testkit::spinUntil([&] {
    return panel.hits("/player_api.php") >= before + 4 && TransientNotice::current(window_.get());
  }));
  // Once whole movies are served, a forced refresh clears refreshIssue and removes the notice.
  serve(false);
  runTask(catalog.forceRefresh(), orvane::testkit::kLongWait);
  testkit::spin(20);
  EXPECT_FALSE(catalog.refreshIssue());
  EXPECT_EQ(TransientNotice::current(window_.get()), nullptr);
}

// Every tile of the rail shows its ring whole, with nothing of its content across it, also where
// a short window squeezes the rail.
TEST_F(MainShellTest, EveryRailTileShowsOneWholeRingAtBothWindowSizes) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  // At 1280×400 the rail is squeezed vertically, which is the case where rings could be cut.
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080), QSize(1280, 400)}) {
    SCOPED_TRACE(size.height());
    window_->resize(size);
    router_->go(QStringLiteral("/settings"));
    testkit::spin(20);
    ASSERT_NE(shell_->rail(), nullptr);
    QList<FocusableTile*> tiles;
    for (FocusableTile* tile : shell_->rail()->findChildren<FocusableTile*>())
      if (tile->isVisible()) tiles.append(tile);
    ASSERT_GE(tiles.size(), 5);
    for (FocusableTile* tile : tiles) {
      tile->setFocus(Qt::TabFocusReason);
      testkit::spin(10);
      // Lets the tile's zoom reach its target before the ring check, so the check sees the final
      // size.
      testkit::spinUntil([&] { return tile->zoom() == tile->targetZoom(); });
      EXPECT_TRUE(showsOneFocusRing(window_.get(), tile)) << tile->objectName().toStdString();
    }
  }
}

// The rail's counters show their whole words at 1280 × 720 in every language: nothing is cut.
TEST_F(MainShellTest, TheRailCountersFitTheRailInEveryLanguage) {
  // Remakes the scope with the real translation tables before any route builds the shell, so the
  // labels have real word lengths.
  makeScope(runTask(loadI18nMaps()));  // the app's own tables, before the shell is made
  window_->resize(1280, 720);
  for (const char* language : {"tr", "en", "de", "ar"}) {
    SCOPED_TRACE(language);
    runTask(scope_->locale().setLocale(QLatin1String(language)));
    router_->go(QStringLiteral("/settings"));
    testkit::spin(30);
    ASSERT_NE(shell_->rail(), nullptr);
    const L10n& l10n = scope_->l10n().state();
    int words = 0;
    for (int i = 0; i < 3; ++i) {
      const QWidget* chip =
          shell_->rail()->findChild<QWidget*>(QStringLiteral("statChip%1").arg(i));
      ASSERT_NE(chip, nullptr);
      for (const QLabel* label : chip->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;  // the icon
        // U+2026 is the ellipsis that eliding adds. Its presence, or a text advance wider than the
        // label's contents rect, means a word was cut.
        EXPECT_FALSE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                  label->contentsRect().width())
            << label->text().toStdString();
        // Each count word may match at most one label, so exactly three matches over the three
        // chips shows every counter kept its translated word.
        for (const char* key : {"channels_count", "movies_count", "series_count"})
          words += label->text() == l10n.t(QLatin1String(key)) ? 1 : 0;
      }
    }
    EXPECT_EQ(words, 3);
  }
}

// A new accent reaches the rail at once, and the focus stays on the tile that had it.
TEST_F(MainShellTest, TheRailFollowsAnAccentChange) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  router_->go(QStringLiteral("/settings"));
  ASSERT_NE(shell_->rail(), nullptr);
  tab(1)->setFocus(Qt::TabFocusReason);
  // Applies accent 2 at once. The startup theme is restored at the end, so later tests keep the
  // default accent.
  const QColor accent = accentForIndex(2);
  applyAppTheme(buildAppTheme(accent), ThemeChange::Immediate);
  testkit::spin(20);
  ASSERT_NE(shell_->rail(), nullptr);
  EXPECT_EQ(paletteAccent(shell_->rail()->palette()), accent);
  // The selected tab is drawn in the accent: some pixel of the rail is the new colour.
  const QImage image = shell_->rail()->grab().toImage();
  bool found = false;
  // Any exactly matching pixel is enough, and both loops stop at the first one found.
  for (int y = 0; y < image.height() && !found; ++y)
    for (int x = 0; x < image.width() && !found; ++x) found = image.pixelColor(x, y) == accent;
  EXPECT_TRUE(found);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("railTab1"));
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
}

}  // namespace
