#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include "app_window_fixture.h"
#include "features/favorites/favorites_screen.h"
#include "features/history/history_screen.h"
#include "features/home/home_hub_screen.h"
#include "features/live/live_tv_browse.h"
#include "features/live/main_shell.h"
#include "player/playback_controller.h"
#include "state/favorites_controller.h"
#include "state/history_controller.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/focus/directional_focus.h"
#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focus_test_window.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/scroll_into_view.h"
#include "ui/hub_icon_button.h"
#include "ui/transient_notice.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::spinUntil;

namespace {

class PageKeysTest : public AppWindowTest {
 protected:
  static constexpr QSize kSizes[] = {QSize(1280, 720), QSize(1920, 1080)};

  // Live entries of the catalogue's first channels in the history, newest first.
  void watched(int count) {
    for (int i = 0; i < count; ++i) {
      const MediaItem c = liveChannels(count).at(i);
      WatchProgress p;
      p.id = c.id;
      p.type = ContentType::live;
      p.title = c.name;
      p.streamId = c.streamId.text();
      p.streamUrl = c.streamUrl.text();
      p.playlistId = storage_->profiles().activePlaylistId();
      p.positionMs = 0;
      p.durationMs = 0;
      clock_.advance(std::chrono::seconds(30));  // past the save throttle
      // Each its own time: entries of one time have no order of their own.
      p.updatedAt = clock_.now();
      runTask(root_->state().history().save(p));
    }
  }

  // The session shown small over the pages.
  void showMiniPlayer() {
    PlaybackController& playback = root_->playbackController();
    const MediaItem channel = liveChannels(1).first();
    PlayerArgs args;
    args.title = channel.name;
    args.item = channel;
    playback.acquire(args);
    playback.updateSessionMeta(args, channel.name);
    playback.shrinkToMini();
    ASSERT_TRUE(spinUntil([&] { return miniCard() && miniCard()->isVisible(); }));
  }
  QWidget* miniCard() const {
    return window_->findChild<QWidget*>(QStringLiteral("mini-player-card"));
  }
  QWidget* miniNode(const char* mark) const {
    for (QWidget* w : miniCard()->findChildren<QWidget*>())
      if (focusMark(w) == QLatin1String(mark)) return w;
    return nullptr;
  }

  template <typename T = QWidget>
  T* shownChild(const QString& name = {}) {
    T* found = nullptr;
    spinUntil([&] {
      for (T* w : window_->findChildren<T*>(name))
        if (w->isVisible()) found = w;
      return found != nullptr;
    });
    return found;
  }

  // Opens `path` and waits until its page shows.
  void open(AppRouter& router, const char* path) {
    router.go(QLatin1String(path));
    ASSERT_TRUE(spinUntil([&] {
      QWidget* page = router.shownPage();
      return router.currentRoutePath() == QLatin1String(path) && page && page->isVisible();
    }));
  }

  // Opens the live page and waits until its channel list shows at least `rows` rows.
  CatalogView* liveList(AppRouter& router, int rows) {
    router.go(QStringLiteral("/live"));
    CatalogView* list = nullptr;
    spinUntil([&] {
      auto* pane = window_->findChild<TvChannelPane*>();
      list = pane ? pane->list() : nullptr;
      return list && list->isVisible() && list->catalogModel()->rowCount() >= rows;
    });
    return list && list->isVisible() && list->catalogModel()->rowCount() >= rows ? list : nullptr;
  }

  void press(Qt::Key key) {
    windowKey(window_.get(), QEvent::KeyPress, key);
    windowKey(window_.get(), QEvent::KeyRelease, key);
  }

  // Once focus arrival has scrolled and highlighted: one ring, where the viewer sees it.
  ::testing::AssertionResult ringSettles(const QWidget* expected = nullptr) {
    spinUntil([&] { return bool(showsOneFocusRing(window_.get(), expected)); },
              std::chrono::seconds(3));
    return showsOneFocusRing(window_.get(), expected);
  }

