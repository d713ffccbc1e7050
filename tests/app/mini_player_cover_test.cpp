#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include <QPointer>
#include <QPropertyAnimation>
#include <QSet>

#include "app_window_fixture.h"
#include "features/history/history_screen.h"
#include "player/playback_controller.h"
#include "state/favorites_controller.h"
#include "state/history_controller.h"
#include "state/watchlist_controller.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/content_detail.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focus_test_window.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/yielding_cover.h"
#include "ui/hub_icon_button.h"
#include "ui/transient_notice.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::spinUntil;

namespace {

// Every page with the mini player card showing, at every size the layout serves: each control
// the arrows reach on the page without the card they reach beside it, and none shows its ring
// under the card.
class MiniPlayerCoverTest : public AppWindowTest {
 protected:
  static MediaItem titled(const QString& id, ContentType type, const QString& name,
                          const QString& category) {
    MediaItem item = mediaItem(id, type);
    item.name = name;
    item.categoryId = category;
    item.streamId = id.section(QLatin1Char('_'), 1);
    item.containerExtension = QStringLiteral("mp4");
    return item;
  }

  // A series' two seasons as the panel tells them: four episodes in the first, two in the second.
  void serveSeriesInfo() {
    backend_.route("/player_api.php", [](const testkit::RecordedRequest& r) {
      if (r.queryValue(QStringLiteral("action")) != QLatin1String("get_series_info"))
        return testkit::ScriptedResponse::text(503, "");
      QByteArray episodes;
      for (int season = 1; season <= 2; ++season) {
        QByteArrayList list;
        for (int e = 1; e <= (season == 1 ? 4 : 2); ++e)
          list << QStringLiteral(R"({"id":"%1%2","episode_num":%2,"title":"Bolum %2",)"
                                 R"("container_extension":"mp4","season":%1})")
                      .arg(season)
                      .arg(e)
                      .toUtf8();
        if (!episodes.isEmpty()) episodes += ',';
        episodes += '"' + QByteArray::number(season) + "\":[" + list.join(',') + ']';
      }
      return testkit::ScriptedResponse::json(
          R"({"seasons":[{"season_number":1},{"season_number":2}],)"
          R"("info":{"name":"Dizi 0","plot":"Bir dizi.","cast":"A, B","rating":"7.1"},)"
          R"("episodes":{)" + episodes + "}}");
    });
  }

  // Films and series beside the fixture's channels, and a viewer's saved lists over them.
  AppRouter& openFilled(QSize size) {
    serveSeriesInfo();
    AppRouter& router = openApp(size, 30, [](CatalogSnapshot& s) {
      s.vodCategories = {Category{QStringLiteral("10"), QStringLiteral("TR | Aksiyon"), {}},
                         Category{QStringLiteral("11"), QStringLiteral("TR | Dram"), {}}};
      s.seriesCategories = {Category{QStringLiteral("20"), QStringLiteral("TR | Dizi"), {}}};
      for (int i = 0; i < 24; ++i)
        s.vodStreams.append(titled(QStringLiteral("v_%1").arg(300 + i), ContentType::vod,
                                   QStringLiteral("Film %1").arg(i),
                                   i % 2 ? QStringLiteral("11") : QStringLiteral("10")));
      for (int i = 0; i < 12; ++i)
        s.seriesList.append(titled(QStringLiteral("s_%1").arg(500 + i), ContentType::series,
                                   QStringLiteral("Dizi %1").arg(i), QStringLiteral("20")));
    });
    StateScope& state = root_->state();
    const CatalogSnapshot catalog = state.catalog().state().value();
    // The storage outlives each size's app: a toggle of what it holds already would take it off.
    const auto save = [](auto& list, const MediaItem& item) {
      if (!list.contains(item.id)) runTask(list.toggle(item));
    };
    for (int i = 0; i < 3; ++i) {
      save(state.favorites(), catalog.liveStreams.at(i));
      save(state.favorites(), catalog.vodStreams.at(i));
      save(state.watchlist(), catalog.vodStreams.at(4 + i));
      save(state.watchlist(), catalog.seriesList.at(i));
    }
    for (int i = 0; i < 6; ++i) {
      const MediaItem& film = catalog.vodStreams.at(8 + i);
      WatchProgress p;
      p.id = film.id;
      p.type = ContentType::vod;
      p.title = film.name;
      p.streamId = film.streamId.text();
      p.streamUrl = film.streamUrl.text();
      p.playlistId = storage_->profiles().activePlaylistId();
      p.positionMs = 600000;
      p.durationMs = 5400000;
      clock_.advance(std::chrono::seconds(30));  // past the save throttle
      runTask(state.history().save(p));
    }
    return router;
  }

