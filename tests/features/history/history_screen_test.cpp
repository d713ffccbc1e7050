/*
 * Drives the history screen through its own controls on top of the shared flow fixture. Each test
 * saves entries the way the player does, builds a screen in the fixture's window, then acts with
 * keys, mouse drags or direct calls and checks both the screen's state and the stored history.
 * Dialogs and notices are found by searching the window's children. Actions that await a
 * confirmation are therefore started with fireAndForget, and the test spins the event loop until a
 * dialog or a result appears. runAndMark lets a test wait for an action that ends with no visible
 * change.
 */
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "core/utils/guarded_task.h"
#include "features/history/history_screen.h"
#include "features/navigation/pin_dialog_script.h"
#include "history_fixture.h"
#include "state/flag_provider.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/confirm_dialog.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focus_test_window.h"
#include "ui/focus/focusable_tile.h"
#include "ui/state_views.h"
#include "ui/transient_notice.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::spinUntil;

namespace {

// Wraps a task so a test can wait on its end through a flag, which is the only signal when a
// declined dialog changes nothing. The flag is set only after the awaited task has returned.
QCoro::Task<void> runAndMark(QCoro::Task<void> task, bool* done) {
  co_await std::move(task);
  *done = true;
}

// Every screen built here is a child of the fixture's window, so the dialog and notice lookups,
// which are scoped to that window, find whatever the screen opens.
class HistoryScreenTest : public HistoryFlowTest {
 protected:
  // Uses the scope's history and texts plus the fixture's resume dependencies, and fills the
  // window. The window owns the screen, so it is deleted when the fixture resets the window on
  // teardown.
  HistoryScreen* makeScreen() {
    auto* screen = new HistoryScreen({history(), scope_->l10n(), resumeDeps()},
                                     window_.get());
    screen->resize(window_->size());
    screen->show();
    return screen;
  }

  // Keeps the last visible ConfirmDialog among the window's children, so hidden dialogs left from
  // earlier prompts are skipped. The result stays null if none shows before spinUntil stops.
  ConfirmDialog* waitForDialog() {
    ConfirmDialog* dialog = nullptr;
    spinUntil([&] {
      for (ConfirmDialog* d : window_->findChildren<ConfirmDialog*>())
        if (d->isVisible()) dialog = d;
      return dialog != nullptr;
    });
    return dialog;
  }

  // Returns an empty string when no notice is shown, so a test can assert that nothing was
  // announced.
  QString noticeText() {
    TransientNotice* notice = TransientNotice::current(window_.get());
    return notice ? notice->text() : QString();
  }

  // Minutes 1, 2 and 3 give vod_3 the latest updatedAt, so it comes first wherever entries are
  // shown newest first.
  void saveThree() {
    saveAll({entry(QStringLiteral("vod_1"), ContentType::vod, 1),
             entry(QStringLiteral("vod_2"), ContentType::vod, 2),
             entry(QStringLiteral("vod_3"), ContentType::vod, 3)});
  }
};

// The screen exists before anything is saved, so the later checks show it reacting to a change in
// the history controller's state, not reading its first contents.
TEST_F(HistoryScreenTest, EmptyHistoryOffersLiveAndNoSelection) {
  HistoryScreen* screen = makeScreen();
  ASSERT_NE(screen->emptyView(), nullptr);
  EXPECT_EQ(screen->selectAction(), nullptr);
  EXPECT_EQ(screen->list(), nullptr);
  auto* empty = qobject_cast<EmptyView*>(screen->emptyView());
  ASSERT_NE(empty->actionTile(), nullptr);
  // Return on the empty view's action tile goes to /live, one of the plain routes the fixture
  // registers.
  QTest::keyClick(empty->actionTile(), Qt::Key_Return);
  EXPECT_EQ(router_.currentLocation(), QStringLiteral("/live"));

  // A save by the player shows the list, newest first, with the select action.
  saveThree();
  ASSERT_NE(screen->list(), nullptr);
  EXPECT_NE(screen->selectAction(), nullptr);
  EXPECT_EQ(screen->list()->catalogModel()->item(0).id, QStringLiteral("vod_3"));
}

TEST_F(HistoryScreenTest, SelectionModeCountsTogglesAndDeletesAfterConfirmation) {
  saveThree();
  HistoryScreen* screen = makeScreen();
  // Entering selection starts with nothing chosen: the title carries the count 0, delete is
  // disabled and the clear tile is hidden.
  screen->startSelecting();
  EXPECT_EQ(screen->title(), QStringLiteral("select  (0)"));
  EXPECT_FALSE(screen->deleteAction()->isEnabled());
  EXPECT_TRUE(screen->clearTile()->isHidden());

  screen->selectAll();
  // selectAll followed by toggling one id deselects that id; selected() keeps the remaining ids in
  // display order, newest first.
  screen->toggle(QStringLiteral("vod_2"));
  EXPECT_EQ(screen->selected(), (QStringList{QStringLiteral("vod_3"), QStringLiteral("vod_1")}));
  EXPECT_TRUE(screen->deleteAction()->isEnabled());

  // Escape answers no: nothing removed, the selection stays.
  bool done = false;
  fireAndForget(runAndMark(screen->removeSelected(), &done), "test");
  ConfirmDialog* dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  // The dialog opens on its cancel button, so a stray Return or Escape declines.
  EXPECT_EQ(QApplication::focusWidget(), dialog->cancelButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return done; }));
  // The extra spins give a late removal time to land, so the count of 3 cannot pass merely because
  // a removal is still pending.
  testkit::spin(20);
  EXPECT_EQ(historyIds().size(), 3);
  EXPECT_TRUE(screen->selecting());
  EXPECT_EQ(screen->selected().size(), 2);

  screen->selectAll();
  // There is no runAndMark here, because the end of this action is observed through the selection
  // mode closing.
  fireAndForget(screen->removeSelected(), "test");
  dialog = waitForDialog();
  const auto* message = dialog->findChild<QLabel*>(QStringLiteral("confirmDialogMessage"));
  ASSERT_NE(message, nullptr);
  // The {n} of delete_selected_confirm is filled with the selected count, 3.
  EXPECT_EQ(message->text(), QStringLiteral("Delete 3?"));
  // Answers yes directly rather than by keys. Removing every entry ends selection and brings the
  // empty view back.
  dialog->finish(true);
  ASSERT_TRUE(spinUntil([&] { return !screen->selecting(); }));
  EXPECT_TRUE(historyIds().isEmpty());
  EXPECT_NE(screen->emptyView(), nullptr);
}