  // The focus is on a control in sight: shown, and its ring clear of the mini player card.
  ::testing::AssertionResult focusInSight() {
    const auto check = [&]() -> ::testing::AssertionResult {
      QWidget* focused = QApplication::focusWidget();
      if (!focused || !focused->isVisible()) return ::testing::AssertionFailure() << "no focus";
      const QRectF ring = focus::focusRect(focused);
      for (const QRectF& cover : focus::coverRects(window_.get(), focused))
        if (cover.intersects(ring))
          return ::testing::AssertionFailure()
                 << focused->metaObject()->className() << " '"
                 << focused->objectName().toStdString() << "' lies under the mini player";
      return ::testing::AssertionSuccess();
    };
    spinUntil([&] { return bool(check()); }, std::chrono::seconds(3));
    return check();
  }
};

// A control that opens a page; the page's first row plays a channel when it is activated.
struct PageDoor {
  const char* name;
  const char* from;
  const char* to;
  int toBranch;
};

// Return or the remote's select key on the hub's live door or on the rail's live and
// favourites tabs opens the page, and the same key's repeats and release, reaching the page's
// first row once it holds the focus, play nothing there.
TEST_F(PageKeysTest, AKeyThatOpensAPageNeverActivatesItsFirstRow) {
  const PageDoor doors[] = {{"hub live door", "/home", "/live", 1},
                            {"rail live tab", "/settings", "/live", 1},
                            {"rail favourites tab", "/settings", "/favorites", 4}};
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openApp(size);
    const MediaItem favourite = liveChannels(1).first();
    if (!root_->state().favorites().isFavorite(favourite.id))
      runTask(root_->state().favorites().toggle(favourite));
    for (const PageDoor& door : doors) {
      for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Select}) {
        for (const int repeats : {0, 3}) {
          SCOPED_TRACE(std::string(door.name) + " key " + std::to_string(key) + " repeats " +
                       std::to_string(repeats));
          router.go(QLatin1String(door.from));
          QWidget* control = nullptr;
          ASSERT_TRUE(spinUntil([&] {
            if (QLatin1String(door.from) == QLatin1String("/home")) {
              auto* hub = qobject_cast<HomeHubScreen*>(router.branchPage(0));
              control = hub ? hub->doorTile(0) : nullptr;
            } else if (auto* shell = window_->findChild<MainShell*>(); shell && shell->rail()) {
              control = shell->rail()->findChild<QWidget*>(
                  QStringLiteral("railTab%1").arg(door.toBranch == 1 ? 0 : 3));
            }
            return control && control->isVisible();
          }));
          // The window's focus widget: a window that lost its activation meanwhile gets it back
          // with the key, as the app's window does where no window manager hands it over.
          control->setFocus(Qt::OtherFocusReason);
          ASSERT_EQ(window_->focusWidget(), control);

          // Held until the new page has put the focus on its first control.
          windowKey(window_.get(), QEvent::KeyPress, key);
          ASSERT_TRUE(spinUntil([&] {
            QWidget* page = router.branchPage(door.toBranch);
            QWidget* focused = QApplication::focusWidget();
            return router.currentRoutePath() == QLatin1String(door.to) && page && focused &&
                   page->isAncestorOf(focused) && focused->isVisible();
          }));
          for (int i = 0; i < repeats; ++i) {
            windowKey(window_.get(), QEvent::KeyRelease, key, true);
            windowKey(window_.get(), QEvent::KeyPress, key, true);
          }
          windowKey(window_.get(), QEvent::KeyRelease, key);
          testkit::spin(50);
          EXPECT_EQ(router.currentRoutePath(), QLatin1String(door.to));
          EXPECT_FALSE(
              router.stackLocations().join(QLatin1Char(' ')).contains(QStringLiteral("/player")));
          EXPECT_EQ(root_->playbackController().mode(), PlaybackMode::idle);
        }
      }
    }
    window_.reset();
    root_.reset();
  }
}

}  // namespace

