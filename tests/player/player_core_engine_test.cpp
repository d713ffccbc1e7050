#include "player/player_core.h"

#include <gtest/gtest.h>

#include "catalog/dead_streams.h"
#include "engine/mpv_engine.h"
#include "engine/media_fixture.h"
#include "player_core_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using testkit::runTask;
using testkit::spinUntil;

namespace {

// The player's core on real libmpv with real timers, playing clips from a loopback server.
class PlayerOnEngineTest : public PlayerCoreTest {
 protected:
  void SetUp() override {
    PlayerCoreTest::SetUp();
    ASSERT_FALSE(clipPath({}).isEmpty()) << "ffmpeg could not make the test clip";
    realEngines = true;
  }
  PlayerCore& play(PlayerArgs args) { return startPlayer(std::move(args), &Clock::system()); }
  MediaItem served(const QString& id, ContentType type, const QString& path) {
    return mediaItem(id, type, server.url(path).toString());
  }

  testkit::LoopbackServer server;
};

TEST_F(PlayerOnEngineTest, AMissingStreamFallsThroughToItsHlsTwin) {
  server.route("/live/viewer/pw/7.ts", testkit::ScriptedResponse::text(404, "gone"));
  server.route("/live/viewer/pw/7.m3u8", hlsResponse("seg-7.ts"));
  server.route("/live/viewer/pw/seg-7.ts", tsResponse(clipBytes({.seconds = 4, .color = "green"})));
  PlayerCore& player = play(argsFor(
      served(QStringLiteral("live_7"), ContentType::live, QStringLiteral("/live/viewer/pw/7.ts"))));
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, 20s))
      << player.errorText().value_or(QString()).toStdString();
  EXPECT_TRUE(player.currentUrl()->endsWith(QStringLiteral("/live/viewer/pw/7.m3u8")));
  EXPECT_EQ(player.errorText(), std::nullopt);
  EXPECT_EQ(server.hits("/live/viewer/pw/7.ts"), 1);
}

TEST_F(PlayerOnEngineTest, AStreamThatNeverShowsAPictureIsMarkedDead) {
  server.route("/silent", testkit::ScriptedResponse::hang(60'000));
  const MediaItem silent =
      served(QStringLiteral("live_silent"), ContentType::live, QStringLiteral("/silent"));
  PlayerCore& player = play(argsFor(silent));
  ASSERT_EQ(player.playQueue().size(), 1);
  // The watchdog at 5 s retries in software, at 10 s gives up.
  ASSERT_TRUE(spinUntil([&] { return player.errorText().has_value(); }, 20s));
  EXPECT_EQ(player.errorText(), QStringLiteral("stream_start_failed"));
  EXPECT_TRUE(playback->softDecode());
  ASSERT_TRUE(spinUntil([&] {
    return scope_->deadStreams().state().contains(deadStreamKey(QString(), silent));
  }));
}

TEST_F(PlayerOnEngineTest, ARadioChannelPlaysFromItsFirstSound) {
  server.route("/radio", tsResponse(clipBytes({.seconds = 30, .video = false})));
  const MediaItem radio =
      served(QStringLiteral("live_radio"), ContentType::live, QStringLiteral("/radio"));
  PlayerCore& player = play(argsFor(radio));
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, 15s))
      << player.errorText().value_or(QString()).toStdString();
  EXPECT_FALSE(player.loading());
  testkit::spin(6000);  // past the watchdog's limit
  EXPECT_EQ(player.errorText(), std::nullopt);
  EXPECT_FALSE(playback->softDecode());
  EXPECT_TRUE(scope_->deadStreams().state().isEmpty());
}

TEST_F(PlayerOnEngineTest, AnAddressThatNeedsEncodingPlays) {
  server.route("/movies/The%20Film%20%7B2019%7D.ts",
               tsResponse(clipBytes({.seconds = 4, .color = "blue"})));
  const MediaItem film = mediaItem(QStringLiteral("vod_enc"), ContentType::vod,
                                   server.base() + QStringLiteral("/movies/The Film {2019}.ts"));
  PlayerCore& player = play(argsFor(film));
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, 15s))
      << player.errorText().value_or(QString()).toStdString();
  EXPECT_EQ(server.hits("/movies/The%20Film%20%7B2019%7D.ts"), 1);
}

TEST_F(PlayerOnEngineTest, TheSpinnerShowsWhileTheStreamConnects) {
  testkit::ScriptedResponse slow = tsResponse(clipBytes({.seconds = 6, .color = "green"}));
  slow.delayMs = 2000;  // nothing at all for two seconds
  server.route("/slow.ts", slow);
  PlayerCore& player = play(
      argsFor(served(QStringLiteral("live_slow"), ContentType::live, QStringLiteral("/slow.ts"))));
  ASSERT_TRUE(spinUntil([&] { return !player.opening(); }));
  testkit::spin(1200);  // the engine "plays", connected to nothing yet
  EXPECT_TRUE(player.loading());
  EXPECT_FALSE(player.videoReady());
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, 15s));
  EXPECT_FALSE(player.loading());
}

