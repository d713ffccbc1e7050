#include "engine/video_controller.h"

#include <QElapsedTimer>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "engine/media_fixture.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using testkit::runTask;
using testkit::spinUntil;

namespace {

const Clip kRed{.seconds = 8, .color = "red"};

// A quiet engine and its picture output, playing the red clip from the loopback server.
class VideoOutputTest : public RealEngineTest {
 protected:
  void SetUp() override {
    RealEngineTest::SetUp();
    server.route("/red.ts", tsResponse(clipBytes(kRed)));
    engine = quietEngine();
    video = std::make_unique<VideoController>(*engine, true);
  }
  void TearDown() override {
    video.reset();
    if (engine) runTask(engine->dispose());
  }
  void play() {
    runTask(engine->open(url(QStringLiteral("/red.ts")), {}, std::nullopt, true));
    ASSERT_TRUE(spinUntil([&] { return centreLooksLike(video->currentFrame(), Qt::red); }, orvane::testkit::kLongWait));
  }

  std::unique_ptr<MediaEngine> engine;
  std::unique_ptr<VideoController> video;
};

// The pictures are drawn on a thread of their own: they keep coming while the UI thread runs no
// events at all (the engine's output, which waits for a draw at every stream change, never waits
// for the UI thread).
TEST_F(VideoOutputTest, PicturesKeepComingWhileTheUiThreadIsBusy) {
  play();
  const quint64 before = video->framesRendered();
  QElapsedTimer busy;
  busy.start();
  while (video->framesRendered() < before + 5 && busy.elapsed() < 15'000) QThread::msleep(5);
  EXPECT_GE(video->framesRendered(), before + 5);
  EXPECT_TRUE(centreLooksLike(video->currentFrame(), Qt::red));
}

// The view paints the latest picture, drawn at the view's own size while it shows and at a small
// size while it does not; before the first picture it is black.
TEST_F(VideoOutputTest, TheViewPaintsThePictureAtItsOwnSize) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  QWidget* view = video->view();
  layout->addWidget(view);
  host.resize(400, 240);
  host.show();
  const QImage blank = view->grab().toImage();
  EXPECT_TRUE(centreLooksLike(blank, Qt::black));

  play();
  const qreal ratio = view->devicePixelRatioF();
  const auto drawnAt = [&](QSize size) {
    return spinUntil([&] {
      const QImage frame = video->currentFrame();
      return frame.size() == size && centreLooksLike(frame, Qt::red);
    });
  };
  for (const QSize size : {QSize(400, 240), QSize(200, 120), QSize(640, 360)}) {
    host.resize(size);
    EXPECT_TRUE(drawnAt((QSizeF(size) * ratio).toSize())) << size.width() << "x" << size.height();
    EXPECT_TRUE(centreLooksLike(view->grab().toImage(), Qt::red));
  }
  host.hide();
  EXPECT_TRUE(drawnAt(QSize(320, 180)));
  // The view is handed back before its host goes, as its users do.
  view->setParent(nullptr);
}

// An engine disposed while its output still lives takes the render context with it, freed on
// the drawing thread; the output then draws nothing more and goes quietly.
TEST_F(VideoOutputTest, AnEngineDisposedBeforeItsOutputLeavesItQuiet) {
  play();
  runTask(engine->dispose());
  const quint64 frames = video->framesRendered();
  testkit::spin(300);
  EXPECT_EQ(video->framesRendered(), frames);
  video->redraw();
  testkit::spin(50);
  EXPECT_EQ(video->framesRendered(), frames);
  video.reset();
  engine.reset();
}

}  // namespace
