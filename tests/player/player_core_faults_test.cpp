/*
 * Tests how the full-screen player core copes with faults: candidates the engine refuses, live
 * streams that die after their first picture, and retries, errors or guide work left over from an
 * earlier open. It also covers how levels and history carry over between players that share one
 * engine. Each test starts a PlayerCore through the PlayerCoreTest fixture, drives the scripted
 * FakeMediaEngine and the manual clock with advance(), and checks the player's state, the engine's
 * recorded opens and calls, and the stored history. A player is closed with core.reset() followed
 * by settle() before the next one starts, so each case gets a fresh core over the same playback
 * session.
 */
#include "player/player_core.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "storage/library_store.h"
#include "core/utils/background.h"
#include "player_core_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using testkit::runTask;

namespace {

using PlayerFaultsTest = PlayerCoreTest;

// Returns the first history entry whose id matches, or nullopt when none does.
std::optional<WatchProgress> closedEntry(const QList<WatchProgress>& history, const QString& id) {
  for (const WatchProgress& p : history)
    if (p.id == id) return p;
  return std::nullopt;
}

// failOpen refuses every URL ending in ".ts", so the queue's first candidate, ch/1.ts, is refused
// at open. The player moves on to ch/1.m3u8 without showing an error, and it still counts as
// loading until a picture arrives.
TEST_F(PlayerFaultsTest, ACandidateTheEngineRefusesGoesOnToTheNext) {
  // prepareEngine is set before startPlayer so the script is in place before the engine's first
  // open.
  prepareEngine = [](FakeMediaEngine& e) {
    e.failOpen = [](const QString& url) { return url.endsWith(QStringLiteral(".ts")); };
  };
  PlayerCore& player = startPlayer(argsFor(channel(1)));
  EXPECT_EQ(engine().lastUrl(), QStringLiteral("http://cdn.test/ch/1.m3u8"));
  EXPECT_EQ(player.errorText(), std::nullopt);
  EXPECT_TRUE(player.loading());
  engine().showPicture();
  EXPECT_TRUE(player.videoReady());
}

// Loading holds from the open until the engine shows a picture (channel 1) or starts sound only
// (channel 2). Sound alone counts as video ready.
TEST_F(PlayerFaultsTest, TheSpinnerStaysFromTheOpenUntilTheFirstPictureOrSound) {
  PlayerCore& player = startPlayer(argsFor(channel(1)));
  // The engine took the address and says it plays: nothing is shown yet.
  EXPECT_TRUE(engine().isPlaying());
  EXPECT_FALSE(player.opening());
  EXPECT_TRUE(player.loading());
  engine().showPicture();
  EXPECT_FALSE(player.loading());

  // Closes the first player so the radio case starts with a fresh core.
  core.reset();
  settle();
  PlayerCore& radio = startPlayer(argsFor(channel(2)));
  EXPECT_TRUE(radio.loading());
  engine().startSoundOnly();
  EXPECT_TRUE(radio.videoReady());
  EXPECT_FALSE(radio.loading());
  for (int second = 1; second <= 12; ++second) {  // past the watchdog: no retry, no dead mark
    // The position moves forward each step, as it would for a stream that is playing.
    engine().setPosition(second * 1000);
    advance(1s);
  }
  EXPECT_EQ(radio.errorText(), std::nullopt);
  EXPECT_EQ(engine().opens.size(), 1);
  EXPECT_TRUE(scope_->deadStreams().state().isEmpty());
}

// A live stream can die after its picture in three ways: engine failure, end of stream, or a
// picture frozen for kLiveStall. In each case the player reopens from the start of the queue
// (ch/1.ts, the second open) and is loading again.
TEST_F(PlayerFaultsTest, ALiveStreamThatDiesAfterItsPictureIsOpenedAgain) {
  struct Case {
    const char* name;
    std::function<void(FakeMediaEngine&)> death;
  };
  const Case cases[] = {
      {"fails", [](FakeMediaEngine& e) { e.stopOnFailure(QStringLiteral("Connection reset")); }},
      {"ends", [](FakeMediaEngine& e) { e.finish(); }},
      // Playing while the picture stands still for the stall limit.
      {"stalls", [this](FakeMediaEngine&) { advance(StreamOpener::kLiveStall); }},
  };
  for (const Case& c : cases) {
    PlayerCore& player = startPlayer(argsFor(channel(1)));
    engine().showPicture();
    engine().setPosition(1000);
    ASSERT_TRUE(player.videoReady()) << c.name;
    c.death(engine());
    EXPECT_EQ(engine().opens.size(), 2) << c.name;
    EXPECT_EQ(engine().lastUrl(), QStringLiteral("http://cdn.test/ch/1.ts")) << c.name;
    EXPECT_TRUE(player.loading()) << c.name;
    // It goes through the same rules: no picture again, then the next candidate.
    advance(StreamOpener::kLiveWatchdog);
    EXPECT_EQ(engine().lastUrl(), QStringLiteral("http://cdn.test/ch/1.m3u8")) << c.name;
    engine().showPicture();
    EXPECT_FALSE(player.loading()) << c.name;
    core.reset();
    settle();
  }
}

TEST_F(PlayerFaultsTest, AReusedEngineKeepsItsLevelsAndTheScreenShowsThem) {
  runTask(scope_->audioBoost().setBoost(150));
  PlayerCore& first = startPlayer(argsFor(movie(1)));
  engine().showPicture();
  // The boost applies at the open, not only once the volume is touched.
  EXPECT_TRUE(engine().calls.contains(QStringLiteral("volume 150")));
  runTask(first.setRate(2.0));
  first.setVolume(40);
  runTask(first.minify());
  core.reset();
  settle();

  PlayerCore& again = startPlayer(argsFor(movie(1)));  // the mini player expands
  EXPECT_EQ(again.rate(), 2.0);
  EXPECT_EQ(again.volume(), 40);
  EXPECT_EQ(engine().calls.last(), QStringLiteral("volume 60"));
  runTask(again.minify());
  core.reset();
  settle();

  PlayerCore& other = startPlayer(argsFor(movie(2)));  // another item over the mini player
  EXPECT_EQ(other.rate(), 1.0);
  EXPECT_EQ(other.volume(), 100);
  EXPECT_FALSE(other.muted());
  EXPECT_TRUE(engine().calls.contains(QStringLiteral("rate 1")));
  EXPECT_EQ(engine().calls.last(), QStringLiteral("volume 150"));
}

// Choosing "auto" after a fixed track sends "vid auto" to the engine rather than leaving track 2
// in place.
TEST_F(PlayerFaultsTest, QualityAutoGivesTheEngineItsOwnChoiceBack) {
  PlayerCore& player = startPlayer(argsFor(movie(1)));
  runTask(player.chooseVideoTrack(QStringLiteral("2")));
  runTask(player.chooseVideoTrack(QStringLiteral("auto")));
  // Only the last two calls are compared, so calls made by the open itself do not matter.
  EXPECT_EQ(engine().calls.mid(engine().calls.size() - 2),
            QStringList({QStringLiteral("vid 2"), QStringLiteral("vid auto")}));
  EXPECT_EQ(player.qualityChoice(), QStringLiteral("auto"));
}

// History holds movie 2 at 30 s. Opens land at 0 and seeks never reach their target, so resume
// attempts keep missing. The first open's 60 s attempt is still running when the channel changes,
// and it must not act on movie 2's open: exactly one "seek 30000" and no resume applied.
TEST_F(PlayerFaultsTest, AnEarlierOpensResumeAttemptLeavesTheNextOpenAlone) {
  runTask(history().save(
      WatchProgress{movie(2).id, ContentType::vod, QStringLiteral("Film 2"), 30'000, 100'000}));
  prepareEngine = [](FakeMediaEngine& e) {
    e.openLandsAt = 0;
    e.seekLandsAt = [](qint64) { return 0; };  // never reaches
  };
  PlayerArgs args = playlistArgs({movie(1), movie(2)}, 0);
  args.startPositionMs = 60'000;
  PlayerCore& player = startPlayer(args);
  engine().setDuration(100'000);
  engine().setPosition(0);  // first attempt of the first open starts
  advance(1s);
  runTask(player.changeChannel(+1));
  engine().setDuration(100'000);
  engine().setPosition(0);  // the second open's first attempt
  // Twenty-five steps of 100 ms give 2.5 s for the first open's attempt to run out.
  for (int i = 0; i < 25; ++i) {
    advance(100ms);  // meanwhile the earlier attempt runs out
    engine().setPosition(0);
  }
  EXPECT_EQ(engine().calls.count(QStringLiteral("seek 30000")), 1);
  EXPECT_FALSE(player.resumeApplied());
}

// Channel 2's open is held at propertyGate while channel 1 reports a 404. That late error must
// neither switch to software decoding nor open another candidate of channel 1.
TEST_F(PlayerFaultsTest, ALateErrorOfThePreviousStreamDuringAChangeChangesNothing) {
  PlayerCore& player = startPlayer(playlistArgs({channel(1), channel(2)}, 0));
  engine().showPicture();
  engine().propertyGate.close();  // the next open waits in its settings
  // runDetached lets the change run until it blocks at the gate, while the test goes on.
  runDetached(player.changeChannel(+1));
  settle();
  engine().fail(QStringLiteral("HTTP error 404 Not Found"));  // the old stream
  // Six seconds is longer than the 5 s no-picture fallback, so any watchdog left from channel 1
  // would have acted by now.
  advance(6s);
  EXPECT_FALSE(playback->softDecode());
  EXPECT_EQ(engine().openedUrls(), QStringList({QStringLiteral("http://cdn.test/ch/1.ts")}));
  engine().propertyGate.open();
  settle();
  EXPECT_EQ(engine().lastUrl(), QStringLiteral("http://cdn.test/ch/2.ts"));
}

// The catch-up opens 500 ms after the live start, which is too early for the channel to be
// remembered. Three seconds of the catch-up then leave the history empty, so it is not stored
// under the live channel either.
TEST_F(PlayerFaultsTest, ACatchUpSoonAfterTheStartIsNotRememberedAsTheLiveChannel) {
  PlayerCore& player = startPlayer(argsFor(channel(1)));
  advance(500ms);
  runTask(player.openCatchUp(QStringLiteral("http://cdn.test/timeshift/1.ts"),
                             QStringLiteral("Show (Catch-up)")));
  advance(3s);
  EXPECT_TRUE(storage_->library().getHistory().isEmpty());
}

// Closing without minify at 5 s saves 5000 through the session, by the rule the mini player uses
// on close. Afterwards the session returns to idle.
TEST_F(PlayerFaultsTest, ClosingWithoutMinimisingSavesByTheSameRuleAsTheMiniPlayer) {
  PlayerCore& player = startPlayer(argsFor(movie(1)));
  engine().showPicture();
  engine().setDuration(3'600'000);
  engine().setPosition(5000);  // 2 to 20 s in
  Q_UNUSED(player);
  core.reset();  // the route goes while the mode is full screen
  // The save runs after the core is gone, so the test waits for it.
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return closedEntry(storage_->library().getHistory(), movie(1).id).has_value(); }));
  const std::optional<WatchProgress> saved =
      closedEntry(storage_->library().getHistory(), movie(1).id);
  EXPECT_EQ(saved->positionMs, 5000);
  EXPECT_TRUE(testkit::spinUntil([&] { return playback->mode() == PlaybackMode::idle; }));
}

}  // namespace
