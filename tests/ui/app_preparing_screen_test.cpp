#include "ui/app_preparing_screen.h"

#include "core/utils/locale_text.h"
#include "laid_out_text.h"

#include "ui/theme/packaged_fonts.h"
#include "ui/theme/app_theme.h"
#include "core/utils/boot_progress.h"
#include "run_task.h"
#include "ui/app_brand_lockup.h"
#include "widget_images.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testkit;
using namespace std::chrono_literals;

namespace {

// A cover with a hand-driven clock and boot progress.
struct Cover {
  qint64 now = 1'700'000'000'000;
  double boot = 0.08;
  AppPreparingScreen screen;

  explicit Cover(std::optional<double> progress = std::nullopt, double bootAtStart = 0.08)
      : boot(bootAtStart),
        screen(
            progress, [this] { return boot; }, [this] { return now; }) {
    screen.setPalette(buildAppTheme(accentForIndex(0)).palette());
    screen.resize(1440, 900);
    screen.show();
  }

  // Lets frames run until the percentage reads `expected` (or a generous limit passes).
  int settle(int expected) {
    spinUntil([&] { return screen.percent() == expected; }, orvane::testkit::kLongWait);
    spin(40);
    return screen.percent();
  }
};

}  // namespace

TEST(AppPreparingScreen, CreepsAlongTheFloorButNeverPastNinetyTwo) {
  const struct {
    qint64 elapsedMs;
    int percent;
  } steps[] = {{0, 8}, {1000, 23}, {2000, 36}, {5000, 61}, {10000, 81}, {20000, 90}, {600000, 92}};
  Cover cover;
  const qint64 start = cover.now;
  for (const auto& s : steps) {
    cover.now = start + s.elapsedMs;
    EXPECT_EQ(cover.settle(s.percent), s.percent) << s.elapsedMs;
  }
}

TEST(AppPreparingScreen, JumpsToRealProgressAndNeverMovesBack) {
  Cover cover;
  cover.boot = 0.36;
  EXPECT_EQ(cover.settle(36), 36);
  cover.boot = 0.62;
  EXPECT_EQ(cover.settle(62), 62);
  cover.boot = 0.4;
  spin(80);
  EXPECT_EQ(cover.screen.percent(), 62);
  cover.screen.setProgress(0.5);
  EXPECT_EQ(cover.screen.percent(), 62);
  // A caller's larger value shows before the next frame.
  cover.screen.setProgress(0.7);
  EXPECT_EQ(cover.screen.percent(), 70);
  cover.now += 3600'000;  // the floor alone stops at 92
  EXPECT_EQ(cover.settle(92), 92);
}

TEST(AppPreparingScreen, ShowsAHundredOnlyFromNinetyNinePointFive) {
  Cover cover;
  cover.boot = 0.994;
  EXPECT_EQ(cover.settle(99), 99);
  EXPECT_DOUBLE_EQ(cover.screen.shown(), 0.994);
  cover.boot = 0.995;
  EXPECT_EQ(cover.settle(100), 100);
  EXPECT_DOUBLE_EQ(cover.screen.shown(), 1.0);
  cover.boot = 0.5;
  spin(60);
  EXPECT_EQ(cover.screen.percent(), 100);
}

TEST(AppPreparingScreen, StartsFromTheBootProgressAndClampsTheCallersValue) {
  // The page for an unmatched location after a finished start: 100 at once.
  Cover finished(std::nullopt, 1.0);
  EXPECT_EQ(finished.screen.percent(), 100);
  // Without a source the cover reads the process-wide boot progress.
  BootProgress::reset();
  BootProgress::set(0.3);
  AppPreparingScreen plain;
  EXPECT_EQ(plain.percent(), 30);
  plain.setProgress(3.0);
  EXPECT_DOUBLE_EQ(plain.shown(), 1.0);
  BootProgress::reset();
}

// The cover writes its percentage as each language does, and draws it in the order a reader of
// that language sees it.
TEST(AppPreparingScreen, ThePercentageTakesTheFormOfEachLanguage) {
  const struct {
    const char* language;
    const char16_t* written;
    const char16_t* leftToRight;
  } cases[] = {
      {"en", u"36%", u"36%"},
      {"de", u"36\u00A0%", u"36\u00A0%"},
      {"tr", u"%36", u"%36"},
      {"ar", u"\u0663\u0666\u066A\u061C", u"\u066A\u0663\u0666"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Cover cover(0.36);
    cover.screen.setLanguage(QLatin1String(c.language));
    ASSERT_EQ(cover.settle(36), 36);
    const QString written = QString::fromUtf16(c.written);
    EXPECT_EQ(cover.screen.percentText(), written);
    const QLocale locale = cover.screen.textLocale();
    EXPECT_EQ(percentTextLeftToRight(36, locale), QString::fromUtf16(c.leftToRight));
    // The order the cover draws in is the one the toolkit's own layout gives the written text.
    EXPECT_EQ(percentTextLeftToRight(36, locale), laidOutLines(written, QFont(), 1000, locale.textDirection()).value(0));
  }
}

TEST(AppPreparingScreen, TextsFollowThePlatformLanguage) {
  const struct {
    const char* locale;
    const char* message;
    const char* hint;
  } cases[] = {
      // German says "du", as every German text does.
      {"de_AT", "Deine App wird vorbereitet", "Kanäle und Inhalte werden geladen"},
      {"tr_TR", "Uygulamanız hazırlanıyor", "Kanallar ve içerik yükleniyor"},
      {"ar_EG", "جاري تجهيز التطبيق", "جارٍ تحميل القنوات والمحتوى"},
      {"en_GB", "Preparing your app", "Loading channels and content"},
      {"fr_FR", "Preparing your app", "Loading channels and content"},
  };
  for (const auto& c : cases) {
    const QLocale locale{QLatin1String(c.locale)};
    EXPECT_EQ(AppPreparingScreen::defaultMessage(locale), QString::fromUtf8(c.message)) << c.locale;
    EXPECT_EQ(AppPreparingScreen::defaultHint(locale), QString::fromUtf8(c.hint)) << c.locale;
  }
}

TEST(AppPreparingScreen, RendersTheCoverWithItsLockup) {
  loadPackagedFonts();
  Cover cover(0.48);
  cover.settle(48);
  const QImage image = render(cover.screen);
  keepScreenshot(image, QStringLiteral("preparing_screen_1440x900.png"));
  EXPECT_GT(distinctColours(image), 50);
  // Logo size follows the shorter side: 0.14 × 900 = 126.
  ASSERT_NE(cover.screen.lockup(), nullptr);
  EXPECT_DOUBLE_EQ(cover.screen.lockup()->logoSize(), 126);
  EXPECT_EQ(image.pixel(5, 5), 0xFF070B10);

  cover.screen.resize(360, 640);
  spin(30);
  const QImage narrow = render(cover.screen);
  keepScreenshot(narrow, QStringLiteral("preparing_screen_360x640.png"));
  EXPECT_DOUBLE_EQ(cover.screen.lockup()->logoSize(), 120);
  EXPECT_GT(distinctColours(narrow), 50);
}
