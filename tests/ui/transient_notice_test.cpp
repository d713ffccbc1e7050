#include "ui/transient_notice.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/confirm_dialog.h"
#include "ui/focus/focusable_tile.h"

using namespace orvane;

namespace {

class TransientNoticeTest : public ::testing::Test {
 protected:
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

  std::unique_ptr<QWidget> window_;
  FocusableTile* page_ = nullptr;
};

TEST_F(TransientNoticeTest, ANoticeThatStaysClosesOnBackAndOnlyThen) {
  int tapped = 0;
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
  auto ask = [&]() -> QCoro::Task<void> {
    co_await askConfirmation(page_, ConfirmDialogTexts{QStringLiteral("Sure?"), {},
                                                       QStringLiteral("No"), QStringLiteral("Yes")});
    answered = true;
  };
  QCoro::Task<void> asking = ask();
  ASSERT_NE(QApplication::focusWidget(), page_);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 2000));
  EXPECT_TRUE(notice && notice->isVisible());

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(!notice || !notice->isVisible());
  EXPECT_EQ(tapped, 0);
}

TEST_F(TransientNoticeTest, APlainNoticeLeavesBackToThePageAndClosesByItself) {
  struct Case {
    const char* name;
    std::chrono::milliseconds duration;
    bool withAction;
  };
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
    QSignalSpy gone(notice.data(), &QObject::destroyed);
    EXPECT_TRUE(gone.wait(c.duration.count() + 2000)) << c.name;
  }
}

}  // namespace
