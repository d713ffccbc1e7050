/*
 * Tests PlayerCore's viewer choices on scripted engines and the manual clock. The cases are a
 * catch-up archive opened over a live channel, picking from the zap list, playback rate and aspect
 * mode, and switching a panel film to another container. Each test starts a player through the
 * fixture and drives it with runTask, advance or settle. It then reads the fake engine's recorded
 * opens and calls, or the stored settings. Tests that need a second player reset core and settle
 * first, so the earlier player is gone before the next starts.
 */
#include "player/player_core.h"

#include <gtest/gtest.h>

#include "storage/profile_store.h"
#include "storage/settings_store.h"
#include "data/catalog/catalog_repository_fixture.h"
#include "player_core_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using testkit::runTask;

namespace {

using PlayerChoicesTest = PlayerCoreTest;

// Returns channel(1) through channel(n) in order, or an empty list when n is below 1.
QList<MediaItem> channels(int n) {
  QList<MediaItem> list;
  for (int i = 1; i <= n; ++i) list << channel(i);
  return list;
}

TEST_F(PlayerChoicesTest, ACatchUpOpenIsNotReplacedByTheOldOpensWatchdogOrFallback) {
  PlayerCore& player = startPlayer(argsFor(channel(1)));
  ASSERT_EQ(engine().opens.size(), 1);  // no picture yet: the watchdog runs
  const QString archive = QStringLiteral("http://cdn.test/timeshift/u/p/120/2026-12-15:01-00/1.ts");
  runTask(player.openCatchUp(archive, QStringLiteral("Test Show (Catch-up)")));
  EXPECT_EQ(engine().lastUrl(), archive);
  EXPECT_EQ(player.title(), "Test Show (Catch-up)");
  EXPECT_FALSE(player.opening());

  // Well past the live watchdog and with an open error: nothing replaces the archive and the
  // channel is not marked dead.
  advance(6s);
  // The error arrives after the live watchdog's time has passed, so neither a watchdog run nor an
  // open failure may bring the live channel back.
  engine().fail(QStringLiteral("Failed to open http://cdn.test/timeshift/u/p/120/1.ts"));
  advance(20s);
  EXPECT_EQ(engine().lastUrl(), archive);
  // Two opens: the live channel and the archive; nothing after the archive adds another.
  EXPECT_EQ(engine().opens.size(), 2);
  EXPECT_TRUE(scope_->deadStreams().state().isEmpty());
  EXPECT_TRUE(player.errorText());

  // A failing archive open shows its error instead of the channel's state.
  engine().failOpen = [](const QString& url) { return url.contains(u"timeshift"); };
  runTask(player.openCatchUp(archive, QStringLiteral("Other Show (Catch-up)")));
  ASSERT_TRUE(player.errorText());
  EXPECT_FALSE(player.opening());
}

TEST_F(PlayerChoicesTest, APickLandsOnThePickedEntryWhenTheListDiffersFromTheStartingOne) {
  runTask(scope_->hideDeadStreams().setEnabled(true));
  // The player started on channel 3 of five; channel 3 then dies and is hidden from the list.
  PlayerCore& player = startPlayer(playlistArgs(channels(5), 2));
  runTask(scope_->deadStreams().markDead(channel(3)));
  ASSERT_TRUE(memoSettled());
  QList<MediaItem> shown = player.zapList();
  ASSERT_EQ(shown.size(), 4);
  ASSERT_EQ(shown.at(3).id, "live_5");
  // In the filtered list of four, index 3 is live_5, while in the starting list of five it would
  // be live_4; the pick must follow the list shown.
  EXPECT_TRUE(runTask(player.changeChannelTo(3)));
  EXPECT_EQ(player.media().id, "live_5");
  core.reset();
  settle();

  // Opened without a playlist: the list is the catalogue's channels.
  catalog = CatalogSnapshot();
  catalog->liveStreams = channels(4);
  PlayerCore& single = startPlayer(argsFor(channel(2)));
  EXPECT_TRUE(runTask(single.changeChannelTo(0)));
  EXPECT_EQ(single.media().id, "live_1");
  EXPECT_EQ(engine().lastUrl(), "http://cdn.test/ch/1.ts");
}

TEST_F(PlayerChoicesTest, RateAndAspectChoices) {
  PlayerCore& player = startPlayer(argsFor(movie(1)));
  EXPECT_EQ(player.aspectMode(), PlayerAspectMode::fit);
  runTask(player.setRate(2.0));
  EXPECT_EQ(engine().calls.last(), "rate 2");
  EXPECT_EQ(player.rate(), 2.0);
  player.setAspectMode(PlayerAspectMode::r4_3);
  // The setting is written by a queued call, so settle runs before the stored text is read.
  settle();
  EXPECT_EQ(storage_->settings().setting(settings::playerAspectMode), "4:3");
  core.reset();
  settle();
  // Every player screen starts in fit again.
  EXPECT_EQ(startPlayer(argsFor(movie(1))).aspectMode(), PlayerAspectMode::fit);
}

class PlayerPanelChoicesTest : public PlayerPanelTest {};

TEST_F(PlayerPanelChoicesTest, AnotherContainerReopensTheFilmWhereItPlays) {
  MediaItem film = movie(1, panel.server.base());
  film.streamId = QStringLiteral("77");
  film.containerExtension = QStringLiteral("mp4");
  PlayerCore& player = startPlayer(argsFor(film));
  // Whether the item belongs to a panel profile is found asynchronously, so the test waits for it
  // before choosing a format.
  ASSERT_TRUE(testkit::spinUntil([&] { return player.panelProfile(); }));
  engine().setDuration(7'200'000);
  engine().setPosition(3'723'456);  // 1:02:03.456
  runTask(player.chooseFormat(QStringLiteral("mkv")));
  ASSERT_GE(engine().opens.size(), 2);
  EXPECT_TRUE(engine().lastUrl().endsWith(u"/movie/u/p/77.mkv")) << engine().lastUrl().toStdString();
  // The reopen starts at the position read just before the switch, so the film continues where it
  // was.
  EXPECT_EQ(engine().opens.last().startMs, 3'723'456);
  // The quality choice carries the container with an "fmt:" prefix, while formatOverride holds the
  // bare extension.
  EXPECT_EQ(player.qualityChoice(), "fmt:mkv");
  EXPECT_EQ(player.formatOverride(), "mkv");
}

TEST_F(PlayerChoicesTest, OnlyPanelProfilesOfferOtherContainers) {
  PlayerCore& player = startPlayer(argsFor(movie(1)));
  settle();
  // movie(1) here has no panel server base, so no panel profile is found even after queued calls
  // run.
  EXPECT_FALSE(player.panelProfile());
}

}  // namespace
