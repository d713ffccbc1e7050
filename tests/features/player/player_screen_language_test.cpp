#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "engine/media_fixture.h"
#include "features/page_texts.h"
#include "features/player/player_overlay_parts.h"
#include "features/player/player_screen.h"
#include "player/player_core_fixture.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "state/state_scope.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

// The player screen on real libmpv, with the packaged tables, read in Turkish and in English.
class PlayerScreenLanguage : public PlayerCoreTest {
 protected:
  void SetUp() override {
    PlayerCoreTest::SetUp();
    realEngines = true;
    maps = testkit::runTask(loadI18nMaps());
    texts = std::make_unique<L10nProvider>(scope_->locale(), maps);
  }
  void TearDown() override {
    screen.reset();
    settle();
    texts.reset();
    PlayerCoreTest::TearDown();
  }

  PlayerScreen& open(const char* language, PlayerArgs args) {
    screen.reset();
    settle();
    testkit::runTask(scope_->locale().setLocale(QLatin1String(language)));
    PlayerCore::Deps core = deps(&Clock::system());
    core.l10n = [this] { return texts->state(); };
    screen = std::make_unique<PlayerScreen>(PlayerScreen::Inputs{
        std::move(args), core, scope_->favorites(), scope_->appSettings(), scope_->playlistAlerts(),
        scope_->playlistAlertFingerprint(), *texts, Clock::system(), [] {}});
    screen->resize(1280, 720);
    screen->show();
    return *screen;
  }

  QWidget* part(const char* name) const { return screen->findChild<QWidget*>(QLatin1String(name)); }

  // Every text of the language's table: what the viewer may be shown.
  QSet<QString> tableTexts(const char* language) const {
    const TranslationTable table = L10n::forLanguage(maps, QLatin1String(language)).strings();
    return QSet<QString>(table.cbegin(), table.cend());
  }

  testkit::LoopbackServer server;
  I18nMaps maps;
  std::unique_ptr<L10nProvider> texts;
  std::unique_ptr<PlayerScreen> screen;
};

