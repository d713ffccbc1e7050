/*
 * Exercises StreamOpener on a real player engine against a loopback HTTP server, with its watchdog
 * driven by a manual clock. Each open calls begin(live) for a ticket, then configure(), then
 * play() with that ticket. The tests then check the queue of candidate addresses, the fall-back to
 * software decoding, the final give-up, and the signals firstPicture, gaveUp, lost and
 * pictureArrived. A later begin() makes an earlier ticket stale, playDirect opens one address with
 * no queue, and a picture gate can hold back the first picture until it may count.
 */
#include "player/stream_opener.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "backend/backend_api.h"
#include "engine/media_fixture.h"
#include "engine/mpv_engine.h"
#include "playback_fixture.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using testkit::ScriptedResponse;
using testkit::spinUntil;

namespace {

// The opener alone over the session's real engine (sound off), streams from a loopback server,
// time on the manual clock: the watchdog fires only when a test moves the clock on.
class StreamOpenerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    // The clip is generated by ffmpeg; without it no route could serve video, so the whole fixture
    // stops here.
    ASSERT_FALSE(clipPath({}).isEmpty()) << "ffmpeg could not make the test clip";
    realEngines = true;
    PlayerArgs args;
    args.item = mediaItem(QStringLiteral("live_1"), ContentType::live);
    const PlaybackController::Session session = playback->acquire(args);
    // clock_ is the manual clock, so the opener's watchdog expires only when advance() moves it;
    // the L10n factory gives a default instance.
    opener = std::make_unique<StreamOpener>(StreamOpener::Deps{
        backend, *playback, scope_->bufferProfile(), [] { return L10n(); }, clock_});
    // attach() must come before any begin() or play(), since every open drives this session's
    // player.
    opener->attach(session.player, session.videoController);
  }
  void TearDown() override {
    // The opener is given playback by reference, so it is destroyed before the base fixture tears
    // playback down.
    opener.reset();
    PlaybackTest::TearDown();
  }

  // Gives the full loopback URL for a route, in the form the opener and the engine report back, so
  // expectations compare whole addresses.
  QString at(const QString& path) const { return server.url(path).toString(); }
  void advance(std::chrono::milliseconds by) {
    // settle() after moving the clock lets any watchdog expiry, and the work it queues, run before
    // the test checks state.
    clock_.advance(by);
    settle();
  }
  // Opens `path` as a new open of a live (or on-demand) stream.
  StreamOpener::Ticket open(const QString& path, bool live = true) {
    // play() checks this ticket, so a later begin() would make this open stale.
    const StreamOpener::Ticket ticket = opener->begin(live);
    testkit::runTask(opener->configure());
    testkit::runTask(opener->play(ticket, at(path), std::nullopt));
    return ticket;
  }
  QString enginePath() const {
    // The engine's own path property shows what mpv actually loaded, independent of what the
    // opener reports as currentUrl.
    return static_cast<MpvEngine*>(playback->player())->propertyText("path");
  }

  testkit::LoopbackServer server;
  BackendApi backend;
  std::unique_ptr<StreamOpener> opener;
};

TEST_F(StreamOpenerTest, ACandidateTheEngineCannotOpenGivesWayAndThePictureEndsTheWatch) {
  server.route("/live/u/p/7.ts", ScriptedResponse::text(404, "gone"));
  server.route("/live/u/p/7.m3u8", hlsResponse("seg-7.ts"));
  server.route("/live/u/p/seg-7.ts", tsResponse(clipBytes({.seconds = 30, .color = "green"})));
  QSignalSpy pictures(opener.get(), &StreamOpener::firstPicture);
  QSignalSpy gaveUp(opener.get(), &StreamOpener::gaveUp);
  open(QStringLiteral("/live/u/p/7.ts"));
  // The queue holds the given .ts address first and its .m3u8 twin second, while address() keeps
  // the one the caller asked for.
  EXPECT_EQ(opener->playQueue(), QStringList({at(QStringLiteral("/live/u/p/7.ts")),
                                              at(QStringLiteral("/live/u/p/7.m3u8"))}));
  EXPECT_EQ(opener->address(), at(QStringLiteral("/live/u/p/7.ts")));
  // On timeout, the opener's error text (if any) is printed to explain why no picture came.
  ASSERT_TRUE(spinUntil([&] { return opener->videoReady(); }, orvane::testkit::kLongWait))
      << opener->errorText().value_or(QString()).toStdString();
  EXPECT_EQ(opener->currentUrl(), at(QStringLiteral("/live/u/p/7.m3u8")));
  EXPECT_EQ(enginePath(), at(QStringLiteral("/live/u/p/7.m3u8")));
  EXPECT_FALSE(opener->opening());
  EXPECT_EQ(opener->errorText(), std::nullopt);
  EXPECT_EQ(pictures.count(), 1);

  // The watch has ended: nothing falls back or fails any more.
  advance(30s);
  EXPECT_EQ(opener->currentUrl(), at(QStringLiteral("/live/u/p/7.m3u8")));
  EXPECT_FALSE(playback->softDecode());
  EXPECT_EQ(gaveUp.count(), 0);
  // One hit: the failed .ts candidate is not retried after the watch ends.
  EXPECT_EQ(server.hits("/live/u/p/7.ts"), 1);
}

