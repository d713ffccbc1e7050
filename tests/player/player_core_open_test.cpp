/*
 * Tests how PlayerCore opens an item: its candidate queue (direct .ts then .m3u8, plus relay
 * entries while a backend session is held), resume points, error filtering, and the live watchdog.
 * Without a picture, the watchdog walks the queue, retries once with software decoding, then fails
 * and marks the stream dead. Several tests check that a newer open from a channel change wins over
 * work an older open still has in flight: gated property writes or opens, a held fallback, or a
 * slow guide reply. The FakeMediaEngine's propertyGate and openGate pause an open at a known step
 * so the test can act meanwhile.
 */
#include "player/player_core.h"

#include <gtest/gtest.h>

#include "catalog/dead_streams.h"
#include "storage/profile_store.h"
#include "storage/settings_store.h"
#include "data/catalog/catalog_repository_fixture.h"
#include "data/player/player_native.h"
#include "player_core_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using testkit::runTask;

namespace {

using PlayerOpenTest = PlayerCoreTest;

// Turns UTF-8 literals into a QStringList for comparison with queues and opened URLs.
QStringList urls(std::initializer_list<const char*> items) {
  QStringList out;
  for (const char* i : items) out << QString::fromUtf8(i);
  return out;
}

// Channel 1's queue is its .ts URL then a .m3u8 variant. The first is opened playing, with no
// start position, with a Referer made of scheme, host and "/", and with the live network timeout
// of 15.
TEST_F(PlayerOpenTest, OpensTheFirstCandidateWithItsHeadersAndSettings) {
  PlayerCore& player = startPlayer(argsFor(channel(1)));
  EXPECT_EQ(player.playQueue(), urls({"http://cdn.test/ch/1.ts", "http://cdn.test/ch/1.m3u8"}));
  ASSERT_EQ(engine().opens.size(), 1);
  const FakeMediaEngine::Open& open = engine().opens.first();
  EXPECT_EQ(open.url, "http://cdn.test/ch/1.ts");
  EXPECT_TRUE(open.play);
  EXPECT_EQ(open.startMs, std::nullopt);
  EXPECT_TRUE(
      open.headers.contains({QStringLiteral("Referer"), QStringLiteral("http://cdn.test/")}));
  EXPECT_EQ(engine().property("network-timeout"), "15");  // live settings
  EXPECT_FALSE(player.opening());
  EXPECT_EQ(storage_->settings().getSetting<QString>(QStringLiteral("player_aspect_mode")),
            QStringLiteral("fit"));
}

// With an access token and device info set, the queue grows to four. Entries 2 and 3 go through
// the relay's /proxy/stream.
TEST_F(PlayerOpenTest, TheRelayFollowsTheCandidatesWhileASessionIsHeld) {
  backend->setAccessToken(QStringLiteral("token"));
  backend->setDeviceInfo(QStringLiteral("device-1"), QStringLiteral("Test PC"));
  PlayerCore& player = startPlayer(argsFor(channel(1)));
  ASSERT_EQ(player.playQueue().size(), 4);
  EXPECT_TRUE(player.playQueue().at(2).contains(QStringLiteral("/proxy/stream")));
  EXPECT_TRUE(player.playQueue().at(3).contains(QStringLiteral("/proxy/stream")));
}

// Resume rule by example: movie 1 at 3000 ms opens with no start, because 3 s is not above the
// threshold. Movie 2 at 3001 ms opens at 3001. Channel 3 at 60 s opens with no start, because live
// items do not resume.
TEST_F(PlayerOpenTest, ResumePointsAboveThreeSecondsOfOnDemandItemsOnly) {
  struct Case {
    MediaItem item;
    qint64 start;
    std::optional<qint64> opened;
  };
  const Case cases[] = {
      {movie(1), 3000, std::nullopt}, {movie(2), 3001, 3001}, {channel(3), 60'000, std::nullopt}};
  for (const Case& c : cases) {
    startPlayer(argsFor(c.item, c.start));
    EXPECT_EQ(engine().opens.last().startMs, c.opened) << c.item.id.toStdString();
    core.reset();
    settle();
  }
}

// The first 404 moves from ch/1.ts to ch/1.m3u8. A second 404 one second later falls inside the 5
// s window and opens nothing more.
TEST_F(PlayerOpenTest, TwoFallbackErrorsWithinFiveSecondsMakeOneFallback) {
  PlayerCore& player = startPlayer(argsFor(channel(1)));
  engine().fail(QStringLiteral("HTTP error 404 Not Found"));
  EXPECT_EQ(engine().openedUrls(), urls({"http://cdn.test/ch/1.ts", "http://cdn.test/ch/1.m3u8"}));
  advance(1s);
  engine().fail(QStringLiteral("HTTP error 404 Not Found"));
  // Texts that never matter.
  for (const char* text : {"Cannot seek in this stream: not seekable", "Seek position out of range",
                           "Option reconnect: Error setting option", "Could not open codec.",
                           "   "}) {
    engine().fail(QString::fromUtf8(text));
  }
  EXPECT_EQ(engine().opens.size(), 2);
  EXPECT_EQ(player.errorText(), std::nullopt);

  // Any other text before the first picture goes to the error panel in the viewer's words (the
  // key, with this test's empty table), with the stream's scheme and host as its only facts: no
  // engine sentence, no secret.
  engine().fail(QStringLiteral("Connection refused by http://u:pw@cdn.test/live/u/pw/1.ts"));
  // The key shows here because this test's text table is empty.
  EXPECT_EQ(player.errorText(), QStringLiteral("error_connection"));
  EXPECT_TRUE(player.errorFacts().contains(QStringLiteral("http://cdn.test")))
      << player.errorFacts().toStdString();
  EXPECT_FALSE(player.errorFacts().contains(QStringLiteral("pw")));
  // After the first picture nothing is shown any more.
  engine().showPicture();
  engine().fail(QStringLiteral("Broken frame"));
  EXPECT_EQ(player.errorText(), std::nullopt);
}

// With hardware decoding on, 4999 ms without a picture still leaves one open, and 1 ms more falls
// back to ch/1.m3u8. Five seconds later that last entry is reopened with hwdec "no" and still no
// error is shown. Five more seconds bring stream_start_failed, no fourth open, and a dead mark.
TEST_F(PlayerOpenTest, ALiveStreamWithoutPictureWalksTheQueueThenSoftwareThenFails) {
  PlayerCore& player = startPlayer(argsFor(channel(1)));
  runTask(scope_->hwDecode().setEnabled(true));
  advance(4999ms);
  EXPECT_EQ(engine().opens.size(), 1);
  advance(1ms);
  EXPECT_EQ(engine().lastUrl(), "http://cdn.test/ch/1.m3u8");
  EXPECT_FALSE(playback->softDecode());

  advance(5s);
  ASSERT_EQ(engine().opens.size(), 3);
  EXPECT_EQ(engine().lastUrl(), "http://cdn.test/ch/1.m3u8");
  EXPECT_TRUE(playback->softDecode());
  EXPECT_EQ(engine().property("hwdec"), "no");
  EXPECT_EQ(player.errorText(), std::nullopt);

  advance(5s);
  EXPECT_EQ(player.errorText(), QStringLiteral("stream_start_failed"));
  EXPECT_EQ(engine().opens.size(), 3);
  // The dead mark is written asynchronously, hence the wait.
  ASSERT_TRUE(testkit::spinUntil([&] {
    return scope_->deadStreams()
        .state()
        .contains(deadStreamKey(QString(), channel(1)));
  }));
}

// Movie 1 is marked dead before it opens. A first picture of 1440×1080 gives aspect 1440/1080 =
// 4/3 and ends the watch, so 30 s pass with one open. The dead mark is then cleared.
TEST_F(PlayerOpenTest, TheFirstPictureEndsTheWatchAndMarksTheStreamAlive) {
  runTask(scope_->deadStreams().markDead(movie(1)));
  PlayerCore& player = startPlayer(argsFor(movie(1)));
  engine().showPicture(1440, 1080);
  EXPECT_TRUE(player.videoReady());
  EXPECT_DOUBLE_EQ(*player.videoAspect(), 4.0 / 3.0);
  advance(30s);
  EXPECT_EQ(engine().opens.size(), 1);
  EXPECT_TRUE(testkit::spinUntil(
      [&] { return scope_->deadStreams().state().isEmpty(); }));
}

// After minify, the session already plays movie 1. A new player for it opens nothing, is video
// ready at once, starts no watchdog for 30 s, and asks for no guide.
TEST_F(PlayerOpenTest, TheSessionsOwnItemOpensNothingAndIsNotWatched) {
  const QList<MediaItem> list = {movie(1), movie(2)};
  startPlayer(playlistArgs(list, 0), nullptr);
  engine().showPicture();
  runTask(core->minify());
  core.reset();
  settle();
  ASSERT_EQ(playback->mode(), PlaybackMode::mini);
  // Open count after the first player, used to check the second adds none.
  const int opened = int(engine().opens.size());

  // Expanding: a new player for the same item, with a route resume point that belongs to it.
  PlayerArgs again = playlistArgs(list, 0);
  again.startPositionMs = 50'000;
  PlayerCore& player = startPlayer(again);
  EXPECT_EQ(engine().opens.size(), opened);
  EXPECT_TRUE(player.videoReady());
  EXPECT_FALSE(player.opening());
  advance(30s);
  EXPECT_EQ(engine().opens.size(), opened);
  EXPECT_TRUE(player.shortEpg().isEmpty());

  // The route's resume point belongs to the item as it was handed over: a retry starts over.
  runTask(player.open());
  EXPECT_EQ(engine().opens.last().startMs, std::nullopt);
  runTask(player.changeChannel(+1));
  EXPECT_EQ(engine().lastUrl(), "http://cdn.test/film/2.mp4");
  EXPECT_EQ(engine().opens.last().startMs, std::nullopt);
}

// The first movie's open waits at propertyGate when the channel changes. Only film/2.mp4 ever
// reaches the engine, and it opens without the first movie's 50 s start.
TEST_F(PlayerOpenTest, AChannelChangeDuringAnOpenLeavesOnlyTheNewerOpen) {
  // The route asked the first movie to resume; its open has not got that far yet.
  const QList<MediaItem> list = {movie(1), movie(2)};
  PlayerArgs args = playlistArgs(list, 0);
  args.startPositionMs = 50'000;
  prepareEngine = [](FakeMediaEngine& e) { e.propertyGate.close(); };
  PlayerCore& player = startPlayer(args);
  // Confirms the first open is parked at its property step before the change begins.
  ASSERT_TRUE(engine().propertyGate.hasWaiters());
  QCoro::Task<bool> changing = player.changeChannel(+1);
  engine().propertyGate.open();
  EXPECT_TRUE(runTask(std::move(changing)));
  // Gives any work left from the first open a chance to run before the checks.
  testkit::spin(50);
  EXPECT_EQ(engine().openedUrls(), urls({"http://cdn.test/film/2.mp4"}));
  // The other movie starts from its beginning, not at the first one's point.
  EXPECT_EQ(engine().opens.last().startMs, std::nullopt);
  EXPECT_EQ(player.media().id, movie(2).id);
  EXPECT_FALSE(player.opening());
}

// The engine reports playing, openGate holds opens, and every "/ch/1." URL fails to open. Channel
// 1's open is replaced while it waits. When the gate opens, its failure must set no error and must
// not change the current URL.
TEST_F(PlayerOpenTest, ALateFailureOfAReplacedOpenLeavesTheNewerOneAlone) {
  const QList<MediaItem> list = {channel(1), channel(2)};
  prepareEngine = [](FakeMediaEngine& e) {
    e.setPlayingState(true);  // still playing what it had: no playing change clears the panel
    e.openGate.close();
    e.failOpen = [](const QString& url) { return url.contains(QStringLiteral("/ch/1.")); };
  };
  PlayerCore& player = startPlayer(playlistArgs(list, 0));
  QCoro::Task<bool> changing = player.changeChannel(+1);
  engine().openGate.open();
  EXPECT_TRUE(runTask(std::move(changing)));
  EXPECT_EQ(engine().openedUrls(), urls({"http://cdn.test/ch/2.ts"}));
  EXPECT_EQ(player.errorText(), std::nullopt);
  EXPECT_FALSE(player.opening());
  EXPECT_EQ(player.currentUrl(), QStringLiteral("http://cdn.test/ch/2.ts"));
}

// A 404 starts a fallback to ch/1.m3u8, which holdOpen parks at openGate. holdOpen is set after
// startPlayer so that the first open is not held.
TEST_F(PlayerOpenTest, AFallbackInFlightNeitherHoldsUpNorOverridesANewerOpen) {
  const QList<MediaItem> list = {channel(1), channel(2)};
  PlayerCore& player = startPlayer(playlistArgs(list, 0));
  engine().holdOpen = [](const QString& url) { return url == u"http://cdn.test/ch/1.m3u8"; };
  engine().openGate.close();
  engine().fail(QStringLiteral("HTTP error 404"));  // the fallback to 1.m3u8 waits
  ASSERT_TRUE(engine().openGate.hasWaiters());

  // The change does not wait for the parked fallback: ch/2.ts opens at once.
  runTask(player.changeChannel(+1));
  EXPECT_EQ(engine().lastUrl(), "http://cdn.test/ch/2.ts");
  // The new channel shows no picture: its own watchdog falls back at once.
  advance(5s);
  EXPECT_EQ(engine().lastUrl(), "http://cdn.test/ch/2.m3u8");

  // The old fallback's open finishes now. It must leave no error and must not take over the
  // current URL.
  engine().openGate.open();  // the old fallback's open ends now
  EXPECT_EQ(player.errorText(), std::nullopt);
  EXPECT_EQ(player.currentUrl(), QStringLiteral("http://cdn.test/ch/2.m3u8"));
  // Only the new channel's watchdog runs: software retry of its last entry 5 s later.
  advance(5s);
  EXPECT_EQ(engine().lastUrl(), "http://cdn.test/ch/2.m3u8");
  EXPECT_TRUE(playback->softDecode());
}


// The route answers login (empty action) and other actions at once, and delays get_short_epg by
// 400 ms. Channel 1 has stream id "1" and is in the cached catalogue, so its open requests the
// guide.
TEST_F(PlayerPanelTest, AGuideArrivingAfterANewerOpenIsDropped) {
  // The panel answers the guide slowly: "Old Show", running until 2100.
  panel.server.route(kPanelApi, [](const testkit::RecordedRequest& r) {
    const QString action = r.queryValue(QStringLiteral("action"));
    if (action != u"get_short_epg")
      return ScriptedResponse::json(action.isEmpty() ? kLoginOk : QByteArray("[]"));
    ScriptedResponse slow = ScriptedResponse::json(
        R"({"epg_listings":[{"title":"T2xkIFNob3c=","start_timestamp":"1","stop_timestamp":"4102444800"}]})");
    slow.delayMs = 400;
    return slow;
  });
  MediaItem first = channel(1);
  first.streamId = QStringLiteral("1");
  const QList<MediaItem> list = {first, channel(2)};
  holdCatalog(list);
  PlayerCore& player = startPlayer(playlistArgs(list, 0));
  ASSERT_TRUE(
      testkit::spinUntil([&] { return panel.actionHits(QStringLiteral("get_short_epg")) == 1; }));
  runTask(player.changeChannel(+1));  // no stream id: no guide
  // 800 ms is twice the reply's delay, so channel 1's guide has had time to arrive and be dropped.
  testkit::spin(800);
  EXPECT_TRUE(player.shortEpg().isEmpty());

  // The same guide for the channel that is open lands.
  runTask(player.changeChannel(+1));
  ASSERT_TRUE(testkit::spinUntil([&] { return !player.shortEpg().isEmpty(); }));
  EXPECT_EQ(player.shortEpg().first().title, QStringLiteral("Old Show"));
}

// A connected cast event pauses the engine and sets the device the test expects ("TV"). A
// disconnect clears it and resumes playback, and castAvailable stays false throughout.
TEST_F(PlayerOpenTest, CastEventsPauseAndResume) {
  PlayerCore& player = startPlayer(argsFor(channel(1)));
  ASSERT_TRUE(engine().isPlaying());
  Q_EMIT PlayerNative::events().event(
      {{QStringLiteral("type"), QStringLiteral("cast")}, {QStringLiteral("connected"), true}});
  EXPECT_EQ(player.castDevice(), QStringLiteral("TV"));
  EXPECT_FALSE(engine().isPlaying());
  Q_EMIT PlayerNative::events().event(
      {{QStringLiteral("type"), QStringLiteral("cast")}, {QStringLiteral("connected"), false}});
  EXPECT_EQ(player.castDevice(), std::nullopt);
  EXPECT_TRUE(engine().isPlaying());
  EXPECT_FALSE(player.castAvailable());
}

}  // namespace
