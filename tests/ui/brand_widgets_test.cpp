/*
 * Checks the brand widgets against fixed size rules and against their rendered pixels. The size
 * rules of the logo and the lockup are checked by table. Painted widgets are placed on a
 * BrandStage, which fills a page with the app theme's palette and centres the widget. The rendered
 * page is then probed at points just outside the widget, where only the glow can tint the dark
 * background teal. Some renders are kept as screenshots through keepScreenshot.
 */
#include "ui/theme/packaged_fonts.h"
#include "ui/theme/app_theme.h"
#include "run_task.h"
#include "ui/app_brand_lockup.h"
#include "ui/app_logo.h"
#include "ui/app_wordmark.h"
#include "ui/brand_mark.h"
#include "widget_images.h"

#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testkit;

namespace {

// A page on the app background holding `child` in its middle, with room around it for glows.
struct BrandStage {
  // The stage owns the page; the layout below reparents the child into it, so the page deletes the
  // child along with itself.
  QWidget page;
  explicit BrandStage(QWidget* child, QSize size = {400, 300}) {
    page.setPalette(buildAppTheme(accentForIndex(0)).palette());
    page.setAutoFillBackground(true);
    // Because addWidget hands the child to this page, callers create the widget with new and keep
    // only a raw pointer to it.
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(child, 0, Qt::AlignCenter);
    page.resize(size);
    page.show();
    // The event loop runs briefly so that show and resize take effect before a test reads geometry
    // or renders.
    spin(20);
  }
};

// A loose teal test: green must beat red by more than 12 and blue by more than 8. Green and blue
// are not compared with each other, so any cyan-like blend of glow over the background passes.
bool looksTeal(const QColor& c) { return c.green() > c.red() + 12 && c.blue() > c.red() + 8; }

}  // namespace

