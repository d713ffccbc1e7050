/*
 * Runs PlayerCore end to end on real libmpv engines fed by a LoopbackServer, whose routes script
 * each answer: 404s, hangs, delays, cut-off or held bodies and HLS playlists over generated clips.
 * play() runs on the system clock. startPlayer and playToPicture keep the manual clock, which
 * giveUp advances one live-watchdog period at a time. The tests cover candidate fallbacks,
 * software retries and dead-marking, the loading state, reconnects, resuming, and what the mini
 * player keeps across minimise and expand. They also cover quick list moves and what the player
 * logs. Server hit counts show whether a stream was requested again.
 */
#include "player/player_core.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QThread>

#include <atomic>

#include "catalog/dead_streams.h"
#include "core/utils/background.h"
#include "data/catalog/m3u_parser.h"
#include "engine/media_fixture.h"
#include "engine/mpv_engine.h"
#include "log_capture.h"
#include "player_core_fixture.h"
#include "storage/library_store.h"
#include "run_task.h"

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
    // An empty clip path means the test clip could not be generated, and the failed ASSERT stops
    // the test before anything plays.
    ASSERT_FALSE(clipPath({}).isEmpty()) << "ffmpeg could not make the test clip";
    // This is set after the base SetUp has built the controller, which still works because the
    // engine factory reads the flag only when an engine is requested.
    realEngines = true;
  }
  // The system clock lets the real watchdog timers fire without any call to advance.
  PlayerCore& play(PlayerArgs args) { return startPlayer(std::move(args), &Clock::system()); }
  MediaItem served(const QString& id, ContentType type, const QString& path) {
    return mediaItem(id, type, server.url(path).toString());
  }
  QString at(const QByteArray& path) const {
    return server.url(QString::fromLatin1(path)).toString();
  }
  // The address the engine plays now.
  QString enginePath() const {
    // This reads mpv's own "path" property, so it reports what the engine really opened rather
    // than the player's bookkeeping; it is valid only with real engines.
    return static_cast<MpvEngine*>(playback->player())->propertyText("path");
  }
  // Starts a player on the manual clock and waits for its picture.
  PlayerCore& playToPicture(PlayerArgs args) {
    PlayerCore& player = startPlayer(std::move(args));
    EXPECT_TRUE(spinUntil([&] { return player.videoReady(); }, orvane::testkit::kLongWait))
        << player.errorText().value_or(QString()).toStdString();
    return player;
  }
  // A live channel whose candidates show no picture: the last of them ("/….m3u8") hangs. Each
  // watchdog run moves on: the second candidate, software decoding, the failure.
  void giveUp() {
    // value(1) returns an empty string when the queue has fewer than two candidates, and the
    // assert catches that case.
    const QString second = core->playQueue().value(1);
    ASSERT_FALSE(second.isEmpty());
    // The server counts hits by encoded path, so the candidate's address is reduced to its fully
    // encoded path.
    const QByteArray twin = QUrl(second).path(QUrl::FullyEncoded).toLatin1();
    // If the second candidate has not been requested yet, one watchdog period moves on to it. The
    // next period reopens it in software decoding, which is its second hit, and the last period
    // gives up.
    if (server.hits(twin) == 0) advance(StreamOpener::kLiveWatchdog);
    ASSERT_TRUE(spinUntil([&] { return server.hits(twin) == 1; }, orvane::testkit::kLongWait));
    advance(StreamOpener::kLiveWatchdog);
    ASSERT_TRUE(spinUntil([&] { return server.hits(twin) == 2; }, orvane::testkit::kLongWait));
    advance(StreamOpener::kLiveWatchdog);
  }
  // The viewer minimises: the mini player holds the session.
  void minimise() {
    // minify runs before the screen is dropped, so the session passes to the mini player instead
    // of ending with the screen.
    runTask(core->minify());
    core.reset();
    settle();
    ASSERT_EQ(playback->mode(), PlaybackMode::mini);
  }

  testkit::LoopbackServer server;
};