// The error card of a channel that fails (every candidate, then the retry in software decoding)
// and of an rtsp:// address says everything in the viewer's language: its headline, the line of
// the kind and, under it, facts only. No engine sentence is ever on it, before the retry or after.
TEST_F(PlayerScreenLanguage, TheErrorCardSpeaksTheViewersLanguageOnly) {
  server.route("/live/demo/demo/7.ts", testkit::ScriptedResponse::text(404, "gone"));
  server.route("/live/demo/demo/7.m3u8", testkit::ScriptedResponse::text(404, "gone"));
  const struct {
    const char* name;
    QString url;
    const char* finalKey;  // the line the card ends on
    QString facts;         // the card's facts line at the end
  } cases[] = {
      {"failing loopback stream", server.url(QStringLiteral("/live/demo/demo/7.ts")).toString(),
       "stream_start_failed", QString()},
      {"rtsp address", QStringLiteral("rtsp://127.0.0.1:25101/live/demo/demo/7"),
       "player_err_address", QStringLiteral("rtsp://127.0.0.1")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList card[2];
    int i = 0;
    for (const char* language : {"tr", "en"}) {
      MediaItem channel = mediaItem(QStringLiteral("live_7"), ContentType::live, c.url);
      channel.name = QStringLiteral("Atlas Haber");
      PlayerScreen& player = open(language, argsFor(channel));
      const QSet<QString> allowed = tableTexts(language);
      const QString last = texts->state().t(QLatin1String(c.finalKey));
      QStringList shown;
      // Every line the card shows on the way, read as often as events run.
      const bool ended = testkit::spinUntil(
          [&] {
            if (const auto text = player.core().errorText()) {
              if (shown.isEmpty() || shown.last() != *text) shown << *text;
              return *text == last;
            }
            return false;
          },
          90s);
      ASSERT_TRUE(ended) << language << ": " << shown.join(" | ").toStdString();
      // The last line stays: nothing the engine says later takes its place.
      testkit::spin(1500);
      EXPECT_EQ(player.core().errorText(), last) << language;
      for (const QString& line : shown)
        EXPECT_TRUE(allowed.contains(line)) << language << ": " << line.toStdString();
      EXPECT_TRUE(player.core().errorFacts().contains(c.facts))
          << player.core().errorFacts().toStdString();
      QWidget* panel = part("playerErrorPanel");
      ASSERT_TRUE(panel && panel->isVisibleTo(&player));
      card[i++] = visibleTexts(panel);
    }
    ASSERT_GE(card[0].size(), 3) << card[0].join(" | ").toStdString();  // headline, line, retry
    EXPECT_TRUE(
        card[0].contains(maps.value(QStringLiteral("tr")).value(QStringLiteral("error_playback"))))
        << card[0].join(" | ").toStdString();
    EXPECT_EQ(sameInBoth(card[0], card[1], {QStringLiteral("rtsp://127.0.0.1")}), QStringList())
        << card[0].join(" | ").toStdString();
  }
}

// The resume banner and the sound button read in the viewer's language.
TEST_F(PlayerScreenLanguage, TheResumeBannerSpeaksTheViewersLanguage) {
  Clip clip;
  clip.seconds = 30;
  const QByteArray bytes = clipBytes(clip);
  ASSERT_FALSE(bytes.isEmpty()) << "ffmpeg could not make the clip";
  server.route("/movie/demo/demo/41.ts", tsResponse(bytes));
  QStringList banner[2];
  QString sound[2];
  int i = 0;
  for (const char* language : {"tr", "en"}) {
    MediaItem film = mediaItem(QStringLiteral("vod_41"), ContentType::vod,
                               server.url(QStringLiteral("/movie/demo/demo/41.ts")).toString());
    film.name = QStringLiteral("Kuzey Rota");
    PlayerScreen& player = open(language, argsFor(film, 12'000));
    ASSERT_TRUE(testkit::spinUntil(
        [&] {
          QWidget* b = part("resumeBanner");
          return b && b->isVisibleTo(&player);
        },
        30s))
        << language << ": " << player.core().errorText().value_or(QString()).toStdString();
    banner[i] = visibleTexts(part("resumeBanner"));
    sound[i] = part("playerMute")->toolTip();
    ++i;
  }
  EXPECT_TRUE(banner[0].contains(QStringLiteral("00:12 konumundan devam ediliyor")))
      << banner[0].join(" | ").toStdString();
  EXPECT_TRUE(banner[1].contains(QStringLiteral("Resuming from 00:12")))
      << banner[1].join(" | ").toStdString();
  EXPECT_EQ(sameInBoth(banner[0], banner[1]), QStringList()) << banner[0].join(" | ").toStdString();
  EXPECT_EQ(sound[0], QStringLiteral("Ses"));
  EXPECT_EQ(sound[1], QStringLiteral("Sound"));
}

// A seek by keys shows its hint in the viewer's language and digits; the hint goes with the item.
TEST_F(PlayerScreenLanguage, TheSeekHintSpeaksTheViewersLanguage) {
  Clip clip;
  clip.seconds = 60;
  const QByteArray bytes = clipBytes(clip);
  ASSERT_FALSE(bytes.isEmpty()) << "ffmpeg could not make the clip";
  server.route("/movie/demo/demo/42.ts", tsResponse(bytes));
  const struct {
    const char* language;
    QString hint;
  } cases[] = {
      {"tr", QStringLiteral("+10 sn")},
      {"en", QStringLiteral("+10 s")},
      {"ar", QString::fromUtf16(u"+١٠ ث")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    MediaItem film = mediaItem(QStringLiteral("vod_42"), ContentType::vod,
                               server.url(QStringLiteral("/movie/demo/demo/42.ts")).toString());
    film.name = QStringLiteral("Kuzey Rota");
    PlayerScreen& player = open(c.language, argsFor(film));
    ASSERT_TRUE(testkit::spinUntil(
        [&] { return player.core().player() && player.core().player()->durationMs() > 0; }, 30s));
    QTest::keyClick(&player, Qt::Key_Right);
    QWidget* hint = part("seekHint");
    ASSERT_TRUE(testkit::spinUntil([&] { return hint->isVisibleTo(&player); }, 5s));
    const QStringList shown = visibleTexts(hint);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(QString(shown.first()).remove(QChar(0x200F)), c.hint);
  }
}

// Arabic writes the player's figures in its own digits: the position and duration chips, the
// resume banner, the speed button and a typed channel number.
TEST_F(PlayerScreenLanguage, ArabicWritesThePlayersFiguresInItsOwnDigits) {
  Clip clip;
  clip.seconds = 30;
  const QByteArray bytes = clipBytes(clip);
  ASSERT_FALSE(bytes.isEmpty()) << "ffmpeg could not make the clip";
  server.route("/movie/demo/demo/43.ts", tsResponse(bytes));
  for (int n = 1; n <= 3; ++n)
    server.route(QStringLiteral("/live/demo/demo/%1.ts").arg(n).toUtf8(), tsResponse(bytes));
  static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
  const auto arabicOnly = [](const QString& text) {
    return !text.isEmpty() && !latinDigit.match(text).hasMatch();
  };

  MediaItem film = mediaItem(QStringLiteral("vod_43"), ContentType::vod,
                             server.url(QStringLiteral("/movie/demo/demo/43.ts")).toString());
  film.name = QStringLiteral("Kuzey Rota");
  PlayerScreen& player = open("ar", argsFor(film, 12'000));
  ASSERT_TRUE(testkit::spinUntil(
      [&] {
        QWidget* b = part("resumeBanner");
        return b && b->isVisibleTo(&player);
      },
      30s));
  const QString banner = visibleTexts(part("resumeBanner")).join(u' ');
  EXPECT_TRUE(banner.contains(QString::fromUtf16(u"\u0660\u0660:\u0661\u0662")))
      << banner.toStdString();
  EXPECT_FALSE(latinDigit.match(banner).hasMatch()) << banner.toStdString();
  // The chips once the duration is known (read whether or not the controls show now).
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return player.core().player() && player.core().player()->durationMs() > 0; }, 30s));
  testkit::spin(600);
  QStringList chips;
  for (auto* chip : part("seekBar")->findChildren<OverlayText*>()) chips << chip->text();
  ASSERT_EQ(chips.size(), 2) << chips.join(" | ").toStdString();
  for (const QString& chip : chips) EXPECT_TRUE(arabicOnly(chip)) << chip.toStdString();
  const QString speed = part("playerSpeed")->property("text").toString();
  EXPECT_EQ(speed, QString::fromUtf16(u"\u0661x"));
  for (const char* seek : {"seekBack", "seekForward"}) {
    EXPECT_EQ(static_cast<SeekHoldControl*>(part(seek))->figure(),
              QString::fromUtf16(u"\u0661\u0660"))
        << seek;
  }

  // A channel number typed on a channel.
  QList<MediaItem> channels;
  for (int n = 1; n <= 3; ++n) {
    channels << mediaItem(QStringLiteral("live_%1").arg(n), ContentType::live,
                          server.url(QStringLiteral("/live/demo/demo/%1.ts").arg(n)).toString());
    channels.last().name = QStringLiteral("Atlas %1").arg(n);
  }
  PlayerScreen& live = open("ar", playlistArgs(channels, 0));
  QTest::keyClick(&live, Qt::Key_1);
  QTest::keyClick(&live, Qt::Key_2);
  QWidget* zap = part("zapHud");
  ASSERT_TRUE(testkit::spinUntil([&] { return zap->isVisibleTo(&live); }, 5s));
  EXPECT_EQ(zap->property("text").toString(), QString::fromUtf16(u"\u0661\u0662"));
}

}  // namespace