namespace {

// At 1280x720 the mini player card covers the hub's continue strip end and the settings rows'
// remove buttons: no arrow lands the focus under it, a control it covers is scrolled clear first,
// and Up from the card comes back to a control in sight.
TEST_F(PageKeysTest, NoControlTakesTheKeysUnderTheMiniPlayer) {
  for (const QSize size : kSizes) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openApp(size);
    watched(6);
    showMiniPlayer();

    open(router, "/home");
    auto* hub = qobject_cast<HomeHubScreen*>(router.shownPage());
    ASSERT_TRUE(hub);
    ASSERT_TRUE(spinUntil([&] { return hub->seeAllTile() && hub->seeAllTile()->isVisible(); }));
    hub->actionTile(2)->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Down);
    EXPECT_TRUE(focusInSight());
    miniNode(kFocusMarkMiniClose)->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Up);
    EXPECT_TRUE(focusInSight());
    // The action row stays clear of the card: its right button is reached by keys, with its
    // whole ring in sight, from its neighbour and from the door above it.
    for (QWidget* from : QList<QWidget*>{hub->actionTile(1), hub->doorTile(2)}) {
      from->setFocus(Qt::OtherFocusReason);
      press(from == hub->actionTile(1) ? Qt::Key_Right : Qt::Key_Down);
      EXPECT_TRUE(ringSettles(hub->actionTile(2))) << from->objectName().toStdString();
    }
    // Down from every tile of the continue strip and the action row stays in sight.
    QList<QWidget*> starts{hub->actionTile(0), hub->actionTile(1), hub->actionTile(2)};
    for (FocusableTile* tile : hub->continueTiles()) starts.append(tile);
    for (QWidget* from : starts) {
      if (!focus::isShown(from)) continue;
      from->setFocus(Qt::OtherFocusReason);
      for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right}) {
        press(key);
        EXPECT_TRUE(focusInSight()) << from->objectName().toStdString() << " key " << key;
      }
    }

    open(router, "/settings");
    QWidget* row = shownChild(QStringLiteral("playlistBody_p"));
    QWidget* remove = shownChild(QStringLiteral("playlistDelete_p"));
    ASSERT_TRUE(row && remove);
    row->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(focusInSight());
    // Right from the active playlist row reaches its own remove button, scrolled into sight.
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), remove);
    EXPECT_TRUE(focusInSight());
    EXPECT_EQ(root_->playbackController().mode(), PlaybackMode::mini);

    window_.reset();
    root_.reset();
  }
}

// Only the card's close button closes it by a key, and only while it shows its ring.
TEST_F(PageKeysTest, AKeyClosesTheMiniPlayerOnlyFromItsRingedCloseButton) {
  openApp(QSize(1280, 720));
  showMiniPlayer();
  QWidget* expand = miniNode(kFocusMarkMiniExpand);
  expand->setFocus(Qt::OtherFocusReason);
  press(Qt::Key_Escape);
  EXPECT_EQ(root_->playbackController().mode(), PlaybackMode::mini);
  auto* close = static_cast<FocusableTile*>(miniNode(kFocusMarkMiniClose));
  EXPECT_EQ(QApplication::focusWidget(), close);
  EXPECT_TRUE(close->isFocusHighlighted());
  press(Qt::Key_Return);
  EXPECT_TRUE(spinUntil([&] { return root_->playbackController().mode() == PlaybackMode::idle; }));
}

// History: the remove button by keys, then the undo: the entry comes back in its place and the
// ring is on it, not on the row that had taken its place. In the middle of the list at each
// size, the last of three, and the only one (the list that went empty is built again).
TEST_F(PageKeysTest, UndoPutsTheKeysOnWhatItRestored) {
  struct Case {
    QSize size;
    int entries;
    int row;
  };
  QList<Case> cases;
  for (const QSize size : kSizes) cases.append({size, 4, 1});
  cases.append({QSize(1280, 720), 3, 2});
  cases.append({QSize(1280, 720), 1, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.width() << " " << c.entries << " " << c.row);
    AppRouter& router = openApp(c.size);
    // The storage outlives each case's app.
    runTask(root_->state().history().clear());
    watched(c.entries);
    open(router, "/history");
    auto* history = qobject_cast<HistoryScreen*>(router.shownPage());
    ASSERT_TRUE(history && history->list());
    CatalogView* list = history->list();
    ASSERT_TRUE(spinUntil([&] { return list->catalogModel()->rowCount() == c.entries; }));
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentRow(c.row);
    const QString removed = list->catalogModel()->item(c.row).id;
    press(Qt::Key_Right);
    ASSERT_EQ(list->focusedPart(), CellPart::remove);
    press(Qt::Key_Return);
    TransientNotice* notice = nullptr;
    ASSERT_TRUE(spinUntil([&] {
      notice = TransientNotice::current(window_.get());
      return notice && (!history->list() || history->list()->catalogModel()->rowCount() ==
                                                 c.entries - 1);
    }));
    EXPECT_TRUE(ringSettles(notice->actionTile()));
    press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
      list = history->list();
      return list && list->catalogModel()->rowCount() == c.entries;
    }));
    EXPECT_EQ(list->catalogModel()->item(c.row).id, removed);
    EXPECT_TRUE(spinUntil([&] { return list->currentRow() == c.row; }));
    EXPECT_TRUE(ringSettles(list));
    window_.reset();
    root_.reset();
  }
}

