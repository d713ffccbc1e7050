/*
 * Tests that AuthLayout picks its measures from the screen size alone, and that AuthLayout::of
 * reads that size from the widget's window or from an enclosing ScreenMetricsScope.
 */
#include "ui/auth/auth_layout.h"

#include <gtest/gtest.h>

#include "ui/layout/screen_metrics_scope.h"

using namespace orvane;

namespace {

// Width under 390 makes compact (16 px sides, else 24); heights of 640 and less count as short
// here (title 26, else 34, or 28 when compact and tall). The expected card width is 0.82 × a,
// where b is the width less both side paddings, e.g. 360 − 32 = 328 and 0.82 × 159 = 130.38.
TEST(AuthLayout, MeasuresFollowTheScreenSize) {
  const struct {
    QSizeF size;
    bool compact;
    bool isShort;
    double side;
    double title;
    double cardWidth;
  } cases[] = {
      {{1280, 800}, false, false, 24, 34, 137.76},  // a = 168 (capped)
      {{360, 640}, true, true, 16, 26, 130.38},     // b = 328, a = 159
      {{800, 600}, false, true, 24, 26, 137.76},
      {{389, 900}, true, false, 16, 28, 0.82 * 168},  // b = 357, a = 168 (capped)
      {{390, 700}, false, false, 24, 34, 136.12},  // b = 342, a = 166
      {{300, 500}, true, true, 16, 26, 112},  // b = 268, a = 129 raised to 132, 108.24 raised
      {{1920, 1080}, false, false, 24, 34, 137.76},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
    const AuthLayout l = AuthLayout::fromSize(c.size);
    EXPECT_EQ(l.compact, c.compact);
    EXPECT_EQ(l.isShort, c.isShort);
    EXPECT_DOUBLE_EQ(l.sidePadding, c.side);
    EXPECT_DOUBLE_EQ(l.titleSize, c.title);
    EXPECT_NEAR(l.cardWidth, c.cardWidth, 1e-9);
  }
}

// Without a scope the window's 360×640 decides; inside a scope its metrics win, giving the capped
// 0.82 × 168.
TEST(AuthLayout, OfReadsTheScreenTheWidgetSees) {
  QWidget window;
  auto* inner = new QWidget(&window);
  window.resize(360, 640);
  window.show();
  EXPECT_EQ(AuthLayout::of(inner), AuthLayout::fromSize({360, 640}));

  ScreenMetricsScope scope;
  auto* scoped = new QWidget;
  scope.setChild(scoped);
  ScreenMetrics metrics;
  metrics.size = QSizeF(1280, 800);
  scope.setMetrics(metrics);
  EXPECT_EQ(AuthLayout::of(scoped).cardWidth, 0.82 * 168);
}

}  // namespace
