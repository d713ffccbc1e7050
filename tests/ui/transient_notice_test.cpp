/*
 * Tests how a TransientNotice shows over a page, which keys close it, when it closes on its own,
 * and where keyboard focus goes afterwards. The fixture builds an 800×500 window with one focused
 * FocusableTile as the page. Each test opens notices over that page and drives them with key
 * clicks, focus changes and timers. The tests reach the private lapse timer by its object name
 * "noticeLapse" and restart it with a zero interval, so the lapse fires on the next event-loop
 * pass instead of after the real duration.
 */
#include "ui/transient_notice.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/confirm_dialog.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focusable_tile.h"
#include "run_task.h"
#include "widget_images.h"

using namespace orvane;
using orvane::testing::showsOneFocusRing;

namespace {

class TransientNoticeTest : public ::testing::Test {
 protected:
  // The window must be active before the page takes focus; otherwise QApplication::focusWidget()
  // would not return the page, and later tests depend on it.
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(800, 500);
    page_ = new FocusableTile(new QWidget(), {}, window_.get());
    page_->setGeometry(20, 20, 200, 60);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    page_->setFocus();
  }

  // Owns every widget a test parents to it, so each test starts from a fresh window.
  std::unique_ptr<QWidget> window_;
  FocusableTile* page_ = nullptr;
};

TEST_F(TransientNoticeTest, ANoticeThatStaysClosesOnBackAndOnlyThen) {
  int tapped = 0;
  // kUntilDismissed makes closesByItself() false. tapped must stay 0, because Back dismisses the
  // notice without running its action.
  QPointer<TransientNotice> notice = TransientNotice::showIn(
      page_, QStringLiteral("A newer version"), NoticeAction{QStringLiteral("Get"), [&] { ++tapped; }},
      TransientNotice::kUntilDismissed);
  ASSERT_TRUE(notice);
  EXPECT_FALSE(notice->closesByItself());
  // Other keys pass it by.
  QTest::keyClick(page_, Qt::Key_Down);
  EXPECT_TRUE(notice && notice->isVisible());

  // A dialog over the page takes Back for itself first.
  bool answered = false;
  // The dialog is awaited inside a coroutine so the test can keep sending keys while it is open.
  // The ASSERT_NE below checks that focus moved into the dialog.
  auto ask = [&]() -> QCoro::Task<void> {
    co_await askConfirmation(page_, ConfirmDialogTexts{QStringLiteral("Sure?"), {},
                                                       QStringLiteral("No"), QStringLiteral("Yes")});
    answered = true;
  };
  QCoro::Task<void> asking = ask();
  ASSERT_NE(QApplication::focusWidget(), page_);
  // The first Escape is taken by the dialog, which resolves the await, and the notice must still
  // be visible afterwards. Only the second Escape reaches the notice.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, orvane::testkit::kLongWaitMs));
  EXPECT_TRUE(notice && notice->isVisible());

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // A notice counts as closed whether it was deleted (the QPointer is null) or only hidden.
  EXPECT_TRUE(!notice || !notice->isVisible());
  EXPECT_EQ(tapped, 0);
}

TEST_F(TransientNoticeTest, APlainNoticeLeavesBackToThePageAndClosesByItself) {
  struct Case {
    const char* name;
    std::chrono::milliseconds duration;
    bool withAction;
  };
  // Both cases use 30 ms, so the self-close lands well within kLongWaitMs. Escape on the page must
  // leave a self-closing notice alone.
  const Case cases[] = {{"plain", std::chrono::milliseconds(30), false},
                        {"with a button", std::chrono::milliseconds(30), true}};
  for (const Case& c : cases) {
    QPointer<TransientNotice> notice =
        c.withAction ? TransientNotice::showIn(page_, QStringLiteral("Saved"),
                                               NoticeAction{QStringLiteral("Undo"), [] {}}, c.duration)
                     : TransientNotice::showIn(page_, QStringLiteral("Saved"), c.duration);
    ASSERT_TRUE(notice) << c.name;
    EXPECT_TRUE(notice->closesByItself()) << c.name;
    QTest::keyClick(page_, Qt::Key_Escape);
    EXPECT_TRUE(notice && notice->isVisible()) << c.name;
    // The spy is created after the Escape check, so it catches only the destruction that follows
    // the timer.
    QSignalSpy gone(notice.data(), &QObject::destroyed);
    EXPECT_TRUE(gone.wait(orvane::testkit::kLongWaitMs)) << c.name;
  }
}