TEST_F(PlayerOnEngineTest, AStreamThatStopsAfterItsFirstPictureIsOpenedAgain) {
  const QByteArray clip = clipBytes({.seconds = 20, .color = "red"});
  testkit::ScriptedResponse cut = tsResponse(clip);
  cut.cutAfter = clip.size() / 10;  // about two seconds, then the connection closes
  // The stream breaks off once; reconnecting within it finds nothing, a new open plays again.
  auto opens = std::make_shared<int>(0);
  server.route("/live/u/p/5.ts", [clip, cut, opens](const testkit::RecordedRequest& request) {
    const QByteArray range = request.header("Range");
    if (!range.isEmpty() && !range.startsWith("bytes=0-"))
      return testkit::ScriptedResponse::text(404, "gone");
    return ++*opens == 1 ? cut : tsResponse(clip);
  });
  server.route("/live/u/p/5.m3u8", testkit::ScriptedResponse::text(404, "gone"));
  PlayerCore& player = play(argsFor(
      served(QStringLiteral("live_5"), ContentType::live, QStringLiteral("/live/u/p/5.ts"))));
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, 15s));
  bool lost = false;
  QObject::connect(&player, &PlayerCore::changed, [&] { lost = lost || player.loading(); });
  // The end is not shown as playing: the player opens the channel again through its rules.
  ASSERT_TRUE(spinUntil([&] { return lost; }, 20s));
  EXPECT_TRUE(spinUntil([&] { return player.videoReady(); }, 30s))
      << player.errorText().value_or(QString()).toStdString();
  EXPECT_GE(server.hits("/live/u/p/5.ts"), 2);
}

TEST_F(PlayerOnEngineTest, AnEngineTakenOverShowsTheRateAndVolumeItPlaysAt) {
  server.route("/film/a.ts", tsResponse(clipBytes({.seconds = 20, .color = "red"})));
  server.route("/film/b.ts", tsResponse(clipBytes({.seconds = 20, .color = "blue"})));
  const MediaItem a =
      served(QStringLiteral("vod_a"), ContentType::vod, QStringLiteral("/film/a.ts"));
  const MediaItem b =
      served(QStringLiteral("vod_b"), ContentType::vod, QStringLiteral("/film/b.ts"));
  PlayerCore& first = play(argsFor(a));
  ASSERT_TRUE(spinUntil([&] { return first.videoReady(); }, 15s));
  runTask(first.setRate(2.0));
  first.setVolume(40);
  runTask(first.minify());
  core.reset();
  settle();
  auto* mpv = static_cast<MpvEngine*>(playback->player());
  const auto engineSays = [&](const char* name) { return mpv->propertyText(name).toDouble(); };

  PlayerCore& again = play(argsFor(a));  // the mini player expands: nothing reopens
  ASSERT_TRUE(spinUntil([&] { return again.videoReady(); }));
  EXPECT_EQ(again.rate(), 2.0);
  EXPECT_EQ(again.volume(), 40);
  EXPECT_TRUE(spinUntil([&] { return engineSays("speed") == 2.0 && engineSays("volume") == 40; }));
  runTask(again.minify());
  core.reset();
  settle();

  PlayerCore& other = play(argsFor(b));  // another item while the mini player shows
  ASSERT_TRUE(spinUntil([&] { return other.videoReady(); }, 15s));
  EXPECT_EQ(other.rate(), 1.0);
  EXPECT_EQ(other.volume(), 100);
  EXPECT_TRUE(spinUntil([&] { return engineSays("speed") == 1.0 && engineSays("volume") == 100; }));
}

TEST_F(PlayerOnEngineTest, AServedMovieResumesWithinTolerance) {
  server.route("/film/long.ts", tsResponse(clipBytes({.seconds = 40, .color = "yellow"})));
  const MediaItem film =
      served(QStringLiteral("vod_long"), ContentType::vod, QStringLiteral("/film/long.ts"));
  PlayerCore& player = play(argsFor(film, 25'000));
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, 20s))
      << player.errorText().value_or(QString()).toStdString();
  EXPECT_TRUE(player.resumeApplied());
  EXPECT_TRUE(player.resumeBannerVisible());
  const qint64 position = player.player()->positionMs();
  EXPECT_GE(position, 25'000 - 5000);
  EXPECT_LT(position, 25'000 + 6000);
}

}  // namespace
