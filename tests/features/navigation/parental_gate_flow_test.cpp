/*
 * Tests the parental PIN flow from end to end: askParentalPin, ensureContentUnlocked,
 * playCatalogItem, openMediaDetails and pushPlayer run against a real scope. A router offers
 * start, player and movie routes, and PinDialogScript answers each dialog that opens on the
 * window. Only the id "locked" is locked. A correct PIN sets the scope's unlocked flag, and the
 * tests check when it is cleared again: once the player shows, when a details route closes, or
 * when the calling screen is deleted. Wrong guesses are counted by a PinGuessLimit on the test
 * clock.
 */
#include <QLabel>
#include <QWidget>

#include "storage/profile_store.h"
#include "core/utils/guarded_task.h"
#include "core/utils/pin_guess_limit.h"
#include "features/navigation/catalog_nav.h"
#include "features/navigation/parental_gate.h"
#include "pin_dialog_script.h"
#include "state/flag_provider.h"
#include "state/scope_fixture.h"
#include "state/setting_controllers.h"
#include "ui/routing/app_router.h"
#include "ui/transient_notice.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// The outcome is stored through the pointer, so the test can poll the answer while the dialog is
// still open. It stays empty until askParentalPin returns.
QCoro::Task<void> askAndMark(QWidget* context, ParentalGate& gate, std::optional<bool>* answer) {
  *answer = co_await askParentalPin(context, gate);
}

// done becomes true only after openMediaDetails returns, which the details test expects only once
// its route is popped.
QCoro::Task<void> openAndMark(QWidget* context, ParentalGate& gate, AppRouter* router,
                              MediaItem item, bool* done) {
  co_await openMediaDetails(context, gate, router, std::move(item));
  *done = true;
}

class ParentalGateFlowTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    // The count-down's text with its number, the other texts as their keys.
    StateScope& scope = makeScope(
        {{QStringLiteral("en"), {{QStringLiteral("pin_wait"), QStringLiteral("wait {n} s")}}}});
    gate_ = std::make_unique<ParentalGate>(
        ParentalGate{scope.catalog(), scope.contentFilters(), storage_, scope.l10n()});
    window_ = std::make_unique<QWidget>();
    window_->resize(800, 600);
    // context_ is a QPointer child of the window, so a script callback that deletes it leaves it
    // null instead of dangling.
    context_ = new QWidget(window_.get());
    window_->show();
    router_.addRoute(QStringLiteral("/start"), [](const RouteContext&) { return new QWidget(); });
    // The player route copies the PlayerArgs passed as the route extra and counts its pages, so
    // the tests can see what was opened and how often.
    router_.addRoute(QStringLiteral("/player"), [this](const RouteContext& c) {
      playerArgs_ = *c.extraAs<PlayerArgs>();
      ++playerPages_;
      return new QWidget();
    });
    router_.addRoute(QStringLiteral("/movies/:id"),
                     [](const RouteContext&) { return new QWidget(); });
    router_.go(QStringLiteral("/start"));
    runTask(scope.lockedChannels().setIds({QStringLiteral("locked")}));
  }

  // The window and its dialogs are destroyed before the scope fixture tears down.
  void TearDown() override {
    window_.reset();
    ScopeTest::TearDown();
  }

  bool unlocked() { return scope_->parentalUnlocked().state(); }
  void storePin(const QString& pin) { runTask(storage_->profiles().setParentalPin(pin)); }
  QString noticeText() {
    TransientNotice* notice = TransientNotice::current(context_);
    return notice ? notice->text() : QString();
  }

  static MediaItem locked(ContentType type = ContentType::live) {
    return mediaItem(QStringLiteral("locked"), type);
  }

  std::unique_ptr<ParentalGate> gate_;
  std::unique_ptr<QWidget> window_;
  QPointer<QWidget> context_;
  AppRouter router_;
  std::optional<PlayerArgs> playerArgs_;
  int playerPages_ = 0;
};

TEST_F(ParentalGateFlowTest, OpenEntriesNeverAskWhateverPinIsStored) {
  // With or without a stored PIN, an open film passes and no dialog is shown, while the locked
  // channel still reports as locked.
  for (bool withPin : {false, true}) {
    if (withPin) storePin(QStringLiteral("1234"));
    PinDialogScript script(window_.get(), {});
    const MediaItem open = mediaItem(QStringLiteral("free"), ContentType::vod);
    EXPECT_TRUE(runTask(ensureContentUnlocked(context_, *gate_, open)));
    testkit::spin(20);
    EXPECT_TRUE(script.titles.isEmpty());
    EXPECT_FALSE(isMediaLockedFromRef(*gate_, open));
    EXPECT_TRUE(isMediaLockedFromRef(*gate_, locked()));
  }
}

