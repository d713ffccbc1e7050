#include "shared/widgets/cinematic_background.h"

#include "run_task.h"
#include "shared/widgets/app_brand_lockup.h"
#include "shared/widgets/theme/app_theme.h"
#include "shared/widgets/theme/packaged_fonts.h"
#include "widget_images.h"

#include <QElapsedTimer>
#include <QGuiApplication>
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

  bg.resize(800, 600);
  spin(60);
  EXPECT_FALSE(bg.isCompact());
  EXPECT_TRUE(bg.isMoving());
  EXPECT_GT(bg.motionValue(), 0.35);
  EXPECT_LT(bg.motionValue(), 0.4);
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

TEST(CinematicBackground, DrawsALayerAtItsNewPlaceOnlyOnceItHasDriftedAFullStep) {
  CinematicBackground bg;
  showAt(bg, 1920, 1080);
  const double dpr = bg.devicePixelRatioF();
  const CinematicBackground::Layers shown = bg.layersAt(0.02);
  // Half a second on, near the start of the drift: orbs A and B and the sweep have moved a full
  // step, the slower orb C not yet.
  const CinematicBackground::Layers target = bg.layersAt(0.02 + 500.0 / 14000);
  const auto drift = [dpr](const QRectF& a, const QRectF& b) {
    const QPointF d = (b.topLeft() - a.topLeft()) * dpr;
    return std::max(std::abs(d.x()), std::abs(d.y()));
  };
  ASSERT_GE(drift(shown.orbs[0], target.orbs[0]), CinematicBackground::kStepPx);
  ASSERT_GE(drift(shown.sweep, target.sweep), CinematicBackground::kStepPx);
  ASSERT_GT(drift(shown.orbs[2], target.orbs[2]), 0);
  ASSERT_LT(drift(shown.orbs[2], target.orbs[2]), CinematicBackground::kStepPx);

  const CinematicBackground::Layers next = CinematicBackground::stepTowards(shown, target, dpr);
  EXPECT_EQ(next.orbs[0], target.orbs[0]);
  EXPECT_EQ(next.orbs[1], target.orbs[1]);
  EXPECT_EQ(next.orbs[2], shown.orbs[2]);
  EXPECT_EQ(next.sweep, target.sweep);
  EXPECT_EQ(next.sweepBand, target.sweepBand);
  // What is repainted covers the layers that moved and leaves the one that stayed alone.
  const QRegion moved = CinematicBackground::movedArea(shown, next);
  EXPECT_TRUE(moved.contains(target.orbs[0].toAlignedRect() & bg.rect()));
  EXPECT_FALSE(moved.contains(QPoint(int(shown.orbs[2].center().x()) + 60,
                                     int(shown.orbs[2].center().y()))));
  // A layer that drifted less than a step in any direction stays until it has.
  const CinematicBackground::Layers same = CinematicBackground::stepTowards(shown, shown, dpr);
  EXPECT_EQ(same, shown);
}
