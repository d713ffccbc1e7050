/*
 * Tests the PIN dialog as a modal overlay on a page. The fixture builds a window whose page
 * records any key that reaches it, puts a focused button behind the dialog and a window shortcut
 * on H, and then opens the dialog. The tests send keys through whichever widget holds focus. They
 * check that focus stays inside the dialog, that nothing behind it reacts, and that Escape or Back
 * close it and hand focus and keys back to the page. A separate test checks the digits of the
 * countdown shown while tries are held off.
 */
#include "ui/pin_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include "manual_clock.h"
#include "run_task.h"
#include "ui/adaptive_text_field.h"
#include "ui/focus/focus_test_window.h"
#include "ui/text_controller.h"

using namespace orvane;
using namespace orvane::testkit;
using orvane::testing::KeyRecorder;

namespace {

class PinDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(1280, 720);
    page_ = new KeyRecorder(window_.get());
    page_->setGeometry(window_->rect());
    behind_ = new QPushButton(QStringLiteral("Behind"), page_);
    behind_->setGeometry(20, 20, 200, 40);
    shortcut_ = new QShortcut(QKeySequence(Qt::Key_H), window_.get());
    QObject::connect(shortcut_, &QShortcut::activated, [this] { ++shortcuts_; });
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // Focus is put on this button before open() so the dialog has a control to give focus back to
    // when it closes; the close test expects exactly this button.
    behind_->setFocus();
    open();
  }

  void open() {
    // Each call makes a new dialog and a new spy, so the closed count starts at zero after every
    // reopen.
    dialog_ = new PinDialog(page_, {QStringLiteral("Enter PIN"), QStringLiteral("PIN"),
                                    QStringLiteral("Cancel"), QStringLiteral("Unlock")});
    closed_ = std::make_unique<QSignalSpy>(dialog_.data(), &PinDialog::closed);
  }

  QWidget* edit() const { return dialog_->field()->lineEdit(); }
  QWidget* cancel() const {
    return dialog_->findChild<QWidget*>(QStringLiteral("pinDialogCancel"));
  }
  QWidget* confirm() const {
    return dialog_->findChild<QWidget*>(QStringLiteral("pinDialogConfirm"));
  }
  QWidget* focused() const { return QApplication::focusWidget(); }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Clicks go to whatever has focus now, as a real key press would, so a wrong focus move shows
    // up as a key landing somewhere else.
    QTest::keyClick(focused(), k, mods);
  }

  std::unique_ptr<QWidget> window_;
  // Collects every key that reaches the page; the tests expect it to stay empty while the dialog
  // is open.
  KeyRecorder* page_ = nullptr;
  QPushButton* behind_ = nullptr;
  QShortcut* shortcut_ = nullptr;
  int shortcuts_ = 0;
  // Turns null once the dialog is deleted, which the close test uses to see the deferred deletion
  // happen.
  QPointer<PinDialog> dialog_;
  std::unique_ptr<QSignalSpy> closed_;
};

}  // namespace

// The wait before another try counts its seconds in the language's digits.
TEST(PinDialogWait, TheSecondsLeftAreWrittenInTheLanguagesDigits) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  ManualClock clock;
  const struct {
    const char* language;
    const char16_t* wait;
    const char16_t* shown;
  } cases[] = {
      {"ar", u"انتظر {n} ث", u"انتظر ١٢ ث"},
      {"en", u"Wait {n} s", u"Wait 12 s"},
  };
  for (const auto& c : cases) {
    PinDialogTexts texts{QStringLiteral("PIN"),      QStringLiteral("PIN"),
                         QStringLiteral("Cancel"),   QStringLiteral("Unlock"),
                         QString::fromUtf16(c.wait), L10n({}, QLatin1String(c.language))};
    QPointer<PinDialog> dialog = new PinDialog(&window, texts);
    // The clock is manual and the hold reports 11 500 ms left; the English case shows 12, so the
    // half second is not dropped.
    dialog->holdWhile(clock, [] { return std::chrono::milliseconds(11'500); });
    const auto* wait = dialog->findChild<QLabel*>(QStringLiteral("pinDialogWait"));
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->text(), QString::fromUtf16(c.shown)) << c.language;
    // Deleted before the next language so only one wait label is under the window for findChild.
    delete dialog.data();
  }
}

TEST_F(PinDialogTest, TabAndShiftTabCycleInsideTheDialog) {
  ASSERT_EQ(focused(), edit());
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), cancel());
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), confirm());
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), edit());
  // Shift+Tab and Backtab both go backward, and from the field they wrap round to the last button.
  key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), confirm());
  key(Qt::Key_Backtab);
  EXPECT_EQ(focused(), cancel());
  // No Tab leaked through to the page during the whole cycle.
  EXPECT_TRUE(page_->keys.isEmpty());
}

