/*
 * Runs PlayerCore on real libmpv engines and the system clock, with clips made by ffmpeg and
 * served from a loopback HTTP server, so fallback, the start watchdog and resume are checked end
 * to end. Each test routes paths on the server, builds a media item whose address points at one of
 * them, starts the player and spins the event loop for up to 20 s until the outcome shows.
 */
#include "features/player/providers/player_core.h"

#include <gtest/gtest.h>

#include "core/catalog/dead_streams.h"
#include "features/player/media_fixture.h"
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
    // Every test needs a clip, so the test stops here when ffmpeg could not make one.
    ASSERT_FALSE(clipPath({}).isEmpty()) << "ffmpeg could not make the test clip";
    realEngines = true;
  }
  // Passing the system clock lets the engine's timers run in real time.
  PlayerCore& play(PlayerArgs args) { return startPlayer(std::move(args), &Clock::system()); }
  MediaItem served(const QString& id, ContentType type, const QString& path) {
    return mediaItem(id, type, server.url(path).toString());
  }

  testkit::LoopbackServer server;
};

TEST_F(PlayerOnEngineTest, AMissingStreamFallsThroughToItsHlsTwin) {
  // The .ts answers 404 while an .m3u8 at the same path serves a one-segment playlist. The player
  // must end on the .m3u8, report no error and have asked for the .ts only once.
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
  // Audio only, so no picture ever arrives.
  server.route("/radio", tsResponse(clipBytes({.seconds = 30, .video = false})));
  const MediaItem radio =
      served(QStringLiteral("live_radio"), ContentType::live, QStringLiteral("/radio"));
  PlayerCore& player = play(argsFor(radio));
  ASSERT_EQ(player.playQueue().size(), 1);
  // The watchdog at 5 s retries in software, at 10 s gives up.
  ASSERT_TRUE(spinUntil([&] { return player.errorText().has_value(); }, 20s));
  EXPECT_EQ(player.errorText(), QStringLiteral("stream_start_failed"));
  // Software decoding was switched on by the retry before the player gave up.
  EXPECT_TRUE(playback->softDecode());
  ASSERT_TRUE(spinUntil([&] {
    return scope_->node(deadStreamKeysProvider)
        .controller()
        .state()
        .contains(deadStreamKey(QString(), radio));
  }));
}

TEST_F(PlayerOnEngineTest, AServedMovieResumesWithinTolerance) {
  server.route("/film/long.ts", tsResponse(clipBytes({.seconds = 40, .color = "yellow"})));
  const MediaItem film =
      served(QStringLiteral("vod_long"), ContentType::vod, QStringLiteral("/film/long.ts"));
  // Resume at 25 s. The check allows 20 s up to just under 31 s, since playback runs on after the
  // jump before the position is read.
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
