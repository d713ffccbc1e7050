/*
 * Drives the whole SearchScreen on top of the saved-screen fixture. Each check seeds a catalogue
 * and opens the screen. It types into the field, then advances the fixture clock by
 * SearchQuery::kDebounce to release the query. The results are then checked through the screen's
 * lists, the player arguments, the visited routes, the no-results view and the preparing state.
 * BusyPool holds every worker of the global thread pool, so the index build can be seen before it
 * finishes.
 */
#include <QLineEdit>
#include <QSemaphore>
#include <QThreadPool>

#include "features/favorites/saved_screen_fixture.h"
#include "features/search/search_screen.h"
#include "state/dead_streams_controller.h"
#include "state/setting_controllers.h"
#include "ui/adaptive_text_field.h"
#include "ui/focus/focusable_tile.h"
#include "ui/state_views.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

class SearchScreenTest : public SavedScreenTest {
 protected:
  // The screen is built from the scope's catalogue, l10n and content filters plus the fixture's
  // storage, gate, router and clock. The last input is null.
  SearchScreen* makeScreen() {
    StateScope& s = *scope_;
    auto* screen = new SearchScreen(SearchScreen::Inputs{
        s.catalog(), s.l10n(), s.contentFilters(), storage_, *gate_, router_, clock_, nullptr});
    show(screen);
    return screen;
  }

  // Channels "Kanal 1".."Kanal 3", a movie and a series whose names hold "kanal" too.
  CatalogSnapshot seed() {
    CatalogSnapshot catalog;
    for (const char* id : {"1", "2", "3"})
      catalog.liveStreams.append(
          item(QLatin1String("c") + QLatin1String(id), ContentType::live,
               QStringLiteral("Kanal ") + QLatin1String(id)));
    catalog.vodStreams.append(item(QStringLiteral("m1"), ContentType::vod, QStringLiteral("Kanal Filmi")));
    catalog.seriesList.append(item(QStringLiteral("s1"), ContentType::series, QStringLiteral("Kanal Dizisi")));
    loadCatalog(catalog);
    return catalog;
  }

  // Focuses the line edit first, so the key clicks go to it one character at a time.
  static void type(SearchScreen* screen, const QString& text) {
    QLineEdit* edit = screen->field()->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, text);
  }
};

TEST_F(SearchScreenTest, TypedQueriesListEveryKindAndOpenTheirItems) {
  seed();
  SearchScreen* screen = makeScreen();
  EXPECT_TRUE(screen->field()->lineEdit()->hasFocus());
  type(screen, QStringLiteral("kanal"));
  // Typing alone changes nothing until the debounce delay has passed.
  EXPECT_TRUE(screen->results().isEmpty());
  clock_.advance(SearchQuery::kDebounce);
  EXPECT_EQ(ids(screen->results().live), (QStringList{"c1", "c2", "c3"}));
  EXPECT_EQ(screen->liveList()->catalogModel()->rowCount(), 3);
  EXPECT_EQ(screen->movieRail()->catalogModel()->rowCount(), 1);
  EXPECT_EQ(screen->seriesRail()->catalogModel()->rowCount(), 1);

  // A channel plays without a playlist: the player zaps through its own channels, not the hits.
  clickRow(screen->liveList(), 1);
  ASSERT_TRUE(testkit::spinUntil([&] { return playerArgs_.has_value(); }));
  EXPECT_EQ(playerArgs_->item.id, QStringLiteral("c2"));
  EXPECT_FALSE(playerArgs_->playlist.has_value());
  EXPECT_EQ(playerArgs_->index, 0);
  EXPECT_FALSE(playerArgs_->catchUp);
}

TEST_F(SearchScreenTest, AMovieOpensItsDetails) {
  seed();
  SearchScreen* screen = makeScreen();
  type(screen, QStringLiteral("filmi"));
  clock_.advance(SearchQuery::kDebounce);
  ASSERT_EQ(screen->movieRail()->catalogModel()->rowCount(), 1);
  clickRow(screen->movieRail(), 0);
  ASSERT_TRUE(testkit::spinUntil([&] { return visited_.contains(QStringLiteral("/movies/m1")); }));
}