TEST_F(PlayerOnEngineTest, AMissingStreamFallsThroughToItsHlsTwin) {
  // The .ts address answers 404 so the player must try its .m3u8 twin, which serves one segment of
  // a four-second clip.
  server.route("/live/viewer/pw/7.ts", testkit::ScriptedResponse::text(404, "gone"));
  server.route("/live/viewer/pw/7.m3u8", hlsResponse("seg-7.ts"));
  server.route("/live/viewer/pw/seg-7.ts", tsResponse(clipBytes({.seconds = 4, .color = "green"})));
  PlayerCore& player = play(argsFor(
      served(QStringLiteral("live_7"), ContentType::live, QStringLiteral("/live/viewer/pw/7.ts"))));
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, orvane::testkit::kLongWait))
      << player.errorText().value_or(QString()).toStdString();
  EXPECT_TRUE(player.currentUrl()->endsWith(QStringLiteral("/live/viewer/pw/7.m3u8")));
  EXPECT_EQ(player.errorText(), std::nullopt);
  // A single hit shows that the 404 moves straight to the twin without retrying the .ts.
  EXPECT_EQ(server.hits("/live/viewer/pw/7.ts"), 1);
}

TEST_F(PlayerOnEngineTest, AStreamThatNeverShowsAPictureIsMarkedDead) {
  server.route("/silent", testkit::ScriptedResponse::hang(60'000));
  const MediaItem silent =
      served(QStringLiteral("live_silent"), ContentType::live, QStringLiteral("/silent"));
  PlayerCore& player = play(argsFor(silent));
  // The queue holds only this address, so every later step must come from the watchdog rather than
  // from other candidates.
  ASSERT_EQ(player.playQueue().size(), 1);
  // The watchdog at 5 s retries in software, at 10 s gives up.
  ASSERT_TRUE(spinUntil([&] { return player.errorText().has_value(); }, orvane::testkit::kLongWait));
  EXPECT_EQ(player.errorText(), QStringLiteral("stream_start_failed"));
  // softDecode stays set after the failure, which shows that the software retry took place.
  EXPECT_TRUE(playback->softDecode());
  // Dead-marking can land after the error is shown, so it gets a wait of its own.
  ASSERT_TRUE(spinUntil(
      [&] { return scope_->deadStreams().state().contains(deadStreamKey(QString(), silent)); }));
}

TEST_F(PlayerOnEngineTest, ARadioChannelPlaysFromItsFirstSound) {
  // The clip has no video stream, so videoReady must turn true from sound alone and the watchdog
  // must not count it as a stream without a picture.
  server.route("/radio", tsResponse(clipBytes({.seconds = 30, .video = false})));
  const MediaItem radio =
      served(QStringLiteral("live_radio"), ContentType::live, QStringLiteral("/radio"));
  PlayerCore& player = play(argsFor(radio));
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, orvane::testkit::kLongWait))
      << player.errorText().value_or(QString()).toStdString();
  EXPECT_FALSE(player.loading());
  // This spins real time, because the player runs on the system clock here.
  testkit::spin(6000);  // past the watchdog's limit
  EXPECT_EQ(player.errorText(), std::nullopt);
  EXPECT_FALSE(playback->softDecode());
  EXPECT_TRUE(scope_->deadStreams().state().isEmpty());
}

TEST_F(PlayerOnEngineTest, AnAddressThatNeedsEncodingPlays) {
  // The route is registered in its percent-encoded form, while the item's address has raw spaces
  // and braces, so one hit shows that the player encoded the address before requesting it.
  server.route("/movies/The%20Film%20%7B2019%7D.ts",
               tsResponse(clipBytes({.seconds = 4, .color = "blue"})));
  const MediaItem film = mediaItem(QStringLiteral("vod_enc"), ContentType::vod,
                                   server.base() + QStringLiteral("/movies/The Film {2019}.ts"));
  PlayerCore& player = play(argsFor(film));
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, orvane::testkit::kLongWait))
      << player.errorText().value_or(QString()).toStdString();
  EXPECT_EQ(server.hits("/movies/The%20Film%20%7B2019%7D.ts"), 1);
}