TEST_F(HistoryScreenTest, LongPressAndHeldSelectEnterSelectionWithTheRow) {
  saveThree();
  HistoryScreen* screen = makeScreen();
  CatalogView* list = screen->list();
  list->setFocus();
  list->setCurrentRow(1);
  // Selection starts while Select is still held (the release comes after the wait), and the
  // focused row, vod_2, is chosen with it.
  QTest::keyPress(list, Qt::Key_Select);
  ASSERT_TRUE(spinUntil([&] { return screen->selecting(); }));
  QTest::keyRelease(list, Qt::Key_Select);
  EXPECT_EQ(screen->selected(), QStringList{QStringLiteral("vod_2")});
  EXPECT_EQ(screen->title(), QStringLiteral("select  (1)"));
  // Leaving selection mode also clears the selection instead of keeping it for next time.
  screen->stopSelecting();
  EXPECT_FALSE(screen->selecting());
  EXPECT_TRUE(screen->selected().isEmpty());
}

TEST_F(HistoryScreenTest, ClearAsksFirstAndEscapeChangesNothing) {
  saveThree();
  HistoryScreen* screen = makeScreen();
  bool done = false;
  // The first round declines with Escape and waits through runAndMark for clearAll to return. It
  // then checks that nothing was removed and that no notice was shown.
  fireAndForget(runAndMark(screen->clearAll(), &done), "test");
  ConfirmDialog* first = waitForDialog();
  ASSERT_NE(first, nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return done; }));
  testkit::spin(20);
  EXPECT_EQ(historyIds().size(), 3);
  EXPECT_EQ(noticeText(), QString());

  fireAndForget(screen->clearAll(), "test");
  ConfirmDialog* dialog = waitForDialog();
  // Clearing is one step beside the safe answer the dialog opens on.
  EXPECT_EQ(dialog->cancelButton(), QApplication::focusWidget());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  // This is an ASSERT because Return on the wrong button would decline, and the waits below would
  // then only time out.
  ASSERT_EQ(dialog->confirmButton(), QApplication::focusWidget());
  QTest::keyClick(dialog->confirmButton(), Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return historyIds().isEmpty(); }));
  ASSERT_TRUE(spinUntil([&] { return noticeText() == QStringLiteral("history_cleared"); }));
}