// Hardware decoding is enabled so the software step has something to switch off. With both
// candidates hanging, each kLiveWatchdog period moves one stage: .ts to .m3u8, then .m3u8 again
// with hwdec set to no, then give up with stream_start_failed.
TEST_F(StreamOpenerTest, WithoutAPictureTheQueueThenSoftwareDecodingThenTheFailure) {
  runTask(scope_->hwDecode().setEnabled(true));
  server.route("/live/u/p/8.ts", ScriptedResponse::hang());
  server.route("/live/u/p/8.m3u8", ScriptedResponse::hang());
  QSignalSpy gaveUp(opener.get(), &StreamOpener::gaveUp);
  open(QStringLiteral("/live/u/p/8.ts"));
  // The clock moves only once the first request has reached the server, so the watchdog period is
  // measured from an open that has really started.
  ASSERT_TRUE(spinUntil([&] { return server.hits("/live/u/p/8.ts") == 1; }));

  advance(StreamOpener::kLiveWatchdog);  // the next candidate
  EXPECT_EQ(opener->currentUrl(), at(QStringLiteral("/live/u/p/8.m3u8")));
  ASSERT_TRUE(spinUntil([&] { return server.hits("/live/u/p/8.m3u8") == 1; }));
  EXPECT_FALSE(playback->softDecode());

  // The last candidate is retried, not the first, so the .m3u8 hit count goes from one to two.
  advance(StreamOpener::kLiveWatchdog);  // the same candidate in software decoding
  EXPECT_TRUE(playback->softDecode());
  ASSERT_TRUE(spinUntil([&] { return server.hits("/live/u/p/8.m3u8") == 2; }));
  EXPECT_EQ(static_cast<MpvEngine*>(playback->player())->propertyText("hwdec"), "no");
  // Still no error: the software retry is a stage of the open, not a failure.
  EXPECT_EQ(opener->errorText(), std::nullopt);
  EXPECT_FALSE(opener->videoReady());

  advance(StreamOpener::kLiveWatchdog);  // given up
  EXPECT_EQ(opener->errorText(), QStringLiteral("stream_start_failed"));
  EXPECT_FALSE(opener->opening());
  EXPECT_EQ(gaveUp.count(), 1);
  // gaveUp fires once and nothing restarts after it; the .ts address stays at one hit.
  advance(30s);
  EXPECT_EQ(gaveUp.count(), 1);
  EXPECT_EQ(server.hits("/live/u/p/8.ts"), 1);
}

// Two begins in a row leave the first ticket no longer current. Playing it afterwards makes no
// request at all, and the engine ends on the later address.
TEST_F(StreamOpenerTest, AnOpenBegunLaterLeavesNothingOfTheEarlierOneRunning) {
  server.route("/a.ts", ScriptedResponse::hang());
  server.route("/a.m3u8", ScriptedResponse::hang());
  server.route("/b.ts", tsResponse(clipBytes({.seconds = 30, .color = "blue"})));
  const StreamOpener::Ticket earlier = opener->begin(true);
  const StreamOpener::Ticket later = opener->begin(true);
  EXPECT_FALSE(opener->current(earlier));
  // The earlier open resolved late: it hands nothing over.
  runTask(opener->play(earlier, at(QStringLiteral("/a.ts")), std::nullopt));
  runTask(opener->play(later, at(QStringLiteral("/b.ts")), std::nullopt));
  ASSERT_TRUE(spinUntil([&] { return opener->videoReady(); }, orvane::testkit::kLongWait));
  advance(30s);
  // A short real-time spin gives any stray request from the earlier open a chance to reach the
  // server before the hit counts are read.
  testkit::spin(200);
  EXPECT_EQ(server.hits("/a.ts"), 0);
  EXPECT_EQ(server.hits("/a.m3u8"), 0);
  EXPECT_EQ(enginePath(), at(QStringLiteral("/b.ts")));
}