  void showMiniPlayer() {
    PlaybackController& playback = root_->playbackController();
    const MediaItem channel = liveChannels(1).first();
    PlayerArgs args;
    args.title = channel.name;
    args.item = channel;
    playback.acquire(args);
    playback.updateSessionMeta(args, channel.name);
    playback.shrinkToMini();
    ASSERT_TRUE(spinUntil([&] { return card() && card()->isVisible(); }));
  }
  QWidget* card() const { return window_->findChild<QWidget*>(QStringLiteral("mini-player-card")); }

  // Opens `path` and waits until the page holds the keys.
  QWidget* open(AppRouter& router, const QString& path) {
    router.go(path);
    QWidget* page = nullptr;
    spinUntil([&] {
      page = router.shownPage();
      QWidget* f = QApplication::focusWidget();
      return router.currentLocation() == path && page && page->isVisible() && f &&
             f->isVisible() && page->isAncestorOf(f);
    });
    testkit::spin(30);  // late parts of the page (a strip, a list's rows) land
    return page;
  }

  // Focus arrival's scrolls run to their end, then the focus is judged where the viewer sees it.
  ::testing::AssertionResult settled(const QWidget* expected = nullptr) {
    const auto check = [&] {
      for (auto* a : window_->findChildren<QPropertyAnimation*>(QStringLiteral("focusScroll")))
        a->setCurrentTime(a->duration());
      return showsOneFocusRing(window_.get(), expected);
    };
    spinUntil([&] { return bool(check()); }, std::chrono::seconds(1));
    return check();
  }

  void press(Qt::Key key) {
    windowKey(window_.get(), QEvent::KeyPress, key);
    windowKey(window_.get(), QEvent::KeyRelease, key);
  }

  static QString describe(const QWidget* w) {
    return w ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()
             : QStringLiteral("nothing");
  }