TEST_F(ParentalGateFlowTest, WithoutPinTheSetDialogComesFirstAndCancellingRefuses) {
  // Every way of closing the set-PIN dialog without confirming refuses, shows pin_required_first
  // and stores no PIN.
  for (Close way : {Close::CancelButton, Close::Escape, Close::BackKey}) {
    PinDialogScript script(window_.get(), {{QStringLiteral("12"), way}});
    EXPECT_FALSE(runTask(askParentalPin(context_, *gate_)));
    EXPECT_EQ(script.titles, QStringList{QStringLiteral("set_pin")});
    EXPECT_EQ(noticeText(), QStringLiteral("pin_required_first"));
    EXPECT_FALSE(runTask(storage_->profiles().hasParentalPin()));
  }
  // A blank PIN counts as none.
  PinDialogScript blank(window_.get(), {{QStringLiteral("   "), Close::ConfirmButton}});
  EXPECT_FALSE(runTask(askParentalPin(context_, *gate_)));
  EXPECT_EQ(noticeText(), QStringLiteral("pin_required_first"));
}

TEST_F(ParentalGateFlowTest, NewPinIsStoredTrimmedAndMatchesWithOrWithoutBlanks) {
  // Each pass clears the PIN and the flag first. " 4321 " is stored trimmed and is then matched
  // whether it is typed again with or without the blanks.
  for (const QString& again : {QStringLiteral(" 4321 "), QStringLiteral("4321")}) {
    runTask(storage_->profiles().setParentalPin(std::nullopt));
    scope_->parentalUnlocked().set(false);
    PinDialogScript script(window_.get(), {{QStringLiteral(" 4321 "), Close::ConfirmButton},
                                           {again, Close::Submit}});
    EXPECT_TRUE(runTask(ensureContentUnlocked(context_, *gate_, locked())));
    EXPECT_EQ(script.titles, (QStringList{QStringLiteral("set_pin"), QStringLiteral("enter_pin")}));
    EXPECT_TRUE(unlocked());
    EXPECT_TRUE(runTask(storage_->profiles().parentalPinMatches(QStringLiteral("4321"))));
  }
}

TEST_F(ParentalGateFlowTest, WrongPinRefusesWithNoticeAndCancelIsSilent) {
  storePin(QStringLiteral("1234"));
  {
    PinDialogScript script(window_.get(), {{QStringLiteral("9999"), Close::Submit}});
    EXPECT_FALSE(runTask(askParentalPin(context_, *gate_)));
    EXPECT_EQ(script.titles, QStringList{QStringLiteral("enter_pin")});
    EXPECT_EQ(noticeText(), QStringLiteral("wrong_pin"));
    EXPECT_FALSE(unlocked());
  }
  // The wrong-PIN notice is removed first, so the empty text afterwards shows that a cancel adds
  // no notice of its own.
  TransientNotice::current(context_)->deleteLater();
  testkit::spin(10);
  PinDialogScript script(window_.get(), {{QStringLiteral("1234"), Close::Escape}});
  EXPECT_FALSE(runTask(askParentalPin(context_, *gate_)));
  EXPECT_EQ(noticeText(), QString());
}

TEST_F(ParentalGateFlowTest, PlayingALockedEntryResetsTheUnlockOnceThePlayerIsShown) {
  storePin(QStringLiteral("1234"));
  const QList<MediaItem> list{mediaItem(QStringLiteral("a"), ContentType::live),
                              mediaItem(QStringLiteral("b"), ContentType::live)};
  PinDialogScript script(window_.get(), {{QStringLiteral("1234"), Close::Submit}});
  runTask(playCatalogItem(context_, *gate_, &router_, locked(), list, 20000));
  EXPECT_EQ(router_.currentRoutePath(), QStringLiteral("/player"));
  EXPECT_FALSE(unlocked());
  ASSERT_TRUE(playerArgs_);
  // Not in the list: still opened, with the list and index 0.
  EXPECT_EQ(playerArgs_->item.id, QStringLiteral("locked"));
  EXPECT_EQ(playerArgs_->playlist, list);
  EXPECT_EQ(playerArgs_->index, 0);
  EXPECT_EQ(playerArgs_->startPositionMs, 20000);
}

