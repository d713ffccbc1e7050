#include "ui/cinematic_background.h"

#include "run_task.h"
#include "ui/app_brand_lockup.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/packaged_fonts.h"
#include "widget_images.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testkit;

namespace {

void showAt(QWidget& w, int width, int height) {
  w.setPalette(buildAppTheme(accentForIndex(0)).palette());
  w.resize(width, height);
  w.show();
  spin(20);
}

// Counts the events of one type that reach `target`.
class EventCounter : public QObject {
 public:
  EventCounter(QObject* target, QEvent::Type type, int* count) : type_(type), count_(count) {
    target->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++*count_;
    return false;
  }

 private:
  QEvent::Type type_;
  int* count_;
};

void setAppState(Qt::ApplicationState state) {
  Q_EMIT qApp->applicationStateChanged(state);
  spin(10);
}

}  // namespace

TEST(CinematicBackground, MovesOnLargeScreens) {
  CinematicBackground bg;
  showAt(bg, 1280, 720);
  EXPECT_FALSE(bg.isCompact());
  EXPECT_TRUE(bg.isMoving());
  const double before = bg.motionValue();
  QElapsedTimer clock;
  clock.start();
  spin(120);
  EXPECT_GT(bg.motionValue(), before);
  // 14 s for the whole way; a loaded machine may stretch the wait, so bound by the time it took.
  EXPECT_LE(bg.motionValue() - before, clock.elapsed() / 14000.0 + 0.01);
}

TEST(CinematicBackground, StandsStillBelowSixHundredAndStartsFromItsRestingPlace) {
  CinematicBackground bg;
  showAt(bg, 800, 599);
  EXPECT_TRUE(bg.isCompact());
  EXPECT_FALSE(bg.isMoving());
  EXPECT_DOUBLE_EQ(bg.motionValue(), 0.35);
  spin(60);
  EXPECT_DOUBLE_EQ(bg.motionValue(), 0.35);

  QElapsedTimer moving;
  moving.start();
  bg.resize(800, 600);
  spin(60);
  EXPECT_FALSE(bg.isCompact());
  EXPECT_TRUE(bg.isMoving());
  EXPECT_GT(bg.motionValue(), 0.35);
  // From the resting place on, never further than the time since allows (a busy machine spins
  // longer than asked).
  EXPECT_LE(bg.motionValue(),
            0.35 + double(moving.elapsed() + 20) / CinematicBackground::kHalfCycleMs);
}

TEST(CinematicBackground, PausesWhileTheAppIsInactiveAndGoesOnFromThere) {
  CinematicBackground bg;
  showAt(bg, 1440, 900);
  spin(60);
  setAppState(Qt::ApplicationInactive);
  EXPECT_FALSE(bg.isMoving());
  const double paused = bg.motionValue();
  EXPECT_GT(paused, 0);
  spin(80);
  EXPECT_DOUBLE_EQ(bg.motionValue(), paused);
  setAppState(Qt::ApplicationActive);
  EXPECT_TRUE(bg.isMoving());
  spin(60);
  EXPECT_GT(bg.motionValue(), paused);
  EXPECT_LT(bg.motionValue(), paused + 0.05);
}

TEST(CinematicBackground, RendersTheBackdropUnderItsChild) {
  loadPackagedFonts();
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(new AppBrandLockup(42, 16, AppBrandLayout::row), 0,
                    Qt::AlignLeft | Qt::AlignTop);
  CinematicBackground bg(content);
  showAt(bg, 1440, 900);
  EXPECT_EQ(bg.child(), content);
  EXPECT_EQ(content->geometry(), bg.rect());
  const QImage image = render(bg);
  keepScreenshot(image, QStringLiteral("cinematic_background_1440x900.png"));
  EXPECT_GT(distinctColours(image), 200);
  // Orb A glows in the accent near the top right; the bottom-left corner stays dark.
  const QColor orb = image.pixelColor(1440 - 60, 30);
  const QColor corner = image.pixelColor(1439, 899);
  EXPECT_GT(orb.green(), orb.red() + 20);
  EXPECT_LT(corner.lightness(), orb.lightness());

  CinematicBackground small;
  showAt(small, 800, 599);
  const QImage still = render(small);
  keepScreenshot(still, QStringLiteral("cinematic_background_800x599.png"));
  EXPECT_GT(distinctColours(still), 100);
}

TEST(CinematicBackground, RepaintsOnlyTheLayersThatMovedByAPixel) {
  CinematicBackground bg;
  showAt(bg, 1920, 1080);
  const QRegion whole(bg.rect());
  const CinematicBackground::Layers at = bg.layersAt(0.5);
  // One tick of 40 ms at the top of the drift moves nothing by a whole pixel: nothing to paint.
  EXPECT_TRUE(CinematicBackground::movedArea(at, bg.layersAt(0.5 + 40.0 / 14000)).isEmpty());
  // Near the start every layer moves: the area is where they were and are, far from the whole.
  const CinematicBackground::Layers from = bg.layersAt(0.02);
  const CinematicBackground::Layers to = bg.layersAt(0.03);
  const QRegion moved = CinematicBackground::movedArea(from, to);
  ASSERT_FALSE(moved.isEmpty());
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(from.orbs[i], to.orbs[i]) << i;
    EXPECT_TRUE(moved.contains(from.orbs[i].toAlignedRect() & bg.rect())) << i;
    EXPECT_TRUE(moved.contains(to.orbs[i].toAlignedRect() & bg.rect())) << i;
  }
  EXPECT_TRUE(((QRegion(to.sweepBand.toPolygon()) & whole) - moved).isEmpty());
  qint64 area = 0;
  for (const QRect& r : moved& whole) area += qint64(r.width()) * r.height();
  EXPECT_LT(area, qint64(bg.width()) * bg.height() / 2);
  // The middle of the screen, away from every layer, is never repainted by the motion.
  EXPECT_FALSE(moved.contains(QPoint(700, 700)));
  // Nor the sides of the sweep's picture, beside the slanted band it holds.
  EXPECT_FALSE(moved.contains(QPoint(int(to.sweep.left()) + 4, int(to.sweep.center().y()))));
}

