#include "player/playback_controller.h"

#include <gtest/gtest.h>

#include "storage/library_store.h"
#include "storage/settings_store.h"
#include "playback_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::runTask;

namespace {

using PlaybackControllerTest = PlaybackTest;

const MediaItem kMovie =
    mediaItem(QStringLiteral("vod_1"), ContentType::vod, QStringLiteral("http://cdn.test/m/1.mp4"));
const MediaItem kOtherMovie = mediaItem(QStringLiteral("vod_2"), ContentType::vod);
const MediaItem kChannel = mediaItem(QStringLiteral("live_1"), ContentType::live);

TEST_F(PlaybackControllerTest, AcquireMakesOneEngineAndKeepsItForEveryItem) {
  playback.reset();
  runTask(storage_->settings().writeSetting(settings::bufferProfile, QStringLiteral("high")));
  makeScope();
  playback = makeController();

  const PlaybackController::Session first = playback->acquire(argsFor(kMovie));
  EXPECT_TRUE(activity.sessionActive());
  EXPECT_EQ(profiles, QStringList{"high"});
  // The write is deferred to the next turn.
  EXPECT_EQ(playback->mode(), PlaybackMode::idle);
  settle();
  EXPECT_EQ(playback->mode(), PlaybackMode::fullscreen);
  EXPECT_EQ(playback->state().title, kMovie.name);

  // Minimised, then expanded into a new player: the same engine; opening is the player's call.
  playback->shrinkToMini();
  playback->expandToFullscreen();
  const PlaybackController::Session again = playback->acquire(argsFor(kMovie));
  EXPECT_EQ(again.player, first.player);
  EXPECT_TRUE(engine().opens.isEmpty());

  const PlaybackController::Session other = playback->acquire(argsFor(kOtherMovie));
  EXPECT_EQ(other.player, first.player);
  EXPECT_EQ(engines.size(), 1);
}

TEST_F(PlaybackControllerTest, APictureCountsAsShownOnlyWhileItsStreamPlays) {
  const QString address = QStringLiteral("http://cdn.test/m/1.mp4");
  struct Case {
    const char* name;
    MediaItem item;
    std::function<void()> then;
    bool shown;
  };
  const Case cases[] = {
      {"playing on", kMovie, [] {}, true},
      {"failed", kMovie, [this] { engine().stopOnFailure(QStringLiteral("reset")); }, false},
      {"film ended", kMovie, [this] { engine().finish(); }, true},
      {"live stream ended", kChannel, [this] { engine().finish(); }, false},
      {"another address", kMovie,
       [this] { playback->setPlayingAddress(QStringLiteral("http://cdn.test/m/2.mp4")); }, false},
      {"stopped", kMovie, [this] { runTask(playback->stop()); }, false},
  };
  for (const Case& c : cases) {
    playback->acquire(argsFor(c.item));
    settle();
    playback->setPictureShown(true);  // no address yet: nothing shows
    EXPECT_FALSE(playback->pictureShown()) << c.name;
    playback->setPlayingAddress(address);
    playback->setPictureShown(true);
    c.then();
    EXPECT_EQ(playback->pictureShown(), c.shown) << c.name;
    runTask(playback->stop());
    EXPECT_EQ(playback->playingAddress(), std::nullopt) << c.name;
  }
}

// A stream the engine took and still opens, as the mini player holds it: its first picture or
// sound makes it shown with nobody else watching; a failure makes it one to open anew.
TEST_F(PlaybackControllerTest, AStreamUnderWayIsShownByItsFirstPictureAndLostByAFailure) {
  const QString address = QStringLiteral("http://cdn.test/live/1.ts");
  struct Case {
    const char* name;
    std::function<void()> then;
    bool shown;
    bool underWay;
  };
  const Case cases[] = {
      {"nothing yet", [] {}, false, true},
      {"first picture", [this] { engine().showPicture(); }, true, false},
      {"first sound", [this] { engine().startSoundOnly(); }, true, false},
      {"engine failure", [this] { engine().stopOnFailure(QStringLiteral("reset")); }, false, false},
      {"open failed", [this] { playback->setStreamFailed(); }, false, false},
      {"live stream ended", [this] { engine().finish(); }, false, false},
      {"another address", [this] { playback->setPlayingAddress(QStringLiteral("http://x.test/2")); },
       false, false},
  };
  for (const Case& c : cases) {
    playback->acquire(argsFor(kChannel));
    settle();
    playback->setStreamTaken();  // no address yet: nothing is under way
    EXPECT_FALSE(playback->streamUnderWay()) << c.name;
    playback->setPlayingAddress(address);
    playback->setStreamTaken();
    c.then();
    EXPECT_EQ(playback->pictureShown(), c.shown) << c.name;
    EXPECT_EQ(playback->streamUnderWay(), c.underWay) << c.name;
    runTask(playback->stop());
    EXPECT_FALSE(playback->streamUnderWay()) << c.name;
  }
}

TEST_F(PlaybackControllerTest, StopSavesOnDemandProgressByItsThresholds) {
  struct Case {
    const char* name;
    MediaItem item;
    qint64 position;
    qint64 duration;
    std::optional<qint64> start;
    bool saved;
  };
  const Case cases[] = {
      {"live", kChannel, 60'000, 0, std::nullopt, false},
      {"1999 ms", kMovie, 1999, 100'000, std::nullopt, false},
      {"2000 ms", kMovie, 2000, 100'000, std::nullopt, true},
      {"96 %", kMovie, 96'000, 100'000, std::nullopt, false},
      {"duration unknown", kMovie, 5000, 0, std::nullopt, true},
      {"resume not reached", kMovie, 5000, 100'000, 20'000, false},
      {"resume reached", kMovie, 19'000, 100'000, 20'000, true},
  };
  for (const Case& c : cases) {
    runTask(history().clear());
    playback->acquire(argsFor(c.item, c.start));
    settle();
    engine().setDuration(c.duration);
    engine().setPosition(c.position);
    QPointer<FakeMediaEngine> used = &engine();
    runTask(playback->stop());
    const QList<WatchProgress> saved = storage_->library().getHistory();
    EXPECT_EQ(!saved.isEmpty(), c.saved) << c.name;
    if (c.saved && !saved.isEmpty()) {
      EXPECT_EQ(saved.first().positionMs, c.position) << c.name;
      EXPECT_EQ(saved.first().durationMs, c.duration) << c.name;
      EXPECT_EQ(saved.first().streamUrl, c.item.streamUrl) << c.name;
    }
    // The engine is gone and the session shows nothing.
    EXPECT_TRUE(used.isNull()) << c.name;
    EXPECT_EQ(playback->mode(), PlaybackMode::idle) << c.name;
    EXPECT_FALSE(playback->state().args.has_value()) << c.name;
    EXPECT_FALSE(activity.sessionActive()) << c.name;
  }
}

TEST_F(PlaybackControllerTest, StopOfAFinishedItemRemovesItsOlderEntry) {
  // Between 92 and 95 % the item counts as finished: its entry leaves "continue watching"
  // instead of being written back.
  WatchProgress older;
  older.id = kMovie.id;
  older.type = ContentType::vod;
  older.title = kMovie.name;
  older.positionMs = 50'000;
  older.durationMs = 100'000;
  runTask(history().save(older));
  ASSERT_EQ(storage_->library().getHistory().size(), 1);
  playback->acquire(argsFor(kMovie));
  settle();
  engine().setDuration(100'000);
  engine().setPosition(93'000);
  runTask(playback->stop());
  EXPECT_TRUE(storage_->library().getHistory().isEmpty());
}

TEST_F(PlaybackControllerTest, SoftDecodeOutlivesTheSession) {
  runTask(scope_->hwDecode().setEnabled(true));
  playback->acquire(argsFor(kMovie));
  EXPECT_TRUE(playback->videoController()->hardwareAcceleration());
  playback->setSoftDecode();
  runTask(playback->stop());

  playback->acquire(argsFor(kMovie));
  EXPECT_FALSE(playback->videoController()->hardwareAcceleration());
  EXPECT_EQ(engine().property("hwdec"), "no");
  EXPECT_EQ(engines.size(), 2);
}

TEST_F(PlaybackControllerTest, FullscreenCloseKeepsMiniOrStopsUnlessANewerAcquireCame) {
  playback->acquire(argsFor(kMovie));
  settle();
  playback->shrinkToMini();
  playback->onFullscreenClosed(true);
  settle();
  EXPECT_EQ(playback->mode(), PlaybackMode::mini);

  // Closing without minimising while a new player takes the session in the same turn.
  playback->expandToFullscreen();
  MediaEngine* held = playback->player();
  playback->onFullscreenClosed(false);
  playback->acquire(argsFor(kOtherMovie));
  settle();
  testkit::spin(50);
  EXPECT_EQ(playback->player(), held);
  EXPECT_EQ(playback->mode(), PlaybackMode::fullscreen);
  EXPECT_EQ(playback->state().args->item.id, kOtherMovie.id);

  playback->onFullscreenClosed(false);
  settle();
  ASSERT_TRUE(testkit::spinUntil([&] { return playback->player() == nullptr; }));
  EXPECT_EQ(playback->mode(), PlaybackMode::idle);
}

TEST_F(PlaybackControllerTest, AnAcquireDuringStopNeverGetsTheDisposedEngine) {
  playback->acquire(argsFor(kMovie));
  settle();
  engine().setDuration(100'000);
  engine().setPosition(30'000);
  QPointer<FakeMediaEngine> old = &engine();
  QCoro::Task<void> stopping = playback->stop();  // waits for the history write

  const PlaybackController::Session session = playback->acquire(argsFor(kOtherMovie));
  EXPECT_NE(session.player, old.data());
  runTask(std::move(stopping));
  settle();
  EXPECT_TRUE(old.isNull());
  ASSERT_NE(playback->player(), nullptr);
  EXPECT_EQ(playback->player(), session.player);
  EXPECT_EQ(playback->mode(), PlaybackMode::fullscreen);
  EXPECT_TRUE(activity.sessionActive());

  // An acquire and a stop in one turn: the acquire's deferred write is dropped.
  playback->acquire(argsFor(kMovie));
  runTask(playback->stop());
  settle();
  EXPECT_EQ(playback->mode(), PlaybackMode::idle);
  EXPECT_EQ(playback->player(), nullptr);
}

TEST_F(PlaybackControllerTest, BackgroundPausesOnceWhileAPauseIsUnderWay) {
  playback->acquire(argsFor(kMovie));
  runTask(engine().play());
  engine().pauseGate.close();
  lifecycle.report(AppLifecycleState::hidden);
  lifecycle.report(AppLifecycleState::paused);
  EXPECT_EQ(engine().calls.count(QStringLiteral("pause")), 1);
  engine().pauseGate.open();
  EXPECT_FALSE(engine().isPlaying());

  // Losing the keyboard focus is no reason to pause on the desktop; nothing reports it.
  lifecycle.report(AppLifecycleState::resumed);
  runTask(engine().play());
  EXPECT_TRUE(engine().isPlaying());
}

}  // namespace
