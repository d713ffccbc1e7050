/*
 * Exercises PlayerInputController over a player started by the shared PlayerCoreTest fixture.
 * drive starts the player, then builds a Host whose callbacks write into ShownState what a screen
 * would show, and makes the controller over the fixture's core, playback and clock. Tests then
 * press keys, type digits, tap and drag, advance the fake clock, and read back the engine's
 * recorded opens, seek calls and volume along with ShownState. Any loop that starts a new player
 * resets input before core, since the controller is built over that core.
 */
#include "player/player_input_controller.h"

#include <gtest/gtest.h>

#include "player_core_fixture.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using testkit::runTask;

namespace {

// What the screen would show, as the controller tells it.
struct ShownState {
  // Empty while no hint is shown; the tests expect it cleared a set time after the last seek.
  std::optional<QString> seekHint;
  int seekDirection = 0;
  std::optional<QString> zapText;
  QString levelKind;
  // -1 means the host was never called; reported values are fractions, such as 0.45 for volume 45
  // or 0.05 for the darkest brightness.
  double level = -1;
  double brightness = -1;
  // Counts how many times the host was asked to toggle the controls or to leave full screen.
  int toggles = 0;
  int exits = 0;
};

class PlayerInputTest : public PlayerCoreTest {
 protected:
  // The controller goes first because it was built over the fixture's core and playback.
  void TearDown() override {
    input.reset();
    PlayerCoreTest::TearDown();
  }

  PlayerInputController& drive(PlayerArgs args) {
    // A test that set its own texts before calling drive keeps them; otherwise a single Turkish
    // string is loaded, so seek hints read like "+30 sn".
    if (texts.strings().isEmpty())
      texts = L10n({{QStringLiteral("player_seek_seconds"), QStringLiteral("{n} sn")}},
                   QStringLiteral("tr"));
    startPlayer(std::move(args));
    PlayerInputController::Host host;
    host.setSeekHint = [this](std::optional<QString> hint, int direction) {
      shown.seekHint = std::move(hint);
      shown.seekDirection = direction;
    };
    // Shows the index one-based, so index 3 of 10 titled "Item live_4" reads "4 / 10   Item
    // live_4".
    host.previewZap = [this](int index, int count, QString title) {
      shown.zapText = QStringLiteral("%1 / %2   %3").arg(index + 1).arg(count).arg(title);
    };
    host.setZapText = [this](QString text) { shown.zapText = text; };
    host.flashLevel = [this](QString kind, double value) {
      shown.levelKind = kind;
      shown.level = value;
    };
    host.brightnessChanged = [this](double b) { shown.brightness = b; };
    host.toggleControls = [this] { ++shown.toggles; };
    host.exitFullscreen = [this] { ++shown.exits; };
    // Assigning a new controller destroys any previous one; the host's lambdas capture this test
    // and write into shown.
    input = std::make_unique<PlayerInputController>(*core, *playback, clock_, std::move(host));
    // Read at once, so the first brightness() reflects any level a mini player kept, as the
    // brightness test expects 0.4 back after reopening.
    input->initBrightness();
    return *input;
  }

  // Channels are numbered from 1, so the ids run from live_1 to live_n.
  static QList<MediaItem> channels(int n) {
    QList<MediaItem> list;
    for (int i = 1; i <= n; ++i) list << channel(i);
    return list;
  }
  QString playing() const { return core->media().id; }
  int opens() { return int(engine().opens.size()); }
  // Each recorded engine call such as "seek 110000" becomes "110000", the target in milliseconds,
  // once the five-character prefix is cut off.
  QStringList seeks() {
    QStringList out;
    for (const QString& call : engine().calls)
      if (call.startsWith(u"seek ")) out << call.mid(5);
    return out;
  }