TEST_F(PlayerOnEngineTest, TheSpinnerShowsWhileTheStreamConnects) {
  testkit::ScriptedResponse slow = tsResponse(clipBytes({.seconds = 6, .color = "green"}));
  slow.delayMs = 2000;  // nothing at all for two seconds
  server.route("/slow.ts", slow);
  PlayerCore& player = play(
      argsFor(served(QStringLiteral("live_slow"), ContentType::live, QStringLiteral("/slow.ts"))));
  // Opening ends before any bytes arrive; from then on, loading alone reflects the wait for data.
  ASSERT_TRUE(spinUntil([&] { return !player.opening(); }));
  testkit::spin(1200);  // the engine "plays", connected to nothing yet
  EXPECT_TRUE(player.loading());
  EXPECT_FALSE(player.videoReady());
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, orvane::testkit::kLongWait));
  EXPECT_FALSE(player.loading());
}

TEST_F(PlayerOnEngineTest, AStreamThatStopsAfterItsFirstPictureIsOpenedAgain) {
  const QByteArray clip = clipBytes({.seconds = 20, .color = "red"});
  testkit::ScriptedResponse cut = tsResponse(clip);
  // The body closes after one tenth of the clip's bytes.
  cut.cutAfter = clip.size() / 10;  // about two seconds, then the connection closes
  // The stream breaks off once; reconnecting within it finds nothing, a new open plays again.
  auto opens = std::make_shared<int>(0);
  // A Range request that does not start at byte 0 is answered 404, so the engine cannot resume
  // inside the broken connection. Full requests get the cut clip the first time and the whole clip
  // afterwards.
  server.route("/live/u/p/5.ts", [clip, cut, opens](const testkit::RecordedRequest& request) {
    const QByteArray range = request.header("Range");
    if (!range.isEmpty() && !range.startsWith("bytes=0-"))
      return testkit::ScriptedResponse::text(404, "gone");
    return ++*opens == 1 ? cut : tsResponse(clip);
  });
  // The HLS twin answers 404, so recovery can only come from opening the .ts again.
  server.route("/live/u/p/5.m3u8", testkit::ScriptedResponse::text(404, "gone"));
  PlayerCore& player = play(argsFor(
      served(QStringLiteral("live_5"), ContentType::live, QStringLiteral("/live/u/p/5.ts"))));
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, orvane::testkit::kLongWait));
  bool lost = false;
  // lost turns true at the first change notification seen while the player is loading, meaning the
  // player went back to loading after the cut.
  QObject::connect(&player, &PlayerCore::changed, [&] { lost = lost || player.loading(); });
  // The end is not shown as playing: the player opens the channel again through its rules.
  ASSERT_TRUE(spinUntil([&] { return lost; }, orvane::testkit::kLongWait));
  EXPECT_TRUE(spinUntil([&] { return player.videoReady(); }, 30s))
      << player.errorText().value_or(QString()).toStdString();
  // At least two hits: the cut open and a fresh open of the whole clip.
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
  ASSERT_TRUE(spinUntil([&] { return first.videoReady(); }, orvane::testkit::kLongWait));
  runTask(first.setRate(2.0));
  first.setVolume(40);
  runTask(first.minify());
  core.reset();
  settle();
  // With the screen gone, the controller still holds the same mpv engine, whose real speed and
  // volume are read directly.
  auto* mpv = static_cast<MpvEngine*>(playback->player());
  const auto engineSays = [&](const char* name) { return mpv->propertyText(name).toDouble(); };

  PlayerCore& again = play(argsFor(a));  // the mini player expands: nothing reopens
  ASSERT_TRUE(spinUntil([&] { return again.videoReady(); }));
  // Rate and volume come from the engine taken over, not from a new player's defaults.
  EXPECT_EQ(again.rate(), 2.0);
  EXPECT_EQ(again.volume(), 40);
  EXPECT_TRUE(spinUntil([&] { return engineSays("speed") == 2.0 && engineSays("volume") == 40; }));
  runTask(again.minify());
  core.reset();
  settle();

  PlayerCore& other = play(argsFor(b));  // another item while the mini player shows
  ASSERT_TRUE(spinUntil([&] { return other.videoReady(); }, orvane::testkit::kLongWait));
  // A different item gets a new open with the defaults of rate 1.0 and volume 100, both on the
  // player and on the engine.
  EXPECT_EQ(other.rate(), 1.0);
  EXPECT_EQ(other.volume(), 100);
  EXPECT_TRUE(spinUntil([&] { return engineSays("speed") == 1.0 && engineSays("volume") == 100; }));
}