// Blanks give neither results nor the no-results view. A miss shows the view, and its action tile
// empties the field and cancels any pending query.
TEST_F(SearchScreenTest, NoResultsOffersToClearAndBlanksShowNothing) {
  seed();
  SearchScreen* screen = makeScreen();
  type(screen, QStringLiteral("   "));
  clock_.advance(SearchQuery::kDebounce);
  EXPECT_FALSE(screen->showsNoResults());

  type(screen, QStringLiteral("qwzx"));
  clock_.advance(SearchQuery::kDebounce);
  ASSERT_TRUE(screen->showsNoResults());
  ASSERT_NE(screen->noResultsView()->actionTile(), nullptr);
  QTest::mouseClick(screen->noResultsView()->actionTile(), Qt::LeftButton);
  EXPECT_TRUE(screen->field()->lineEdit()->text().isEmpty());
  EXPECT_FALSE(screen->showsNoResults());
  EXPECT_FALSE(screen->query().pending());
}

// Switching the setting back re-filters the results already shown, without typing again or
// advancing the clock.
TEST_F(SearchScreenTest, DeadStreamsAreLeftOutWhileHidden) {
  const CatalogSnapshot catalog = seed();
  runTask(scope_->deadStreams().markDead(catalog.liveStreams[1]));
  runTask(scope_->hideDeadStreams().set(true));
  ASSERT_TRUE(memoSettled());
  SearchScreen* screen = makeScreen();
  type(screen, QStringLiteral("kanal"));
  clock_.advance(SearchQuery::kDebounce);
  EXPECT_EQ(ids(screen->results().live), (QStringList{"c1", "c3"}));

  runTask(scope_->hideDeadStreams().set(false));
  EXPECT_EQ(ids(screen->results().live), (QStringList{"c1", "c2", "c3"}));
}

// Holds every thread of the global pool until released: work handed to a worker waits.
class BusyPool {
 public:
  // Starts one task per pool thread. Each task signals that it started and then blocks on the
  // gate. Waiting for all of them to start means every worker is taken before the constructor
  // returns.
  BusyPool() {
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int i = 0; i < pool->maxThreadCount(); ++i) {
      pool->start([this] {
        started_.release();
        gate_.acquire();
      });
    }
    started_.acquire(QThreadPool::globalInstance()->maxThreadCount());
  }
  // Also releases the workers when a check fails before release() is called.
  ~BusyPool() { release(); }
  // Releases only the permits not yet given. After an explicit release(), the destructor adds
  // none.
  void release() {
    gate_.release(QThreadPool::globalInstance()->maxThreadCount() - released_);
    released_ = QThreadPool::globalInstance()->maxThreadCount();
  }

 private:
  QSemaphore started_;
  QSemaphore gate_;
  int released_ = 0;
};

// The first search of a large catalogue never waits for its index on the UI thread: while the
// worker builds it the page shows its preparing state, then the results.
TEST_F(SearchScreenTest, TheFirstSearchOfALargeCatalogueShowsPreparingUntilItsIndexIsReady) {
  // Items go live, movie and series in turn by i%3, so live item k is i=3k. liveStreams[7] is i21,
  // the one renamed to "Kanal Bir" below.
  CatalogSnapshot catalog;
  for (int i = 0; i < 150'000; ++i) {
    const ContentType kind = i % 3 == 0   ? ContentType::live
                             : i % 3 == 1 ? ContentType::vod
                                          : ContentType::series;
    MediaItem m = item(QStringLiteral("i%1").arg(i), kind, QStringLiteral("Title %1").arg(i));
    (kind == ContentType::live  ? catalog.liveStreams
     : kind == ContentType::vod ? catalog.vodStreams
                                : catalog.seriesList)
        .append(m);
  }
  catalog.liveStreams[7].name = QStringLiteral("Kanal Bir");
  loadCatalog(catalog);
  BusyPool busy;  // the index worker cannot start until released
  SearchScreen* screen = makeScreen();
  type(screen, QStringLiteral("kanal"));
  clock_.advance(SearchQuery::kDebounce);
  // The worker cannot run while the pool is held, so the screen shows the preparing state instead
  // of results or "no results".
  EXPECT_TRUE(screen->showsPreparing());
  EXPECT_TRUE(screen->results().preparing);
  EXPECT_FALSE(screen->showsNoResults());
  EXPECT_TRUE(screen->results().isEmpty());

  busy.release();
  // Once released, the index is built on the worker, and only i21 matches "kanal".
  ASSERT_TRUE(testkit::spinUntil([&] { return !screen->showsPreparing(); }, testkit::kLongWait));
  EXPECT_EQ(ids(screen->results().live), (QStringList{"i21"}));
  EXPECT_EQ(screen->indexCache().builds(), 1);
}

}  // namespace
