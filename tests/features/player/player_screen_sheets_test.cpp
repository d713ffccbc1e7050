/*
 * Drives the player screen over the scripted engine and the fixture's manual clock through its
 * sheets, panels, keys and resume banner. openSheet starts a PlayerScreen coroutine that shows a
 * sheet, keeps that task in pending, settles events so the sheet appears and returns it. A test
 * answers the sheet with the sheet's own finish, then calls the fixture's finish, which runs the
 * pending task to its end. Only after that are the effects read: engine().calls, the core's media
 * and modes, stored settings, and named child widgets.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "features/navigation/parental_gate.h"
#include "features/navigation/pin_dialog_script.h"
#include "features/player/player_frame_picker.h"
#include "features/player/player_keys.h"
#include "features/player/player_overlay_parts.h"
#include "player_screen_fixture.h"
#include "run_task.h"
#include "state/setting_controllers.h"
#include "ui/choice_picker.h"
#include "ui/focus/focusable_tile.h"
#include "ui/transient_notice.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using testkit::runTask;

namespace {

// Adds to the screen fixture a slot for the one sheet coroutine in flight, and small helpers for
// texts and channel lists.
class PlayerSheetsTest : public PlayerScreenTest {
 protected:
  // Opens a sheet through the screen and answers it with `answer` (the sheet's row, or -1).
  template <typename Sheet>
  Sheet* openSheet(QCoro::Task<void> (PlayerScreen::*show)()) {
    // The task lives on the heap in pending, so it outlasts this call while the sheet waits for an
    // answer; a second openSheet replaces the previous task.
    pending = std::make_unique<QCoro::Task<void>>((screen.get()->*show)());
    settle();
    // Null when no Sheet child was shown, which the tests assert against.
    return screen->findChild<Sheet*>();
  }
  void finish() {
    // With nothing pending this does nothing; the reset leaves pending empty, so a second call is
    // also a no-op.
    if (pending) runTask(std::move(*pending));
    pending.reset();
  }
  QString l(const char* key) const {
    // Read through the scope's l10n, so expectations match the texts the screen itself is given.
    return scope_->l10n().state().t(QString::fromLatin1(key));
  }
  static QList<MediaItem> channels(int n) {
    QList<MediaItem> list;
    // Channels are numbered from 1 to n.
    for (int i = 1; i <= n; ++i) list << channel(i);
    return list;
  }

  std::unique_ptr<QCoro::Task<void>> pending;
};

TEST_F(PlayerSheetsTest, KeysMapToThePlayersNames) {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    PlayerKey expected;
    // Zero for every key that is not a digit.
    int digit;
  } cases[] = {
      {Qt::Key_7, Qt::NoModifier, PlayerKey::digit, 7},
      {Qt::Key_5, Qt::KeypadModifier, PlayerKey::digit, 5},
      {Qt::Key_PageUp, Qt::NoModifier, PlayerKey::up, 0},
      {Qt::Key_ChannelDown, Qt::NoModifier, PlayerKey::down, 0},
      {Qt::Key_MediaNext, Qt::NoModifier, PlayerKey::up, 0},
      {Qt::Key_MediaTogglePlayPause, Qt::NoModifier, PlayerKey::playPause, 0},
      {Qt::Key_Enter, Qt::KeypadModifier, PlayerKey::playPause, 0},
      {Qt::Key_Space, Qt::NoModifier, PlayerKey::playPause, 0},
      {Qt::Key_VolumeMute, Qt::NoModifier, PlayerKey::mute, 0},
      {Qt::Key_Escape, Qt::NoModifier, PlayerKey::back, 0},
      {Qt::Key_F5, Qt::NoModifier, PlayerKey::other, 0},
  };
  for (const auto& c : cases) {
    // Built directly and mapped by playerKeyOf, with no widget involved.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
    const PlayerKeyPress press = playerKeyOf(event);
    EXPECT_EQ(press.key, c.expected) << c.key;
    EXPECT_EQ(press.digit, c.digit) << c.key;
  }
}

TEST_F(PlayerSheetsTest, PageKeysZapAndAHeldKeyActsOnce) {
  PlayerScreen& player = open(playlistArgs(channels(5), 0));
  // From the first of five, PageDown lands on the last (live_5) and PageUp from there lands back
  // on live_1: the move wraps both ways.
  QTest::keyClick(&player, Qt::Key_PageDown);
  settle();
  EXPECT_EQ(player.core().media().id, "live_5");
  advance(1s);
  QTest::keyClick(&player, Qt::Key_PageUp);
  settle();
  EXPECT_EQ(player.core().media().id, "live_1");

  advance(1s);
  // The last argument marks the press as auto-repeat, as a held key sends it.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(&player, &repeat);
  // The repeat is left unaccepted, and a second later the channel is still live_1.
  EXPECT_FALSE(repeat.isAccepted());
  advance(1s);
  EXPECT_EQ(player.core().media().id, "live_1");
}

TEST_F(PlayerSheetsTest, SpeedAndTrackSheetsActOnTheRunningEngine) {
  PlayerScreen& player = open(argsFor(movie(1)));
  auto* speed = openSheet<ChoiceSheet>(&PlayerScreen::showSpeedSheet);
  ASSERT_NE(speed, nullptr);
  // Four rows; row 1 sets rate 2, and the speed button then reads "2x".
  ASSERT_EQ(speed->rows().size(), 4);
  speed->finish(1);
  finish();
  EXPECT_EQ(engine().calls.last(), "rate 2");
  EXPECT_EQ(part<OverlayButton>("playerSpeed")->text(), "2x");

  MediaTrack english;
  english.id = QStringLiteral("1");
  english.language = QStringLiteral("eng");
  // Tracks are scripted before the sheets open, so the sheets list them.
  engine().scriptedTracks.audio = {english};
  MediaTrack forced;
  forced.id = QStringLiteral("3");
  forced.title = QStringLiteral("Forced");
  engine().scriptedTracks.subtitle = {forced};
  auto* audio = openSheet<ChoiceSheet>(&PlayerScreen::showAudioTrackSheet);
  // Two rows for a single scripted track; row 1 picks it, so the engine gets "aid 1".
  ASSERT_EQ(audio->rows().size(), 2);
  audio->finish(1);
  finish();
  EXPECT_EQ(engine().calls.last(), "aid 1");

  // The subtitle button: off, then on to the first real track.
  runTask(player.toggleSubs());
  EXPECT_EQ(engine().calls.last(), "sid no");
  EXPECT_FALSE(player.subsOn());
  runTask(player.toggleSubs());
  // Turning the subtitles back on picks sid 3, the only scripted subtitle track.
  EXPECT_EQ(engine().calls.last(), "sid 3");

  // A file from the subtitle sheet: the file row asks for it, nothing else.
  const QString file = tempPath(QStringLiteral("test clip.srt"));
  // The picker is replaced by a lambda returning a fixed path, so no file dialog opens.
  player.setSubtitleFilePicker([file] { return file; });
  auto* subtitles = openSheet<ChoiceSheet>(&PlayerScreen::showSubtitleSheet);
  ASSERT_EQ(subtitles->rows().size(), 4);
  subtitles->finish(0);
  finish();
  // The call carries the file's URL and then its name, with the space kept.
  EXPECT_EQ(engine().calls.last(),
            QStringLiteral("sub-add %1 test clip.srt").arg(QUrl::fromLocalFile(file).toString()));

  // A dismissed sheet changes nothing.
  const QStringList before = engine().calls;
  // finish(-1) dismisses the sheet; the whole call list must be unchanged.
  openSheet<ChoiceSheet>(&PlayerScreen::showQualitySheet)->finish(-1);
  finish();
  EXPECT_EQ(engine().calls, before);
}

TEST_F(PlayerSheetsTest, TheSleepTimerIsStoredMarkedAndCleared) {
  PlayerScreen& player = open(argsFor(movie(1)));
  auto* sheet = openSheet<ChoiceSheet>(&PlayerScreen::showSleepTimerSheet);
  ASSERT_EQ(sheet->rows().size(), 6);
  // With no timer set, row 0 is the one marked.
  EXPECT_TRUE(sheet->rows().at(0)->property("selected").toBool());
  sheet->finish(1);
  finish();
  // Row 1 stores 15 in the sleep timer, sets a deadline on the core and turns the sleep button's
  // icon the palette's Highlight colour.
  EXPECT_EQ(scope_->sleepTimer().state(), 15);
  EXPECT_TRUE(player.core().sleepDeadline());
  EXPECT_EQ(part<OverlayButton>("playerSleep")->iconColor(),
            player.palette().color(QPalette::Highlight));

  sheet = openSheet<ChoiceSheet>(&PlayerScreen::showSleepTimerSheet);
  // Reopened while the timer runs, no row is marked.
  for (FocusableTile* row : sheet->rows()) EXPECT_FALSE(row->property("selected").toBool());
  sheet->finish(0);
  finish();
  // Row 0 clears the timer: 0 stored and no deadline.
  EXPECT_EQ(scope_->sleepTimer().state(), 0);
  EXPECT_FALSE(player.core().sleepDeadline());
}

TEST_F(PlayerSheetsTest, TheChannelListIsTitledWithItsCountAndAPickLandsOnTheChannel) {
  PlayerScreen& player = open(playlistArgs(channels(12), 0));
  auto* picker = openSheet<SearchablePickerDialog>(&PlayerScreen::showChannelListSheet);
  ASSERT_NE(picker, nullptr);
  auto* title = picker->findChild<QLabel*>(QStringLiteral("pickerTitle"));
  ASSERT_NE(title, nullptr);
  // The localized title with the count in parentheses, here " (12)"; row 8 is the ninth channel,
  // live_9.
  EXPECT_EQ(title->text(), l("channel_list") + QStringLiteral(" (12)"));
  picker->finish(8);
  finish();
  EXPECT_EQ(player.core().media().id, "live_9");
}

// Locked rows carry the lock mark. A locked pick asks for the PIN and opens that very channel
// once it is given; refused, nothing else plays in its place (the move through the list would
// go on to the next open channel). Without a gate the channel is only named locked.
TEST_F(PlayerSheetsTest, ALockedChannelOfTheListOpensOnlyAfterThePinAndNothingElseInstead) {
  runTask(storage_->profiles().setParentalPin(QStringLiteral("1234")));
  runTask(scope_->lockedChannels().setIds({QStringLiteral("live_3")}));
  // PIN 1234, live_3 locked by id, and the adult lock on, so the fifth channel, adult by its name,
  // is locked too.
  runTask(scope_->lockAdult().setEnabled(true));
  QList<MediaItem> list = channels(6);
  list[4].name = QStringLiteral("Erotik Gece");  // adult by its name
  // One gate, shared by every case that has one.
  ParentalGate gate{scope_->catalog(), scope_->contentFilters(), storage_, scope_->l10n()};
  struct Case {
    const char* name;
    bool withGate;
    int row;
    std::optional<DialogAnswer> answer;
    const char* lands;
  };
  // Rows 2 and 4 are the locked channels live_3 and live_5; row 1 is open. Only the right PIN
  // moves off live_1 to a locked channel.
  const Case cases[] = {
      {"cancelled", true, 2, DialogAnswer(QString(), Close::CancelButton), "live_1"},
      {"wrong pin", true, 4, DialogAnswer(QStringLiteral("0000"), Close::Submit), "live_1"},
      {"no gate", false, 2, std::nullopt, "live_1"},
      {"right pin", true, 4, DialogAnswer(QStringLiteral("1234"), Close::Submit), "live_5"},
      {"open channel", true, 1, std::nullopt, "live_2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerScreen& player = open(playlistArgs(list, 0), {1280, 720}, c.withGate ? &gate : nullptr);
    auto* picker = openSheet<SearchablePickerDialog>(&PlayerScreen::showChannelListSheet);
    ASSERT_NE(picker, nullptr);
    QAbstractItemModel* rows = picker->list()->model();
    QList<bool> marks;
    for (int r = 0; r < rows->rowCount(); ++r)
      marks << rows->index(r, 0).data(SearchablePickerDialog::LockedRole).toBool();
    EXPECT_EQ(marks, c.withGate ? (QList<bool>{false, false, true, false, true, false})
                                : QList<bool>(6, false));
    std::vector<DialogAnswer> answers;
    if (c.answer) answers.push_back(*c.answer);
    // Answers each PIN dialog from the list and records its title; cases with no answer expect no
    // dialog at all.
    PinDialogScript script(&player, answers);
    const QStringList callsBefore = engine().calls;
    picker->finish(c.row);
    finish();
    EXPECT_EQ(player.core().media().id, c.lands);
    EXPECT_EQ(script.titles.size(), c.answer ? 1 : 0);
    // Staying on live_1 means no engine call at all, not even a load of some other channel.
    if (QLatin1String(c.lands) == QLatin1String("live_1")) EXPECT_EQ(engine().calls, callsBefore);
    // The PIN opened this channel only.
    EXPECT_FALSE(scope_->parentalUnlocked().state());
    if (!c.withGate) {
      // Without a gate, the locked pick only shows a notice naming the channel locked.
      TransientNotice* notice = TransientNotice::current(&player);
      ASSERT_NE(notice, nullptr);
      EXPECT_EQ(notice->text(), l("locked"));
    }
    // Each case opens a fresh screen, so the last one is dropped and its events settled first.
    screen.reset();
    settle();
  }
}

TEST_F(PlayerSheetsTest, TheAspectPanelMarksTheModeInForceAndAChoiceReframesThePicture) {
  PlayerScreen& player = open(argsFor(movie(1)));
  auto* panel = openSheet<PlayerAspectPanel>(&PlayerScreen::pickAspectMode);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->cards().size(), 7);
  // Seven cards with the first, the default mode, marked; a landscape window puts all seven in one
  // row.
  EXPECT_TRUE(panel->cards().at(0)->property("selected").toBool());
  EXPECT_EQ(panel->columns(), 7);  // a landscape window
  // Taken before the choice, to show that the choice lays the screen out again.
  const int relayouts = player.relayoutCount();
  panel->finish(3);  // 4:3
  finish();
  EXPECT_EQ(player.core().aspectMode(), PlayerAspectMode::r4_3);
  EXPECT_GT(player.relayoutCount(), relayouts);
  const QRect frame = player.videoRect();
  // The video rect must have a 4:3 ratio within 0.01, as a 960x720 rect (1.333) would.
  EXPECT_NEAR(double(frame.width()) / frame.height(), 4.0 / 3.0, 0.01);

  panel = openSheet<PlayerAspectPanel>(&PlayerScreen::pickAspectMode);
  EXPECT_TRUE(panel->cards().at(3)->property("selected").toBool());
  // Choosing the mode in force relays nothing out.
  const int again = player.relayoutCount();
  panel->finish(3);
  finish();
  // Choosing the mode already in force leaves the relayout count as it was.
  EXPECT_EQ(player.relayoutCount(), again);
}

TEST_F(PlayerSheetsTest, TheCastSheetOffersMirroringWhichSaysWhenItCannotOpen) {
  PlayerScreen& player = open(argsFor(channel(1)));
  // The opener reports failure, so the sheet's single row ends in the cast_mirror_failed notice
  // and playback goes on.
  player.setMirrorOpener([]() -> QCoro::Task<bool> { co_return false; });
  auto* sheet = openSheet<ChoiceSheet>(&PlayerScreen::castOrShareStream);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->rows().size(), 1);
  sheet->finish(0);
  finish();
  TransientNotice* notice = TransientNotice::current(&player);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), l("cast_mirror_failed"));
  EXPECT_TRUE(engine().isPlaying());
}

}  // namespace

namespace {

TEST_F(PlayerSheetsTest, TheAspectButtonOpensThePanelInsideAWindow) {
  // The screen is put inside a plain window so the panel has to open within it.
  QWidget window;
  window.resize(1280, 720);
  PlayerScreen& player = open(argsFor(movie(1)));
  player.setParent(&window);
  player.setGeometry(window.rect());
  window.show();
  settle();
  QTest::mouseClick(part("playerAspect"), Qt::LeftButton);
  settle();
  auto* panel = window.findChild<PlayerAspectPanel*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  // A second on the manual clock does not take the panel away.
  advance(1s);
  settle();
  EXPECT_TRUE(panel->isVisible());
  // Opened by a click, not by openSheet, so there is no pending task; the panel is dismissed
  // directly.
  panel->finish(-1);
  settle();
  // Detached before the window goes out of scope, since a Qt parent deletes its children and the
  // screen is still owned by the fixture's unique_ptr.
  player.setParent(nullptr);
}

}  // namespace

namespace {

TEST_F(PlayerSheetsTest, ASheetKeepsTheKeysWhenTheControlsHideBehindIt) {
  PlayerScreen& player = open(argsFor(channel(1)));
  player.activateWindow();
  player.setFocus();
  auto* sheet = openSheet<ChoiceSheet>(&PlayerScreen::showSleepTimerSheet);
  ASSERT_NE(sheet, nullptr);
  // It opens on a row of its own (the current choice), so the arrows act at once.
  ASSERT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));
  advance(10s);  // the controls hide
  ASSERT_FALSE(player.controlsVisible());
  QWidget* keys = QApplication::focusWidget();
  ASSERT_NE(keys, nullptr);
  // Focus is still in the sheet, so Escape goes to it and closes only the sheet: leaves stays 0
  // and no ChoiceSheet remains.
  EXPECT_NE(keys, &player);
  QTest::keyClick(keys, Qt::Key_Escape);
  finish();
  settle();
  EXPECT_EQ(leaves, 0);
  EXPECT_EQ(screen->findChild<ChoiceSheet*>(), nullptr);
}

}  // namespace

namespace {

TEST_F(PlayerSheetsTest, ArrowKeysMoveBetweenTheAspectCardsAndEnterChooses) {
  PlayerScreen& player = open(argsFor(movie(1)));
  player.activateWindow();
  auto* panel = openSheet<PlayerAspectPanel>(&PlayerScreen::pickAspectMode);
  ASSERT_NE(panel, nullptr);
  // Focus starts on card 0; three Right presses reach card 3, and Return picks 4:3.
  ASSERT_EQ(QApplication::focusWidget(), panel->cards().at(0));
  for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), panel->cards().at(3));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  finish();
  EXPECT_EQ(player.core().aspectMode(), PlayerAspectMode::r4_3);
}

}  // namespace

namespace {

TEST_F(PlayerSheetsTest, TheResumeBannerShowsItsWholeText) {
  // The application font is spaced out, as the app's is: texts drawn on widgets must not take it.
  const QFont appFont = QApplication::font();
  QFont spaced = appFont;
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
  QApplication::setFont(spaced);
  // The guard restores the font when the test ends, even through a failed ASSERT.
  const auto restore = qScopeGuard([&] { QApplication::setFont(appFont); });
  PlayerScreen& player = open(argsFor(movie(1), 41'000), {1280, 720});
  // A known duration and a shown picture bring up the banner for the resume at 41 000 ms.
  engine().setDuration(120'000);
  engine().showPicture();
  settle();
  QWidget* banner = part("resumeBanner");
  ASSERT_TRUE(banner && banner->isVisibleTo(&player));
  const QList<OverlayText*> texts = banner->findChildren<OverlayText*>();
  ASSERT_EQ(texts.size(), 1);
  OverlayText* text = texts.first();
  ASSERT_FALSE(text->text().isEmpty());  // its words are the table's, read in the language test
  // As drawn: the text's font filled in from the widget's.
  const QFont drawn = text->textFont().resolve(text->font());
  // The text is at least as wide as its advance in the font it is drawn with, rounded up, so no
  // letter is cut off.
  EXPECT_GE(text->width(), qCeil(QFontMetricsF(drawn).horizontalAdvance(text->text())));
  auto* restart = part<OverlayButton>("restartFromStart");
  // The restart chip starts right of the text and ends inside the banner.
  EXPECT_GE(restart->x(), text->geometry().right());
  EXPECT_LE(restart->geometry().right(), banner->width());
}

TEST_F(PlayerSheetsTest, WhileTheControlsShowTheResumeBannerSitsBelowTheTopBarAndTakesClicks) {
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    PlayerScreen& player = open(argsFor(movie(1), 41'000), size);
    engine().setDuration(120'000);
    engine().showPicture();
    settle();
    ASSERT_TRUE(player.controlsVisible());
    QWidget* banner = part("resumeBanner");
    ASSERT_TRUE(banner && banner->isVisibleTo(&player));
    QWidget* bar = part("playerTopBar");
    const QRect barRect(bar->mapTo(&player, QPoint()), bar->size());
    // The bar is at least 40 pixels tall, so the check that nothing overlaps it means something.
    ASSERT_GE(barRect.height(), 40);
    EXPECT_FALSE(banner->geometry().intersects(barRect)) << size.width();
    // The restart chip is what a click on it reaches, not the control layer.
    auto* restart = part<OverlayButton>("restartFromStart");
    QWidget* hit = player.childAt(restart->mapTo(&player, restart->rect().center()));
    EXPECT_TRUE(hit == restart || restart->isAncestorOf(hit)) << size.width();
    // A click on the window there restarts and takes the banner away.
    QTest::mouseClick(player.windowHandle(), Qt::LeftButton, {},
                      restart->mapTo(&player, restart->rect().center()));
    settle();
    EXPECT_FALSE(banner->isVisibleTo(&player)) << size.width();
    // The restart also drops the core's requested resume position.
    EXPECT_FALSE(player.core().requestedResumeMs()) << size.width();
    screen.reset();
    settle();
  }
}

}  // namespace

namespace {

TEST_F(PlayerSheetsTest, ASheetStaysAboveTheControlsWhenThePlayerIsTheWindow) {
  PlayerScreen& player = open(argsFor(channel(1)));
  // Opened without a parent, the player is itself a top-level window.
  ASSERT_TRUE(player.isWindow());
  auto* panel = openSheet<PlayerAspectPanel>(&PlayerScreen::pickAspectMode);
  ASSERT_NE(panel, nullptr);
  // The player lays itself out again (buffering, a resize) while the panel is open.
  engine().setBufferingState(true);
  player.resize(1300, 720);
  settle();
  const QObjectList order = player.children();
  // Qt stacks later children above earlier ones, so the panel must come after the control layer in
  // the child list.
  EXPECT_GT(order.indexOf(panel), order.indexOf(part("playerControls")));
  panel->finish(-1);
  finish();
}

}  // namespace
