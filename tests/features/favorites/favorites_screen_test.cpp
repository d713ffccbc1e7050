/*
 * Drives the real `FavoritesScreen` over the app state set up by `SavedScreenTest`. Each test
 * seeds a catalogue and favourites through the fixture, builds the screen, then clicks, drags or
 * presses keys, waiting with `spinUntil` for the async state to settle. Results are read from the
 * favourites controller's saved list, from the screen's derived page, and from router routes that
 * record player arguments and visited paths. Folder-dialog flows run as coroutines started with
 * `fireAndForget`. A test waits for the visible dialog, answers it, then waits for the coroutine's
 * done flag before checking the stored folder.
 */
#include <QApplication>
#include <QSet>
#include <QLineEdit>

#include "core/utils/guarded_task.h"
#include "features/favorites/favorite_folder_dialog.h"
#include "features/favorites/favorites_screen.h"
#include "features/favorites/saved_screen_fixture.h"
#include "state/dead_streams_controller.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "ui/adaptive_text_field.h"
#include "ui/catalog_chrome.h"
#include "ui/catalog_pills.h"
#include "ui/catalog_view/channel_row_delegate.h"
#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_node.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focusable_tile.h"
#include "ui/transient_notice.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// Wraps `assignFolder` so a fire-and-forget caller can tell when it has ended. `done` is set only
// after the awaited task completes, which is after the dialog was answered.
QCoro::Task<void> assignAndMark(FavoritesScreen* screen, FavoriteEntry entry, bool* done) {
  co_await screen->assignFolder(std::move(entry));
  *done = true;
}

class FavoritesScreenTest : public SavedScreenTest {
 protected:
  // Builds the screen from the scope's controllers and the fixture's storage, gate and router.
  // `show` puts it into the window's layout, so it goes away with the window in TearDown.
  FavoritesScreen* makeScreen() {
    StateScope& s = *scope_;
    auto* screen = new FavoritesScreen(
        FavoritesScreen::Inputs{s.favorites(), s.catalog(), s.history(), s.l10n(), s.appSettings(),
                                s.contentFilters(), storage_, *gate_, router_, nullptr});
    show(screen);
    return screen;
  }

  // Three channels a, b, c saved in that order (so listed c, b, a), a movie and a series.
  void seed() {
    // Each `favorite` call moves the clock on a second, giving the saves a strict order. The movie
    // is the only entry filed in a folder ("Weekend").
    CatalogSnapshot catalog;
    for (const char* id : {"a", "b", "c"})
      catalog.liveStreams.append(item(QLatin1String(id), ContentType::live));
    catalog.vodStreams.append(item(QStringLiteral("m"), ContentType::vod));
    catalog.seriesList.append(item(QStringLiteral("s"), ContentType::series));
    loadCatalog(catalog);
    for (const MediaItem& m : catalog.liveStreams) favorite(m);
    favorite(catalog.vodStreams[0], QStringLiteral("Weekend"));
    favorite(catalog.seriesList[0]);
  }

  // Entries come in the controller's stored order, which the fixture's `favorite` makes newest
  // first.
  QList<FavoriteEntry> saved() const { return scope_->favorites().state(); }
  std::optional<FavoriteEntry> savedEntry(const QString& id) const {
    for (const FavoriteEntry& e : saved())
      if (e.id == id) return e;
    return std::nullopt;
  }
  // The dialog now open (an answered one goes away a little later).
  FavoriteFolderDialog* folderDialog() const {
    // An answered dialog can still be a child for a moment, so only a visible one counts as open.
    for (FavoriteFolderDialog* dialog : window_->findChildren<FavoriteFolderDialog*>())
      if (dialog->isVisible()) return dialog;
    return nullptr;
  }
};

