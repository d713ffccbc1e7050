/*
 * Checks the player overlay's pure rules with table cases: time texts, the rail's heights, track,
 * levels and fill, speaker levels and percentages, slider ranges, auto-hide times, rate and zap
 * labels with Arabic digits, the relayout threshold and video framing per aspect mode. None of
 * them needs widgets; the labels only take an L10n for the locale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "features/player/player_overlay_rules.h"

using namespace orvane;
namespace po = orvane::player_overlay;

namespace {

TEST(PlayerOverlayRules, TimeTexts) {
  const struct {
    qint64 seconds;
    const char* text;
  } cases[] = {{0, "00:00"},        {65, "01:05"},      {59 * 60 + 59, "59:59"},
               {3600, "1:00:00"},   {3725, "1:02:05"}, {36000 + 61, "10:01:01"}};
  // `formatTime` takes microseconds, hence the factor of 1 000 000; under an hour it shows mm:ss,
  // from an hour on h:mm:ss with unpadded hours, e.g. 3725 s gives "1:02:05".
  for (const auto& c : cases) EXPECT_EQ(po::formatTime(c.seconds * 1'000'000), c.text) << c.seconds;
  // Parts of a second are cut, not rounded.
  EXPECT_EQ(po::formatTimeMs(59'999), "00:59");
}

TEST(PlayerOverlayRules, RailHeights) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    bool landscape;
    double available;
    double height;
  } cases[] = {{true, 500, 160},  {false, 500, 120}, {true, 200, 100}, {false, 200, 80},
               {true, inf, 130},  {false, 0, 100},   {true, NAN, 130}, {true, 400, 144}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(po::railHeightFor(c.landscape, c.available), c.height)
        << c.landscape << " " << c.available;
}

TEST(PlayerOverlayRules, RailTracksAndLevels) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double rail;
    double track;
  } tracks[] = {{80, 40}, {160, 104}, {inf, 84}, {60, 84}, {0, 84}, {400, 150}};
  for (const auto& c : tracks) EXPECT_DOUBLE_EQ(po::railTrackHeight(c.rail), c.track) << c.rail;

  // The level is measured from the top: y = 0 is full, 52 of 104 is half, and points outside the
  // track clamp to 1 or 0.
  EXPECT_DOUBLE_EQ(po::railLevelAt(0, 104), 1.0);
  EXPECT_DOUBLE_EQ(po::railLevelAt(52, 104), 0.5);
  EXPECT_DOUBLE_EQ(po::railLevelAt(200, 104), 0.0);
  EXPECT_DOUBLE_EQ(po::railLevelAt(-10, 104), 1.0);
  // A drag changes the level by its share of the track, upwards raising it: -52 of 104 adds 0.5 to
  // 0.5, reaching 1.0, and +26 takes off 0.25.
  EXPECT_DOUBLE_EQ(po::railLevelAfterDrag(0.5, -52, 104), 1.0);
  EXPECT_DOUBLE_EQ(po::railLevelAfterDrag(0.5, 26, 104), 0.25);
  // The filled part never drops below 4 px, also at level 0.
  EXPECT_DOUBLE_EQ(po::railFillHeight(0, 104), 4);
  EXPECT_DOUBLE_EQ(po::railFillHeight(0.5, 104), 52);
  EXPECT_DOUBLE_EQ(po::railFillHeight(1, 104), 104);
}

TEST(PlayerOverlayRules, SpeakerLevelsAndPercent) {
  const struct {
    double volume;
    bool muted;
    int level;
  } cases[] = {{0, false, 0}, {80, true, 0}, {1, false, 1},  {34, false, 1},
               {35, false, 2}, {69, false, 2}, {70, false, 3}, {100, false, 3}};
  // Muted is always level 0 whatever the volume; otherwise 1 to 34 is level 1, 35 to 69 level 2,
  // and 70 and up level 3.
  for (const auto& c : cases) EXPECT_EQ(po::speakerLevel(c.volume, c.muted), c.level) << c.volume;
  EXPECT_EQ(po::levelPercent(0.344), 34);
  // Rounds to the nearest percent, 0.345 to 35, and clamps to 0 to 100.
  EXPECT_EQ(po::levelPercent(0.345), 35);
  EXPECT_EQ(po::levelPercent(1.7), 100);
  EXPECT_EQ(po::levelPercent(-1), 0);
}

TEST(PlayerOverlayRules, SliderRangeAutoHideRateAndRelayout) {
  // The range's first value is the second argument, at least 1; the second is the first argument
  // clamped to 0 up to the second argument, e.g. (400, 1000) gives {1000, 400}.
  EXPECT_EQ(po::sliderRange(5000, 0), (po::SliderRange{1, 0}));
  EXPECT_EQ(po::sliderRange(-50, 1000), (po::SliderRange{1000, 0}));
  EXPECT_EQ(po::sliderRange(5000, 1000), (po::SliderRange{1000, 1000}));
  EXPECT_EQ(po::sliderRange(400, 1000), (po::SliderRange{1000, 400}));

  const int hides[][2] = {{1, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {8, 8}, {12, 12}, {20, 12}};
  // Auto-hide keeps the seconds asked but clamps them to 2 to 12: 1 gives 2, 20 gives 12.
  for (const auto& h : hides) EXPECT_EQ(po::autoHideSeconds(h[0]), h[1]);

  const L10n english({}, QStringLiteral("en"));
  EXPECT_EQ(po::rateLabel(1, english), "1x");
  EXPECT_EQ(po::rateLabel(2, english), "2x");
  EXPECT_EQ(po::rateLabel(1.5, english), "1.5x");
  EXPECT_EQ(po::rateLabel(0.75, english), "0.75x");
  // Arabic writes the figures in its own digits, as every other number it shows.
  const L10n arabic({}, QStringLiteral("ar"));
  EXPECT_EQ(po::rateLabel(1, arabic), QString::fromUtf16(u"\u0661x"));
  EXPECT_EQ(po::rateLabel(1.5, arabic), QString::fromUtf16(u"\u0661.\u0665x"));

  const QSizeF last(1280, 720);
  // A change of 3 px in both width and height is ignored; 4 px in either one triggers a relayout.
  EXPECT_FALSE(po::needsRelayout(last, QSizeF(1283, 723)));
  EXPECT_FALSE(po::needsRelayout(last, QSizeF(1277, 717)));
  EXPECT_TRUE(po::needsRelayout(last, QSizeF(1284, 720)));
  EXPECT_TRUE(po::needsRelayout(last, QSizeF(1280, 716)));
}

TEST(PlayerOverlayRules, ZapText) {
  // The index is zero-based, so 2 of 12 reads "3 / 12"; a count of 0 leaves only the name.
  EXPECT_EQ(po::zapText(2, 12, QStringLiteral("Kanal Test"), L10n()), "3 / 12   Kanal Test");
  EXPECT_EQ(po::zapText(0, 0, QStringLiteral("Kanal Test"), L10n()), "Kanal Test");
  // In Arabic the numbers take its digits, a name keeps its own.
  EXPECT_EQ(po::zapText(2, 12, QStringLiteral("TRT 1"), L10n({}, QStringLiteral("ar"))),
            QString::fromUtf16(u"٣ / ١٢   TRT 1"));
  // Its size: 22 up to 720 high, then with the height, at most twice that.
  const std::pair<double, double> sizes[] = {{0, 22},    {480, 22},  {720, 22},
                                             {1080, 33}, {1440, 44}, {2160, 44}};
  // Above 720 the size grows with the height, e.g. 1080 gives 22 × 1080 / 720 = 33, and stops at
  // 44.
  for (const auto& [height, size] : sizes) EXPECT_DOUBLE_EQ(po::zapFontSize(height), size) << height;
}

TEST(PlayerOverlayRules, VideoFraming) {
  const QRectF area(0, 0, 1000, 1000);
  const struct {
    PlayerAspectMode mode;
    double aspect;
    QRectF rect;
  } cases[] = {
      {PlayerAspectMode::fit, 0, QRectF(0, 218.75, 1000, 562.5)},  // 16:9 while unknown
      {PlayerAspectMode::fit, 2.0, QRectF(0, 250, 1000, 500)},
      {PlayerAspectMode::r4_3, 2.0, QRectF(0, 125, 1000, 750)},
      {PlayerAspectMode::r18_9, 0, QRectF(0, 250, 1000, 500)},
      {PlayerAspectMode::r21_9, 0, QRectF(0, 500 - 3000.0 / 14, 1000, 3000.0 / 7)},
      {PlayerAspectMode::fill, 2.0, area},
      {PlayerAspectMode::stretch, 2.0, area},
  };
  for (const auto& c : cases) {
    const QRectF r = po::videoRect(c.mode, area, c.aspect);
    EXPECT_NEAR(r.x(), c.rect.x(), 1e-6);
    EXPECT_NEAR(r.y(), c.rect.y(), 1e-6);
    EXPECT_NEAR(r.width(), c.rect.width(), 1e-6);
    EXPECT_NEAR(r.height(), c.rect.height(), 1e-6);
  }
  // A tall box keeps the ratio by its height.
  EXPECT_EQ(po::framedRect(QRectF(0, 0, 1600, 450), 16.0 / 9.0), QRectF(400, 0, 800, 450));
}

}  // namespace