TEST_F(HistoryScreenTest, TheRemoveButtonIsReachedByKeysAndOffersUndoWhileDeleteSelects) {
  saveThree();
  HistoryScreen* screen = makeScreen();
  CatalogView* list = screen->list();
  // The newest entry is the title just watched: its undo comes well within the save throttle.
  const WatchProgress newest = history().state()[0];
  ASSERT_EQ(newest.id, QStringLiteral("vod_3"));
  // The focus checks below compare against QApplication::focusWidget, which follows setFocus only
  // once the window is active.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  list->setFocus();
  list->setCurrentRow(0);
  QTest::keyClick(list, Qt::Key_Right);
  EXPECT_EQ(list->focusedPart(), CellPart::remove);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return historyIds().size() == 2; }));
  ASSERT_TRUE(spinUntil([&] { return noticeText() == QStringLiteral("removed_from_continue"); }));
  TransientNotice* notice = TransientNotice::current(window_.get());
  ASSERT_NE(notice->actionTile(), nullptr);
  // The undo holds the keys; once it is used they are back on the list.
  EXPECT_EQ(QApplication::focusWidget(), notice->actionTile());
  QTest::keyClick(notice->actionTile(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), list);
  ASSERT_TRUE(spinUntil([&] { return screen->entries().size() == 3; }));
  EXPECT_EQ(screen->entries()[0].id, QStringLiteral("vod_3"));
  EXPECT_EQ(history().state()[0].updatedAt, newest.updatedAt);
  // Lets the undo's remaining work settle before the next keys reach the list.
  testkit::spin(10);

  // Delete is a long press: selection mode with that row, and nothing removed.
  list->setFocus();
  list->setCurrentRow(1);
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_TRUE(spinUntil([&] { return screen->selecting(); }));
  EXPECT_EQ(screen->selected(), QStringList{QStringLiteral("vod_2")});
  EXPECT_EQ(historyIds().size(), 3);
}

// Escape and Back are layers: the first ends the selection (the focus staying on, or going back
// to, the list), the next leaves the page, whichever control held the focus.
TEST_F(HistoryScreenTest, EscapeEndsTheSelectionBeforeItLeavesThePage) {
  saveThree();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  // The page's parent stands for the app, which leaves the page on a back key that reaches it.
  auto* app = new KeyRecorder(window_.get());
  app->resize(window_->size());
  app->show();
  auto* screen = new HistoryScreen({history(), scope_->l10n(), resumeDeps()}, app);
  screen->resize(app->size());
  screen->show();
  CatalogView* list = screen->list();
  // Each back key is tried with focus on the list and on the header's select-all action, four
  // rounds in all. Every round starts a fresh selection from row 1.
  for (const Qt::Key back : {Qt::Key_Escape, Qt::Key_Back}) {
    for (const bool fromHeader : {false, true}) {
      SCOPED_TRACE(std::string(fromHeader ? "header" : "list") + " " + std::to_string(back));
      app->keys.clear();
      list->setFocus();
      list->setCurrentRow(1);
      holdKey(window_.get(), Qt::Key_Delete, 0);
      ASSERT_TRUE(screen->selecting());
      if (fromHeader) {
        screen->selectAllAction()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), screen->selectAllAction());
      }
      holdKey(window_.get(), back, 0);
      EXPECT_FALSE(screen->selecting());
      EXPECT_TRUE(screen->selected().isEmpty());
      // The first back key is consumed by the screen, so the recorder that stands for the app
      // receives nothing.
      EXPECT_TRUE(app->keys.isEmpty());
      testkit::spin(5);
      // After the selection ends, exactly one focus ring shows, and it is on the list, even when
      // the header had the focus.
      EXPECT_TRUE(showsOneFocusRing(window_.get(), list));
      holdKey(window_.get(), back, 0);
      // The second back key passes through to the recorder, which is how the page gets left.
      EXPECT_EQ(app->keys, QList<int>{back});
    }
  }
  // No round removed an entry.
  EXPECT_EQ(historyIds().size(), 3);
}

TEST_F(HistoryScreenTest, DraggingARowTowardsTheStartRemovesItQuietly) {
  saveThree();
  HistoryScreen* screen = makeScreen();
  CatalogView* list = screen->list();
  QWidget* viewport = list->viewport();
  const QRectF cell = list->cellRect(0);
  // Starts 40 px left of the first row's centre, on vod_3.
  const QPoint from = QPointF(cell.center().x() - 40, cell.center().y()).toPoint();
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  // The moves are sent by hand with the left button held, since the steps between press and
  // release are what make this a drag. dx runs 20, 60, … 380, and the release then lands 400 px to
  // the left of the start.
  for (int dx = 20; dx <= 400; dx += 40) {
    QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(dx, 0)), viewport->mapToGlobal(QPointF(from - QPoint(dx, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(400, 0));
  ASSERT_TRUE(spinUntil([&] { return historyIds().size() == 2; }));
  EXPECT_FALSE(historyIds().contains(QStringLiteral("vod_3")));
  // A drag removal shows no notice and offers no undo, unlike the remove button.
  EXPECT_EQ(TransientNotice::current(window_.get()), nullptr);
  EXPECT_FALSE(screen->selecting());
}

}  // namespace
