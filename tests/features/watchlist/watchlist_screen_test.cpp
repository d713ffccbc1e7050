/*
 * Drives the watchlist page against a real state scope: entries saved before or after a catalogue
 * loads, how they resolve into live, movie and series sections, what a click on a row starts, and
 * whether the header and its focus survive rebuilds. The fixture supplies saving through watch,
 * catalogue loading, the shown window and records of visited routes and player launches. Each test
 * arranges that state first and then builds its page through makeScreen.
 */
#include <QLabel>
#include <QTest>

#include "features/favorites/saved_screen_fixture.h"
#include "features/watchlist/watchlist_screen.h"
#include "state/dead_streams_controller.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focusable_tile.h"
#include "ui/state_views.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

class WatchlistScreenTest : public SavedScreenTest {
 protected:
  // Wires the page to the scope's watchlist, catalogue, language and filters and to the fixture's
  // storage, gate and router, then passes it to the fixture's show before returning it.
  WatchlistScreen* makeScreen() {
    StateScope& s = *scope_;
    auto* screen = new WatchlistScreen(WatchlistScreen::Inputs{
        s.watchlist(), s.catalog(), s.l10n(), s.contentFilters(), storage_, *gate_, router_});
    show(screen);
    return screen;
  }

  // Returns an empty string when there is no empty view or no label named emptyMessage, so a
  // missing view fails the comparison instead of dereferencing null.
  static QString emptyMessage(WatchlistScreen* screen) {
    if (!screen->emptyView()) return {};
    const auto* label = screen->emptyView()->findChild<QLabel*>(QStringLiteral("emptyMessage"));
    return label ? label->text() : QString();
  }
};

TEST_F(WatchlistScreenTest, WhileTheCatalogueLoadsTheEmptyPageShows) {
  // Saved while no catalogue is loaded, so the entry cannot be matched yet and the empty state is
  // expected although the list itself is not empty.
  watch(item(QStringLiteral("a"), ContentType::live));
  WatchlistScreen* screen = makeScreen();
  ASSERT_TRUE(screen->emptyView());
  EXPECT_EQ(emptyMessage(screen), QStringLiteral("no_watchlist"));
  ASSERT_TRUE(screen->emptyView()->actionTile());
  // The empty state's action leads to the live page, and the visit shows up in visited_.
  QTest::mouseClick(screen->emptyView()->actionTile(), Qt::LeftButton);
  ASSERT_TRUE(testkit::spinUntil([&] { return visited_.contains(QStringLiteral("/live")); }));

  // Once the catalogue is there the entry resolves.
  CatalogSnapshot catalog;
  catalog.liveStreams = {item(QStringLiteral("a"), ContentType::live)};
  loadCatalog(catalog);
  // Loading the catalogue alone is enough for the page to rebuild; the wait ends once the empty
  // view is gone.
  ASSERT_TRUE(testkit::spinUntil([&] { return screen->emptyView() == nullptr; }));
  EXPECT_EQ(screen->sectionTitles(), QStringList{"live"});
}

TEST_F(WatchlistScreenTest, SectionsComeLiveMoviesSeriesAndStrayAdultChannelsStayOut) {
  CatalogSnapshot catalog;
  catalog.liveCategories = {Category{QStringLiteral("news"), QStringLiteral("News"), {}}};
  catalog.liveStreams = {item(QStringLiteral("a"), ContentType::live),
                         item(QStringLiteral("b"), ContentType::live),
                         item(QStringLiteral("x"), ContentType::live, QStringLiteral("XXX Night"),
                              QStringLiteral("news"))};
  catalog.vodStreams = {item(QStringLiteral("m"), ContentType::vod)};
  catalog.seriesList = {item(QStringLiteral("s"), ContentType::series)};
  loadCatalog(catalog);
  // Saved series first and channels last: the sections keep their own order.
  watch(catalog.seriesList[0]);
  watch(catalog.vodStreams[0]);
  // Channel x is saved like the others but is expected to be absent from the live list checked
  // below.
  watch(catalog.liveStreams[2]);
  watch(catalog.liveStreams[0]);
  watch(catalog.liveStreams[1]);
  // An id the catalogue lacks; it adds nothing to any section.
  watch(item(QStringLiteral("gone"), ContentType::vod));
  WatchlistScreen* screen = makeScreen();
  EXPECT_EQ(screen->sectionTitles(), (QStringList{"live", "movies", "series"}));
  // a was saved before b, yet b is listed first.
  EXPECT_EQ(ids(screen->items().live), (QStringList{"b", "a"}));

  // Playing the second listed channel hands over the listed channels at index 1.
  clickRow(screen->liveList(), 1);
  ASSERT_TRUE(testkit::spinUntil([&] { return playerArgs_.has_value(); }));
  EXPECT_EQ(playerArgs_->item.id, QStringLiteral("a"));
  EXPECT_EQ(ids(playerArgs_->playlist.value()), (QStringList{"b", "a"}));
  EXPECT_EQ(playerArgs_->index, 1);

  // A series row leads to its detail route rather than to the player.
  clickRow(screen->seriesRail(), 0);
  ASSERT_TRUE(testkit::spinUntil([&] { return visited_.contains(QStringLiteral("/series/s")); }));

  // Only kinds with entries get a section.
  for (const MediaItem& live : {catalog.liveStreams[0], catalog.liveStreams[1]})
    runTask(scope_->watchlist().toggle(live));
  // Removing both remaining live entries empties the live list; a further 20 ms spin runs before
  // the section titles are read.
  ASSERT_TRUE(testkit::spinUntil([&] { return screen->items().live.isEmpty(); }));
  testkit::spin(20);
  EXPECT_EQ(screen->sectionTitles(), (QStringList{"movies", "series"}));
}

// The header lives across the page's rebuilds (a change of the list, a catalogue landing), so the
// focus on its back button stays there with its ring.
TEST_F(WatchlistScreenTest, TheHeadersBackButtonKeepsTheFocusAcrossRebuilds) {
  CatalogSnapshot catalog;
  catalog.liveStreams = {item(QStringLiteral("a"), ContentType::live),
                         item(QStringLiteral("b"), ContentType::live)};
  loadCatalog(catalog);
  watch(catalog.liveStreams[0]);
  WatchlistScreen* screen = makeScreen();
  // Focus only lands and draws its ring in the active window, so the test waits for activation
  // first.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  QWidget* header = screen->header();
  ASSERT_TRUE(header);
  auto* back = header->findChild<FocusableTile*>();
  ASSERT_TRUE(back);
  back->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(showsOneFocusRing(window_.get(), back));

  // Adds b, which changes the list and so rebuilds the page while the back button holds the focus.
  runTask(scope_->watchlist().toggle(catalog.liveStreams[1]));
  ASSERT_TRUE(testkit::spinUntil([&] { return screen->items().live.size() == 2; }));
  loadCatalog(catalog);
  // Forces one more rebuild immediately after the catalogue load.
  screen->rebuildNow();
  testkit::spin(20);
  // The same pointer means the header widget was kept, not recreated, which is what lets the back
  // button keep its focus and its single ring.
  EXPECT_EQ(screen->header(), header);
  EXPECT_TRUE(showsOneFocusRing(window_.get(), back));
}

}  // namespace