// Escape ends the favourites' edit mode first and leaves the page only after.
TEST_F(PageKeysTest, EscapeEndsTheFavouritesEditModeBeforeItLeaves) {
  for (const QSize size : kSizes) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openApp(size);
    const MediaItem favourite = liveChannels(1).first();
    if (!root_->state().favorites().isFavorite(favourite.id))
      runTask(root_->state().favorites().toggle(favourite));
    open(router, "/favorites");
    auto* favourites = qobject_cast<FavoritesScreen*>(router.shownPage());
    ASSERT_TRUE(favourites);
    ASSERT_TRUE(spinUntil([&] { return favourites->editToggle() && favourites->editToggle()->isVisible(); }));
    favourites->editToggle()->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return favourites->filters().editing(); }));
    press(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !favourites->filters().editing(); }));
    EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/favorites"));
    EXPECT_TRUE(ringSettles());
    press(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return router.currentRoutePath() == QStringLiteral("/home"); }));
    window_.reset();
    root_.reset();
  }
}

// The live list row's heart is reached by keys: Right from the row shows its ring, OK makes the
// channel a favourite, and again takes it back.
TEST_F(PageKeysTest, TheLiveRowsHeartIsReachedByKeys) {
  for (const QSize size : kSizes) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openApp(size);
    CatalogView* list = liveList(router, 1);
    ASSERT_TRUE(list);
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentRow(0);
    const MediaItem channel = list->catalogModel()->item(0);
    press(Qt::Key_Right);
    EXPECT_EQ(list->focusedPart(), CellPart::favorite);
    EXPECT_TRUE(ringSettles(list));
    press(Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return root_->state().favorites().isFavorite(channel.id); }));
    EXPECT_EQ(root_->playbackController().mode(), PlaybackMode::idle);
    press(Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return !root_->state().favorites().isFavorite(channel.id); }));
    press(Qt::Key_Left);
    EXPECT_EQ(list->focusedPart(), CellPart::card);
    window_.reset();
    root_.reset();
  }
}

// Up on the settings rail's brand tile, the page scrolled down beside it, stays on the tile.
TEST_F(PageKeysTest, UpOnTheRailsTopStaysInTheRail) {
  for (const QSize size : kSizes) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openApp(size);
    open(router, "/settings");
    auto* scroll = router.shownPage()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QWidget* brand = shownChild(QStringLiteral("railBrand"));
    ASSERT_TRUE(brand);
    // Once the page has put the keys on its first control.
    spinUntil([&] {
      QWidget* f = QApplication::focusWidget();
      return f && f->isVisible() && router.shownPage()->isAncestorOf(f);
    });
    testkit::spin(50);
    brand->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 2; ++i) {
      press(Qt::Key_Up);
      EXPECT_TRUE(ringSettles(brand));
    }
    press(Qt::Key_Down);
    EXPECT_TRUE(ringSettles(shownChild(QStringLiteral("railTab0"))));
    window_.reset();
    root_.reset();
  }
}

// OK held past the long press time on a live list row, where a row has no long press, plays
// the channel as a press does.
TEST_F(PageKeysTest, AHeldOkOnALiveRowPlaysIt) {
  for (const QSize size : kSizes) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openApp(size);
    CatalogView* list = liveList(router, 2);
    ASSERT_TRUE(list);
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentRow(1);
    const MediaItem channel = list->catalogModel()->item(1);
    auto* hold = list->findChild<QTimer*>(QStringLiteral("holdTimer"));
    ASSERT_TRUE(hold);
    QSignalSpy held(hold, &QTimer::timeout);
    windowKey(window_.get(), QEvent::KeyPress, Qt::Key_Return);
    ASSERT_TRUE(held.wait(30000));
    windowKey(window_.get(), QEvent::KeyRelease, Qt::Key_Return, true);
    windowKey(window_.get(), QEvent::KeyPress, Qt::Key_Return, true);
    windowKey(window_.get(), QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return router.currentRoutePath() == QStringLiteral("/player"); }));
    ASSERT_TRUE(spinUntil([&] { return root_->playbackController().state().args.has_value(); }));
    EXPECT_EQ(root_->playbackController().state().args->item.id, channel.id);
    window_.reset();
    root_.reset();
  }
}