  // From `start`, each arrow from each control reached; the controls of the page reached. With
  // `judge`, each landing shows one ring, clear of the card, and a list's rows and their
  // buttons are walked inside it.
  QList<QPointer<QWidget>> walk(QWidget* page, QWidget* start, const QString& name, bool judge) {
    // A page may rebuild a part of itself meanwhile (a list's header, say): what went is skipped.
    QList<QPointer<QWidget>> queue{start};
    QSet<QWidget*> reached{start};
    for (qsizetype i = 0; i < queue.size(); ++i) {
      const QPointer<QWidget> from = queue[i];
      if (!from || !from->isVisible()) continue;
      if (auto* list = qobject_cast<CatalogView*>(from.data()); list && judge) walkList(list, name);
      for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}) {
        if (!from || !from->isVisible()) break;
        from->setFocus(Qt::OtherFocusReason);
        if (auto* list = qobject_cast<CatalogView*>(from.data())) onCard(list);
        press(key);
        QWidget* to = QApplication::focusWidget();
        if (judge) {
          EXPECT_TRUE(settled()) << name.toStdString() << ": " << describe(from).toStdString()
                                 << " key " << key << " to " << describe(to).toStdString();
        }
        if (!to || !page->isAncestorOf(to) || reached.contains(to)) continue;
        reached.insert(to);
        queue.append(to);
      }
    }
    return queue;
  }

  // Every control the keys reach on the page without the card, they reach with it, each with
  // its ring in sight.
  void walkBesideTheCard(QWidget* page, const QString& name) {
    const QPointer<QWidget> start = QApplication::focusWidget();
    ASSERT_TRUE(start) << name.toStdString();
    card()->hide();
    // The page's rows may land after it opens.
    QList<QPointer<QWidget>> without;
    spinUntil([&] {
      if (start) start->setFocus(Qt::OtherFocusReason);
      without = start ? walk(page, start, name, false) : QList<QPointer<QWidget>>{};
      return without.size() > 1;
    }, std::chrono::seconds(3));
    card()->show();
    ASSERT_TRUE(start) << name.toStdString();
    start->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(settled(start)) << name.toStdString();
    QSet<QWidget*> with;
    for (const QPointer<QWidget>& w : walk(page, start, name, true))
      if (w) with.insert(w);
    EXPECT_GT(without.size(), 1) << name.toStdString();
    for (const QPointer<QWidget>& control : without)
      EXPECT_TRUE(!control || with.contains(control))
          << name.toStdString() << ": " << describe(control).toStdString()
          << " not reached beside the card";
  }

  // The ring back from a row's button onto the row.
  void onCard(CatalogView* list) {
    for (int i = 0; i < 4 && list->focusedPart() != CellPart::card; ++i) press(Qt::Key_Left);
  }

  // Each row the view shows, and Right through the row's buttons.
  void walkList(CatalogView* list, const QString& name) {
    const int rows = std::min(list->catalogModel()->rowCount(), 12);
    for (int row = 0; row < rows; ++row) {
      list->setFocus(Qt::OtherFocusReason);
      list->setCurrentRow(row);
      onCard(list);
      EXPECT_TRUE(settled(list)) << name.toStdString() << " row " << row;
      for (CellPart part = list->focusedPart();;) {
        press(Qt::Key_Right);
        if (QApplication::focusWidget() != list || list->focusedPart() == part) break;
        part = list->focusedPart();
        EXPECT_TRUE(settled(list)) << name.toStdString() << " row " << row << " part "
                                   << int(part);
      }
    }
  }

  // Each page at each window size beside the mini player: every control the keys reach without
  // the card, they reach with it, each with its ring in sight. `compact`: below 640 wide too,
  // where no room beside the card holds a row across the page.
  void walkPagesBesideTheCard(const QStringList& pages, bool compact = false) {
    QList<QSize> sizes{QSize(640, 480), QSize(1024, 600), QSize(1280, 720), QSize(1920, 1080)};
    if (compact) sizes.prepend(QSize(560, 420));
    for (const QSize size : sizes) {
      SCOPED_TRACE(size.width());
      AppRouter& router = openFilled(size);
      showMiniPlayer();
      for (const QString& path : pages) {
        SCOPED_TRACE(path.toStdString());
        QWidget* page = open(router, path);
        ASSERT_TRUE(page);
        walkBesideTheCard(page, path);
      }
      EXPECT_EQ(root_->playbackController().mode(), PlaybackMode::mini);
      window_.reset();
      root_.reset();
    }
  }
};

// One page at a time, so a page that fails names itself.
class MiniPlayerCoverPageTest : public MiniPlayerCoverTest,
                                public ::testing::WithParamInterface<const char*> {};

// The pages walked at a compact size too.
const QStringList kCompactPages{QStringLiteral("/live"),          QStringLiteral("/movies"),
                                QStringLiteral("/series"),        QStringLiteral("/history"),
                                QStringLiteral("/notifications"), QStringLiteral("/search"),
                                QStringLiteral("/settings")};

TEST_P(MiniPlayerCoverPageTest, EveryControlIsReachedClearOfTheCard) {
  const QString page = QString::fromLatin1(GetParam());
  walkPagesBesideTheCard({page}, kCompactPages.contains(page));
}

std::string pageName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name;
  for (const char* c = info.param; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, MiniPlayerCoverPageTest,
                         ::testing::Values("/home", "/live", "/movies", "/series", "/history",
                                           "/notifications", "/search", "/settings",
                                           "/movies/v_308", "/series/s_500", "/favorites",
                                           "/watchlist"),
                         pageName);