// An undo takes the keys as it shows, with its ring, and Escape then closes only the notice;
// however it closes, the keys go to the control given for them, else back where they were, or,
// when that control went meanwhile, to the control now nearest its place.
TEST_F(TransientNoticeTest, AnUndoTakesTheKeysAndGivesThemBack) {
  window_->resize(1280, 720);
  auto* below = new FocusableTile(new QWidget(), {}, window_.get());
  below->setGeometry(20, 100, 200, 60);
  below->show();
  int escapesOnPage = 0;
  // The filter sees only events delivered to the window itself. An Escape therefore counts here
  // only if nothing below accepted it and it bubbled up. Returning false never consumes the event.
  struct PageKeys : QObject {
    int* escapes;
    explicit PageKeys(int* e) : escapes(e) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress &&
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        ++*escapes;
      return false;
    }
  } pageKeys(&escapesOnPage);
  window_->installEventFilter(&pageKeys);

  enum class Close { undo, escape };
  enum class Meanwhile { nothing, goneWithStandIn, gone };
  const struct {
    const char* name;
    Close close;
    Meanwhile meanwhile;
  } cases[] = {{"undo", Close::undo, Meanwhile::nothing},
               {"escape", Close::escape, Meanwhile::nothing},
               {"gone, stand-in given", Close::escape, Meanwhile::goneWithStandIn},
               {"gone, nearest its place", Close::undo, Meanwhile::gone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case adds a fresh tile at the page's own spot (20,20) and gives it focus, so the undo
    // knows where the keys came from.
    auto* removed = new FocusableTile(new QWidget(), {}, window_.get());
    removed->setGeometry(20, 20, 200, 60);
    removed->show();
    removed->setFocus();
    int undone = 0;
    std::function<QWidget*()> standIn;
    if (c.meanwhile == Meanwhile::goneWithStandIn) standIn = [&] { return page_; };
    QPointer<TransientNotice> notice = TransientNotice::offerUndo(
        removed, QStringLiteral("Removed"), NoticeAction{QStringLiteral("Undo"), [&] { ++undone; }},
        standIn);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(showsOneFocusRing(window_.get(), notice->actionTile()));
    // Drawn as it is, ring and all: a focused button inside the notice's shadow once vanished.
    QTest::qWait(int(FocusableTile::kHighlightDuration.count()) + 40);
    const QImage shown = window_->grab().toImage();
    const QRect button(notice->actionTile()->mapTo(window_.get(), QPoint(0, 0)),
                       notice->actionTile()->size());
    EXPECT_GT(testkit::distinctColours(shown.copy(button), 1), 8);
    QWidget* expected = removed;
    if (c.meanwhile != Meanwhile::nothing) {
      // The removed control's place goes to the one below it, as a list closing up.
      page_->move(20, 200);
      below->move(20, 20);
      delete removed;
      expected = c.meanwhile == Meanwhile::goneWithStandIn ? static_cast<QWidget*>(page_) : below;
    }
    QTest::keyClick(notice->actionTile(), c.close == Close::undo ? Qt::Key_Return : Qt::Key_Escape);
    EXPECT_TRUE(!notice || !notice->isVisible());
    EXPECT_EQ(undone, c.close == Close::undo ? 1 : 0);
    EXPECT_EQ(escapesOnPage, 0);
    EXPECT_TRUE(showsOneFocusRing(window_.get(), expected));
    // Runs pending events, such as deferred deletions, before the positions are reset for the next
    // case. The removed tile is deleted here only if it still exists.
    testkit::spin(0);
    if (c.meanwhile == Meanwhile::nothing) delete removed;
    page_->move(20, 20);
    below->move(20, 100);
  }
}