TEST(CinematicBackground, DrawsTheLayersAtTheirNewPlacesTogetherOnceOneHasDriftedAFullStep) {
  CinematicBackground bg;
  showAt(bg, 1920, 1080);
  const double dpr = bg.devicePixelRatioF();
  const auto drift = [dpr](const QRectF& a, const QRectF& b) {
    const QPointF d = (b.topLeft() - a.topLeft()) * dpr;
    return std::max(std::abs(d.x()), std::abs(d.y()));
  };
  const CinematicBackground::Layers shown = bg.layersAt(0.02);
  // 80 ms on, no layer has drifted a full step: all stay where they are drawn.
  const CinematicBackground::Layers soon = bg.layersAt(0.02 + 80.0 / 14000);
  ASSERT_LT(drift(shown.sweep, soon.sweep), CinematicBackground::kStepPx);
  EXPECT_EQ(CinematicBackground::stepTowards(shown, soon, dpr), shown);
  // Half a second on, near the start of the drift: orbs A and B and the sweep have moved a full
  // step, the slower orb C less than that but a pixel or more; it comes along in the same frame.
  const CinematicBackground::Layers target = bg.layersAt(0.02 + 500.0 / 14000);
  ASSERT_GE(drift(shown.orbs[0], target.orbs[0]), CinematicBackground::kStepPx);
  ASSERT_GE(drift(shown.sweep, target.sweep), CinematicBackground::kStepPx);
  ASSERT_GE(drift(shown.orbs[2], target.orbs[2]), 1);
  ASSERT_LT(drift(shown.orbs[2], target.orbs[2]), CinematicBackground::kStepPx);
  const CinematicBackground::Layers next = CinematicBackground::stepTowards(shown, target, dpr);
  EXPECT_EQ(next, target);
  const QRegion moved = CinematicBackground::movedArea(shown, next);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(moved.contains(target.orbs[i].toAlignedRect() & bg.rect())) << i;
  // A layer that has not moved by a whole pixel stays, even when the others move.
  CinematicBackground::Layers nudged = target;
  nudged.orbs[2] = shown.orbs[2].translated(0.4 / dpr, 0);
  EXPECT_EQ(CinematicBackground::stepTowards(shown, nudged, dpr).orbs[2], shown.orbs[2]);
  const CinematicBackground::Layers same = CinematicBackground::stepTowards(shown, shown, dpr);
  EXPECT_EQ(same, shown);
}

// A viewer away from the app: the motion rests where it stands and nothing is painted, until a
// key, a click or a pointer move takes it on from there.
TEST(CinematicBackground, RestsWhileTheViewerIsAwayAndGoesOnAtTheNextTouch) {
  CinematicBackground bg;
  bg.setRestAfter(400);
  showAt(bg, 1440, 900);
  const auto touch = [&bg](QEvent::Type type) {
    if (type == QEvent::KeyPress) {
      QKeyEvent key(type, Qt::Key_Down, Qt::NoModifier);
      QCoreApplication::sendEvent(&bg, &key);
    } else {
      QMouseEvent move(type, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QCoreApplication::sendEvent(&bg, &move);
    }
  };
  const auto waitForRest = [&bg] {
    return spinUntil([&] { return bg.isResting(); }, orvane::testkit::kLongWait);
  };
  touch(QEvent::KeyPress);  // a slow start may have outlasted the short rest already
  ASSERT_TRUE(bg.isMoving());
  ASSERT_TRUE(waitForRest());
  EXPECT_FALSE(bg.isMoving());
  const double rested = bg.motionValue();
  EXPECT_GT(rested, 0);
  int paints = 0;
  EventCounter counter(&bg, QEvent::Paint, &paints);
  spin(200);
  EXPECT_EQ(paints, 0);
  EXPECT_DOUBLE_EQ(bg.motionValue(), rested);

  double from = rested;
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::MouseMove}) {
    QElapsedTimer clock;
    clock.start();
    touch(type);
    EXPECT_FALSE(bg.isResting()) << type;
    EXPECT_TRUE(bg.isMoving()) << type;
    spin(60);
    // On from where it rested (either way of its back-and-forth), by no more than the time spent.
    EXPECT_NE(bg.motionValue(), from) << type;
    EXPECT_LE(std::abs(bg.motionValue() - from), clock.elapsed() / 14000.0 + 0.01) << type;
    ASSERT_TRUE(waitForRest()) << type;
    from = bg.motionValue();
  }
  // Other events are not the viewer's touch.
  QEvent other(QEvent::Enter);
  QCoreApplication::sendEvent(&bg, &other);
  EXPECT_TRUE(bg.isResting());
}