TEST_F(PlayerOnEngineTest, AServedMovieResumesWithinTolerance) {
  server.route("/film/long.ts", tsResponse(clipBytes({.seconds = 40, .color = "yellow"})));
  const MediaItem film =
      served(QStringLiteral("vod_long"), ContentType::vod, QStringLiteral("/film/long.ts"));
  PlayerCore& player = play(argsFor(film, 25'000));
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, orvane::testkit::kLongWait))
      << player.errorText().value_or(QString()).toStdString();
  EXPECT_TRUE(player.resumeApplied());
  EXPECT_TRUE(player.resumeBannerVisible());
  const qint64 position = player.player()->positionMs();
  // The check accepts any position from 20,000 ms to just under 31,000 ms, rather than exactly the
  // requested 25,000.
  EXPECT_GE(position, 25'000 - 5000);
  EXPECT_LT(position, 25'000 + 6000);
}

// ---- The mini player's engine is kept only for the address it shows

TEST_F(PlayerOnEngineTest, ACatchUpOfTheMiniPlayersChannelPlaysTheProgramme) {
  // The live channel plays and is minimised. The catch-up reuses the same item with another
  // streamUrl and catchUp set, so the kept engine, on the live address, is not taken over for it.
  const QByteArray live = "/live/u/p/7.ts";
  const QByteArray archive = "/timeshift/u/p/60/2024-05-01:20-00/7.ts";
  server.route(live, tsResponse(clipBytes({.seconds = 30, .color = "red"})));
  server.route(archive, tsResponse(clipBytes({.seconds = 30, .color = "blue"})));
  const MediaItem channel =
      served(QStringLiteral("live_7"), ContentType::live, QString::fromLatin1(live));
  playToPicture(argsFor(channel));
  minimise();

  PlayerArgs catchUp = argsFor(channel);
  catchUp.title = QStringLiteral("Evening news");
  catchUp.streamUrl = at(archive);
  catchUp.catchUp = true;
  PlayerCore& programme = playToPicture(catchUp);
  EXPECT_EQ(enginePath(), at(archive));
  // One archive hit: the programme is opened fresh on its own address.
  EXPECT_EQ(server.hits(archive), 1);
  EXPECT_EQ(programme.title(), QStringLiteral("Evening news"));

  // The programme expanded again plays on; the live channel chosen again is the live stream.
  minimise();
  // Expanding with the session's stored args names the archive the engine already plays, so no
  // second request is made.
  PlayerCore& expanded = startPlayer(*playback->state().args);
  EXPECT_TRUE(expanded.videoReady());
  EXPECT_EQ(server.hits(archive), 1);
  minimise();
  playToPicture(argsFor(channel));
  EXPECT_EQ(enginePath(), at(live));
  // The second live hit comes from a new open, because the kept engine was on the archive address.
  EXPECT_EQ(server.hits(live), 2);
}

TEST_F(PlayerOnEngineTest, ACatchUpOpenedInThePlayerStaysWithTheMiniPlayer) {
  const QByteArray archive = "/timeshift/u/p/30/2024-05-01:21-00/3.ts";
  server.route("/live/u/p/3.ts", tsResponse(clipBytes({.seconds = 30, .color = "red"})));
  server.route(archive, tsResponse(clipBytes({.seconds = 30, .color = "blue"})));
  PlayerCore& player = playToPicture(argsFor(
      served(QStringLiteral("live_3"), ContentType::live, QStringLiteral("/live/u/p/3.ts"))));
  runTask(player.openCatchUp(at(archive), QStringLiteral("Late show")));
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, orvane::testkit::kLongWait));
  minimise();
  // The session's stored args now describe the catch-up, not the live channel the screen started
  // on.
  ASSERT_TRUE(playback->state().args->catchUp);

  PlayerCore& expanded = startPlayer(*playback->state().args);
  EXPECT_TRUE(expanded.videoReady());
  EXPECT_EQ(expanded.title(), QStringLiteral("Late show"));
  EXPECT_EQ(enginePath(), at(archive));
  // One archive hit: the expanded screen takes over the engine instead of reopening.
  EXPECT_EQ(server.hits(archive), 1);
}