// Settings' × on the only profile offers the same undo as on any other: the notice holds the keys
// past its time while the page stays; the undo puts the profile back with its secrets, cached
// catalogue and favourites and the keys on its row; closed without it, the app starts over.
TEST_F(PageKeysTest, RemovingTheOnlyProfileOffersItsUndoFirst) {
  struct Case {
    const char* name;
    Qt::Key answer;
    bool restores;
  };
  const Case cases[] = {{"undo", Qt::Key_Return, true}, {"escape", Qt::Key_Escape, false}};
  for (const QSize size : kSizes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(size.width()) + " " + c.name);
      AppRouter& router = openApp(size);
      const MediaItem favourite = liveChannels(1).first();
      runTask(root_->state().favorites().toggle(favourite));
      const auto stored = [this] { return runTask(storage_->profiles().loadPlaylists()); };
      open(router, "/settings");
      QWidget* remove = shownChild(QStringLiteral("playlistDelete_p"));
      ASSERT_TRUE(remove);
      remove->setFocus(Qt::OtherFocusReason);
      press(Qt::Key_Return);
      TransientNotice* notice = nullptr;
      ASSERT_TRUE(spinUntil([&] {
        notice = TransientNotice::current(window_.get());
        return notice && stored().isEmpty();
      }));
      EXPECT_TRUE(ringSettles(notice->actionTile()));

      // Its time runs out while it holds the keys: it stays, and so does the page.
      auto* lapse = notice->findChild<QTimer*>(QStringLiteral("noticeLapse"));
      ASSERT_TRUE(lapse);
      QSignalSpy lapsed(lapse, &QTimer::timeout);
      lapse->start(0);
      ASSERT_TRUE(lapsed.wait(30000));
      testkit::spin(50);
      ASSERT_EQ(TransientNotice::current(window_.get()), notice);
      EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/settings"));
      EXPECT_TRUE(ringSettles(notice->actionTile()));

      press(c.answer);
      if (!c.restores) {
        EXPECT_TRUE(
            spinUntil([&] { return router.currentRoutePath() == QStringLiteral("/onboarding"); }));
        EXPECT_TRUE(stored().isEmpty());
        EXPECT_FALSE(root_->state().sessionReady().state());
        window_.reset();
        root_.reset();
        continue;
      }
      ASSERT_TRUE(
          spinUntil([&] { return stored().size() == 1 && root_->state().sessionReady().state(); }));
      const PlaylistProfile back = stored().first();
      EXPECT_EQ(back.id, QStringLiteral("p"));
      EXPECT_EQ(back.password, QStringLiteral("secret-p"));
      EXPECT_EQ(storage_->profiles().activePlaylistId(), QStringLiteral("p"));
      EXPECT_TRUE(
          runTask(storage_->catalogCache().loadCatalogAsync(QStringLiteral("p"))).has_value());
      EXPECT_TRUE(spinUntil([&] { return root_->state().favorites().isFavorite(favourite.id); }));
      EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/settings"));
      EXPECT_TRUE(spinUntil([&] {
        QWidget* f = QApplication::focusWidget();
        return f && f->objectName() == QStringLiteral("playlistDelete_p") && f->isVisible();
      }));
      EXPECT_TRUE(focusInSight());
      EXPECT_TRUE(ringSettles(QApplication::focusWidget()));
      // The redirect held meanwhile finds a ready session: the page stays.
      testkit::spin(50);
      EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/settings"));
      window_.reset();
      root_.reset();
    }
  }
}

// Each of the mini player card's buttons shows one ring with its face inside it, at both sizes.
TEST_F(PageKeysTest, TheMiniPlayersButtonsShowOneRingClearOfTheirFaces) {
  for (const QSize size : kSizes) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openApp(size);
    showMiniPlayer();
    open(router, "/settings");
    QWidget* row = shownChild(QStringLiteral("playlistBody_p"));
    ASSERT_TRUE(row);
    for (const char* mark : {kFocusMarkMiniClose, kFocusMarkMiniPause, kFocusMarkMiniExpand}) {
      SCOPED_TRACE(mark);
      miniNode(mark)->setFocus(Qt::OtherFocusReason);
      EXPECT_TRUE(ringSettles(miniNode(mark)));
    }
    EXPECT_EQ(root_->playbackController().mode(), PlaybackMode::mini);
    window_.reset();
    root_.reset();
  }
}

}  // namespace