// The undo notice of a removal, which takes the keys, lies clear of the card with its button.
TEST_F(MiniPlayerCoverTest, TheUndoNoticeIsClearOfTheCard) {
  for (const QSize size : {QSize(640, 480), QSize(1024, 600), QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openFilled(size);
    showMiniPlayer();
    auto* history = qobject_cast<HistoryScreen*>(open(router, QStringLiteral("/history")));
    ASSERT_TRUE(history && history->list());
    CatalogView* list = history->list();
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentRow(0);
    press(Qt::Key_Right);
    ASSERT_EQ(list->focusedPart(), CellPart::remove);
    press(Qt::Key_Return);
    TransientNotice* notice = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (notice = TransientNotice::current(window_.get())); }));
    EXPECT_TRUE(settled(notice->actionTile()));
    EXPECT_FALSE(focus::windowRect(notice).intersects(focus::windowRect(card())));
    press(Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return list->catalogModel()->rowCount() == 6; }));
    EXPECT_TRUE(settled(list));
    window_.reset();
    root_.reset();
  }
}

}  // namespace

namespace {

// The bookmark of a film's and of a series' page beside the card: OK puts the title on the
// watchlist and takes it off again, the ring staying on the bookmark each time, the card beside
// it unfolded, and the arrows still move from it.
TEST_F(MiniPlayerCoverTest, ABookmarkKeepsItsRingWhenItToggles) {
  struct Page {
    const char* path;
    const char* id;
  };
  const Page pages[] = {{"/movies/v_308", "v_308"}, {"/series/s_500", "s_500"}};
  for (const QSize size :
       {QSize(640, 480), QSize(1024, 600), QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openFilled(size);
    showMiniPlayer();
    auto* cover = dynamic_cast<focus::YieldingCover*>(card());
    ASSERT_TRUE(cover);
    for (const Page& page : pages) {
      SCOPED_TRACE(page.path);
      QWidget* shown = open(router, QLatin1String(page.path));
      ASSERT_TRUE(shown);
      const auto bookmark = [&]() -> QWidget* {
        for (auto* row : shown->findChildren<ContentRatingRow*>())
          if (row->isVisible() && row->bookmark()) return row->bookmark()->tile();
        return nullptr;
      };
      ASSERT_TRUE(spinUntil([&] { return bookmark() != nullptr; }));
      const bool saved = root_->state().watchlist().contains(QLatin1String(page.id));
      bookmark()->setFocus(Qt::OtherFocusReason);
      ASSERT_TRUE(settled(bookmark()));
      for (const bool expected : {!saved, saved}) {
        press(Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] {
          return root_->state().watchlist().contains(QLatin1String(page.id)) == expected;
        }));
        testkit::spin(50);  // a page rebuilt for it has handed the keys on
        EXPECT_TRUE(settled(bookmark())) << "in the watchlist: " << expected;
        EXPECT_GE(card()->height(), qRound(cover->homeRect().height())) << "the card folded";
      }
      press(Qt::Key_Down);
      QWidget* below = QApplication::focusWidget();
      EXPECT_TRUE(below && below != bookmark() && shown->isAncestorOf(below))
          << describe(below).toStdString();
      EXPECT_TRUE(settled(below));
    }
    window_.reset();
    root_.reset();
  }
}

}  // namespace

namespace {

// A series' page made again under the keys (a title put on the watchlist elsewhere) gives them
// back to its similar titles' row, on the title they were on.
TEST_F(MiniPlayerCoverTest, TheSimilarRowKeepsTheKeysWhenTheSeriesPageIsMadeAgain) {
  AppRouter& router = openFilled(QSize(1280, 720));
  QWidget* shown = open(router, QStringLiteral("/series/s_500"));
  ASSERT_TRUE(shown);
  CatalogView* similar = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    for (auto* view : shown->findChildren<CatalogView*>())
      if (view->isVisible() && view->catalogModel()->rowCount() > 2) similar = view;
    return similar != nullptr;
  }));
  similar->setFocus(Qt::OtherFocusReason);
  similar->setCurrentRow(2);
  const MediaItem other = root_->state().catalog().state().value().seriesList.at(9);
  runTask(root_->state().watchlist().toggle(other));
  ASSERT_TRUE(spinUntil([&] {
    auto* now = qobject_cast<CatalogView*>(QApplication::focusWidget());
    return now && now != similar;
  })) << describe(QApplication::focusWidget()).toStdString();
  auto* now = qobject_cast<CatalogView*>(QApplication::focusWidget());
  EXPECT_EQ(now->currentRow(), 2);
  EXPECT_TRUE(settled(now));
}

}  // namespace
