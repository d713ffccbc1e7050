#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <functional>

#include "core/errors/error_text.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "features/navigation/parental_gate.h"
#include "features/series/series_detail_screen.h"
#include "features/vod/poster_browse_screen.h"
#include "features/vod/vod_detail_screen.h"
#include "state/catalog_controller.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/scope_fixture.h"
#include "state/watchlist_controller.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/content_detail.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_icon_button.h"
#include "ui/kit_parts.h"
#include "ui/routing/app_router.h"
#include "ui/state_views.h"
#include "ui/tv_country_rail.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

MediaItem item(const char* id, ContentType type, const char* name) {
  MediaItem m;
  m.id = QLatin1String(id);
  m.name = QString::fromUtf8(name);
  m.type = type;
  return m;
}

class VodScreensTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    StateScope& s = makeScope();
    gate_ = std::make_unique<ParentalGate>(
        ParentalGate{s.catalog(), s.contentFilters(), storage_, s.l10n()});
  }

  VodScreenDeps deps() {
    StateScope& s = *scope_;
    VodScreenDeps d;
    d.catalog = &s.catalog();
    d.repository = s.sharedRepository();
    d.storage = storage_;
    d.l10n = &s.l10n();
    d.settings = &s.appSettings();
    d.history = &s.history();
    d.watchlist = &s.watchlist();
    d.extrasLoading = &s.catalogExtrasLoading();
    d.filters = &s.contentFilters();
    d.gate = gate_.get();
    d.router = &router_;
    return d;
  }

  // Shows a stored catalogue of the playlist "p".
  void showCatalogue(CatalogSnapshot snapshot) {
    snapshot.playlistId = QStringLiteral("p");
    snapshot.fetchedAt = DateTime::now();
    runTask(storage_->catalogCache().saveCatalog(snapshot));
    runTask(scope_->catalog().bindPlaylist(QStringLiteral("p")));
    ASSERT_TRUE(scope_->catalog().state().hasValue());
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  AppRouter router_;
  std::unique_ptr<ParentalGate> gate_;
};

TEST_F(VodScreensTest, AnEmptyKindShowsLoadingWhileExtrasLoadThenEmptyWithRetry) {
  PosterBrowseScreen screen(PosterPageKind::movies(), deps());
  EXPECT_TRUE(qobject_cast<LoadingView*>(screen.content()));  // no catalogue yet

  CatalogSnapshot snapshot;
  snapshot.seriesList = {item("series_1", ContentType::series, "Deneme Dizisi")};
  scope_->catalogExtrasLoading().set(true);
  showCatalogue(snapshot);
  settle();
  EXPECT_TRUE(qobject_cast<LoadingView*>(screen.content()));

  scope_->catalogExtrasLoading().set(false);
  settle();
  auto* empty = qobject_cast<EmptyView*>(screen.content());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->actionTile());  // retry

  // The series page of the same catalogue shows its grid.
  PosterBrowseScreen series(PosterPageKind::series(), deps());
  settle();
  ASSERT_TRUE(series.browse());
  EXPECT_EQ(series.grid()->catalogModel()->rowCount(), 1);
}

TEST_F(VodScreensTest, AFailedCatalogueIsWordedByItsKindNotItsEnglish) {
  // A playlist file with no entry: the first load fails as "not a playlist".
  const QString path = tempPath(QStringLiteral("empty.m3u"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#EXTM3U\n");
  file.close();
  runTask(storage_->profiles().savePlaylists({fileProfile(QStringLiteral("f"), path)}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("f")));
  runTask(scope_->catalog().forceRefresh());
  ASSERT_TRUE(scope_->catalog().state().hasError());

  PosterBrowseScreen screen(PosterPageKind::movies(), deps());
  settle();
  auto* error = qobject_cast<ErrorView*>(screen.content());
  ASSERT_TRUE(error);
  auto* headline = error->findChild<QLabel*>(QStringLiteral("errorMessage"));
  ASSERT_TRUE(headline);
  const L10n l10n = scope_->l10n().state();
  EXPECT_EQ(headline->text(), l10n.t(errorTextKey(ErrorKind::notPlaylist)));
  // A file's failure names no host, status or time limit: there is no second line, and the
  // parser's English never shows.
  EXPECT_EQ(error->findChild<QLabel*>(QStringLiteral("errorDetail")), nullptr);
}

// A history save reaches the posters (progress, the title to focus) without building the grid
// again, and the flat list of series groups has the packs heading.
TEST_F(VodScreensTest, AHistorySaveMarksThePostersWithoutRebuildingTheGrid) {
  CatalogSnapshot snapshot;
  for (int i = 0; i < 12; ++i) {
    MediaItem m = item("", ContentType::vod, "Film");
    m.id = QStringLiteral("vod_%1").arg(i);
    m.name = QStringLiteral("Film %1").arg(i);
    snapshot.vodStreams.append(m);
  }
  snapshot.seriesList = {item("series_1", ContentType::series, "Deneme Dizisi")};
  showCatalogue(snapshot);
  PosterBrowseScreen movies(PosterPageKind::movies(), deps());
  settle();
  ASSERT_TRUE(movies.browse());
  QSignalSpy resets(movies.grid()->catalogModel(), &QAbstractItemModel::modelReset);
  QSignalSpy views(movies.model(), &PosterBrowseModel::viewChanged);
  WatchProgress p;
  p.id = QStringLiteral("vod_7");
  p.type = ContentType::vod;
  p.positionMs = 600'000;
  p.durationMs = 3'600'000;
  p.updatedAt = clock_.now();
  runTask(scope_->history().save(p));
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return movies.model()->view().focus && movies.model()->view().focus->id == p.id; }));
  settle();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(views.count(), 0);

  PosterBrowseScreen series(PosterPageKind::series(), deps());
  settle();
  ASSERT_TRUE(series.browse());
  QStringList headings;
  for (KitLabel* label : series.browse()->findChildren<KitLabel*>()) headings << label->text();
  EXPECT_TRUE(headings.contains(QStringLiteral("BY_PACK"))) << headings.join(u'|').toStdString();
}