namespace {

// The hub's continue strip: × on each tile, the last one included, then the undo: the tile comes
// back in its place and the ring lands on it, not on the tile beside it.
TEST_F(PageKeysTest, TheStripsUndoRingsTheTileItPutBack) {
  for (const QSize size : kSizes) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openApp(size);
    // The storage outlives each size's app: each size starts from its own three entries.
    runTask(root_->state().history().clear());
    watched(3);
    open(router, "/home");
    auto* hub = qobject_cast<HomeHubScreen*>(router.shownPage());
    ASSERT_TRUE(hub);
    ASSERT_TRUE(spinUntil([&] { return hub->continueTiles().size() == 3; }));
    for (int at = 0; at < 3; ++at) {
      SCOPED_TRACE(at);
      const QString removed = hub->continueList().at(at).id;
      FocusableTile* remove = hub->removeButtons().at(at);
      remove->setFocus(Qt::OtherFocusReason);
      press(Qt::Key_Return);
      TransientNotice* notice = nullptr;
      ASSERT_TRUE(spinUntil([&] {
        notice = TransientNotice::current(window_.get());
        return notice && hub->continueTiles().size() == 2;
      }));
      ASSERT_TRUE(ringSettles(notice->actionTile()));
      press(Qt::Key_Return);
      ASSERT_TRUE(spinUntil([&] { return hub->continueTiles().size() == 3; }));
      EXPECT_EQ(hub->continueList().at(at).id, removed);
      EXPECT_TRUE(ringSettles(hub->continueTiles().at(at)));
    }
    window_.reset();
    root_.reset();
  }
}

// Favourites in edit mode: OK on a row removes it, and the undo puts the ring on the row it put
// back, not on the row that took its place. The last row first: until the undo the list has no
// row there, so it cannot land there on its own. The only favourite too: its list goes with it
// and is built again.
TEST_F(PageKeysTest, TheFavouritesUndoRingsTheRowItPutBack) {
  struct Case {
    QSize size;
    int favourites;
    QList<int> rows;  // removed and put back in turn
  };
  QList<Case> cases;
  for (const QSize size : kSizes) cases.append({size, 4, {3, 1}});
  cases.append({QSize(1280, 720), 1, {0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.width() << " " << c.favourites);
    AppRouter& router = openApp(c.size);
    // The storage outlives each case's app.
    for (const MediaItem& channel : liveChannels(4))
      if (root_->state().favorites().isFavorite(channel.id))
        runTask(root_->state().favorites().toggle(channel));
    for (const MediaItem& channel : liveChannels(c.favourites))
      runTask(root_->state().favorites().toggle(channel));
    open(router, "/favorites");
    auto* favourites = qobject_cast<FavoritesScreen*>(router.shownPage());
    ASSERT_TRUE(favourites);
    ASSERT_TRUE(spinUntil(
        [&] { return favourites->editToggle() && favourites->editToggle()->isVisible(); }));
    favourites->editToggle()->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return favourites->filters().editing(); }));
    auto* list = shownChild<CatalogView>(QStringLiteral("favLiveList"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(spinUntil([&] { return list->catalogModel()->rowCount() == c.favourites; }));
    for (const int at : c.rows) {
      SCOPED_TRACE(at);
      list = shownChild<CatalogView>(QStringLiteral("favLiveList"));
      list->setFocus(Qt::OtherFocusReason);
      list->setCurrentRow(at);
      const QString removed = list->catalogModel()->item(at).id;
      press(Qt::Key_Return);
      TransientNotice* notice = nullptr;
      ASSERT_TRUE(spinUntil([&] {
        notice = TransientNotice::current(window_.get());
        return notice && !root_->state().favorites().isFavorite(removed);
      }));
      ASSERT_TRUE(ringSettles(notice->actionTile()));
      // Where the list stands on its own, once it shows the removal, is not where the last row
      // comes back.
      const auto shownList = [&]() -> CatalogView* {
        for (auto* l : window_->findChildren<CatalogView*>(QStringLiteral("favLiveList")))
          if (l->isVisible()) return l;
        return nullptr;
      };
      ASSERT_TRUE(spinUntil([&] {
        CatalogView* l = shownList();
        return !l || l->catalogModel()->rowCount() == c.favourites - 1;
      }));
      if (at == c.favourites - 1) {
        ASSERT_TRUE(!shownList() || shownList()->currentRow() != at);
      }
      press(Qt::Key_Return);
      ASSERT_TRUE(spinUntil([&] { return root_->state().favorites().isFavorite(removed); }));
      ASSERT_TRUE(spinUntil([&] {
        list = shownChild<CatalogView>(QStringLiteral("favLiveList"));
        const int row = list ? list->catalogModel()->rowOf(removed) : -1;
        return row >= 0 && list->currentRow() == row;
      }));
      EXPECT_TRUE(ringSettles(list));
      if (c.favourites > 1) {
        EXPECT_TRUE(favourites->filters().editing());
      }
    }
    window_.reset();
    root_.reset();
  }
}

}  // namespace