TEST_F(PlayerOnEngineTest, AFailedChannelChosenAgainIsOpenedAgain) {
  const QByteArray clip = clipBytes({.seconds = 30, .color = "green"});
  auto up = std::make_shared<bool>(false);
  // The route hangs until up is set, then serves the clip; the HLS twin hangs throughout.
  server.route("/live/u/p/8.ts", [clip, up](const testkit::RecordedRequest&) {
    return *up ? tsResponse(clip) : testkit::ScriptedResponse::hang();
  });
  server.route("/live/u/p/8.m3u8", testkit::ScriptedResponse::hang());
  const MediaItem channel =
      served(QStringLiteral("live_8"), ContentType::live, QStringLiteral("/live/u/p/8.ts"));
  PlayerCore& failing = startPlayer(argsFor(channel));
  giveUp();
  ASSERT_EQ(failing.errorText(), QStringLiteral("stream_start_failed"));
  minimise();  // the mini player holds the failed channel

  *up = true;
  const int before = server.hits("/live/u/p/8.ts");
  PlayerCore& again = startPlayer(argsFor(channel));
  // The failed engine is not taken over as it stands: the new screen starts loading, and one new
  // request follows.
  EXPECT_TRUE(again.loading());
  ASSERT_TRUE(spinUntil([&] { return again.videoReady(); }, orvane::testkit::kLongWait))
      << again.errorText().value_or(QString()).toStdString();
  EXPECT_EQ(server.hits("/live/u/p/8.ts"), before + 1);
  EXPECT_EQ(again.errorText(), std::nullopt);
}

TEST_F(PlayerOnEngineTest, TwoM3uProfilesWithTheSameRowNumbersPlayTheirOwnStreams) {
  server.route("/a/news.ts", tsResponse(clipBytes({.seconds = 30, .color = "red"})));
  server.route("/b/music.ts", tsResponse(clipBytes({.seconds = 30, .color = "blue"})));
  const M3uParser parser;
  // Parses a one-entry playlist and takes its first live stream, or a default item if the parse
  // yields none.
  const auto firstRow = [&](const QString& name, const QByteArray& path) {
    return parser.parse(QStringLiteral("#EXTM3U\n#EXTINF:-1,%1\n%2\n").arg(name, at(path)))
        .liveStreams.value(0);
  };
  const MediaItem news = firstRow(QStringLiteral("News"), "/a/news.ts");
  const MediaItem music = firstRow(QStringLiteral("Music"), "/b/music.ts");
  // Because the two items share an id, only their addresses tell them apart when deciding whether
  // the mini player's engine can be kept.
  ASSERT_EQ(news.id, music.id);  // row numbers, not addresses

  playToPicture(argsFor(news));
  minimise();
  PlayerCore& other = playToPicture(argsFor(music));
  EXPECT_EQ(enginePath(), at("/b/music.ts"));
  EXPECT_EQ(server.hits("/b/music.ts"), 1);
  EXPECT_EQ(other.title(), QStringLiteral("Music"));
  // The session's title follows the new item as well as the screen's title.
  EXPECT_EQ(playback->state().title, QStringLiteral("Music"));
}

