/*
 * Tests how PlayerCore resumes on-demand items and saves watch progress. It covers the resume
 * check with its 5 s tolerance and five seek attempts, and which positions are saved or remove the
 * entry. It also covers saves on a timer, on pause and on close, minimising into the mini player,
 * and zapping through playlists with locked items and completion. Tests seed history through
 * history().save with entryOf and read it back from the library store with savedEntry. Saves
 * triggered by pause, the timer or closing complete asynchronously, so those checks wait with
 * spinUntil.
 */
#include "player/player_core.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "player_core_fixture.h"
#include "state/flag_provider.h"
#include "storage/library_store.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using testkit::runTask;

namespace {

using PlayerProgressTest = PlayerCoreTest;

// Builds a history entry for item with the given position and duration; streamUrl and other fields
// keep their defaults.
WatchProgress entryOf(const MediaItem& item, qint64 position, qint64 duration) {
  WatchProgress p;
  p.id = item.id;
  p.type = item.type;
  p.title = item.name;
  p.positionMs = position;
  p.durationMs = duration;
  return p;
}

// Returns the first history entry with a matching id, or nullopt.
std::optional<WatchProgress> savedEntry(const QList<WatchProgress>& history, const QString& id) {
  for (const WatchProgress& p : history)
    if (p.id == id) return p;
  return std::nullopt;
}

// A 10 s resume is taken as started: it is applied at once and shows no banner. At 10001 ms the
// landing is checked: it is within reach, so the resume is applied and the banner shown, but
// videoReady still waits for the picture. The banner is gone after 6 s.
TEST_F(PlayerProgressTest, ResumeAtTenSecondsIsTakenAsStartedAbovePointsAreChecked) {
  PlayerCore& player = startPlayer(argsFor(movie(1), 10'000));
  EXPECT_EQ(engine().opens.last().startMs, 10'000);
  EXPECT_TRUE(player.resumeApplied());
  engine().showPicture();
  EXPECT_TRUE(player.videoReady());
  EXPECT_FALSE(player.resumeBannerVisible());
  core.reset();
  settle();

  // The engine starts at 10001 ms: the check finds it within reach and shows the banner; the
  // picture still counts only when it comes.
  PlayerCore& checked = startPlayer(argsFor(movie(2), 10'001));
  EXPECT_TRUE(checked.resumeApplied());
  EXPECT_TRUE(checked.resumeBannerVisible());
  EXPECT_FALSE(checked.videoReady());
  engine().showPicture();
  EXPECT_TRUE(checked.videoReady());
  advance(6s);
  EXPECT_FALSE(checked.resumeBannerVisible());
}

// Against a 30000 ms target, landing at 26000 (4 s short) is accepted without a seek. Landing at
// 25000 (5 s short) is not: the player seeks to 30000 and holds videoReady until the fake's seek
// lands 300 ms later.
TEST_F(PlayerProgressTest, LandingWithinFiveSecondsCountsFurtherAwayTakesAnotherAttempt) {
  prepareEngine = [](FakeMediaEngine& e) { e.openLandsAt = 26'000; };  // 4 s short
  PlayerCore& near = startPlayer(argsFor(movie(1), 30'000));
  EXPECT_TRUE(near.resumeApplied());
  EXPECT_TRUE(near.resumeBannerVisible());
  EXPECT_FALSE(engine().calls.contains(QStringLiteral("seek 30000")));
  core.reset();
  settle();

  prepareEngine = [](FakeMediaEngine& e) { e.openLandsAt = 25'000; };  // 5 s short
  PlayerCore& far = startPlayer(argsFor(movie(2), 30'000));
  engine().showPicture();
  EXPECT_FALSE(far.resumeApplied());
  EXPECT_TRUE(engine().calls.contains(QStringLiteral("seek 30000")));
  EXPECT_FALSE(far.videoReady());
  advance(300ms);  // the seek landed on the target
  EXPECT_TRUE(far.resumeApplied());
  EXPECT_TRUE(far.videoReady());
}

// Every open and seek lands at 1000 against a 600 s target. The first seek follows the open, and
// each 3 s round adds one, up to five. Then the resume is given up: it counts as applied, the
// banner hides, video is ready, and no sixth seek is sent.
TEST_F(PlayerProgressTest, AfterFiveMissedAttemptsTheResumeIsGivenUpAndSavingResumes) {
  prepareEngine = [](FakeMediaEngine& e) {
    e.openLandsAt = 1000;
    e.seekLandsAt = [](qint64) { return 1000; };
  };
  PlayerCore& player = startPlayer(argsFor(movie(1), 600'000));
  engine().showPicture();
  engine().setDuration(3'600'000);
  EXPECT_EQ(engine().calls.count(QStringLiteral("seek 600000")), 1);
  for (int attempt = 2; attempt <= 5; ++attempt) {
    advance(3s);  // ten checks, all missed
    // Moving to 25 s only shows that a save is refused while the resume is pending. The position
    // goes back to 1000 so the next check still misses.
    engine().setPosition(25'000);
    runTask(player.saveProgress());  // nothing while the resume is pending
    engine().setPosition(1000);
    EXPECT_EQ(engine().calls.count(QStringLiteral("seek 600000")), attempt);
  }
  EXPECT_TRUE(storage_->library().getHistory().isEmpty());
  EXPECT_FALSE(player.videoReady());
  advance(3s);
  engine().setPosition(1000);
  EXPECT_TRUE(player.resumeApplied());
  EXPECT_FALSE(player.resumeBannerVisible());
  EXPECT_TRUE(player.videoReady());
  EXPECT_EQ(engine().calls.count(QStringLiteral("seek 600000")), 5);

  engine().setPosition(25'000);
  runTask(player.saveProgress());
  // Once the resume is given up, saving works again and stores 25000.
  EXPECT_EQ(savedEntry(storage_->library().getHistory(), movie(1).id)->positionMs, 25'000);
}

// Below 20 s, the seeded 5 s entry is left untouched. From 20000 the position is saved. At 92 % of
// the duration the item counts as finished and is removed. With a duration of 0 no share can be
// taken, so 40 s is saved.
TEST_F(PlayerProgressTest, SavesFromTwentySecondsAndRemovesFinishedItems) {
  struct Case {
    const char* name;
    qint64 position;
    qint64 duration;
    bool saved;
  };
  const Case cases[] = {{"19999 ms", 19'999, 100'000, false},
                        {"20000 ms", 20'000, 100'000, true},
                        {"92 %", 92'000, 100'000, false},
                        {"no duration", 40'000, 0, true}};
  PlayerCore& player = startPlayer(argsFor(movie(1)));
  engine().showPicture();
  for (const Case& c : cases) {
    // Reseeded before each case, since the 92 % case removes the entry.
    runTask(history().save(entryOf(movie(1), 5000, 100'000)));
    engine().setDuration(c.duration);
    engine().setPosition(c.position);
    runTask(player.saveProgress());
    const std::optional<WatchProgress> saved =
        savedEntry(storage_->library().getHistory(), movie(1).id);
    if (c.position < 20'000) {
      EXPECT_EQ(saved->positionMs, 5000) << c.name;  // untouched
    } else if (c.saved) {
      ASSERT_TRUE(saved) << c.name;
      EXPECT_EQ(saved->positionMs, c.position) << c.name;
      EXPECT_EQ(saved->durationMs, c.duration) << c.name;
      EXPECT_EQ(saved->streamUrl, QStringLiteral("http://cdn.test/film/1.mp4")) << c.name;
    } else {
      EXPECT_FALSE(saved) << c.name;  // finished: removed
    }
  }
}

// With a backend session, playback ends up on a /proxy/stream address. The saved streamUrl is
// still the item's direct film URL, not the relay address with its token.
TEST_F(PlayerProgressTest, TheRelayAddressNeverReachesTheHistory) {
  backend->setAccessToken(QStringLiteral("secret-token"));
  backend->setDeviceInfo(QStringLiteral("device-1"), QStringLiteral("Test PC"));
  PlayerCore& player = startPlayer(argsFor(movie(1)));
  // Both direct candidates fail; the relay plays.
  engine().fail(QStringLiteral("HTTP error 404"));
  ASSERT_TRUE(player.currentUrl()->contains(QStringLiteral("/proxy/stream")));
  engine().showPicture();
  engine().setPosition(30'000);
  runTask(player.saveProgress());
  const QString saved =
      savedEntry(storage_->library().getHistory(), movie(1).id)->streamUrl.value_or(QString());
  EXPECT_EQ(saved, QStringLiteral("http://cdn.test/film/1.mp4"));
}

// The 12 s timer saves 30 s. Pausing at 45 s then overwrites it with 45000.
TEST_F(PlayerProgressTest, PauseAndTheTwelveSecondTimerSave) {
  startPlayer(argsFor(movie(1)));
  engine().showPicture();
  engine().setPosition(30'000);
  advance(12s);
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return savedEntry(storage_->library().getHistory(), movie(1).id).has_value(); }));
  engine().setPosition(45'000);
  runTask(engine().pause());
  ASSERT_TRUE(testkit::spinUntil([&] {
    return savedEntry(storage_->library().getHistory(), movie(1).id)->positionMs == 45'000;
  }));
}

// The seeded entry is at 5 s. Closing at 93 % removes it. At 1.9 s, below 2 s, nothing is written
// and 5000 stays. At 15 s and 40 s the position is saved as it is.
TEST_F(PlayerProgressTest, ClosingSavesOnceByTheClosingRule) {
  struct Case {
    const char* name;
    qint64 position;
    std::optional<qint64> left;  // position of the entry afterwards
  };
  // 93 %: removed, not written back by the session; 15 s and 1.9 s: what closing the mini player
  // would save is saved when the full-screen player closes too (from 2 s on).
  const Case cases[] = {{"93 %", 93'000, std::nullopt},
                        {"1.9 s", 1'900, 5000},
                        {"15 s", 15'000, 15'000},
                        {"40 s", 40'000, 40'000}};
  for (const Case& c : cases) {
    runTask(history().save(entryOf(movie(1), 5000, 100'000)));
    startPlayer(argsFor(movie(1)));
    engine().showPicture();
    engine().setDuration(100'000);
    engine().setPosition(c.position);
    // The QPointer turns null once the session has stopped and released the engine, so history is
    // read only after that.
    QPointer<FakeMediaEngine> used = &engine();
    core.reset();  // the route goes without minimising: the session stops
    ASSERT_TRUE(testkit::spinUntil([&] { return used.isNull(); })) << c.name;
    // Lets any write queued after the engine's release finish.
    testkit::spin(100);
    const std::optional<WatchProgress> entry =
        savedEntry(storage_->library().getHistory(), movie(1).id);
    EXPECT_EQ(entry ? std::optional<qint64>(entry->positionMs) : std::nullopt, c.left) << c.name;
    EXPECT_EQ(playback->mode(), PlaybackMode::idle) << c.name;
  }
}

// minify emits minimised once, switches the session to mini, and stores 40 s as its start
// position. Destroying the core afterwards keeps mini mode and the same engine.
TEST_F(PlayerProgressTest, MinimisingKeepsTheSessionInTheMiniPlayer) {
  PlayerCore& player = startPlayer(argsFor(movie(1)));
  engine().showPicture();
  engine().setPosition(40'000);
  QSignalSpy minimised(&player, &PlayerCore::minimised);
  runTask(player.minify());
  EXPECT_EQ(minimised.count(), 1);
  EXPECT_EQ(playback->mode(), PlaybackMode::mini);
  EXPECT_EQ(playback->state().args->startPositionMs, 40'000);
  MediaEngine* held = playback->player();
  core.reset();
  testkit::spin(50);
  EXPECT_EQ(playback->mode(), PlaybackMode::mini);
  EXPECT_EQ(playback->player(), held);
}

// With five channels, +1 from index 4 wraps to 0. With channels 2 and 3 (indexes 1 and 2) locked,
// +1 from 0 skips both and lands on index 3. The title changes in both the player and the session.
TEST_F(PlayerProgressTest, ZappingWrapsAroundAndSkipsLockedChannels) {
  const QList<MediaItem> list = {channel(1), channel(2), channel(3), channel(4), channel(5)};
  PlayerCore& player = startPlayer(playlistArgs(list, 4));
  QSignalSpy zapped(&player, &PlayerCore::channelChanged);
  runTask(player.changeChannel(+1));
  EXPECT_EQ(player.playlistIndex(), 0);
  EXPECT_EQ(engine().lastUrl(), "http://cdn.test/ch/1.ts");

  runTask(scope_->lockedChannels().setIds({channel(2).id, channel(3).id}));
  runTask(player.changeChannel(+1));
  EXPECT_EQ(player.playlistIndex(), 3);
  EXPECT_EQ(player.title(), channel(4).name);
  EXPECT_EQ(playback->state().title, channel(4).name);
  EXPECT_EQ(zapped.count(), 2);

  // The session's unlock lets locked channels through.
  scope_->parentalUnlocked().set(true);
  // With the unlock set, -1 from index 3 stops at locked index 2.
  runTask(player.changeChannel(-1));
  EXPECT_EQ(player.playlistIndex(), 2);
}

// A live channel is remembered only from 1.8 s. Leaving channel 1 at 1799 ms stores nothing, and
// channel 2 at 1799 ms still nothing. One more ms stores channel 2 alone, at position 0.
TEST_F(PlayerProgressTest, ALiveChannelLeftWithinTheFirstMomentsIsNotRemembered) {
  const QList<MediaItem> list = {channel(1), channel(2)};
  PlayerCore& player = startPlayer(playlistArgs(list, 0));
  advance(1799ms);
  runTask(player.changeChannel(+1));
  advance(1799ms);
  testkit::spin(50);
  EXPECT_TRUE(storage_->library().getHistory().isEmpty());
  advance(1ms);
  ASSERT_TRUE(testkit::spinUntil([&] { return !storage_->library().getHistory().isEmpty(); }));
  EXPECT_EQ(storage_->library().getHistory().size(), 1);
  EXPECT_EQ(storage_->library().getHistory().first().id, channel(2).id);
  EXPECT_EQ(storage_->library().getHistory().first().positionMs, 0);
}

// Movie 2's 70 s entry is resumed on the change. Movie 3 at 96 % counts as watched and opens from
// the start.
TEST_F(PlayerProgressTest, AChannelChangeResumesAnUnfinishedHistoryEntry) {
  runTask(history().save(entryOf(movie(2), 70'000, 100'000)));
  runTask(history().save(entryOf(movie(3), 96'000, 100'000)));
  const QList<MediaItem> list = {movie(1), movie(2), movie(3)};
  PlayerCore& player = startPlayer(playlistArgs(list, 0));
  runTask(player.changeChannel(+1));
  EXPECT_EQ(engine().opens.last().startMs, 70'000);
  runTask(player.changeChannel(+1));
  EXPECT_EQ(engine().opens.last().startMs, std::nullopt);  // watched to the end: from the start
}

// Finishing episode 1 opens episode 2. With episode 3 locked, the next finish ends the list: it
// sends playback_finished, stays at index 1, makes no third open, and does not wrap to episode 1.
TEST_F(PlayerProgressTest, CompletionPlaysTheNextEpisodeButNeverWrapsPastLockedOnes) {
  const QList<MediaItem> episodes = {episode(1), episode(2), episode(3)};
  PlayerCore& player = startPlayer(playlistArgs(episodes, 0));
  QSignalSpy notices(&player, &PlayerCore::notice);
  engine().finish();
  ASSERT_TRUE(testkit::spinUntil([&] { return player.playlistIndex() == 1; }));
  EXPECT_EQ(engine().lastUrl(), "http://cdn.test/ep/2.mkv");

  // The last one that is left is locked: the list ends, nothing starts over.
  runTask(scope_->lockedChannels().setIds({episode(3).id}));
  engine().finish();
  ASSERT_TRUE(testkit::spinUntil([&] { return notices.count() == 1; }));
  EXPECT_EQ(notices.first().first().toString(), QStringLiteral("playback_finished"));
  EXPECT_EQ(player.playlistIndex(), 1);
  EXPECT_EQ(engine().opens.size(), 2);

  // Live channels do not complete.
  core.reset();
  settle();
  PlayerCore& live = startPlayer(argsFor(channel(1)));
  QSignalSpy liveNotices(&live, &PlayerCore::notice);
  engine().finish();
  testkit::spin(50);
  EXPECT_EQ(liveNotices.count(), 0);
}

// A 15-minute sleep timer sets a deadline when the player starts. Hiding the app pauses playback.
TEST_F(PlayerProgressTest, LeavingTheForegroundPausesAndTheSleepTimerPausesToo) {
  runTask(scope_->sleepTimer().setMinutes(15));
  PlayerCore& player = startPlayer(argsFor(channel(1)));
  ASSERT_TRUE(player.sleepDeadline().has_value());
  lifecycle.report(AppLifecycleState::hidden);
  EXPECT_FALSE(engine().isPlaying());
  lifecycle.report(AppLifecycleState::resumed);
  // Playback is restarted directly so that the sleep timer's own pause can be seen. After 15
  // minutes the timer pauses, clears its deadline and sends sleep_timer_done once.
  runTask(engine().play());

  QSignalSpy notices(&player, &PlayerCore::notice);
  advance(15min);
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_FALSE(player.sleepDeadline().has_value());
  ASSERT_EQ(notices.count(), 1);
  EXPECT_EQ(notices.first().first().toString(), QStringLiteral("sleep_timer_done"));
}

}  // namespace