namespace {

// Pixels in the accent colour on the band where a row's heart shows its ring, as the window
// shows it now (what was last painted, not a fresh render).
int heartRingPixels(QWidget* window, CatalogView* list, int row) {
  const MediaItem item = list->catalogModel()->item(row);
  QRectF heart;
  for (const CellHitArea& area : list->delegate()->hitAreas(item, row, list->cardRect(row)))
    if (area.part == CellPart::favorite) heart = area.rect;
  if (heart.isEmpty()) return -1;
  const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
  const QPoint origin = list->viewport()->mapTo(window, QPoint(0, 0));
  const QRect band = heart.adjusted(-4, -4, 4, 4).toAlignedRect().translated(origin);
  const QRect inside = heart.adjusted(1, 1, -1, -1).toAlignedRect().translated(origin);
  const QColor accent = list->palette().color(QPalette::Highlight);
  int count = 0;
  for (int y = band.top(); y <= band.bottom(); ++y) {
    for (int x = band.left(); x <= band.right(); ++x) {
      if (inside.contains(x, y) || !shown.rect().contains(x, y)) continue;
      const QColor c = shown.pixelColor(x, y);
      if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
              std::abs(c.blue() - accent.blue()) <
          60)
        ++count;
    }
  }
  return count;
}

// Live TV: Right to a row's heart, then Up or Down: the heart's ring goes as the next row takes
// its own, and OK acts on that row (it plays it) rather than on the heart left behind.
TEST_F(PageKeysTest, MovingOffARowsHeartTakesItsRingAway) {
  for (const Qt::Key move : {Qt::Key_Down, Qt::Key_Up}) {
    SCOPED_TRACE(move == Qt::Key_Down ? "down" : "up");
    AppRouter& router = openApp(QSize(1280, 720));
    CatalogView* list = liveList(router, 3);
    ASSERT_TRUE(list);
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentRow(1);
    const MediaItem left = list->catalogModel()->item(1);
    const int next = move == Qt::Key_Down ? 2 : 0;
    const MediaItem reached = list->catalogModel()->item(next);
    ASSERT_TRUE(ringSettles(list));
    press(Qt::Key_Right);
    ASSERT_EQ(list->focusedPart(), CellPart::favorite);
    // The heart's ring is drawn where the band is looked at.
    ASSERT_TRUE(spinUntil([&] { return heartRingPixels(window_.get(), list, 1) > 20; }));
    testkit::spin(300);  // the card's own highlight has faded

    press(move);
    EXPECT_EQ(list->currentRow(), next);
    EXPECT_EQ(list->focusedPart(), CellPart::card);
    EXPECT_TRUE(ringSettles(list));
    testkit::spin(300);  // the highlights have settled
    EXPECT_EQ(heartRingPixels(window_.get(), list, 1), 0);

    press(Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return root_->playbackController().state().args.has_value(); }));
    EXPECT_EQ(root_->playbackController().state().args->item.id, reached.id);
    EXPECT_FALSE(root_->state().favorites().isFavorite(left.id));
    window_.reset();
    root_.reset();
  }
}

}  // namespace

namespace {

// How a held key's repeats arrive: each a release and a press of one moment.
struct HeldKey {
  const char* name;
  bool markedRepeats;  // the toolkit marked the pairs as repeats, or left them as presses
};

// A held Right in the player acts once: one channel step, whether the window system's repeats
// come marked as repeats or as releases and presses of the same moment. A new press after it moves
// again.
TEST_F(PageKeysTest, AHeldRightInThePlayerMovesOneChannel) {
  const HeldKey cases[] = {{"pairs of one moment", false}, {"marked repeats", true}};
  for (const HeldKey& c : cases) {
    SCOPED_TRACE(c.name);
    AppRouter& router = openApp(QSize(1280, 720));
    CatalogView* list = liveList(router, 4);
    ASSERT_TRUE(list);
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentRow(0);
    // The channels in the zap order, which is the list's.
    QStringList order;
    for (int row = 0; row < 3; ++row) order << list->catalogModel()->item(row).id;
    press(Qt::Key_Return);
    const auto playing = [&] {
      const auto& args = root_->playbackController().state().args;
      return args ? args->item.id : QString();
    };
    ASSERT_TRUE(spinUntil([&] {
      QWidget* f = QApplication::focusWidget();
      return router.currentRoutePath() == QStringLiteral("/player") && f &&
             f->objectName() == QStringLiteral("playerKeys");
    }));
    ASSERT_TRUE(spinUntil([&] { return playing() == order[0]; }));

    quint64 at = 1000;
    windowKey(window_.get(), QEvent::KeyPress, Qt::Key_Right, false, Qt::NoModifier, at);
    for (int i = 0; i < 50; ++i) {
      at += 50;
      windowKey(window_.get(), QEvent::KeyRelease, Qt::Key_Right, c.markedRepeats, Qt::NoModifier,
                at);
      windowKey(window_.get(), QEvent::KeyPress, Qt::Key_Right, c.markedRepeats, Qt::NoModifier,
                at);
    }
    windowKey(window_.get(), QEvent::KeyRelease, Qt::Key_Right, false, Qt::NoModifier, at + 30);
    testkit::spin(50);
    clock_.advance(std::chrono::seconds(2));  // past the zap's summing time
    testkit::spin(50);
    EXPECT_EQ(playing(), order[1]);

    // A press of its own later is a new step.
    windowKey(window_.get(), QEvent::KeyPress, Qt::Key_Right, false, Qt::NoModifier, at + 900);
    windowKey(window_.get(), QEvent::KeyRelease, Qt::Key_Right, false, Qt::NoModifier, at + 990);
    testkit::spin(50);
    clock_.advance(std::chrono::seconds(2));
    EXPECT_TRUE(spinUntil([&] { return playing() == order[2]; }));
    window_.reset();
    root_.reset();
  }
}

}  // namespace