// Clicking row 2 (a) opens the player with the shown channels c, b, a as its playlist and index 2,
// so the player can step through the same list.
TEST_F(FavoritesScreenTest, PlayingAListedChannelZapsThroughTheShownChannels) {
  seed();
  FavoritesScreen* screen = makeScreen();
  ASSERT_EQ(screen->shownBody(), FavoritesPage::Body::content);
  EXPECT_EQ(ids(screen->page().shown.live), (QStringList{"c", "b", "a"}));
  EXPECT_EQ(screen->liveList()->catalogModel()->rowCount(), 3);

  clickRow(screen->liveList(), 2);
  ASSERT_TRUE(testkit::spinUntil([&] { return playerArgs_.has_value(); }));
  EXPECT_EQ(playerArgs_->item.id, QStringLiteral("a"));
  EXPECT_EQ(ids(playerArgs_->playlist.value()), (QStringList{"c", "b", "a"}));
  EXPECT_EQ(playerArgs_->index, 2);
  EXPECT_FALSE(playerArgs_->catchUp);

  // A movie opens its details page.
  clickRow(screen->movieRail(), 0);
  // Movie rows route to their details page, and the fixture's route records the concrete path.
  ASSERT_TRUE(testkit::spinUntil([&] { return visited_.contains(QStringLiteral("/movies/m")); }));
}

// A saved channel whose stream the player marks dead while the page is shown leaves the list
// once the app's dead-stream memo lands; with hiding turned off it is back at once.
TEST_F(FavoritesScreenTest, AChannelMarkedDeadWhileShownLeavesTheListOnceTheMemoLands) {
  // Each channel gets its own stream URL, so marking b dead leaves c and a alone.
  CatalogSnapshot catalog;
  for (const char* id : {"a", "b", "c"}) {
    MediaItem channel = item(QLatin1String(id), ContentType::live);
    channel.streamUrl = QStringLiteral("http://127.0.0.1:9/live/%1.ts").arg(QLatin1String(id));
    catalog.liveStreams.append(channel);
  }
  loadCatalog(catalog);
  for (const MediaItem& m : catalog.liveStreams) favorite(m);
  FavoritesScreen* screen = makeScreen();
  ASSERT_EQ(ids(screen->page().shown.live), (QStringList{"c", "b", "a"}));

  // `memoSettled` waits for the dead-stream memo to be written. The list shrinks only after that,
  // so the spin waits for the page to drop b.
  runTask(scope_->deadStreams().markDead(catalog.liveStreams[1]));
  ASSERT_TRUE(memoSettled());
  EXPECT_TRUE(testkit::spinUntil([&] { return screen->page().shown.live.size() == 2; }));
  EXPECT_EQ(ids(screen->page().shown.live), (QStringList{"c", "a"}));
  EXPECT_EQ(screen->liveList()->catalogModel()->rowCount(), 2);

  // Turning hiding off brings b back without it being marked alive again.
  runTask(scope_->hideDeadStreams().set(false));
  EXPECT_TRUE(testkit::spinUntil([&] { return screen->page().shown.live.size() == 3; }));
  EXPECT_EQ(ids(screen->page().shown.live), (QStringList{"c", "b", "a"}));
}

// The clock is moved on before the undo, so the re-added entry is newer than every other and sorts
// first. The test also expects it to keep its "Weekend" folder.
TEST_F(FavoritesScreenTest, RemovingOffersAnUndoThatRestoresTheFolderAtTheTop) {
  seed();
  FavoritesScreen* screen = makeScreen();
  const MediaItem movie = screen->page().shown.movies.first();
  runTask(screen->unfavorite(movie));
  EXPECT_FALSE(savedEntry(QStringLiteral("m")));
  TransientNotice* notice = TransientNotice::current(screen);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text(), QStringLiteral("removed_from_favorites"));
  ASSERT_TRUE(notice->actionTile());
  // The undo holds the keys: it is reached without the pointer.
  EXPECT_EQ(window_->focusWidget(), notice->actionTile());
  clock_.advance(std::chrono::seconds(1));
  QTest::mouseClick(notice->actionTile(), Qt::LeftButton);
  ASSERT_TRUE(testkit::spinUntil([&] { return savedEntry(QStringLiteral("m")).has_value(); }));
  EXPECT_EQ(saved().first().id, QStringLiteral("m"));
  EXPECT_EQ(saved().first().folder, QStringLiteral("Weekend"));

  // Nothing to remove: no undo, and the item is not added either.
  const MediaItem stranger = item(QStringLiteral("x"), ContentType::vod);
  // "x" was never saved: a notice still appears, but with no action tile.
  runTask(screen->unfavorite(stranger));
  notice = TransientNotice::current(screen);
  ASSERT_TRUE(notice);
  EXPECT_FALSE(notice->actionTile());
  EXPECT_FALSE(savedEntry(QStringLiteral("x")));
}

