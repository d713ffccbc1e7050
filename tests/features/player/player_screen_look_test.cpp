/*
 * Plays a clip served over loopback on real libmpv and renders the player screen over it, once for
 * a movie that plays and once for a live channel that fails. patternClip has ffmpeg make a test
 * pattern with a tone and reuses that file for the rest of the run. The fixture loads the packaged
 * fonts, the app theme and the translation tables before any test opens a screen. shoot renders
 * the screen at two sizes, checks each image and keeps it. TearDown drops the screen before the
 * translation provider it was built over.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "engine/media_fixture.h"
#include "features/player/player_screen.h"
#include "player/player_core_fixture.h"
#include "state/l10n_provider.h"
#include "state/state_scope.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_host.h"
#include "ui/theme/packaged_fonts.h"
#include "run_task.h"
#include "ui/widget_images.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

// A moving test picture with a tone, made by ffmpeg for this run.
QByteArray patternClip() {
  // Static, so the file lives for the whole run and later calls find it and skip ffmpeg.
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pattern.ts"));
  if (!QFile::exists(path)) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc2=s=640x360:r=25:d=30"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-c:v"),
                  QStringLiteral("mpeg2video"), QStringLiteral("-b:v"), QStringLiteral("1500k"),
                  QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-f"),
                  QStringLiteral("mpegts"), QStringLiteral("-y"), path});
    // A run past 60 seconds or a non-zero exit gives an empty array, which the calling test
    // asserts against.
    if (!ffmpeg.waitForFinished(60'000) || ffmpeg.exitCode() != 0) return {};
  }
  QFile file(path);
  // A file that cannot be opened also gives an empty array.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The player screen on real libmpv playing a served clip, rendered for looking at by eye when
// ORVANE_SCREENSHOT_DIR is set. It also checks that the picture reaches the screen.
class PlayerScreenLook : public PlayerCoreTest {
 protected:
  void SetUp() override {
    PlayerCoreTest::SetUp();
    realEngines = true;
    loadPackagedFonts();
    // Applied before any screen is built, so the first render already has the theme.
    applyAppTheme(buildAppTheme(QColor::fromRgba(kDefaultAccent)), ThemeChange::Immediate);
    // The packaged tables, in the app's default language.
    texts = std::make_unique<L10nProvider>(scope_->locale(), testkit::runTask(loadI18nMaps()));
  }
  void TearDown() override {
    // The order matters: the screen goes and pending events settle before the text provider it
    // reads from is destroyed.
    screen.reset();
    settle();
    texts.reset();
    PlayerCoreTest::TearDown();
  }

  PlayerScreen& open(PlayerArgs args) {
    screen = std::make_unique<PlayerScreen>(
        PlayerScreen::Inputs{std::move(args), deps(&Clock::system()), scope_->favorites(),
                             scope_->appSettings(), scope_->playlistAlerts(),
                             scope_->playlistAlertFingerprint(), *texts, Clock::system(), [] {}});
    screen->resize(1280, 720);
    screen->show();
    return *screen;
  }

  // Whether some pixel left of the middle is bright: the picture, not black under the scrim.
  static bool pictureShows(const QImage& image) {
    // Scans every fourth pixel between 40% and 60% of the height and 25% to 40% of the width; at
    // 1280x720 that is y 288 to 431 and x 320 to 511. One pixel with grey above 80 counts as
    // picture.
    for (int y = image.height() * 2 / 5; y < image.height() * 3 / 5; y += 4)
      for (int x = image.width() / 4; x < image.width() * 2 / 5; x += 4)
        if (qGray(image.pixel(x, y)) > 80) return true;
    return false;
  }

  void shoot(const QString& name) {
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
      screen->resize(size);
      // Lets the screen lay itself out at the new size before it is rendered.
      testkit::spin(400);
      const QImage image = testkit::render(*screen);
      // An image with 20 or fewer distinct colours fails at either size.
      EXPECT_GT(testkit::distinctColours(image), 20) << name.toStdString();
      testkit::keepScreenshot(
          image, QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()));
    }
  }

  testkit::LoopbackServer server;
  std::unique_ptr<L10nProvider> texts;
  std::unique_ptr<PlayerScreen> screen;
};

TEST_F(PlayerScreenLook, AMoviePlaysUnderItsControls) {
  const QByteArray clip = patternClip();
  ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
  server.route("/movie/demo/demo/41.ts", tsResponse(clip));
  MediaItem film = mediaItem(QStringLiteral("vod_41"), ContentType::vod,
                             server.url(QStringLiteral("/movie/demo/demo/41.ts")).toString());
  film.name = QStringLiteral("Kuzey Rota");
  PlayerScreen& player = open(argsFor(film));
  // On a timeout, the failure message carries the core's error text.
  ASSERT_TRUE(testkit::spinUntil([&] { return player.core().videoReady(); }, orvane::testkit::kLongWait))
      << player.core().errorText().value_or(QString()).toStdString();
  // Keeps playing a while longer after the first frame, so frames have reached the screen when it
  // is rendered.
  testkit::spin(1500);
  player.setVolume(64);
  EXPECT_TRUE(pictureShows(testkit::render(player)));
  shoot(QStringLiteral("player-movie"));
}

TEST_F(PlayerScreenLook, AFailedChannelShowsTheErrorPanel) {
  server.route("/live/demo/demo/7.ts", testkit::ScriptedResponse::text(404, "gone"));
  server.route("/live/demo/demo/7.m3u8", testkit::ScriptedResponse::text(404, "gone"));
  MediaItem channel = mediaItem(QStringLiteral("live_7"), ContentType::live,
                                server.url(QStringLiteral("/live/demo/demo/7.ts")).toString());
  channel.name = QStringLiteral("Atlas Haber");
  PlayerScreen& player = open(argsFor(channel));
  // Any error text is enough; the shot may show an early line of the card rather than its last.
  ASSERT_TRUE(testkit::spinUntil([&] { return player.core().errorText().has_value(); }, 30s));
  shoot(QStringLiteral("player-error"));
}

}  // namespace