TEST(AppLogo, CornerRadiusAndGlowFollowTheSize) {
  const struct {
    double size;
    double radius;
  } cases[] = {{20, 6}, {50, 11}, {100, 16}, {168, 16}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(AppLogo::cornerRadius(c.size), c.radius) << c.size;
  // At size 100 the glow is a centred blur of 42 with a spread of 1, and its alpha is 0.38 × 255 =
  // 96.9, stored as 97.
  const BoxShadow glow = AppLogo::glowShadow(accentForIndex(0), 100);
  EXPECT_DOUBLE_EQ(glow.blurRadius, 42);
  EXPECT_DOUBLE_EQ(glow.spreadRadius, 1);
  EXPECT_EQ(glow.offset, QPointF(0, 0));
  EXPECT_EQ(glow.color.alpha(), 97);  // 0.38
}

TEST(AppLogo, DrawsThePackagedIconWithRoundedCorners) {
  // Stops early when the icon resource is missing, so the pixel checks never run on an empty
  // image.
  ASSERT_TRUE(QFile::exists(QStringLiteral(":/assets/images/brand/app_icon.png")));
  AppLogo logo(100);
  const QImage image = logo.grab().toImage();
  // grab renders at the device pixel ratio, so each side of the image is 100 times that ratio.
  ASSERT_EQ(image.size(), QSize(100, 100) * logo.devicePixelRatioF());
  EXPECT_GT(distinctColours(image, 2), 50);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // cut by the 16-pixel corner
  EXPECT_EQ(qAlpha(image.pixel(50, 50)), 255);
}

TEST(AppLogo, GlowReachesPastTheLogosEdges) {
  auto* logo = new AppLogo(80, true);
  BrandStage stage(logo);
  const QImage image = render(stage.page);
  // Ten pixels left of the logo at half its 80-pixel height, so only the glow can tint this point.
  const QPoint left = logo->geometry().topLeft() + QPoint(-10, 40);
  EXPECT_TRUE(looksTeal(image.pixelColor(left))) << image.pixelColor(left).name().toStdString();
  // The page corner, far from the glow, must keep the exact opaque background colour, so the glow
  // has faded out before it gets there.
  EXPECT_EQ(image.pixel(2, 2), 0xFF070B10);
}

TEST(AppBrandLockup, WordmarkSizeAndGapFollowTheLayout) {
  // Row gaps are 0.28 of the size (36 × 0.28 = 10.08, 42 × 0.28 = 11.76), but at 20 the product of
  // 5.6 is raised to 8. Stack gaps stop at 22 for both 126 and 200. A given wordmark size (16 or
  // 32) is used unchanged; otherwise 36 gives 18, 20 gives 15 and 200 stops at 34.
  const struct {
    double size;
    std::optional<double> wordmark;
    AppBrandLayout layout;
    double wordmarkSize;
    double gap;
  } cases[] = {
      {36, std::nullopt, AppBrandLayout::row, 18, 10.08},
      {36, std::nullopt, AppBrandLayout::stack, 18, 12},
      {20, std::nullopt, AppBrandLayout::row, 15, 8},
      {200, std::nullopt, AppBrandLayout::stack, 34, 22},
      {42, 16, AppBrandLayout::row, 16, 11.76},
      {126, 32, AppBrandLayout::stack, 32, 22},
  };
  for (const auto& c : cases) {
    // The trace tags each failure with its size, since two cases share size 36.
    SCOPED_TRACE(c.size);
    EXPECT_NEAR(AppBrandLockup::wordmarkSizeFor(c.size, c.wordmark, c.layout), c.wordmarkSize,
                1e-9);
    EXPECT_NEAR(AppBrandLockup::gapFor(c.size, c.layout), c.gap, 1e-9);
  }
}

TEST(AppBrandLockup, RendersBothLayoutsWithTheGlow) {
  // The packaged fonts are loaded so that the wordmark is measured with them rather than with a
  // fallback face.
  loadPackagedFonts();
  for (AppBrandLayout layout : {AppBrandLayout::stack, AppBrandLayout::row}) {
    // Each layout gets a fresh lockup; the stage, its page and the lockup are destroyed at the end
    // of each loop pass.
    auto* lockup = new AppBrandLockup(64, std::nullopt, layout);
    BrandStage stage(lockup);
    const QSize s = lockup->size();
    // The stack puts the wordmark under the 64-pixel logo, so its height must exceed that plus
    // spacing. The row puts the wordmark beside the logo, so its width grows and its height stays
    // exactly the logo's.
    if (layout == AppBrandLayout::stack) {
      EXPECT_GT(s.height(), 64 + 12 + 17);
      EXPECT_GE(s.width(), 64);
    } else {
      EXPECT_GT(s.width(), 64 + 17 + 32);
      EXPECT_EQ(s.height(), 64);
    }
    const QImage image = render(stage.page);
    keepScreenshot(image, layout == AppBrandLayout::stack ? QStringLiteral("lockup_stack.png")
                                                          : QStringLiteral("lockup_row.png"));
    // The glow shows outside the lockup's own rectangle.
    const QPoint outside = lockup->logo()->mapTo(&stage.page, QPoint(32, -8));
    // The probe sits 8 pixels above the middle of the logo's top edge, mapped into page
    // coordinates to index the render.
    EXPECT_TRUE(looksTeal(image.pixelColor(outside)));
    EXPECT_GT(distinctColours(image), 60);
  }
}

TEST(AppWordmark, PaintsTwoColoursAndKeepsItsNameWhenCut) {
  loadPackagedFonts();
  auto* mark = new AppWordmark(40, true);
  BrandStage stage(mark);
  EXPECT_EQ(mark->accessibleName(), QStringLiteral("Orvane"));
  EXPECT_GT(mark->sizeHint().width(), mark->minimumSizeHint().width());
  EXPECT_EQ(mark->sizeHint().height(), 42);  // line height 1.05
  const QImage image = mark->grab().toImage();
  int teal = 0, light = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Pixels below alpha 200 are glyph edges and blends; skipping them keeps both counts to
      // solid text.
      if (c.alpha() < 200) continue;
      // The green > 150 floor keeps dim teal-tinted blends out of the teal count.
      if (looksTeal(c) && c.green() > 150) ++teal;
      if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++light;
    }
  EXPECT_GT(teal, 30);
  EXPECT_GT(light, 30);

  // The second wordmark is squeezed to 70 pixels wide at its natural height. It must still paint
  // and must keep its full accessible name.
  AppWordmark narrow(40);
  narrow.resize(70, narrow.sizeHint().height());
  EXPECT_GT(distinctColours(narrow.grab().toImage(), 1), 3);
  EXPECT_EQ(narrow.accessibleName(), QStringLiteral("Orvane"));
}

TEST(BrandMark, StacksTheLockupOverItsSubtitle) {
  loadPackagedFonts();
  auto* mark = new BrandMark(96, QStringLiteral("Orvane"), QStringLiteral("Your channels"));
  BrandStage stage(mark, {500, 400});
  EXPECT_EQ(mark->accessibleName(), QStringLiteral("Orvane"));
  // Exact equality: the mark sets its wordmark's font size to 0.28 of its own 96.
  EXPECT_EQ(mark->lockup()->wordmark()->fontSize(), 96 * 0.28);
  // The subtitle's top lies below the lockup's bottom, so the two stack and do not overlap.
  EXPECT_GT(mark->subtitle()->geometry().top(), mark->lockup()->geometry().bottom());
  const QImage image = render(stage.page);
  keepScreenshot(image, QStringLiteral("brand_mark.png"));
  EXPECT_GT(distinctColours(image), 60);
  // The glow is not cut at the mark's own edges.
  const QPoint outside = mark->lockup()->logo()->mapTo(&stage.page, QPoint(-12, 48));
  // This first confirms the probe really lies outside the mark's rectangle; otherwise the teal
  // check would not show that the glow is left uncut.
  ASSERT_LT(outside.x(), mark->geometry().left());
  EXPECT_TRUE(looksTeal(image.pixelColor(outside)));
}