// An undo that holds the keys outlives its time: the next key is meant for it. Once the viewer
// moves the keys away it leaves; one whose keys went elsewhere before its time leaves when the
// time is up.
// An undo's notice says once how it closed: answered by its button (before the action runs), or
// not, by Escape, by its time once the keys moved away, or by a newer notice.
TEST_F(TransientNoticeTest, AnUndoSaysOnceWhetherItWasAnswered) {
  enum class Close { button, escape, lapse, newer };
  struct Case {
    const char* name;
    Close how;
    bool answered;
  };
  const Case cases[] = {{"button", Close::button, true},
                        {"escape", Close::escape, false},
                        {"lapse", Close::lapse, false},
                        {"newer notice", Close::newer, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_->setFocus();
    // Each answered value from closed() is appended here, so the list shows both the value and how
    // many times the signal fired.
    QList<bool> closings;
    int tapsSeenClosed = -1;
    QPointer<TransientNotice> notice;
    notice = TransientNotice::offerUndo(
        page_, QStringLiteral("Removed"),
        NoticeAction{QStringLiteral("Undo"), [&] { tapsSeenClosed = int(closings.size()); }});
    ASSERT_TRUE(notice);
    QObject::connect(notice, &TransientNotice::closed,
                     [&](bool answered) { closings.append(answered); });
    switch (c.how) {
      case Close::button:
        QTest::keyClick(notice->actionTile(), Qt::Key_Return);
        break;
      case Close::escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
      // Focus is moved back to the page first, so the notice no longer holds the keys and is free
      // to lapse.
      case Close::lapse: {
        page_->setFocus();
        auto* lapse = notice->findChild<QTimer*>(QStringLiteral("noticeLapse"));
        ASSERT_TRUE(lapse);
        QSignalSpy lapsed(lapse, &QTimer::timeout);
        lapse->start(0);
        ASSERT_TRUE(lapsed.wait(30000));
        break;
      }
      case Close::newer:
        TransientNotice::showIn(page_, QStringLiteral("Newer"));
        break;
    }
    EXPECT_EQ(closings, QList<bool>{c.answered});
    EXPECT_EQ(tapsSeenClosed, c.answered ? 1 : -1);
    // Spinning for 10 ms gives any late second closed() a chance to arrive before the count is
    // checked.
    orvane::testkit::spin(10);
    EXPECT_EQ(closings.size(), 1);
    // The "newer notice" case leaves that newer notice open; deleting whatever current() reports
    // keeps the next case clean.
    if (auto* newer = TransientNotice::current(window_.get())) delete newer;
  }
}

TEST_F(TransientNoticeTest, AnUndoHoldingTheKeysStaysPastItsTimeUntilTheKeysMoveAway) {
  window_->resize(1280, 720);
  auto* other = new FocusableTile(new QWidget(), {}, window_.get());
  other->setGeometry(20, 100, 200, 60);
  other->show();
  // false keeps focus on the notice across its lapse, so it must stay until focus leaves; true
  // moves focus away first, so the lapse alone must close it.
  for (const bool awayFirst : {false, true}) {
    SCOPED_TRACE(awayFirst);
    page_->setFocus();
    QPointer<TransientNotice> notice = TransientNotice::offerUndo(
        page_, QStringLiteral("Removed"), NoticeAction{QStringLiteral("Undo"), [] {}});
    ASSERT_TRUE(notice);
    ASSERT_TRUE(notice->actionTile()->hasFocus());
    if (awayFirst) other->setFocus(Qt::OtherFocusReason);
    auto* lapse = notice->findChild<QTimer*>(QStringLiteral("noticeLapse"));
    ASSERT_TRUE(lapse);
    QSignalSpy lapsed(lapse, &QTimer::timeout);
    // Fires the lapse on the next event-loop pass rather than after the notice's real duration.
    lapse->start(0);
    ASSERT_TRUE(lapsed.wait(30000));
    testkit::spin(0);
    if (awayFirst) {
      EXPECT_TRUE(!notice || !notice->isVisible());
      EXPECT_TRUE(showsOneFocusRing(window_.get(), other));
      continue;
    }
    ASSERT_TRUE(notice && notice->isVisible());
    EXPECT_TRUE(showsOneFocusRing(window_.get(), notice->actionTile()));
    other->setFocus(Qt::OtherFocusReason);
    // Spinning lets the notice react to the focus change before the checks run.
    testkit::spin(0);
    EXPECT_TRUE(!notice || !notice->isVisible());
    EXPECT_TRUE(showsOneFocusRing(window_.get(), other));
  }
  delete other;
}

}  // namespace