TEST_F(ParentalGateFlowTest, UnlockIsResetWhenTheCallingScreenCloses) {
  storePin(QStringLiteral("1234"));
  PinDialogScript script(window_.get(),
                         {{QStringLiteral("1234"), Close::Submit, [this] { delete context_; }}});
  // Deleting the calling screen after the PIN is submitted aborts the play with OwnerGone, pushes
  // no player and leaves the flag cleared.
  EXPECT_THROW(runTask(playCatalogItem(context_, *gate_, &router_, locked())), OwnerGone);
  EXPECT_EQ(script.titles, QStringList{QStringLiteral("enter_pin")});
  EXPECT_EQ(router_.currentRoutePath(), QStringLiteral("/start"));
  EXPECT_FALSE(unlocked());
}

TEST_F(ParentalGateFlowTest, ACallingScreenGoneBeforeTheCheckGetsNoUnlock) {
  storePin(QStringLiteral("1234"));
  PinDialogScript script(window_.get(),
                         {{QStringLiteral("1234"), Close::Submit, [this] { delete context_; }}});
  // The same early deletion in askParentalPin gives a plain refusal rather than an exception.
  EXPECT_FALSE(runTask(askParentalPin(context_, *gate_)));
  EXPECT_EQ(script.titles, QStringList{QStringLiteral("enter_pin")});
  EXPECT_FALSE(unlocked());
}

TEST_F(ParentalGateFlowTest, DetailsKeepTheUnlockUntilTheirRouteCloses) {
  storePin(QStringLiteral("1234"));
  PinDialogScript script(window_.get(), {{QStringLiteral("1234"), Close::Submit}});
  bool finished = false;
  QCoro::Task<void> task = openAndMark(context_, *gate_, &router_, locked(ContentType::vod), &finished);
  ASSERT_TRUE(testkit::spinUntil([&] { return router_.currentRoutePath() == "/movies/locked"; }));
  EXPECT_TRUE(unlocked());
  // A second locked entry opened meanwhile passes without a dialog.
  EXPECT_TRUE(runTask(ensureContentUnlocked(context_, *gate_, locked())));
  // While the details route is open the unlock stays set, so this second locked entry passes
  // without a second dialog.
  EXPECT_EQ(script.titles.size(), 1);
  router_.pop();
  EXPECT_TRUE(testkit::spinUntil([&] { return finished; }));
  EXPECT_FALSE(unlocked());
}

TEST_F(ParentalGateFlowTest, ASecondActivationDuringAnUnlockedOpenShowsOnePlayer) {
  storePin(QStringLiteral("1234"));
  // The select key's release reaches the list as the right PIN unlocks: the same entry again.
  std::optional<QCoro::Task<void>> again;
  // This simulates a second activation arriving the moment the unlock is set. The !again guard
  // starts it only once, and the test then expects one player page, one /player in the stack and
  // one dialog.
  QObject::connect(&scope_->parentalUnlocked(), &FlagProvider::flagChanged, context_, [&] {
    if (unlocked() && !again) again.emplace(playCatalogItem(context_, *gate_, &router_, locked()));
  });
  PinDialogScript script(window_.get(), {{QStringLiteral("1234"), Close::Submit}});
  runTask(playCatalogItem(context_, *gate_, &router_, locked()));
  ASSERT_TRUE(again.has_value());
  runTask(std::move(*again));
  EXPECT_EQ(playerPages_, 1);
  EXPECT_EQ(router_.stackLocations().count(QStringLiteral("/player")), 1);
  EXPECT_EQ(script.titles.size(), 1);
  EXPECT_FALSE(unlocked());
}

TEST_F(ParentalGateFlowTest, PushPlayerReturnsOnceThePlayerIsCurrentNotWhenItCloses) {
  // An empty list gives no playlist. The task must finish as soon as /player is current, because
  // nothing here ever closes it.
  PlayerArgs args = playerArgsFor(mediaItem(QStringLiteral("x"), ContentType::vod), {}, {});
  runTask(pushPlayer(context_, &router_, args), orvane::testkit::kLongWait);
  EXPECT_EQ(router_.currentRoutePath(), QStringLiteral("/player"));
  EXPECT_EQ(playerArgs_->item.id, QStringLiteral("x"));
  EXPECT_FALSE(playerArgs_->playlist.has_value());
}