// The cases run in order on the same entry b, each starting from what the last one stored. Save
// files "News". Cancel keeps "News" though "Other" was typed. Blanks and an empty field both clear
// the folder.
TEST_F(FavoritesScreenTest, TheFolderDialogFilesClearsOrKeeps) {
  seed();
  FavoritesScreen* screen = makeScreen();
  struct Case {
    const char* typed;
    FavoriteFolderDialog::Answer answer;
    std::optional<QString> folder;
  };
  const QList<Case> cases = {
      {"News", FavoriteFolderDialog::Answer::save, QStringLiteral("News")},
      {"Other", FavoriteFolderDialog::Answer::cancel, QStringLiteral("News")},
      {"   ", FavoriteFolderDialog::Answer::save, std::nullopt},
      {"", FavoriteFolderDialog::Answer::save, std::nullopt},
  };
  for (const Case& c : cases) {
    const FavoriteEntry entry = *savedEntry(QStringLiteral("b"));
    bool done = false;
    fireAndForget(assignAndMark(screen, entry, &done), "folder dialog");
    ASSERT_TRUE(testkit::spinUntil([&] { return folderDialog() != nullptr; }));
    FavoriteFolderDialog* dialog = folderDialog();
    // The dialog's field starts with the entry's current folder, or empty when it has none.
    EXPECT_EQ(dialog->field()->lineEdit()->text(), entry.folder.value_or(QString()));
    dialog->field()->lineEdit()->setText(QLatin1String(c.typed));
    dialog->finish(c.answer);
    ASSERT_TRUE(testkit::spinUntil([&] { return done; }));
    EXPECT_EQ(savedEntry(QStringLiteral("b"))->folder, c.folder) << c.typed;
  }

  // "clear" removes the folder whatever the field holds.
  runTask(scope_->favorites().setFolder(QStringLiteral("b"), QStringLiteral("News")));
  bool done = false;
  fireAndForget(assignAndMark(screen, *savedEntry(QStringLiteral("b")), &done), "folder dialog");
  ASSERT_TRUE(testkit::spinUntil([&] { return folderDialog() != nullptr; }));
  QTest::mouseClick(folderDialog()->clearButton(), Qt::LeftButton);
  ASSERT_TRUE(testkit::spinUntil([&] { return done; }));
  EXPECT_EQ(savedEntry(QStringLiteral("b"))->folder, std::nullopt);
}

// In edit mode a click on a row removes that item: c is the top channel, and s is the only series.
// No player opens. The Menu key still opens the folder dialog, and cancelling it leaves the three
// remaining entries b, a and m.
TEST_F(FavoritesScreenTest, InEditModeATapRemovesAndALongPressStillFiles) {
  seed();
  FavoritesScreen* screen = makeScreen();
  screen->toggleEditing();
  testkit::spin(20);
  ASSERT_TRUE(screen->filters().editing());
  clickRow(screen->liveList(), 0);
  ASSERT_TRUE(testkit::spinUntil([&] { return !savedEntry(QStringLiteral("c")); }));
  EXPECT_FALSE(playerArgs_);
  clickRow(screen->seriesRail(), 0);
  ASSERT_TRUE(testkit::spinUntil([&] { return !savedEntry(QStringLiteral("s")); }));

  screen->liveList()->setFocus();
  screen->liveList()->setCurrentRow(0);
  QTest::keyClick(screen->liveList(), Qt::Key_Menu);
  ASSERT_TRUE(testkit::spinUntil([&] { return folderDialog() != nullptr; }));
  folderDialog()->finish(FavoriteFolderDialog::Answer::cancel);
  testkit::spin(20);
  EXPECT_EQ(saved().size(), 3);
}

