/*
 * Drives the player screen through its fixture. Each test opens a PlayerScreen for a built media
 * item at a chosen size and finds overlay parts by object name through shown() and part<T>(). Time
 * moves only through advance() and settle(), so auto-hide, seek-bar throttling, relayout
 * coalescing and display lifetimes can be checked to the millisecond. The fake engine is steered
 * directly (duration, position, failures, first picture, lost sound) to push the screen into each
 * state. Looping tests reset `screen` and settle between rounds, so each case starts from a newly
 * opened player.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "features/player/player_overlay_parts.h"
#include "features/player/player_overlay_rules.h"
#include "features/player/player_screen.h"
#include "player_screen_fixture.h"
#include "features/playlist_alerts/playlist_alert_vote_row.h"
#include "state/favorites_controller.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "state/state_scope.h"
#include "ui/kit_parts.h"
#include "ui/transient_notice.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

TEST_F(PlayerScreenTest, CompactBelow640HidesTheSecondaryButtonsOfAnOnDemandItem) {
  const char* secondary[] = {"playerSpeed", "playerQuality", "playerSubtitles",
                             "playerAudio", "playerSleep",   "playerMinimise"};
  const char* always[] = {"playerBack", "playerCast", "playerFavourite", "playerFullscreen",
                          "playerAspect"};
  // 639 is one pixel under 640, so the player opens compact with a 15-point title. Growing it to
  // exactly 640 must switch to the wide layout, where the secondary buttons come back and the
  // title grows to 18.
  PlayerScreen& player = open(argsFor(movie(1)), {639, 480});
  EXPECT_TRUE(player.compact());
  for (const char* name : secondary) EXPECT_FALSE(shown(name)) << name;
  for (const char* name : always) EXPECT_TRUE(shown(name)) << name;
  EXPECT_EQ(part<OverlayText>("playerTitle")->textFont(), kitFont(15, QFont::Bold, 0, true));

  // settle() lets the resize be processed before the layout is checked.
  player.resize(640, 480);
  settle();
  EXPECT_FALSE(player.compact());
  for (const char* name : secondary) EXPECT_TRUE(shown(name)) << name;
  EXPECT_EQ(part<OverlayText>("playerTitle")->textFont(), kitFont(18, QFont::Bold, 0, true));
  // In the wide layout the speed button is labelled with the current rate, and a newly opened item
  // plays at 1x.
  EXPECT_EQ(part<OverlayButton>("playerSpeed")->text(), "1x");
}

// Live hides both the seek bar and the skip buttons. Catch-up on the same channel gets the bar
// back but still has no skip buttons.
TEST_F(PlayerScreenTest, SeekBarAndSeekButtonsFollowTheKindOfStream) {
  const struct {
    const char* name;
    PlayerArgs args;
    bool seekBar;
    bool seekButtons;
  } cases[] = {
      {"movie", argsFor(movie(1)), true, true},
      {"live", argsFor(channel(1)), false, false},
      {"catch-up", [] {
         // Catch-up is the live arguments with the flag set, built in a lambda so the table can
         // stay const.
         PlayerArgs a = argsFor(channel(1));
         a.catchUp = true;
         return a;
       }(), true, false},
  };
  for (const auto& c : cases) {
    open(c.args);
    EXPECT_EQ(shown("seekBar"), c.seekBar) << c.name;
    EXPECT_EQ(shown("seekBack"), c.seekButtons) << c.name;
    EXPECT_EQ(shown("seekForward"), c.seekButtons) << c.name;
    // A single item has nothing to zap to.
    EXPECT_FALSE(shown("playerPrevious")) << c.name;
    EXPECT_FALSE(shown("playerNext")) << c.name;
    EXPECT_FALSE(shown("playerList")) << c.name;
    // Tears this player down before the next case opens a new one.
    screen.reset();
    settle();
  }
}

// Trace: with duration 0 the slider runs 0..1 and both chips read 00:00. After 300 ms and a
// one-hour duration, position 65,000 is applied at once and the end chip reads 1:00:00. 100 ms
// later 66,000 is dropped. At 250 ms after the rebuild, 67,000 goes through and the elapsed chip
// reads 01:07.
TEST_F(PlayerScreenTest, SeekBarShowsZeroOfOneWithoutADurationAndFollowsThePositionAtMost4TimesASecond) {
  open(argsFor(movie(1)));
  engine().setDuration(0);
  engine().setPosition(0);
  auto* slider = part("seekBar")->findChild<SeekSlider*>();
  ASSERT_NE(slider, nullptr);
  // Waiting 300 ms puts the next position outside the throttle window, so it rebuilds the bar.
  advance(300ms);
  engine().setPosition(0);
  EXPECT_EQ(slider->maximum(), 1);
  EXPECT_EQ(slider->value(), 0);
  const QList<OverlayText*> chips = part("seekBar")->findChildren<OverlayText*>();
  ASSERT_EQ(chips.size(), 2);
  EXPECT_EQ(chips[0]->text(), "00:00");
  EXPECT_EQ(chips[1]->text(), "00:00");

  // 3,600,000 ms is one hour, so the end chip switches to the h:mm:ss form.
  engine().setDuration(3'600'000);
  advance(300ms);
  engine().setPosition(65'000);
  EXPECT_EQ(slider->value(), 65'000);
  EXPECT_EQ(chips[1]->text(), "1:00:00");
  advance(100ms);
  engine().setPosition(66'000);  // within 250 ms of the last rebuild
  EXPECT_EQ(slider->value(), 65'000);
  // 100 + 150 = 250 ms since the rebuild at 65,000, so this update is taken.
  advance(150ms);
  engine().setPosition(67'000);
  EXPECT_EQ(slider->value(), 67'000);
  EXPECT_EQ(chips[0]->text(), "01:07");
}

TEST_F(PlayerScreenTest, OnlyResizesOf4PixelsRelayoutAndRequestsInARowCoalesce) {
  PlayerScreen& player = open(argsFor(movie(1)));
  advance(100ms);
  const int before = player.relayoutCount();
  // 1283x723 brings no relayout even after 60 ms.
  player.didChangeMetrics(QSizeF(1283, 723));
  advance(60ms);
  EXPECT_EQ(player.relayoutCount(), before);
  // 1284x720 is scheduled instead and fires exactly 50 ms later: nothing at 49 ms, one relayout at
  // 50 ms.
  player.didChangeMetrics(QSizeF(1284, 720));
  advance(49ms);
  EXPECT_EQ(player.relayoutCount(), before);
  advance(1ms);
  EXPECT_EQ(player.relayoutCount(), before + 1);
  // Two changes in a row: the timer restarts and one relayout follows.
  player.didChangeMetrics(QSizeF(1400, 800));
  advance(30ms);
  // This second change lands 30 ms into the first one's 50 ms wait and restarts it, so the pair
  // gives a single relayout.
  player.didChangeMetrics(QSizeF(1500, 900));
  advance(50ms);
  EXPECT_EQ(player.relayoutCount(), before + 2);
}

TEST_F(PlayerScreenTest, ControlsHideAfterTheAutoHideTimeAndATapShowsThem) {
  // The setting only holds 3, 4, 5 or 8; the clamp to 2..12 is in the rules' table.
  const int cases[][2] = {{3, 3000}, {8, 8000}};
  for (const auto& c : cases) {
    // The setting is written before opening, so the new player reads its delay. With 3 s the
    // controls are still up at 2999 ms and hidden at 3000 ms.
    runTask(scope_->autoHideControls().setSeconds(c[0]));
    PlayerScreen& player = open(argsFor(movie(1)));
    EXPECT_TRUE(player.controlsVisible());
    advance(std::chrono::milliseconds(c[1] - 1));
    EXPECT_TRUE(player.controlsVisible()) << c[0];
    advance(1ms);
    EXPECT_FALSE(player.controlsVisible()) << c[0];
    EXPECT_FALSE(shown("playerControls"));
    // Brings the hidden controls back the way a tap would.
    player.toggleControls();
    EXPECT_TRUE(shown("playerControls"));
    screen.reset();
    settle();
  }
}

// A double tap does nothing on live, so a tap on a live picture shows or hides the controls at
// once; on an on-demand item it waits for the double tap's time first.
TEST_F(PlayerScreenTest, ATapOnALivePictureActsAtOnceAndOnAFilmAfterTheDoubleTapTime) {
  struct Case {
    const char* name;
    MediaItem item;
    bool atOnce;
  };
  const Case cases[] = {{"live", channel(1), true}, {"film", movie(1), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerScreen& player = open(argsFor(c.item));
    ASSERT_TRUE(player.controlsVisible());
    // A click in the centre lands on the picture, not on an overlay button. On live the controls
    // hide at once; on a film they stay until the double-tap window has passed.
    QTest::mouseClick(&player, Qt::LeftButton, {}, QPoint(player.width() / 2, player.height() / 2));
    EXPECT_EQ(player.controlsVisible(), !c.atOnce);
    // After kDoubleTapMs both cases end with the controls hidden, because the film's waiting
    // single tap has now acted.
    advance(std::chrono::milliseconds(player_overlay::kDoubleTapMs));
    EXPECT_FALSE(player.controlsVisible());
    screen.reset();
    settle();
  }
}

TEST_F(PlayerScreenTest, LevelAndZapDisplaysStayForTheirTimeAfterTheLastCall) {
  PlayerScreen& player = open(argsFor(movie(1)));
  // Volume 0 opens the level display with kind volume and value 0.
  player.setVolume(0);
  ASSERT_TRUE(player.levelHudKind());
  EXPECT_EQ(*player.levelHudKind(), "volume");
  EXPECT_EQ(part<LevelHud>("levelHud")->value(), 0);
  advance(1000ms);
  // Brightness 1000 ms later replaces the kind and restarts the timer. The display is still up
  // 1399 ms after this call and gone at 1400 ms.
  player.setBrightness(0.5);
  advance(1399ms);
  EXPECT_EQ(player.levelHudKind(), QStringLiteral("brightness"));
  advance(1ms);
  EXPECT_FALSE(player.levelHudKind());
  EXPECT_FALSE(shown("levelHud"));

  // Without a zap list the display names the item only.
  player.flashZapHud();
  EXPECT_EQ(player.zapHudText(), QStringLiteral("Item vod_1"));
  // A flashed zap text disappears after 2000 ms.
  advance(2000ms);
  EXPECT_FALSE(player.zapHudText());
  // A written text stays until the next write.
  player.setZapHudText(QStringLiteral("12"));
  advance(5000ms);
  EXPECT_EQ(player.zapHudText(), QStringLiteral("12"));
}

TEST_F(PlayerScreenTest, TheZapDisplayStaysClearOfTheTopBar) {
  int heightAt720 = 0;
  // Checked at two landscape sizes and a portrait 600x900.
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080), QSize(600, 900)}) {
    PlayerScreen& player = open(argsFor(channel(1)), size);
    player.setZapHudText(QStringLiteral("12 Channel with a rather long test name"));
    QWidget* hud = part("zapHud");
    // It grows with the window (its text half as large again at 1080 as at 720).
    if (size.height() == 720) heightAt720 = hud->height();
    // This needs the 720 case to run before the 1080 case, since it compares against the height
    // saved there.
    if (size.height() == 1080) EXPECT_GE(hud->height(), heightAt720 * 1.25);
    QWidget* bar = part("playerTopBar");
    ASSERT_TRUE(player.controlsVisible());
    ASSERT_TRUE(hud->isVisibleTo(&player) && bar->isVisibleTo(&player));
    const QRect barRect(bar->mapTo(&player, QPoint()), bar->size());
    // Makes sure the top bar has a real height, so the overlap check below tests something.
    ASSERT_GE(barRect.height(), 40) << size.width();
    EXPECT_FALSE(hud->geometry().intersects(barRect)) << size.width();
    EXPECT_TRUE(player.rect().contains(hud->geometry())) << size.width();
    // Without the controls it takes the top corner again.
    player.toggleControls();
    // With the controls hidden the display sits at a fixed 20,20 inset.
    EXPECT_EQ(hud->pos(), QPoint(20, 20)) << size.width();
    screen.reset();
    settle();
  }
}

TEST_F(PlayerScreenTest, ATapAtTheTopOfACentredRailTrackSetsTheTopLevel) {
  PlayerScreen& player = open(argsFor(movie(1)), {1920, 1080});
  auto* rail = part<EdgeLevelRail>("volumeRail");
  ASSERT_NE(rail, nullptr);
  player.setVolume(20);
  rail->resize(EdgeLevelRail::kWidth, 300);  // the track (150) sits well inside its area
  const QRectF track = rail->trackRect();
  ASSERT_GT(track.top(), rail->trackArea().top() + 20);
  double got = -1;
  rail->onChanged = [&](double v) { got = v; };
  // A click at the track's top edge gives 1.0 and one at its centre gives 0.5. The value is
  // measured along the track, not along the whole rail area above and below it.
  QTest::mouseClick(rail, Qt::LeftButton, {}, QPoint(rail->width() / 2, qRound(track.top())));
  EXPECT_NEAR(got, 1.0, 0.01);
  QTest::mouseClick(rail, Qt::LeftButton, {},
                    QPoint(rail->width() / 2, qRound(track.center().y())));
  EXPECT_NEAR(got, 0.5, 0.01);
}

TEST_F(PlayerScreenTest, RailsAndMuteDriveTheVolume) {
  PlayerScreen& player = open(argsFor(movie(1)));
  auto* rail = part<EdgeLevelRail>("volumeRail");
  // The rail works in 0..1 and the core in 0..100, so 0.34 becomes 34.
  rail->onChanged(0.34);
  EXPECT_DOUBLE_EQ(player.core().volume(), 34);
  EXPECT_EQ(part<OverlayButton>("playerMute")->icon(), PlayerIcon::speaker);
  // Muting shows 0 on the rail and the speaker-off icon. Unmuting must bring back the earlier 34
  // and 0.34 rather than keep 0.
  player.toggleMute();
  EXPECT_TRUE(player.core().muted());
  EXPECT_EQ(rail->value(), 0);
  EXPECT_EQ(part<OverlayButton>("playerMute")->icon(), PlayerIcon::speakerOff);
  player.toggleMute();
  EXPECT_DOUBLE_EQ(player.core().volume(), 34);
  EXPECT_NEAR(rail->value(), 0.34, 1e-9);
}

// The panel words the failure by its kind; the stream's scheme and host are the facts under it.
TEST_F(PlayerScreenTest, TheErrorPanelShowsTheKindAndTheFactsWithoutSecretsAndRetries) {
  PlayerScreen& player = open(argsFor(channel(1)));
  EXPECT_FALSE(shown("playerErrorPanel"));
  // Three failures are reported, with the first two a second apart. The panel is only checked once
  // all three are in.
  engine().fail(QStringLiteral("HTTP error 404 Not Found"));
  advance(1s);
  engine().fail(QStringLiteral("HTTP error 404 Not Found"));
  engine().fail(QStringLiteral("Connection refused by http://u:pw@cdn.test/live/u/pw/1.ts"));
  ASSERT_TRUE(shown("playerErrorPanel"));
  const QString text = part<OverlayText>("playerErrorText")->text();
  EXPECT_EQ(text, QStringLiteral("error_connection"));  // the key: the player's table is empty
  const QString facts = part<OverlayText>("playerErrorFacts")->text();
  EXPECT_TRUE(shown("playerErrorFacts"));
  // The address of the last failure keeps only its scheme and host in the facts. The user info and
  // the path segments both carry pw and must not appear.
  EXPECT_FALSE(facts.contains(QStringLiteral("pw"))) << facts.toStdString();
  EXPECT_TRUE(facts.contains(QStringLiteral("http://cdn.test"))) << facts.toStdString();
  // Without a fingerprint for the playlist no vote row shows.
  auto* votes = player.findChild<PlaylistAlertVoteRow*>();
  ASSERT_NE(votes, nullptr);
  EXPECT_FALSE(votes->isVisibleTo(&player));
  // Opens are counted before the click, so the test can show that Retry opens the stream again.
  const int opens = engine().opens.size();
  QTest::mouseClick(part("playerRetry"), Qt::LeftButton);
  settle();
  EXPECT_GT(engine().opens.size(), opens);
}

// No sound device takes nothing from the picture: the viewer is told in a notice, and no error
// shows.
TEST_F(PlayerScreenTest, NoSoundDeviceIsToldInANoticeAndThePicturePlaysOn) {
  PlayerScreen& player = open(argsFor(channel(1)));
  // The first picture arrives before the sound is lost, so the check also shows that videoReady
  // survives the loss.
  engine().showPicture();
  settle();
  Q_EMIT engine().soundUnavailable();
  settle();
  TransientNotice* notice = TransientNotice::current(&player);
  ASSERT_NE(notice, nullptr);
  // The notice holds the localised player_err_audio text, read from the same scope the screen
  // uses.
  EXPECT_EQ(notice->text(), scope_->l10n().state().t(QStringLiteral("player_err_audio")));
  EXPECT_FALSE(shown("playerErrorPanel"));
  EXPECT_TRUE(player.core().videoReady());
}

TEST_F(PlayerScreenTest, NothingOnTheOverlayTakesFocusAndTheBackButtonMinimises) {
  PlayerScreen& player = open(argsFor(movie(1)));
  // Every child refuses focus while the screen itself takes StrongFocus, so key presses go to the
  // screen and not to an overlay button.
  for (QWidget* w : player.findChildren<QWidget*>())
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->objectName().toStdString();
  EXPECT_EQ(player.focusPolicy(), Qt::StrongFocus);
  QTest::mouseClick(part("playerBack"), Qt::LeftButton);
  settle();
  // Back does not stop playback. It switches to mini mode and counts one leave.
  EXPECT_EQ(playback->mode(), PlaybackMode::mini);
  EXPECT_EQ(leaves, 1);
}

TEST_F(PlayerScreenTest, EscapeAndTheBackKeyLeaveLikeTheBackButton) {
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Back}) {
    // leaves is a fixture field that outlives each opened screen, so it is cleared every round.
    leaves = 0;
    PlayerScreen& player = open(argsFor(movie(1)));
    QTest::keyClick(&player, key);
    settle();
    EXPECT_EQ(leaves, 1) << key;
    screen.reset();
    settle();
  }
}

}  // namespace

namespace {

TEST_F(PlayerScreenTest, TheSpinnerShowsFromTheOpenUntilTheFirstPicture) {
  open(argsFor(channel(1)));
  EXPECT_TRUE(engine().isPlaying());  // the engine took the address at once
  // The engine is already playing, but with no picture yet the spinner stays up.
  EXPECT_TRUE(shown("playerSpinner"));
  engine().showPicture();
  settle();
  EXPECT_FALSE(shown("playerSpinner"));
}

TEST_F(PlayerScreenTest, AHeldSeekEndsWhenTheKeysOrThePageGoElsewhere) {
  PlayerScreen& player = open(argsFor(movie(1)));
  engine().setDuration(600'000);
  // The player must be the active window and hold focus, so that moving focus to the sheet is a
  // real focus change.
  QApplication::setActiveWindow(&player);
  player.setFocus();
  player.input().startHoldSeek(+1);
  ASSERT_TRUE(player.input().holdSeeking());
  // A sheet over the player takes the keys: the button's release will not come.
  auto* sheet = new QLineEdit(&player);
  sheet->show();
  sheet->setFocus();
  settle();
  ASSERT_TRUE(sheet->hasFocus());
  // Losing focus to a child alone ends the hold seek.
  EXPECT_FALSE(player.input().holdSeeking());

  player.setFocus();
  player.input().startHoldSeek(-1);
  player.hide();  // the page changed
  EXPECT_FALSE(player.input().holdSeeking());
}

}  // namespace