namespace {

// True when `w` lies wholly outside the view of a scroll area around it.
bool outOfItsView(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        area && area->viewport() == p && !focus::windowRect(w).intersects(focus::windowRect(p)))
      return true;
  return false;
}

// The hub's continue strip scrolled to its end and part way back, so that its first controls lie
// beyond the page's edge: no arrow from the header, the doors or the action row lands on one of
// them (the viewer would see the ring leap off the page); each lands on a control in sight.
TEST_F(PageKeysTest, NoArrowLandsOnAStripControlScrolledOutOfView) {
  for (const QSize size :
       {QSize(640, 480), QSize(1024, 600), QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openApp(size);
    runTask(root_->state().history().clear());
    watched(10);
    open(router, "/home");
    auto* hub = qobject_cast<HomeHubScreen*>(router.shownPage());
    ASSERT_TRUE(hub);
    ASSERT_TRUE(spinUntil([&] { return hub->continueTiles().size() == 10; }));
    QAbstractScrollArea* strip = nullptr;
    for (QWidget* p = hub->continueTiles().first(); p && !strip; p = p->parentWidget())
      strip = qobject_cast<QAbstractScrollArea*>(p);
    ASSERT_TRUE(strip);
    QScrollBar* bar = strip->horizontalScrollBar();
    // By keys along the strip to its end, then back until it has left its end.
    hub->continueTiles().first()->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 30 && bar->value() < bar->maximum(); ++i) {
      press(Qt::Key_Right);
      focus::finishScrolls(QApplication::focusWidget());
    }
    ASSERT_EQ(bar->value(), bar->maximum());
    for (int i = 0; i < 30 && bar->value() == bar->maximum(); ++i) {
      press(Qt::Key_Left);
      focus::finishScrolls(QApplication::focusWidget());
    }
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    QList<QWidget*> strips;
    for (FocusableTile* t : hub->continueTiles()) strips << t;
    for (FocusableTile* t : hub->removeButtons()) strips << t;
    ASSERT_TRUE(std::any_of(strips.begin(), strips.end(), [](QWidget* w) {
      return outOfItsView(w) && w->mapTo(w->window(), QPoint()).x() < 0;
    }));

    QList<QWidget*> starts;
    for (int i = 0; i < 4; ++i) starts << hub->headerButton(i)->tile();
    for (int i = 0; i < 3; ++i) starts << hub->doorTile(i) << hub->actionTile(i);
    for (QWidget* from : starts) {
      for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        SCOPED_TRACE(::testing::Message()
                     << focus::windowRect(from).topLeft().x() << ","
                     << focus::windowRect(from).topLeft().y() << " key " << key);
        bar->setValue(scrolled);
        from->setFocus(Qt::OtherFocusReason);
        focus::finishScrolls(from);
        QList<QWidget*> hidden;
        for (QWidget* w : strips)
          if (outOfItsView(w)) hidden << w;
        press(key);
        QWidget* to = QApplication::focusWidget();
        EXPECT_FALSE(hidden.contains(to))
            << "landed at " << focus::windowRect(to).x() << "," << focus::windowRect(to).y();
        EXPECT_TRUE(ringSettles(to));
      }
    }
    window_.reset();
    root_.reset();
  }
}

}  // namespace