// Every part of the page is reached by the arrows with the mini player showing over its corner,
// the rails below the channel list included, and the folder dialog a rail's Menu key opens walks
// its field and buttons by keys and gives the keys back when it closes; one ring at every step.
TEST_F(FavoritesScreenTest, TheRailsAndTheirFolderDialogAreReachedByKeysAtBothSizes) {
  // Enough channels to push the rails below the page's view.
  CatalogSnapshot catalog;
  // Fourteen channels make the list tall enough that the rails start below the visible part of the
  // page.
  for (int i = 0; i < 14; ++i)
    catalog.liveStreams.append(item(QStringLiteral("c%1").arg(i), ContentType::live));
  catalog.vodStreams.append(item(QStringLiteral("m"), ContentType::vod));
  catalog.seriesList.append(item(QStringLiteral("s"), ContentType::series));
  loadCatalog(catalog);
  for (const MediaItem& m : catalog.liveStreams) favorite(m);
  favorite(catalog.vodStreams[0]);
  favorite(catalog.seriesList[0]);
  // Each size gets a fresh screen and mini overlay, and both are deleted at the end of the pass.
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    window_->resize(size);
    FavoritesScreen* screen = makeScreen();
    // Where the mini player floats: the window's bottom-right corner, its close button on top.
    auto* mini = new QWidget(window_.get());
    // The overlay sits 24 px in from the right and bottom edges. At 1280 × 720 it spans x 896–1256
    // and y 476–696. The close tile at (316, 8) lies in its top-right corner.
    mini->setGeometry(size.width() - 384, size.height() - 244, 360, 220);
    FocusNode closeNode(QString::fromLatin1(kFocusMarkMiniClose));
    FocusableTile::Options closeOptions;
    closeOptions.focusNode = &closeNode;
    auto* close = new FocusableTile(new QWidget(), closeOptions, mini);
    close->setGeometry(316, 8, 36, 36);
    mini->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    testkit::spin(20);

    // The page says which keys open the folder dialog.
    auto* hint = screen->findChild<CatalogHintFooter*>();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    CatalogView* list = screen->liveList();
    list->setFocus(Qt::TabFocusReason);
    const auto press = [](Qt::Key key) {
      QTest::keyClick(QApplication::focusWidget(), key);
      testkit::spin(0);
      return QApplication::focusWidget();
    };
    // Down is pressed until focus leaves the list. The cap of 20 makes a stuck focus fail the
    // check instead of looping forever.
    for (int i = 0; i < 20 && QApplication::focusWidget() == list; ++i) press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), screen->movieRail());
    EXPECT_EQ(press(Qt::Key_Down), screen->seriesRail());
    EXPECT_EQ(press(Qt::Key_Up), screen->movieRail());
    // Waits for the rail to have a current item, so Menu acts on the movie.
    testkit::spinUntil([&] { return screen->movieRail()->currentRow() >= 0; });

    QTest::keyClick(screen->movieRail(), Qt::Key_Menu);
    ASSERT_TRUE(testkit::spinUntil([&] { return folderDialog() != nullptr; }));
    FavoriteFolderDialog* dialog = folderDialog();
    EXPECT_TRUE(showsOneFocusRing(window_.get(), dialog->field()->lineEdit()));
    // Down from the field lands on one of the three buttons. Then Left, Left and Right ×4 visit
    // all three wherever focus started, with one focus ring checked at each step.
    QWidget* button = press(Qt::Key_Down);
    const QList<QWidget*> buttons = {dialog->clearButton(), dialog->cancelButton(),
                                     dialog->saveButton()};
    EXPECT_TRUE(buttons.contains(button));
    QSet<QWidget*> reached{button};
    for (const Qt::Key key :
         {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}) {
      reached.insert(press(key));
      EXPECT_TRUE(showsOneFocusRing(window_.get(), QApplication::focusWidget()));
    }
    EXPECT_EQ(reached, QSet<QWidget*>(buttons.begin(), buttons.end()));
    EXPECT_EQ(press(Qt::Key_Up), dialog->field()->lineEdit());
    // Escape closes the dialog, and focus must return to the rail that opened it.
    press(Qt::Key_Escape);
    ASSERT_TRUE(testkit::spinUntil([&] { return folderDialog() == nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), screen->movieRail());
    delete mini;
    delete screen;
  }
}

