/*
 * Checks the layout layer that turns a window's size into the screen metrics widgets read, along
 * with pure layout queries, TV browse sizing and platform hooks. ViewportSync takes the window's
 * size only when it is over 40 on both sides, otherwise the size from the enclosing metrics scope,
 * and exposes it to its subtree through ScreenMetrics::of. A shared generation counter is raised
 * by each bump and announced to every observer, and each shown sync rebuilds on a bump. Window
 * tests resize real windows and spin the event loop until the new metrics arrive.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

#include "ui/layout/layout_queries.h"
#include "core/utils/platform_hooks.h"
#include "ui/layout/screen_metrics_scope.h"
#include "ui/layout/tv_browse_metrics.h"
#include "ui/layout/viewport_sync.h"
#include "run_task.h"

using namespace orvane;

namespace {

// Both sides must be strictly over 40: 40 on either side, or a zero size, falls back to the
// ambient size, while 40.5 by 500 is taken as is.
TEST(ViewportSync, ResolveTrustsOnlyWindowsLargerThanFortyOnBothSides) {
  const QSizeF ambient(1280, 720);
  EXPECT_EQ(ViewportSync::resolve(ambient, {40, 500}), ambient);
  EXPECT_EQ(ViewportSync::resolve(ambient, {500, 40}), ambient);
  EXPECT_EQ(ViewportSync::resolve(ambient, {40.5, 500}), QSizeF(40.5, 500));
  EXPECT_EQ(ViewportSync::resolve(ambient, {0, 0}), ambient);
}

// Each bump emits the new value, and syncViewportToWindow also raises it, so one explicit bump
// plus the sync moves the generation from n to n + 2 with both steps heard in order.
TEST(ViewportSync, TwoBumpsRaiseTheGenerationByTwoAndEveryObserverHearsBoth) {
  ViewportGeneration& generation = ViewportSync::generation();
  const int before = generation.value();
  QSignalSpy first(&generation, &ViewportGeneration::changed);
  QSignalSpy second(&generation, &ViewportGeneration::changed);
  ViewportSync::bump();
  testkit::runTask(syncViewportToWindow());
  EXPECT_EQ(generation.value(), before + 2);
  for (QSignalSpy* spy : {&first, &second}) {
    ASSERT_EQ(spy->count(), 2);
    EXPECT_EQ(spy->at(0).at(0).toInt(), before + 1);
    EXPECT_EQ(spy->at(1).at(0).toInt(), before + 2);
  }
}

TEST(ViewportSync, FollowsTheWindowAndRebuildsOnBumps) {
  QWidget window;
  auto* label = new QLabel;
  auto* sync = new ViewportSync(label, &window);
  window.resize(800, 500);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(ScreenMetrics::of(label).size, QSizeF(800, 500));

  window.resize(1024, 600);
  ASSERT_TRUE(
      testkit::spinUntil([&] { return ScreenMetrics::of(label).size == QSizeF(1024, 600); }));

  QSignalSpy rebuilt(sync, &ViewportSync::rebuilt);
  ViewportSync::bump();
  // A hidden sync ignores bumps, so the count stays at 1.
  EXPECT_EQ(rebuilt.count(), 1);
  sync->hide();
  ViewportSync::bump();
  EXPECT_EQ(rebuilt.count(), 1);
}

// Content that lays itself out when it is resized reads the window's new size, not the one
// before: the metrics change before the window's layout resizes the subtree.
TEST(ViewportSync, ContentResizedWithTheWindowReadsItsNewSize) {
  class SizeReader : public QWidget {
   public:
    QList<QSizeF> seen;

   protected:
    void resizeEvent(QResizeEvent*) override { seen << ScreenMetrics::of(this).size; }
  };
  QWidget window;
  auto* reader = new SizeReader;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  // As the app nests it: the size scope the content reads lies inside the one that follows.
  auto* ambient = new ScreenMetricsScope(reader);
  auto* sync = new ViewportSync(ambient);
  QObject::connect(sync, &ViewportSync::rebuilt, ambient,
                   [sync, ambient] { ambient->setMetrics(sync->metrics()); });
  layout->addWidget(sync);
  window.resize(640, 480);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(640, 480)}) {
    reader->seen.clear();
    window.resize(size);
    ASSERT_TRUE(testkit::spinUntil([&] { return !reader->seen.isEmpty(); })) << size.width();
    testkit::spin(20);
    EXPECT_EQ(reader->seen, QList<QSizeF>(reader->seen.size(), QSizeF(size)));
  }
}

// A 40-wide window is not trusted, so both the ambient size and its text scale pass through; at 41
// the window size takes over while the text scale is kept.
TEST(ViewportSync, KeepsTheAmbientSizeInAWindowTooSmallToTrust) {
  QWidget window;
  auto* ambient = new ScreenMetricsScope(nullptr, &window);
  ScreenMetrics metrics;
  metrics.size = QSizeF(1280, 720);
  metrics.textScale = 1.2;
  ambient->setMetrics(metrics);
  auto* label = new QLabel;
  ambient->setChild(new ViewportSync(label));
  window.resize(40, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(ScreenMetrics::of(label).size, QSizeF(1280, 720));
  EXPECT_EQ(ScreenMetrics::of(label).textScale, 1.2);

  window.resize(41, 300);
  ASSERT_TRUE(testkit::spinUntil([&] { return ScreenMetrics::of(label).size == QSizeF(41, 300); }));
  EXPECT_EQ(ScreenMetrics::of(label).textScale, 1.2);
}

// Doors stack when the width is under 600 or the height exceeds the width: 800 by 800 stays side
// by side and 800 by 801 stacks.
TEST(LayoutQueries, HubStacksDoorsWhenNarrowOrTall) {
  EXPECT_TRUE(hubUsesStackedDoors(QSizeF(599, 400)));
  EXPECT_FALSE(hubUsesStackedDoors(QSizeF(600, 400)));
  EXPECT_FALSE(hubUsesStackedDoors(QSizeF(800, 800)));
  EXPECT_TRUE(hubUsesStackedDoors(QSizeF(800, 801)));

  QWidget window;
  auto* scope = new ScreenMetricsScope(nullptr, &window);
  auto* inside = new QWidget(scope);
  // The widget overload reads the size from the scope around the widget, so changing that scope's
  // metrics flips the answer.
  scope->setMetrics({QSizeF(599, 400)});
  EXPECT_TRUE(hubUsesStackedDoors(inside));
  scope->setMetrics({QSizeF(1920, 1080)});
  EXPECT_FALSE(hubUsesStackedDoors(inside));
}

// In every case the result is at most the second argument, and a zero second argument gives zero.
TEST(LayoutQueries, HubDoorBlockMaxHeight) {
  EXPECT_DOUBLE_EQ(hubDoorBlockMaxHeight(false, 300, 1000), 300);
  EXPECT_DOUBLE_EQ(hubDoorBlockMaxHeight(false, 1000, 800), 336);
  EXPECT_DOUBLE_EQ(hubDoorBlockMaxHeight(true, 1000, 400), 360);
  EXPECT_DOUBLE_EQ(hubDoorBlockMaxHeight(true, 200, 600), 200);
  EXPECT_DOUBLE_EQ(hubDoorBlockMaxHeight(true, 1000, 1000), 520);
  EXPECT_DOUBLE_EQ(hubDoorBlockMaxHeight(false, 0, 1000), 0);
}

TEST(LayoutQueries, DesktopEverywhere) {
  EXPECT_EQ(layoutModeOf(), AppLayoutMode::desktop);
  EXPECT_TRUE(usesRailBrowse());
}

// Pairs a window size with the metrics expected for it, so each field can be checked and the
// failing size traced.
struct MetricsCase {
  QSizeF size;
  TvBrowseMetrics expected;
};

TEST(TvBrowseMetrics, FromSize) {
  const MetricsCase cases[] = {
      {{1920, 1080}, {272, 148, 70, 56, 30, 10, 16}},
      {{1280, 720}, {230.4, 126, 56, 44, 23.04, 7.2, 12.8}},
      {{1024, 600}, {196, 105, 56, 44, 22, 6, 10.24}},
  };
  // EXPECT_NEAR with 1e-9 lets fractional values such as 230.4 or 12.8 compare despite
  // floating-point rounding.
  for (const MetricsCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.width() << "x" << c.size.height());
    const TvBrowseMetrics m = TvBrowseMetrics::fromSize(c.size);
    EXPECT_NEAR(m.railWidth, c.expected.railWidth, 1e-9);
    EXPECT_NEAR(m.heroHeight, c.expected.heroHeight, 1e-9);
    EXPECT_NEAR(m.rowHeight, c.expected.rowHeight, 1e-9);
    EXPECT_NEAR(m.headerHeight, c.expected.headerHeight, 1e-9);
    EXPECT_NEAR(m.footerHeight, c.expected.footerHeight, 1e-9);
    EXPECT_NEAR(m.gap, c.expected.gap, 1e-9);
    EXPECT_NEAR(m.sidePadding, c.expected.sidePadding, 1e-9);
  }
}

// The co_return, never reached, makes this a coroutine, so the exception travels through the
// returned task and surfaces when it is awaited.
QCoro::Task<void> failingStep() {
  throw std::runtime_error("player failed");
  co_return;
}

QCoro::Task<void> countingStep(int* runs) {
  ++*runs;
  co_return;
}

// withRotationCover runs its action exactly once and passes its exception on; the player hooks
// complete, and the viewport fix reports no value here.
TEST(PlatformHooks, RunTheActionAndChangeNothingElse) {
  int runs = 0;
  testkit::runTask(withRotationCover([&runs] { return countingStep(&runs); }));
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(testkit::runTask(withRotationCover([] { return failingStep(); })),
               std::runtime_error);
  testkit::runTask(preparePlayerRoute(true));
  testkit::runTask(lockPlayerLandscape());
  EXPECT_FALSE(testkit::runTask(AndroidTvProbe::fixNativeViewport()).has_value());
}

}  // namespace