// The mini player expanded while its stream has not shown its first picture, and once the
// picture came in the mini player: the engine goes on with the open it has, nothing asks the
// panel for the stream again.
TEST_F(PlayerOnEngineTest, ExpandingTheMiniPlayerNeverOpensItsStreamAgain) {
  // Both cases use the same path, so hit counts are taken relative to the count before each case.
  const QByteArray path = "/live/u/p/9.ts";
  const QByteArray clip = clipBytes({.seconds = 30, .color = "red"});
  for (const bool pictureFirst : {false, true}) {
    SCOPED_TRACE(pictureFirst ? "picture came in the mini player" : "before the first picture");
    // The answer's body waits until the test lets it go (30 s at most).
    auto release = std::make_shared<std::atomic<bool>>(false);
    testkit::ScriptedResponse held = tsResponse(clip);
    // The body is cleared and the full length announced, so the headers promise the whole clip
    // while the pieces callback supplies it.
    held.body.clear();
    held.announcedLength = clip.size();
    // The first piece waits in 10 ms steps until release is set, then returns the whole clip, and
    // later indices return empty to end the body. The flag is atomic because the test thread sets
    // it while the callback waits.
    held.pieces = [clip, release](qint64 index) -> QByteArray {
      if (index > 0) return {};
      for (int waited = 0; waited < 30'000 && !release->load(); waited += 10) QThread::msleep(10);
      return clip;
    };
    server.route(path, held);
    server.route("/live/u/p/9.m3u8", testkit::ScriptedResponse::hang());
    const int before = server.hits(path);
    const MediaItem channel =
        served(QStringLiteral("live_9"), ContentType::live, QString::fromLatin1(path));
    PlayerCore& first = startPlayer(argsFor(channel));
    ASSERT_TRUE(spinUntil([&] { return server.hits(path) == before + 1; }, 20s));
    // The engine's open is under way, so minimising happens in the middle of an open.
    ASSERT_TRUE(spinUntil([&] { return playback->streamUnderWay(); }, 20s));
    ASSERT_FALSE(first.videoReady());
    minimise();

    if (pictureFirst) {
      release->store(true);
      ASSERT_TRUE(spinUntil([&] { return playback->pictureShown(); }, 20s));
    }
    PlayerCore& expanded = startPlayer(*playback->state().args);
    // The expanded screen is loading exactly when the picture had not yet arrived.
    EXPECT_EQ(expanded.loading(), !pictureFirst);
    // In the pictureFirst case the flag is already set, so storing it again changes nothing.
    release->store(true);
    ASSERT_TRUE(spinUntil([&] { return expanded.videoReady(); }, 20s))
        << expanded.errorText().value_or(QString()).toStdString();
    // One hit per case: neither expanding path asks for the stream again.
    EXPECT_EQ(server.hits(path), before + 1);
    EXPECT_EQ(enginePath(), at(path));
    EXPECT_TRUE(playback->pictureShown());
    // Ends the session, so the next case starts from nothing.
    core.reset();
    runTask(playback->stop());
    settle();
  }
}

// ---- Moving through a list

TEST_F(PlayerOnEngineTest, TwoQuickNextPressesOnAFilmMoveTwoItems) {
  QList<MediaItem> films;
  for (int n = 1; n <= 3; ++n) {
    const QString path = QStringLiteral("/movie/u/p/%1.ts").arg(n);
    server.route(path.toLatin1(),
                 tsResponse(clipBytes({.seconds = 40, .color = n == 3 ? "blue" : "red"})));
    films << served(QStringLiteral("vod_%1").arg(n), ContentType::vod, path);
  }
  // Far enough in that leaving saves the place, which takes a storage write.
  PlayerArgs args = playlistArgs(films, 0);
  args.startPositionMs = 25'000;
  PlayerCore& player = playToPicture(args);
  ASSERT_TRUE(player.resumeApplied());

  // runDetached starts both moves without awaiting them, so the second press arrives while the
  // first is still saving the place, and the index must still reach 2.
  runDetached(player.changeChannel(+1));
  runDetached(player.changeChannel(+1));
  EXPECT_EQ(player.playlistIndex(), 2);
  EXPECT_EQ(player.media().id, films.at(2).id);
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, orvane::testkit::kLongWait));
  EXPECT_EQ(enginePath(), films.at(2).streamUrl);
  EXPECT_EQ(playback->state().args->item.id, films.at(2).id);
  // The film left behind keeps its place; the one skipped over gets none of it.
  ASSERT_TRUE(spinUntil([&] { return !storage_->library().getHistory().isEmpty(); }));
  // Real time passes so that any late second history write would show up before the entries are
  // counted.
  testkit::spin(200);
  const QList<WatchProgress> history = storage_->library().getHistory();
  // Exactly one entry: film 0, whose place was saved; the skipped film 1 has none.
  ASSERT_EQ(history.size(), 1);
  EXPECT_EQ(history.first().id, films.at(0).id);
  // Film 0 started at 25,000 ms, so a saved place of at least 20,000 ms shows that its real
  // position was kept.
  EXPECT_GE(history.first().positionMs, 20'000);
}