// playDirect opens one catch-up address with an empty queue. Its 404 shows only as errorText: no
// .m3u8 candidate is tried, no software-decoding retry happens and no gaveUp signal is sent.
TEST_F(StreamOpenerTest, ACatchUpOpensAloneAndItsFailureIsShown) {
  server.route("/timeshift/u/p/60/7.ts", ScriptedResponse::text(404, "gone"));
  server.route("/timeshift/u/p/60/7.m3u8", hlsResponse("never.ts"));
  QSignalSpy gaveUp(opener.get(), &StreamOpener::gaveUp);
  const StreamOpener::Ticket ticket = opener->begin(true);
  runTask(opener->playDirect(ticket, at(QStringLiteral("/timeshift/u/p/60/7.ts"))));
  EXPECT_TRUE(opener->direct());
  EXPECT_TRUE(opener->playQueue().isEmpty());
  ASSERT_TRUE(spinUntil([&] { return opener->errorText().has_value(); }, orvane::testkit::kLongWait));
  advance(30s);
  EXPECT_EQ(server.hits("/timeshift/u/p/60/7.m3u8"), 0);
  EXPECT_FALSE(playback->softDecode());
  EXPECT_EQ(gaveUp.count(), 0);
}

TEST_F(StreamOpenerTest, OnlyALiveStreamThatEndsAfterItsPictureIsLost) {
  // Played to its end: a reconnect within it finds nothing more.
  const QByteArray clip = clipBytes({.seconds = 2, .color = "red"});
  // Only a request with no Range header, or one starting at byte 0, gets the clip. A resume from
  // later in the file gets a 404, so a reconnect finds nothing more.
  server.route("/short.ts", [clip](const testkit::RecordedRequest& request) {
    const QByteArray range = request.header("Range");
    if (!range.isEmpty() && !range.startsWith("bytes=0-")) return ScriptedResponse::text(404, "");
    return tsResponse(clip);
  });
  struct Case {
    bool live;
    int lost;
  };
  // A live open that reaches its end after showing a picture emits lost once; an on-demand open of
  // the same clip emits none.
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    QSignalSpy lost(opener.get(), &StreamOpener::lost);
    QSignalSpy completed(playback->player(), &MediaEngine::completed);
    open(QStringLiteral("/short.ts"), c.live);
    ASSERT_TRUE(spinUntil([&] { return opener->videoReady(); }, orvane::testkit::kLongWait)) << c.live;
    // completed comes from the engine; settle() then lets the opener react before lost is counted.
    ASSERT_TRUE(spinUntil([&] { return completed.count() > 0; }, orvane::testkit::kLongWait)) << c.live;
    settle();
    EXPECT_EQ(lost.count(), c.lost) << c.live;
  }
}

// With the gate closed, pictureArrived fires but the picture does not count: videoReady stays
// false and firstPicture is not emitted. Opening the gate and calling pictureMayCount() counts it
// at once, inside that call.
TEST_F(StreamOpenerTest, TheFirstPictureCountsOnceTheGateOpens) {
  server.route("/film.ts", tsResponse(clipBytes({.seconds = 30, .color = "yellow"})));
  bool gateOpen = false;
  opener->setPictureGate([&] { return gateOpen; });
  QSignalSpy arrived(opener.get(), &StreamOpener::pictureArrived);
  QSignalSpy pictures(opener.get(), &StreamOpener::firstPicture);
  open(QStringLiteral("/film.ts"), false);
  ASSERT_TRUE(spinUntil([&] { return arrived.count() > 0; }, orvane::testkit::kLongWait));
  EXPECT_FALSE(opener->videoReady());
  EXPECT_EQ(pictures.count(), 0);
  gateOpen = true;
  opener->pictureMayCount();
  EXPECT_TRUE(opener->videoReady());
  EXPECT_EQ(pictures.count(), 1);
}

}  // namespace