TEST_F(PinDialogTest, ArrowKeysMoveBetweenTheFieldAndTheButtonsAndStopAtTheEdges) {
  key(Qt::Key_Down);
  QWidget* below = focused();
  // Down from the field may land on either button, so either is accepted.
  EXPECT_TRUE(below == cancel() || below == confirm());
  cancel()->setFocus();
  key(Qt::Key_Right);
  EXPECT_EQ(focused(), confirm());
  // Right on the last button, and later Up on the field, leave focus where it is: arrows stop at
  // the edges instead of wrapping.
  key(Qt::Key_Right);
  EXPECT_EQ(focused(), confirm());
  key(Qt::Key_Left);
  EXPECT_EQ(focused(), cancel());
  key(Qt::Key_Up);
  EXPECT_EQ(focused(), edit());
  key(Qt::Key_Up);
  EXPECT_EQ(focused(), edit());
  EXPECT_TRUE(page_->keys.isEmpty());
  EXPECT_EQ(closed_->count(), 0);
}

TEST_F(PinDialogTest, NothingBehindCanBeReachedWhileItIsOpen) {
  // A shortcut of the page does not fire; the key reaches the field as typing.
  key(Qt::Key_H);
  EXPECT_EQ(shortcuts_, 0);
  // Focus taken by a control behind comes straight back.
  behind_->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(focused(), edit());
  // Focus is pulled back to the control last focused in the dialog, not always to the field.
  cancel()->setFocus();
  behind_->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(focused(), cancel());
  // A click on the control behind lands on the backdrop.
  QSignalSpy clicked(behind_, &QPushButton::clicked);
  QWidget* under = window_->childAt(behind_->geometry().center());
  // childAt finds the dialog itself at the button's centre, so its backdrop covers the whole page.
  EXPECT_EQ(under, dialog_.data());
  QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, behind_->geometry().center());
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_EQ(closed_->count(), 0);
  EXPECT_TRUE(page_->keys.isEmpty());
}

TEST_F(PinDialogTest, EscapeAndBackCloseTheDialogNotThePage) {
  for (Qt::Key back : {Qt::Key_Escape, Qt::Key_Back}) {
    // The first pass uses the dialog from SetUp; the second reopens, since the first was deleted.
    if (!dialog_) open();
    QTest::keyClicks(edit(), QStringLiteral("12"));
    confirm()->setFocus();
    key(back);
    ASSERT_EQ(closed_->count(), 1);
    // The closed signal's argument is false: going back is not a confirmation, even with digits
    // typed.
    EXPECT_FALSE(closed_->at(0).at(0).toBool());
    EXPECT_TRUE(page_->keys.isEmpty());
    // Focus goes back to where it was before the dialog.
    EXPECT_EQ(focused(), behind_);
    EXPECT_TRUE(dialog_->isHidden());
    // Runs the pending deleteLater so the QPointer can be checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dialog_.isNull());
    // With the dialog gone, keys and shortcuts reach the page again.
    key(Qt::Key_H);
    EXPECT_EQ(shortcuts_, 1);
    // Reset so the next pass counts from zero.
    shortcuts_ = 0;
  }
}