TEST_F(ParentalGateFlowTest, AfterFiveWrongPinsEachTryWaitsLongerAndLeavingTheDialogDoesNotEndIt) {
  storePin(QStringLiteral("1234"));
  // The guess limit runs on the test clock_, so its waits pass only when the test advances the
  // clock.
  gate_->guesses = std::make_shared<PinGuessLimit>(clock_);
  {
    std::vector<DialogAnswer> wrong(5, DialogAnswer(QStringLiteral("0000"), Close::Submit));
    PinDialogScript script(window_.get(), wrong);
    // The first five wrong guesses each open a dialog and are refused without any wait.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(runTask(askParentalPin(context_, *gate_)));
    EXPECT_EQ(script.titles.size(), 5);
  }
  // Opens the PIN dialog and gives it, with its count-down line.
  std::optional<bool> answer;
  std::optional<QCoro::Task<void>> asking;
  // This starts an ask and spins until the window holds a visible PinDialog, returning the last
  // one found, or null if none appears in time.
  const auto openDialog = [&]() -> PinDialog* {
    answer.reset();
    asking.emplace(askAndMark(context_, *gate_, &answer));
    PinDialog* dialog = nullptr;
    const bool shown = testkit::spinUntil([&] {
      for (PinDialog* d : window_->findChildren<PinDialog*>())
        if (d->isVisible()) dialog = d;
      return dialog != nullptr;
    });
    return shown ? dialog : nullptr;
  };
  const auto waitLine = [](PinDialog* dialog) {
    auto* line = dialog->findChild<QLabel*>(QStringLiteral("pinDialogWait"));
    return line->isVisible() ? line->text() : QString();
  };
  const auto submit = [](PinDialog* dialog, const QString& pin) {
    QLineEdit* edit = dialog->field()->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, pin);
    QTest::keyClick(edit, Qt::Key_Return);
    testkit::spin(20);
  };

  // The sixth try waits 30 s: the right PIN is not even looked at meanwhile.
  PinDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  // After five wrong guesses the wait is 30 s. Advancing 10.5 s leaves 19.5 s, which the line
  // shows as 20, so the remaining seconds are rounded up.
  EXPECT_EQ(waitLine(dialog), QStringLiteral("wait 30 s"));
  submit(dialog, QStringLiteral("1234"));
  EXPECT_FALSE(answer.has_value());
  clock_.advance(std::chrono::milliseconds(10'500));
  EXPECT_EQ(waitLine(dialog), QStringLiteral("wait 20 s"));
  // Leaving and reopening the dialog keeps the wait.
  QTest::keyClick(dialog->field()->lineEdit(), Qt::Key_Escape);
  ASSERT_TRUE(testkit::spinUntil([&] { return answer.has_value(); }));
  EXPECT_FALSE(*answer);
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(waitLine(dialog), QStringLiteral("wait 20 s"));
  // Another 19.5 s makes 30 s in all, so the wait is over and its line is hidden.
  clock_.advance(std::chrono::milliseconds(19'500));
  EXPECT_EQ(waitLine(dialog), QString());
  // The sixth wrong PIN doubles the wait.
  submit(dialog, QStringLiteral("0000"));
  ASSERT_TRUE(testkit::spinUntil([&] { return answer.has_value(); }));
  EXPECT_FALSE(*answer);
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  // The sixth wrong guess doubles the wait from 30 s to 60 s.
  EXPECT_EQ(waitLine(dialog), QStringLiteral("wait 60 s"));
  clock_.advance(std::chrono::seconds(60));
  // The right PIN opens and starts the count again.
  submit(dialog, QStringLiteral("1234"));
  ASSERT_TRUE(testkit::spinUntil([&] { return answer.has_value(); }));
  EXPECT_TRUE(*answer);
  EXPECT_TRUE(unlocked());
  {
    PinDialogScript oneWrong(window_.get(), {{QStringLiteral("0000"), Close::Submit}});
    EXPECT_FALSE(runTask(askParentalPin(context_, *gate_)));
  }
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  // After the correct PIN, one wrong guess brings no wait, so the count started again from zero.
  EXPECT_EQ(waitLine(dialog), QString());
  QTest::keyClick(dialog->field()->lineEdit(), Qt::Key_Escape);
  ASSERT_TRUE(testkit::spinUntil([&] { return answer.has_value(); }));
}

}  // namespace