TEST_F(VodScreensTest, MovieDetailsHideARatingOfZeroAndPlayFromTheStart) {
  MediaItem movie = item("vod_1", ContentType::vod, "Deneme Filmi");
  movie.rating = QStringLiteral("0");
  VodDetailScreen screen(movie, deps());
  runTask(screen.load());  // no panel: the movie comes back as it is
  settle();
  EXPECT_FALSE(screen.loading());
  ASSERT_TRUE(screen.ratingRow());
  EXPECT_FALSE(screen.ratingRow()->ratingShown());
  ASSERT_TRUE(screen.playBar());
  EXPECT_EQ(screen.values().playWindow.size(), 1);  // not in the (absent) catalogue
}

// The page scrolls, but its buttons take the keys: Up from the play bar reaches the one above it
// and the back button, never the scrolling area, which would keep them unseen.
TEST_F(VodScreensTest, UpFromThePlayBarReachesTheButtonsAbove) {
  MediaItem movie = item("vod_1", ContentType::vod, "Deneme Filmi");
  movie.plot = QStringLiteral("Bir film.");
  VodDetailScreen screen(movie, deps());
  runTask(screen.load());
  screen.resize(1280, 720);
  screen.show();
  screen.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
  settle();
  ASSERT_TRUE(screen.playBar());
  screen.playBar()->setFocus();
  QStringList reached;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && screen.isAncestorOf(focused));
    EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(focused), nullptr) << i;
    reached << QString::fromLatin1(focused->metaObject()->className());
  }
  EXPECT_TRUE(reached.contains(QStringLiteral("orvane::FocusableTile")))
      << reached.join(u',').toStdString();
}

