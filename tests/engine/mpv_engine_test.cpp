/*
 * Runs the real libmpv engine against a loopback server that serves ffmpeg-made clips, checking
 * what reaches the screen, the server and the error signals. Each test builds its engine with
 * quietEngine or engineWithoutSoundDevice, waits on each command with runTask, and then polls with
 * spinUntil, because pictures, positions and errors arrive later through signals and properties. A
 * VideoController reads the drawn frames, so that a test can check the colour at the centre. Where
 * a test makes one, it releases it before dispose. The last test checks how isSideComplaint sorts
 * log lines into those that stop playback and those that do not.
 */
#include "engine/mpv_engine.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include "engine/engine_exception.h"
#include "engine/video_controller.h"
#include "engine/media_fixture.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using testkit::runTask;
using testkit::spinUntil;

namespace {

using MpvEngineTest = RealEngineTest;

// Waits until the engine reports a picture of a known size.
bool waitForPicture(MediaEngine& engine, std::chrono::milliseconds limit = 15s) {
  // Open clears the size, so a width above zero means this stream has drawn a picture.
  return spinUntil([&] { return engine.videoParams().width > 0; }, limit);
}

// Every test opens with these. SendsTheStreamsHeaders checks that the first two arrive unchanged.
const RequestHeaders kHeaders = {{QStringLiteral("User-Agent"), QStringLiteral("Test Agent/1.0")},
                                 {QStringLiteral("Accept"), QStringLiteral("*/*")},
                                 {QStringLiteral("Connection"), QStringLiteral("keep-alive")}};

TEST_F(MpvEngineTest, DrawsTheFirstPictureInSoftwareAndPausesAndResumes) {
  server.route("/clip.ts", tsResponse(clipBytes({.seconds = 6, .color = "red"})));
  std::unique_ptr<MediaEngine> engine = quietEngine();
  auto video = std::make_unique<VideoController>(*engine, true);
  // Offscreen there is no OpenGL context, so frames come through the software path that
  // currentFrame reads.
  ASSERT_FALSE(video->usesOpenGl());  // no OpenGL context offscreen

  const QString clip = url(QStringLiteral("/clip.ts"));
  runTask(engine->open(clip, kHeaders, std::nullopt, true));
  ASSERT_TRUE(waitForPicture(*engine));
  EXPECT_EQ(engine->videoParams().width, 320);
  EXPECT_EQ(engine->videoParams().height, 180);
  // The clip is a plain red 320x180 picture. centreLooksLike accepts a centre pixel within 40 of
  // each channel.
  ASSERT_TRUE(spinUntil([&] { return centreLooksLike(video->currentFrame(), Qt::red); }));
  EXPECT_TRUE(engine->isPlaying());

  // Waiting for more than 300 ms of play gives the pause a moving position to freeze.
  ASSERT_TRUE(spinUntil([&] { return engine->positionMs() > 300; }));
  runTask(engine->pause());
  ASSERT_TRUE(spinUntil([&] { return !engine->isPlaying(); }));
  const qint64 pausedAt = engine->positionMs();
  // After 400 ms paused, the position may move by at most 50 ms.
  testkit::spin(400);
  EXPECT_LE(engine->positionMs() - pausedAt, 50);

  // The engine is paused, so playOrPause must resume, and the position must pass pausedAt by 200
  // ms.
  runTask(engine->playOrPause());
  ASSERT_TRUE(
      spinUntil([&] { return engine->isPlaying() && engine->positionMs() > pausedAt + 200; }));
  // The clip lasts 6 seconds, so the duration must exceed 5000 ms.
  EXPECT_GT(engine->durationMs(), 5000);

  // The VideoController is released before dispose, the order every test here keeps.
  video.reset();
  runTask(engine->dispose());
}

TEST_F(MpvEngineTest, AnAddedSubtitleFileJoinsTheTrackListAndIsInUse) {
  server.route("/clip.ts", tsResponse(clipBytes({.seconds = 6, .color = "blue"})));
  const QString srt = mediaDir().filePath(QStringLiteral("cues.srt"));
  {
    QFile file(srt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A single cue from 0 to 5 seconds, inside the 6-second clip.
    file.write("1\n00:00:00,000 --> 00:00:05,000\nTest line\n\n");
  }
  std::unique_ptr<MediaEngine> engine = quietEngine();
  auto video = std::make_unique<VideoController>(*engine, true);
  runTask(engine->open(url(QStringLiteral("/clip.ts")), kHeaders, std::nullopt, true));
  ASSERT_TRUE(waitForPicture(*engine));
  runTask(engine->addSubtitle(QUrl::fromLocalFile(srt).toString(), QStringLiteral("cues.srt")));
  // The engine assigns the track's id, so the track is found by the title passed to addSubtitle.
  const auto added = [&]() -> std::optional<MediaTrack> {
    for (const MediaTrack& t : engine->tracks().subtitle)
      if (t.title == u"cues.srt") return t;
    return std::nullopt;
  };
  ASSERT_TRUE(spinUntil([&] { return added().has_value(); }));
  // Adding a subtitle also selects it.
  EXPECT_TRUE(spinUntil([&] { return engine->tracks().subtitleInUse == added()->id; }));
  // Only local files: an address is refused.
  EXPECT_THROW(runTask(engine->addSubtitle(url(QStringLiteral("/cues.srt")), QStringLiteral("x"))),
               EngineException);
  video.reset();
  runTask(engine->dispose());
}

TEST_F(MpvEngineTest, SendsTheStreamsHeaders) {
  server.route("/clip.ts", tsResponse(clipBytes({})));
  std::unique_ptr<MediaEngine> engine = quietEngine();
  // Applies the app's native configuration before the open, so the headers pass through it as they
  // do in the app.
  runTask(PlayerSession::configureNative(*engine, true));
  const QString clip = url(QStringLiteral("/clip.ts"));
  const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
  RequestHeaders headers = kHeaders;
  headers += {{QStringLiteral("Referer"), origin + u'/'},
              {QStringLiteral("Origin"), origin},
              // Would split the header list or forge headers: never sent.
              {QStringLiteral("X-Comma"), QStringLiteral("a,b")},
              {QStringLiteral("X-Break"), QStringLiteral("a\r\nX-Forged: 1")}};
  runTask(engine->open(clip, headers, std::nullopt, true));
  ASSERT_TRUE(spinUntil([&] { return server.hits("/clip.ts") > 0; }));
  const testkit::RecordedRequest request = server.requests().first();
  EXPECT_EQ(request.header("User-Agent"), "Test Agent/1.0");
  EXPECT_EQ(request.header("Accept"), "*/*");
  EXPECT_EQ(request.header("Referer"), (origin + u'/').toUtf8());
  EXPECT_EQ(request.header("Origin"), origin.toUtf8());
  // The header with a comma and the one with a line break are dropped whole, and no forged header
  // line appears.
  EXPECT_TRUE(request.header("X-Comma").isEmpty());
  EXPECT_TRUE(request.header("X-Break").isEmpty());
  EXPECT_TRUE(request.header("X-Forged").isEmpty());
  runTask(engine->dispose());
}

TEST_F(MpvEngineTest, PlaysAPlaylistAddressWithBlanksBracesQuotesAndBars) {
  // The written path below with each blank as %20, braces as %7B and %7D, the quotes as %22 and
  // the bar as %7C.
  const QByteArray encoded = "/films/My%20Film%20%7B2%7D%20%22cut%22%7Cx.ts";
  server.route(encoded, tsResponse(clipBytes({.seconds = 4, .color = "green"})));
  std::unique_ptr<MediaEngine> engine = quietEngine();
  const QString written = server.base() + QStringLiteral("/films/My Film {2} \"cut\"|x.ts");
  // engineAddress encodes only those characters and keeps the scheme, host and port as written.
  EXPECT_EQ(MpvEngine::engineAddress(written),
            (server.base() + QString::fromLatin1(encoded)).toUtf8());
  // An address that is well-formed already goes as it is.
  const QString plain = server.base() + QStringLiteral("/live/a%2Fb.ts?token=a%3Db");
  // Existing escapes such as %2F and %3D are not escaped again (no %252F).
  EXPECT_EQ(MpvEngine::engineAddress(plain), plain.toUtf8());
  auto video = std::make_unique<VideoController>(*engine, true);
  runTask(engine->open(written, kHeaders, std::nullopt, true));
  ASSERT_TRUE(waitForPicture(*engine));
  // A single hit on the encoded path shows the engine fetched the address in that form, once.
  EXPECT_EQ(server.hits(encoded), 1);
  video.reset();
  runTask(engine->dispose());
}

TEST_F(MpvEngineTest, ANewStreamsPictureCountsEvenWithTheOldOnesSize) {
  server.route("/a.ts", tsResponse(clipBytes({.seconds = 6, .color = "red"})));
  server.route("/b.ts", tsResponse(clipBytes({.seconds = 6, .color = "blue"})));
  std::unique_ptr<MediaEngine> engine = quietEngine();
  auto video = std::make_unique<VideoController>(*engine, true);
  QSignalSpy pictures(engine.get(), &MediaEngine::videoParamsChanged);
  // Four opens alternate a.ts (red) and b.ts (blue), with zaps 1 and 3 being blue.
  for (int zap = 0; zap < 4; ++zap) {
    const int before = int(pictures.count());
    const bool blue = zap % 2 == 1;
    runTask(engine->open(url(blue ? QStringLiteral("/b.ts") : QStringLiteral("/a.ts")), kHeaders,
                         std::nullopt, true));
    // Right after open returns, the width is 0 even though both clips are 320x180.
    EXPECT_EQ(engine->videoParams().width, 0) << zap;  // nothing of the new stream yet
    // Counting signals rather than reading the width catches the new picture, because its size
    // equals the old one.
    ASSERT_TRUE(spinUntil([&] { return pictures.count() > before; })) << zap;
    EXPECT_EQ(engine->videoParams().width, 320) << zap;
    EXPECT_TRUE(spinUntil([&] {
      return centreLooksLike(video->currentFrame(), blue ? QColor(Qt::blue) : QColor(Qt::red));
    })) << zap;
  }
  video.reset();
  runTask(engine->dispose());
}

TEST_F(MpvEngineTest, ASoundOnlyStreamSaysItStarted) {
  // A clip with a tone and no picture.
  server.route("/radio.ts", tsResponse(clipBytes({.seconds = 6, .video = false})));
  std::unique_ptr<MediaEngine> engine = quietEngine();
  QSignalSpy started(engine.get(), &MediaEngine::audioOnlyStarted);
  runTask(engine->open(url(QStringLiteral("/radio.ts")), kHeaders, std::nullopt, true));
  ASSERT_TRUE(spinUntil([&] { return started.count() > 0; }));
  // Another 300 ms passes and the count is still one: the signal does not repeat for the same
  // stream.
  testkit::spin(300);
  EXPECT_EQ(started.count(), 1);
  EXPECT_EQ(engine->videoParams().width, 0);
  runTask(engine->dispose());
}

TEST_F(MpvEngineTest, AutoGivesTheEngineItsOwnVideoTrackBack) {
  server.route("/two.ts",
               tsResponse(clipBytes({.seconds = 6, .color = "red", .secondColor = "blue"})));
  std::unique_ptr<MediaEngine> engine = quietEngine();
  auto* mpv = static_cast<MpvEngine*>(engine.get());
  auto video = std::make_unique<VideoController>(*engine, true);
  const auto playShows = [&](QColor colour) {
    runTask(engine->open(url(QStringLiteral("/two.ts")), kHeaders, std::nullopt, true));
    return spinUntil([&] { return centreLooksLike(video->currentFrame(), colour); });
  };
  ASSERT_TRUE(playShows(Qt::red));
  ASSERT_EQ(engine->tracks().video.size(), 2);
  runTask(engine->setTrack(TrackKind::video, engine->tracks().video.at(1).id));
  // The second track shows as vid 2 in the engine's own property.
  EXPECT_EQ(mpv->propertyText("vid"), QStringLiteral("2"));
  // Reopening the same address shows blue, so the fixed choice outlived the previous stream.
  ASSERT_TRUE(playShows(Qt::blue));  // the choice holds for what opens next
  runTask(engine->setTrack(TrackKind::video, QStringLiteral("auto")));
  // Choosing auto removes the fixed 2, reports "auto" as in use, and lets the next open show the
  // first, red track again.
  EXPECT_NE(mpv->propertyText("vid"), QStringLiteral("2"));
  EXPECT_EQ(engine->tracks().videoInUse, QStringLiteral("auto"));
  EXPECT_TRUE(playShows(Qt::red));
  video.reset();
  runTask(engine->dispose());
}

TEST_F(MpvEngineTest, KeepsNoResumeFilesOfItsOwn) {
  std::unique_ptr<MediaEngine> engine = quietEngine();
  auto* mpv = static_cast<MpvEngine*>(engine.get());
  // Both resume properties are off from creation on, before any open.
  EXPECT_EQ(mpv->propertyText("resume-playback"), QStringLiteral("no"));
  EXPECT_EQ(mpv->propertyText("save-position-on-quit"), QStringLiteral("no"));
  runTask(engine->dispose());
}

TEST_F(MpvEngineTest, RefusesAddressesOutsideTheNetworkSchemes) {
  std::unique_ptr<MediaEngine> engine = quietEngine();
  const QString local = clipPath({});
  // A file URL, a bare path, data, av, lavfi, edl and memory addresses, and an http address with
  // an empty host.
  const QString refused[] = {QStringLiteral("file://") + local,
                             local,
                             QStringLiteral("data:video/mp2t;base64,AAAA"),
                             QStringLiteral("av://lavfi:testsrc"),
                             QStringLiteral("lavfi://testsrc"),
                             QStringLiteral("edl://%1,0,1").arg(local),
                             QStringLiteral("memory://x"),
                             QStringLiteral("http:///no-host")};
  for (const QString& address : refused) {
    // Each refusal is thrown from open itself, caught through runTask.
    EXPECT_THROW(runTask(engine->open(address, {}, std::nullopt, true)), EngineException)
        << address.toStdString();
  }
  // A host with a zone is refused as the sign-in forms refuse it, with the same text.
  for (const char* zoned : {"http://[fe80::1%25lo]:8080/live/1.ts", "http://[fe80::1%lo]/1.ts"}) {
    try {
      runTask(engine->open(QString::fromLatin1(zoned), {}, std::nullopt, true));
      ADD_FAILURE() << zoned;
    } catch (const EngineException& e) {
      EXPECT_EQ(e.kind(), ErrorKind::zonedAddress) << zoned;
    }
  }
  // Multicast UDP with @ and an upper-case scheme are both accepted.
  EXPECT_TRUE(MpvEngine::isAcceptedStreamUrl(QStringLiteral("udp://@239.0.0.1:1234")));
  EXPECT_TRUE(MpvEngine::isAcceptedStreamUrl(QStringLiteral("HTTPS://cdn.test/a.m3u8")));
  testkit::spin(300);
  // After 300 ms there is still no picture, so none of the refused opens started a stream.
  EXPECT_EQ(engine->videoParams().width, 0);
  runTask(engine->dispose());
}

TEST_F(MpvEngineTest, AManifestNamingALocalFileDoesNotReadIt) {
  const QString local = clipPath({.color = "blue"});
  // A playlist whose only segment is a file URL pointing at a blue clip on disk.
  server.route("/evil.m3u8", hlsResponse(("file://" + local).toUtf8()));
  std::unique_ptr<MediaEngine> engine = quietEngine();
  auto video = std::make_unique<VideoController>(*engine, true);  // a read file would show
  runTask(PlayerSession::configureNative(*engine, false));
  QSignalSpy errors(engine.get(), &MediaEngine::errorText);
  const QString manifest = url(QStringLiteral("/evil.m3u8"));
  runTask(engine->open(manifest, kHeaders, std::nullopt, true));
  // Waits until the manifest was fetched and some error was reported.
  ASSERT_TRUE(spinUntil([&] { return server.hits("/evil.m3u8") > 0 && errors.count() > 0; }));
  // Given time to fail or play, it never shows the local file's picture.
  testkit::spin(1500);
  EXPECT_EQ(engine->videoParams().width, 0);
  // The demuxer options must carry a protocol_whitelist with no file protocol in it.
  const QString demuxerOptions =
      static_cast<MpvEngine*>(engine.get())->propertyText("demuxer-lavf-o");
  EXPECT_TRUE(demuxerOptions.contains(QStringLiteral("protocol_whitelist")))
      << demuxerOptions.toStdString();
  EXPECT_FALSE(demuxerOptions.contains(QStringLiteral("file"))) << demuxerOptions.toStdString();
  video.reset();
  runTask(engine->dispose());
}

TEST_F(MpvEngineTest, ReportsAFailedOpenWithoutTheAddressesSecrets) {
  // The path holds a secret-looking segment, and the server answers 404.
  server.route("/live/viewer/s3cret/9.ts", testkit::ScriptedResponse::text(404, "missing"));
  std::unique_ptr<MediaEngine> engine = quietEngine();
  QStringList texts;
  QObject::connect(engine.get(), &MediaEngine::errorText, [&](const QString& t) { texts << t; });
  const QString missing = url(QStringLiteral("/live/viewer/s3cret/9.ts"));
  runTask(engine->open(missing, kHeaders, std::nullopt, true));
  // Waits until some error text names the 404 status.
  ASSERT_TRUE(spinUntil([&] { return texts.join(u'\n').contains(QStringLiteral("404")); }));
  testkit::spin(300);
  // No error text may carry the path's secret segment.
  EXPECT_FALSE(texts.join(u'\n').contains(QStringLiteral("s3cret")))
      << texts.join(u'\n').toStdString();
  runTask(engine->dispose());
}

// Without a sound device the stream plays on, picture and all, and the engine says so once
// (not again at the next stream); where the app chose no sound it says nothing.
TEST_F(MpvEngineTest, WithoutASoundDeviceThePicturePlaysOnAndItSaysSoOnce) {
  server.route("/red.ts", tsResponse(clipBytes({.seconds = 6, .color = "red"})));
  server.route("/blue.ts", tsResponse(clipBytes({.seconds = 6, .color = "blue"})));
  struct Case {
    const char* name;
    std::function<std::unique_ptr<MediaEngine>()> make;
    int reports;
  };
  // A missing device must report soundUnavailable once, and a null sound output must never report
  // it.
  const Case cases[] = {
      {"no sound device", [] { return engineWithoutSoundDevice(); }, 1},
      {"no sound chosen", [] { return quietEngine(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<MediaEngine> engine = c.make();
    auto video = std::make_unique<VideoController>(*engine, true);
    QSignalSpy sound(engine.get(), &MediaEngine::soundUnavailable);
    QSignalSpy failed(engine.get(), &MediaEngine::failed);
    for (const auto& [path, expected] : {std::pair{"/red.ts", QColor(Qt::red)},
                                         std::pair{"/blue.ts", QColor(Qt::blue)}}) {
      const QColor colour = expected;  // a lambda may not capture a structured binding here
      runTask(engine->open(url(QString::fromLatin1(path)), kHeaders, std::nullopt, true));
      EXPECT_TRUE(spinUntil([&] { return centreLooksLike(video->currentFrame(), colour); }))
          << path;
      EXPECT_TRUE(spinUntil([&] { return engine->positionMs() > 500; })) << path;
      // The count is checked after each of the two streams, so one report after the blue clip
      // shows the second open did not repeat it.
      EXPECT_EQ(sound.count(), c.reports) << path;
    }
    EXPECT_TRUE(engine->isPlaying());
    // A missing sound device must never raise failed.
    EXPECT_EQ(failed.count(), 0);
    video.reset();
    runTask(engine->dispose());
  }
}

TEST_F(MpvEngineTest, DisposingWhileTheStreamStallsLeavesTheUiThreadFree) {
  // The server holds the request for 60 seconds, so the stream stalls while it is opening.
  server.route("/stall.ts", testkit::ScriptedResponse::hang(60'000));
  std::unique_ptr<MediaEngine> engine = quietEngine();
  const QString stall = url(QStringLiteral("/stall.ts"));
  runTask(engine->open(stall, kHeaders, std::nullopt, true));
  ASSERT_TRUE(spinUntil([&] { return server.hits("/stall.ts") > 0; }));

  bool tick = false;
  // A zero-delay timer that can fire only if the event loop turns.
  QTimer::singleShot(0, [&] { tick = true; });
  QCoro::Task<void> disposing = engine->dispose();
  // The teardown runs on a worker: the call hands it over and the event loop keeps running.
  EXPECT_FALSE(disposing.isReady());
  runTask(std::move(disposing), orvane::testkit::kLongWait);
  // tick being set proves the event loop ran while the teardown was under way.
  EXPECT_TRUE(tick);
  EXPECT_FALSE(engine->isPlaying());
}

}  // namespace

// isSideComplaint takes a log module and text. It returns true for complaints that leave playback
// going, such as a hardware decoder falling back or a missing sound device, and false for those
// that stop the stream, including a failed video output.
TEST(EngineComplaints, OnlyThoseThatStopPlaybackReachTheViewer) {
  struct Case {
    const char* module;
    const char* text;
    bool side;
  };
  const Case cases[] = {
      // A hardware decoder tried first, then the software one plays.
      {"ffmpeg", "AVHWDeviceContext: Cannot load libcuda.so.1", true},
      {"ffmpeg/video", "h264_v4l2m2m: can't configure decoder", true},
      {"vd", "Could not open codec.", true},
      {"vaapi", "libva: vaGetDriverNameByIndex() failed with unknown libva error", true},
      // No sound device: the picture still plays.
      {"ao/alsa", "Playback open error: No such file or directory", true},
      {"ao", "Failed to initialize audio driver 'alsa'", true},
      {"cplayer", "Could not open/initialize audio device -> no sound.", true},
      // The stream itself failing.
      {"ffmpeg", "tcp: Connection to tcp://127.0.0.1:9 failed: Connection refused", false},
      {"stream", "Failed to open http://127.0.0.1:9/live/1.ts.", false},
      {"ffmpeg", "http: HTTP error 404 Not Found", false},
      {"cplayer", "Error opening/initializing the selected video_out (--vo) device.", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSideComplaint(QByteArrayView(c.module), QString::fromUtf8(c.text)), c.side)
        << c.module << ": " << c.text;
  }
}