// Episodes resolve their addresses through the panel (an await the films' own addresses do
// not take): two quick presses still move two episodes, and the one skipped over is not opened.
TEST_F(PlayerOnEngineTest, TwoQuickNextPressesOnAnEpisodeMoveTwoEpisodes) {
  // With an Xtream profile active, episodes carry only stream ids, and their addresses are
  // resolved through the panel at the loopback server.
  runTask(storage_->profiles().savePlaylists(
      {xtreamProfile(QStringLiteral("p1"), server.base(), QStringLiteral("u"))}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p1")));
  QList<MediaItem> episodes;
  for (int n = 1; n <= 3; ++n) {
    const QByteArray path = QStringLiteral("/series/u/secret-p1/10%1.ts").arg(n).toLatin1();
    server.route(path, tsResponse(clipBytes({.seconds = 40, .color = n == 3 ? "blue" : "red"})));
    MediaItem episode;
    episode.id = QStringLiteral("ep_10%1").arg(n);
    episode.name = QStringLiteral("Dizi — S1E%1").arg(n);
    episode.type = ContentType::series;
    episode.streamId = QStringLiteral("10%1").arg(n);
    episode.containerExtension = QStringLiteral("ts");
    episodes << episode;
  }
  PlayerCore& player = playToPicture(playlistArgs(episodes, 0));
  ASSERT_EQ(enginePath(), at("/series/u/secret-p1/101.ts"));

  runDetached(player.changeChannel(+1));
  runDetached(player.changeChannel(+1));
  EXPECT_EQ(player.playlistIndex(), 2);
  EXPECT_EQ(player.media().id, episodes.at(2).id);
  ASSERT_TRUE(spinUntil([&] { return player.videoReady(); }, 20s))
      << player.errorText().value_or(QString()).toStdString();
  EXPECT_EQ(enginePath(), at("/series/u/secret-p1/103.ts"));
  // Zero hits for episode 102: the skipped episode's address is never requested.
  EXPECT_EQ(server.hits("/series/u/secret-p1/102.ts"), 0);
  EXPECT_EQ(playback->state().args->item.id, episodes.at(2).id);
}

// ---- What the player logs

TEST_F(PlayerOnEngineTest, AStreamThatFailsLeavesItsOpenFallbacksAndErrorInTheLog) {
  // The player's debug category is switched on for this test, and the guard clears the rules again
  // when the test ends.
  QLoggingCategory::setFilterRules(QStringLiteral("orvane.player.debug=true"));
  const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
  testkit::LogCapture log;
  const QByteArray path = "/live/viewer/s3cret/7.ts";
  server.route(path, testkit::ScriptedResponse::text(404, "gone"));
  server.route("/live/viewer/s3cret/7.m3u8", testkit::ScriptedResponse::hang());
  PlayerCore& player = startPlayer(
      argsFor(served(QStringLiteral("live_7"), ContentType::live, QString::fromLatin1(path))));
  // The engine's 404 moves on to the second candidate at once.
  ASSERT_TRUE(spinUntil([&] { return server.hits("/live/viewer/s3cret/7.m3u8") == 1; }, orvane::testkit::kLongWait));
  giveUp();
  ASSERT_EQ(player.errorText(), QStringLiteral("stream_start_failed"));

  // Only lines from the orvane.player category are checked.
  const QStringList lines = log.lines().filter(QStringLiteral("orvane.player: "));
  const auto has = [&](const QString& text) { return !lines.filter(text).isEmpty(); };
  const QString host = server.base();
  // Each expected phrase is followed by the server's base address, so logged addresses keep their
  // host while the checks below show the user and password are left out.
  EXPECT_TRUE(has(QStringLiteral("open ") + host)) << log.text().toStdString();
  EXPECT_TRUE(has(QStringLiteral("fallback to candidate 2 of 2, ") + host))
      << log.text().toStdString();
  EXPECT_TRUE(has(QStringLiteral("the engine reported: ")));
  EXPECT_TRUE(has(QStringLiteral("in software decoding"))) << log.text().toStdString();
  EXPECT_TRUE(has(QStringLiteral("showing \"stream_start_failed\" for ") + host))
      << log.text().toStdString();
  // The panel's user and password, in the path, never reach the log.
  EXPECT_FALSE(log.text().contains(QStringLiteral("s3cret")));
  EXPECT_FALSE(log.text().contains(QStringLiteral("viewer")));
}

}  // namespace