// A watchlist toggle or a history save (every ~20 s while the mini player plays) rebuilds the
// page; the control with the focus and the scroll position stay where they were.
TEST_F(VodScreensTest, MovieDetailsKeepFocusAndScrollAcrossChanges) {
  // The page being shown; a replaced one lingers until deleted.
  const auto shownBar = [](QWidget& page) -> QScrollBar* {
    for (QScrollArea* area : page.findChildren<QScrollArea*>())
      if (area->isVisible()) return area->verticalScrollBar();
    return nullptr;
  };
  MediaItem movie = item("vod_1", ContentType::vod, "Deneme Filmi");
  movie.categoryId = QStringLiteral("7");
  movie.plot = QStringLiteral("Uzun bir konu. ").repeated(300);
  CatalogSnapshot catalog;
  catalog.vodStreams = {movie};
  for (int i = 2; i < 8; ++i) {
    MediaItem other = item("", ContentType::vod, "Benzer");
    other.id = QStringLiteral("vod_%1").arg(i);
    other.categoryId = QStringLiteral("7");
    catalog.vodStreams.append(other);
  }
  showCatalogue(catalog);
  VodDetailScreen screen(movie, deps());
  runTask(screen.load());
  screen.resize(1280, 720);
  screen.show();
  screen.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
  settle();
  QScrollBar* bar = shownBar(screen);
  ASSERT_TRUE(bar && screen.similarRow() && screen.ratingRow());
  ASSERT_GT(bar->maximum(), 300);

  // The bookmark, from the keys: the toggle rebuilds the page around it.
  // Focus arrival scrolls the control to its place in the view; the page is left there.
  bar->setValue(120);
  screen.ratingRow()->bookmark()->tile()->setFocus();
  testkit::spin(400);
  const int kept = bar->value();
  ASSERT_GT(kept, 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(testkit::spinUntil([&] { return scope_->watchlist().contains(movie.id); }));
  ASSERT_TRUE(testkit::spinUntil([&] {
    return screen.ratingRow() &&
           QApplication::focusWidget() == screen.ratingRow()->bookmark()->tile();
  }));
  testkit::spin(400);
  EXPECT_EQ(shownBar(screen)->value(), kept);

  // A similar title holds the focus while a save of another title arrives.
  screen.similarRow()->setFocus();
  screen.similarRow()->setCurrentRow(3);
  testkit::spin(400);
  const int keptThere = shownBar(screen)->value();
  CatalogView* before = screen.similarRow();
  WatchProgress save;
  save.id = QStringLiteral("live_9");
  save.type = ContentType::live;
  save.title = QStringLiteral("Kanal");
  save.updatedAt = clock_.now();
  runTask(scope_->history().save(save));
  ASSERT_TRUE(testkit::spinUntil([&] { return !scope_->history().state().isEmpty(); }));
  testkit::spin(400);
  EXPECT_EQ(screen.similarRow(), before);
  EXPECT_EQ(QApplication::focusWidget(), screen.similarRow());
  EXPECT_EQ(screen.similarRow()->currentRow(), 3);
  EXPECT_EQ(shownBar(screen)->value(), keptThere);
}

TEST_F(VodScreensTest, APlaylistSeriesShowsOneSeasonAndOneEpisode) {
  MediaItem series = item("m3u_3", ContentType::series, "Liste Dizisi");
  series.streamUrl = QStringLiteral("http://127.0.0.1:9/dizi.mp4");
  SeriesDetailScreen screen(series, deps());
  runTask(screen.load());
  settle();
  ASSERT_TRUE(screen.info());
  EXPECT_EQ(screen.seasonChips().size(), 1);
  ASSERT_EQ(screen.episodeRows().size(), 1);
  EXPECT_EQ(screen.episodeRows().first()->objectName(), QStringLiteral("ep_m3u_3"));
  ASSERT_TRUE(screen.playBar());
  const auto v = screen.values();
  ASSERT_TRUE(v && v->playTarget);
  EXPECT_EQ(v->playTarget->streamUrl, series.streamUrl);
}

// A movies page hidden behind the page in front (as in the shell's stack) rebuilds on a language
// change; the keys stay on the page in front.
TEST_F(VodScreensTest, AHiddenPageThatRebuildsLeavesTheKeysOnThePageInFront) {
  CatalogSnapshot snapshot;
  MediaItem movie = item("movie_1", ContentType::vod, "Deneme Filmi");
  movie.categoryId = QStringLiteral("1");
  snapshot.vodStreams = {movie};
  showCatalogue(snapshot);

  QWidget window;
  auto* stack = new QStackedWidget(&window);
  auto* front = new QPushButton(QStringLiteral("front"));
  stack->addWidget(front);
  auto* movies = new PosterBrowseScreen(PosterPageKind::movies(), deps());
  stack->addWidget(movies);
  stack->setCurrentWidget(front);
  window.resize(1280, 720);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  front->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_TRUE(movies->browse());
  ASSERT_EQ(QApplication::focusWidget(), front);

  for (const char* language : {"en", "tr"}) {
    runTask(scope_->locale().setLocale(QLatin1String(language)));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), front) << language;
  }
}

}  // namespace

// A series page hidden behind the player rebuilds whenever what it marks changes (the next
// episode plays, its progress is saved, the language changes); the keys stay with the player, so
// a second quick Next press reaches it.
TEST_F(VodScreensTest, AHiddenSeriesPageThatRebuildsLeavesTheKeysOnThePageInFront) {
  MediaItem series = item("m3u_5", ContentType::series, "Liste Dizisi");
  series.streamUrl = QStringLiteral("http://127.0.0.1:9/dizi.mp4");
  QWidget window;
  auto* stack = new QStackedWidget(&window);
  auto* page = new SeriesDetailScreen(series, deps());
  stack->addWidget(page);
  auto* front = new QPushButton(QStringLiteral("front"));
  stack->addWidget(front);
  window.resize(1280, 720);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  runTask(page->load());
  settle();
  // The viewer was on the episode row when the player opened over the page.
  ASSERT_EQ(page->episodeRows().size(), 1);
  page->episodeRows().first()->setFocus(Qt::OtherFocusReason);
  settle();
  ASSERT_EQ(QApplication::focusWidget(), page->episodeRows().first());
  stack->setCurrentWidget(front);
  front->setFocus(Qt::OtherFocusReason);
  settle();
  ASSERT_EQ(QApplication::focusWidget(), front);

  const std::function<void()> changes[] = {
      [&] {
        WatchProgress progress;
        progress.id = QStringLiteral("ep_m3u_5");
        progress.type = ContentType::series;
        progress.title = QStringLiteral("Liste Dizisi");
        progress.positionMs = 120'000;
        progress.durationMs = 1'200'000;
        progress.updatedAt = DateTime::now();
        runTask(scope_->history().save(progress));
      },
      [&] {
        for (const char* language : {"en", "tr"})
          runTask(scope_->locale().setLocale(QLatin1String(language)));
      },
  };
  for (const auto& change : changes) {
    const FocusableTile* before = page->episodeRows().first();
    change();
    ASSERT_TRUE(testkit::spinUntil([&] { return page->episodeRows().value(0) != before; }));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), front);
  }
}