  std::unique_ptr<PlayerInputController> input;
  ShownState shown;
};

TEST_F(PlayerInputTest, KeysAreHandledOrPassedOnByKindOfItemAndList) {
  const struct {
    const char* name;
    PlayerArgs args;
    PlayerKey key;
    bool handled;
    bool opensAnother;
  } cases[] = {
      // A film off a list: up and down belong to the app around the player.
      {"up on a lone movie", argsFor(movie(1)), PlayerKey::up, false, false},
      {"down on a lone movie", argsFor(movie(1)), PlayerKey::down, false, false},
      {"right on a one-channel list", argsFor(channel(1)), PlayerKey::right, true, false},
      {"digit on a movie", argsFor(movie(1)), PlayerKey::digit, true, false},
      {"page up (channel up) on a live list", playlistArgs(channels(3), 0), PlayerKey::up, true,
       true},
      {"page down on a movie list", playlistArgs({movie(1), movie(2)}, 0), PlayerKey::down, true,
       true},
      {"an unmapped key", argsFor(channel(1)), PlayerKey::other, false, false},
  };
  // Each case gets a fresh catalogue, controller and player, so no state from the previous key
  // carries over.
  for (const auto& c : cases) {
    // Fewer than two movies in the catalogue.
    catalog = CatalogSnapshot();
    catalog->vodStreams = {movie(1)};
    PlayerInputController& keys = drive(c.args);
    const int before = opens();
    EXPECT_EQ(keys.handleKey(c.key, 4), c.handled) << c.name;
    settle();
    // A key counts as opening another item only if the engine's count of opens grew once the tasks
    // settled.
    EXPECT_EQ(opens() > before, c.opensAnother) << c.name;
    input.reset();
    core.reset();
    settle();
  }
}

// Play/pause pauses and asks the host to toggle the controls, back asks it to leave full screen,
// and volume up from 40 steps to 45 and is flashed as 0.45.
TEST_F(PlayerInputTest, PlayPauseBackAndVolumeKeys) {
  PlayerInputController& keys = drive(argsFor(channel(1)));
  ASSERT_TRUE(engine().isPlaying());
  EXPECT_TRUE(keys.handleKey(PlayerKey::playPause));
  settle();
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_EQ(shown.toggles, 1);
  EXPECT_TRUE(keys.handleKey(PlayerKey::back));
  EXPECT_EQ(shown.exits, 1);
  keys.setVolume(40);
  EXPECT_TRUE(keys.handleKey(PlayerKey::volumeUp));
  EXPECT_DOUBLE_EQ(core->volume(), 45);
  EXPECT_EQ(shown.levelKind, "volume");
  EXPECT_DOUBLE_EQ(shown.level, 0.45);
  EXPECT_TRUE(keys.handleKey(PlayerKey::mute));
  EXPECT_TRUE(core->muted());
}

// The first press zaps at once; presses 200 ms and 400 ms later are summed to +2, previewed as
// channel 4, and committed 260 ms after the last press, not at 259 ms.
TEST_F(PlayerInputTest, QuickZapsAreSummedAndCommittedAfterTheLastPress) {
  PlayerInputController& zap = drive(playlistArgs(channels(10), 0));
  zap.queueZap(+1);  // at once
  settle();
  EXPECT_EQ(playing(), "live_2");
  advance(200ms);
  zap.queueZap(+1);
  advance(200ms);
  zap.queueZap(+1);
  EXPECT_EQ(shown.zapText, QStringLiteral("4 / 10   Item live_4"));
  advance(259ms);
  EXPECT_EQ(playing(), "live_2");
  advance(1ms);
  EXPECT_EQ(playing(), "live_4");

  // +1 then -1 inside the window sum to nothing.
  advance(100ms);
  const int before = opens();
  // These two presses sum to zero, so nothing opens even after a full second.
  zap.queueZap(+1);
  zap.queueZap(-1);
  advance(1s);
  EXPECT_EQ(playing(), "live_4");
  EXPECT_EQ(opens(), before);

  // 500 ms after the last committed zap, with nothing pending, a press zaps at once.
  zap.queueZap(-1);
  settle();
  EXPECT_EQ(playing(), "live_3");
}

TEST_F(PlayerInputTest, ASummedZapCountsFromTheCurrentItemWhenTheListLosesAHiddenDeadStream) {
  runTask(scope_->hideDeadStreams().setEnabled(true));
  // Starts on live_2 with dead streams hidden; the first zap opens live_3 at once.
  PlayerInputController& zap = drive(playlistArgs(channels(5), 1));
  zap.queueZap(+1);
  settle();
  ASSERT_EQ(playing(), "live_3");
  // Channel 1 dies and leaves the list: live_3 is now second of four.
  runTask(scope_->deadStreams().markDead(channel(1)));
  // Checked so the press below is counted against the four-item list: live_3 sits at index 1, +1
  // gives index 2, previewed as "3 / 4".
  ASSERT_TRUE(memoSettled());
  // Pressed 100 ms after the committed zap, inside the summing window, so it is previewed first
  // and opens 260 ms later.
  advance(100ms);
  zap.queueZap(+1);
  EXPECT_EQ(shown.zapText, QStringLiteral("3 / 4   Item live_4"));
  advance(260ms);
  EXPECT_EQ(playing(), "live_4");
}

TEST_F(PlayerInputTest, AChannelNumberIsCommittedAfterItsPauseAndCappedAtTheList) {
  PlayerInputController& digits = drive(playlistArgs(channels(50), 0));
  // Digits typed 500 ms apart stay one entry: "123" is shown and nothing opens yet.
  for (int d : {1, 2, 3}) {
    digits.onDigit(d);
    advance(500ms);
  }
  EXPECT_EQ(shown.zapText, QStringLiteral("123"));
  EXPECT_EQ(playing(), "live_1");
  advance(600ms);  // 1100 ms after the last digit
  // 123 is past the 50 channels, so it lands on the last one, and the entry then resets to 0.
  EXPECT_EQ(playing(), "live_50");
  EXPECT_EQ(digits.digitEntry(), 0);

  // Six sevens stop at four digits, 9999; the extra 0 leaves the entry capped, and it too lands on
  // live_50.
  for (int d : {7, 7, 7, 7, 7, 7}) digits.onDigit(d);
  EXPECT_EQ(digits.digitEntry(), 9999);
  EXPECT_EQ(shown.zapText, QStringLiteral("9999"));
  digits.onDigit(0);
  advance(1100ms);
  EXPECT_EQ(playing(), "live_50");

  // A lone 7 opens the seventh channel, live_7, since channels are numbered from 1.
  digits.onDigit(7);
  advance(1100ms);
  EXPECT_EQ(playing(), "live_7");
}

TEST_F(PlayerInputTest, AccumulatingSeeksJumpFromWhereTheSeriesStartedAndStayInsideTheStream) {
  PlayerInputController& seek = drive(argsFor(movie(1)));
  engine().setDuration(3'600'000);
  engine().setPosition(100'000);
  // Three presses 300 ms apart form one series from 100000: each targets the start plus the
  // running sum, giving 110000, 120000 and 130000, and the hint shows that sum.
  for (int i = 0; i < 3; ++i) {
    seek.handleKey(PlayerKey::right);
    settle();
    advance(300ms);
  }
  EXPECT_EQ(seeks(), QStringList({"110000", "120000", "130000"}));
  EXPECT_EQ(shown.seekHint, QStringLiteral("+30 sn"));
  // The other way, a second later: a new series from where the stream is now.
  advance(700ms);
  // The fake engine now stands at 130000, so a lone left press seeks to 120000.
  seek.handleKey(PlayerKey::left);
  settle();
  EXPECT_EQ(seeks().last(), "120000");
  EXPECT_EQ(shown.seekHint, QStringLiteral("-10 sn"));
  advance(900ms);
  EXPECT_FALSE(shown.seekHint);

  const struct {
    qint64 from;
    int direction;
    qint64 duration;
    const char* lands;
  } edges[] = {{5'000, -1, 3'600'000, "0"},
               {3'595'000, +1, 3'600'000, "3600000"},
               {50'000, +1, 0, "60000"}};  // no duration: only the 2^30 bound
  for (const auto& e : edges) {
    // Two seconds end any series, so each edge seeks ten seconds from its own position: 5000 back
    // clamps to 0, 3595000 forward clamps to the 3600000 duration, and a zero duration leaves
    // 60000 as it is.
    advance(2s);  // the series ends
    engine().setDuration(e.duration);
    engine().setPosition(e.from);
    seek.accumSeek(e.direction);
    settle();
    EXPECT_EQ(seeks().last(), e.lands) << e.from;
  }
}

// The hint speaks the viewer's language, its number in the language's digits.
TEST_F(PlayerInputTest, TheSeekHintIsInTheViewersLanguage) {
  // Loads the shipped translation maps, so each hint comes from that language's own strings rather
  // than the single string drive would load.
  const I18nMaps maps = runTask(loadI18nMaps());
  const struct {
    const char* language;
    QString forward;
    QString back;
  } cases[] = {
      {"tr", QStringLiteral("+20 sn"), QStringLiteral("-10 sn")},
      {"en", QStringLiteral("+20 s"), QStringLiteral("-10 s")},
      {"de", QStringLiteral("+20 s"), QStringLiteral("-10 s")},
      {"ar", QString::fromUtf16(u"+٢٠ ث"), QString::fromUtf16(u"-١٠ ث")},
  };
  // The direction marks of an Arabic text aside.
  const auto unmarked = [](const std::optional<QString>& text) {
    // Copied because the stored hint is const; every U+200F mark is removed before comparing.
    return text ? QString(*text).remove(QChar(0x200F)) : QString();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    texts = L10n::forLanguage(maps, QLatin1String(c.language));
    PlayerInputController& seek = drive(argsFor(movie(1)));
    engine().setDuration(3'600'000);
    engine().setPosition(100'000);
    // Two presses in one series give +20; after two seconds a single back press starts a new
    // series at -10.
    seek.accumSeek(+1);
    seek.accumSeek(+1);
    settle();
    EXPECT_EQ(unmarked(shown.seekHint), c.forward);
    advance(2s);
    seek.accumSeek(-1);
    settle();
    EXPECT_EQ(unmarked(shown.seekHint), c.back);
    // Arabic keeps the sign with its number, right to left.
    if (QLatin1String(c.language) == QLatin1String("ar")) {
      EXPECT_TRUE(shown.seekHint->startsWith(QChar(0x200F)) &&
                  shown.seekHint->endsWith(QChar(0x200F)));
    }
    input.reset();
    core.reset();
    settle();
  }
}

// A new item opens without the hint of a seek made on the one before, and its next seek counts
// from its own position.
TEST_F(PlayerInputTest, ANewItemOpensWithoutTheSeekHintOfTheOneBefore) {
  PlayerInputController& seek = drive(playlistArgs({movie(1), movie(2)}, 0));
  engine().setDuration(3'600'000);
  engine().setPosition(600'000);
  seek.accumSeek(+1);
  settle();
  ASSERT_EQ(shown.seekHint, QStringLiteral("+10 sn"));
  runTask(core->changeChannel(1));
  settle();
  EXPECT_EQ(playing(), "vod_2");
  EXPECT_FALSE(shown.seekHint);
  // Changing the item clears both the hint and the running sum, so the next seek from 50000 goes
  // to 60000 instead of continuing the old series.
  EXPECT_EQ(seek.seekAccumSeconds(), 0);
  engine().setDuration(3'600'000);
  engine().setPosition(50'000);
  seek.accumSeek(+1);
  settle();
  EXPECT_EQ(seeks().last(), "60000");
  EXPECT_EQ(shown.seekHint, QStringLiteral("+10 sn"));
}

TEST_F(PlayerInputTest, LiveItemsDoNotSeek) {
  PlayerInputController& seek = drive(argsFor(channel(1)));
  // Every seek path is tried on a live channel: none reaches the engine, and the double tap does
  // not pause it either.
  seek.accumSeek(+1);
  seek.seekOnce(+1);
  seek.startHoldSeek(+1);
  seek.doubleTap(10, 1000);
  settle();
  EXPECT_TRUE(seeks().isEmpty());
  EXPECT_TRUE(engine().isPlaying());
}

TEST_F(PlayerInputTest, HoldingSeeksTenSecondsAtOnceAndEvery320MsFromTheStart) {
  PlayerInputController& seek = drive(argsFor(movie(1)));
  engine().setDuration(600'000);
  // Position starts at 0: the first seek goes out at once and the timer repeats at 320, 640 and
  // 960 ms, which makes four seeks within the second.
  seek.startHoldSeek(+1);
  settle();
  advance(1s);
  EXPECT_EQ(seeks(), QStringList({"10000", "20000", "30000", "40000"}));
  EXPECT_EQ(shown.seekHint, QStringLiteral("+40 sn"));
  // After release the hint stays for 800 ms, the direction is cleared, and no further seeks
  // follow.
  seek.stopHoldSeek();
  advance(799ms);
  EXPECT_TRUE(shown.seekHint);
  advance(1ms);
  EXPECT_FALSE(shown.seekHint);
  EXPECT_EQ(seek.seekDirection(), 0);
  advance(1s);
  EXPECT_EQ(seeks().size(), 4);

  // A single tap: ten seconds from the position, the hint gone 700 ms later.
  engine().setPosition(200'000);
  seek.seekOnce(-1);
  settle();
  EXPECT_EQ(seeks().last(), "190000");
  advance(700ms);
  EXPECT_FALSE(shown.seekHint);
}

TEST_F(PlayerInputTest, VolumeStepsMuteAndUnmute) {
  PlayerInputController& volume = drive(argsFor(movie(1)));
  const struct {
    const char* name;
    double start;
    bool muteFirst;
    PlayerKey key;
    double volume;
    bool muted;
  } cases[] = {
      {"up at 98", 98, false, PlayerKey::volumeUp, 100, false},
      {"down at 3", 3, false, PlayerKey::volumeDown, 0, true},
      {"up while muted at 60", 60, true, PlayerKey::volumeUp, 5, false},
  };
  for (const auto& c : cases) {
    // Volume moves in steps of 5 within 0 to 100: 98 goes to 100, 3 down goes to 0 and also mutes,
    // and up while muted gives 5 and unmutes.
    volume.setVolume(c.start);
    if (c.muteFirst) volume.toggleMute();
    volume.handleKey(c.key);
    EXPECT_DOUBLE_EQ(core->volume(), c.volume) << c.name;
    EXPECT_EQ(core->muted(), c.muted) << c.name;
  }
  // Down at 3 muted; the mute key brings back 3.
  volume.setVolume(3);
  volume.handleKey(PlayerKey::volumeDown);
  // Muting again after sliding to 0 restores the level held before, 3, and the engine receives
  // "volume 3" once the tasks settle.
  volume.handleKey(PlayerKey::mute);
  EXPECT_FALSE(core->muted());
  EXPECT_DOUBLE_EQ(core->volume(), 3);
  settle();
  EXPECT_EQ(engine().calls.last(), "volume 3");
}

TEST_F(PlayerInputTest, BrightnessFollowsVerticalDragsOnTheLeftAndOutlivesTheScreenOnlyInTheMiniPlayer) {
  PlayerInputController& drag = drive(argsFor(movie(1)));
  // Nothing set yet: the picture is not darkened.
  EXPECT_DOUBLE_EQ(drag.brightness(), 1.0);
  drag.setBrightness(0.5);
  // x 100 of 1000 is the left half, side -1, which sets brightness; a drag up the whole 700 px
  // height caps at 1.0, a long drag down floors at 0.05, and each change reaches the host.
  drag.verticalDragStart(100, 1000);
  EXPECT_EQ(drag.verticalDragSide(), -1);
  drag.verticalDragUpdate(-700, 700);  // up by the whole height
  EXPECT_DOUBLE_EQ(drag.brightness(), 1.0);
  drag.verticalDragUpdate(2000, 700);
  EXPECT_DOUBLE_EQ(drag.brightness(), 0.05);
  EXPECT_DOUBLE_EQ(shown.brightness, 0.05);
  drag.verticalDragEnd();

  // The right half is the volume: 70 % of the height is the whole range.
  drag.setVolume(20);
  drag.verticalDragStart(600, 1000);
  // 245 of 700 px is 35 % of the height, half of the 70 % that spans the whole range, so the
  // volume rises by 50, from 20 to 70.
  drag.verticalDragUpdate(-245, 700);
  EXPECT_NEAR(core->volume(), 70, 1e-9);
  drag.verticalDragEnd();

  drag.setBrightness(0.4);
  // Minimising and then closing keeps 0.4 as the app brightness; the next player reads it back,
  // and closing that one without minimising clears it.
  runTask(core->minify());
  input.reset();
  core.reset();
  settle();
  EXPECT_EQ(playback->appBrightness(), 0.4);
  // Expanded again: the same level; closed without minimising: the system's own.
  EXPECT_DOUBLE_EQ(drive(argsFor(movie(1))).brightness(), 0.4);
  input.reset();
  core.reset();
  settle();
  EXPECT_FALSE(playback->appBrightness());
}

TEST_F(PlayerInputTest, DoubleTapsSeekOrToggleByZoneAndSwipesChangeTheItem) {
  PlayerInputController& touch = drive(playlistArgs({movie(1), movie(2), movie(3)}, 1));
  engine().setDuration(600'000);
  engine().setPosition(100'000);
  // 340 of 1000 is in the left 35 % and seeks back to 90000; two seconds later 660 is in the right
  // 35 % and seeks forward from 90000 to 100000; the middle pauses.
  touch.doubleTap(340, 1000);  // left 35 %
  settle();
  EXPECT_EQ(seeks().last(), "90000");
  advance(2s);
  touch.doubleTap(660, 1000);  // right 35 %
  settle();
  EXPECT_EQ(seeks().last(), "100000");
  touch.doubleTap(500, 1000);
  settle();
  EXPECT_FALSE(engine().isPlaying());

  // Near the start nothing is saved on the way to another film.
  engine().setPosition(0);
  const struct {
    double dx;
    double velocity;
    const char* lands;
  } swipes[] = {{-31, 0, "vod_3"}, {-5, -150, "vod_1"}, {31, 0, "vod_3"}, {29, 100, "vod_3"}};
  for (const auto& s : swipes) {
    touch.horizontalDragStart();
    touch.horizontalDragUpdate(s.dx);
    touch.horizontalDragEnd(s.velocity);
    settle();
    EXPECT_EQ(playing(), s.lands) << s.dx << " " << s.velocity;
  }
  // A vertical drag that started while the horizontal one ran does not change the item.
  touch.verticalDragStart(100, 1000);
  touch.horizontalDragStart();
  touch.horizontalDragUpdate(-100);
  touch.horizontalDragEnd(0);
  touch.verticalDragEnd();
  settle();
  EXPECT_EQ(playing(), "vod_3");
}

}  // namespace

namespace {

TEST_F(PlayerInputTest, AHeldSeekWhoseReleaseIsLostEndsWithTheNextKey) {
  PlayerInputController& seek = drive(argsFor(movie(1)));
  engine().setDuration(600'000);
  seek.startHoldSeek(+1);
  advance(700ms);
  // An unrelated key ends the hold, and no seeks follow in the next two seconds.
  ASSERT_TRUE(seek.holdSeeking());
  seek.handleKey(PlayerKey::other);
  EXPECT_FALSE(seek.holdSeeking());
  const qsizetype seeksSoFar = seeks().size();
  advance(2s);
  EXPECT_EQ(seeks().size(), seeksSoFar);
}

}  // namespace