// Three ways out are tried in turn: a drag on c, Delete on b (the new top row), and the heart on
// a. Each time, the entry and the model row must both go.
TEST_F(FavoritesScreenTest, ChannelRowsLeaveByDragDeleteOrTheHeart) {
  seed();
  FavoritesScreen* screen = makeScreen();
  CatalogView* list = screen->liveList();
  ASSERT_GT(list->width(), 200);

  // A short drag springs back.
  const QRectF first = list->cellRect(0);
  drag(list->viewport(), first.center().toPoint(),
       (first.center() - QPointF(first.width() * 0.2, 0)).toPoint());
  testkit::spin(20);
  EXPECT_TRUE(savedEntry(QStringLiteral("c")));
  // Past 40 % of the row it goes.
  drag(list->viewport(), first.center().toPoint(),
       (first.center() - QPointF(first.width() * 0.6, 0)).toPoint());
  ASSERT_TRUE(testkit::spinUntil([&] { return !savedEntry(QStringLiteral("c")); }));
  ASSERT_TRUE(testkit::spinUntil([&] { return list->catalogModel()->rowCount() == 2; }));

  list->setFocus();
  list->setCurrentRow(0);
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_TRUE(testkit::spinUntil([&] { return !savedEntry(QStringLiteral("b")); }));
  ASSERT_TRUE(testkit::spinUntil([&] { return list->catalogModel()->rowCount() == 1; }));

  const QRectF heart = ChannelTileDelegate::heartRect(list->cellRect(0), false);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, heart.center().toPoint());
  ASSERT_TRUE(testkit::spinUntil([&] { return !savedEntry(QStringLiteral("a")); }));
  // A click on the heart removes the channel without opening the player.
  EXPECT_FALSE(playerArgs_);
}

TEST_F(FavoritesScreenTest, PillsAndFolderChipsFilterTheSections) {
  seed();
  FavoritesScreen* screen = makeScreen();
  // The pills are all, channels, movies and series, so index 2 is movies.
  ASSERT_EQ(screen->kindPills().size(), 4);
  EXPECT_EQ(screen->heroTiles().size(), 5);  // 3 channels, then 1 movie and 1 series up to 6
  QTest::mouseClick(screen->kindPills()[2], Qt::LeftButton);  // movies
  ASSERT_TRUE(testkit::spinUntil([&] { return screen->filters().kind() == FavKind::vod; }));
  testkit::spin(20);
  EXPECT_TRUE(screen->liveList()->isHidden());
  EXPECT_FALSE(screen->movieRail()->isHidden());
  EXPECT_EQ(screen->heroTiles().size(), 1);

  // Only the movie is filed ("Weekend"), so there is a single chip.
  ASSERT_EQ(screen->folderChips().size(), 1);
  QTest::mouseClick(screen->folderChips()[0]->tile(), Qt::LeftButton);
  ASSERT_TRUE(testkit::spinUntil([&] { return screen->filters().folder().has_value(); }));
  testkit::spin(20);
  EXPECT_EQ(ids(screen->page().resolved.movies), QStringList{"m"});
  EXPECT_TRUE(screen->page().resolved.live.isEmpty());

  // The folder's only favourite leaves it: the filter goes, the page and chips come back.
  runTask(scope_->favorites().setFolder(QStringLiteral("m"), std::nullopt));
  ASSERT_TRUE(testkit::spinUntil([&] { return !screen->filters().folder().has_value(); }));
  testkit::spin(20);
  EXPECT_EQ(screen->shownBody(), FavoritesPage::Body::content);
  EXPECT_EQ(screen->page().resolved.total(), 5);
}

// With no favourites, the page is empty and shows no edit toggle. It offers a button that routes
// to "/live".
TEST_F(FavoritesScreenTest, EmptyAndLoadingPages) {
  FavoritesScreen* screen = makeScreen();
  EXPECT_EQ(screen->shownBody(), FavoritesPage::Body::empty);
  EXPECT_FALSE(screen->editToggle());  // nothing to edit
  ASSERT_TRUE(screen->browseLiveButton());
  QTest::mouseClick(screen->browseLiveButton(), Qt::LeftButton);
  ASSERT_TRUE(testkit::spinUntil([&] { return visited_.contains(QStringLiteral("/live")); }));

  // Favourites but no catalogue yet: the page waits.
  favorite(item(QStringLiteral("a"), ContentType::live));
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return screen->shownBody() == FavoritesPage::Body::loading; }));
  EXPECT_TRUE(screen->editToggle());
}

}  // namespace
