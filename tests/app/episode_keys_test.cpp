#include <gtest/gtest.h>

#include "app_window_fixture.h"
#include "engine/media_fixture.h"
#include "features/series/series_detail_screen.h"
#include "player/playback_controller.h"
#include "ui/focus/focus_test_window.h"
#include "ui/focus/focusable_tile.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::spinUntil;

namespace {

// A series of one season of three episodes on the loopback panel, each a clip real libmpv plays.
class EpisodeKeysTest : public AppWindowTest {
 protected:
  static constexpr int kEpisodes = 3;

  void serveSeries() {
    backend_.route("/player_api.php", [](const testkit::RecordedRequest& r) {
      if (r.queryValue(QStringLiteral("action")) != QLatin1String("get_series_info"))
        return testkit::ScriptedResponse::text(503, "");
      QByteArrayList list;
      for (int e = 1; e <= kEpisodes; ++e)
        list << QStringLiteral(R"({"id":"1%1","episode_num":%1,"title":"Bolum %1",)"
                               R"("container_extension":"ts","season":1})")
                    .arg(e)
                    .toUtf8();
      return testkit::ScriptedResponse::json(
          R"({"seasons":[{"season_number":1}],"info":{"name":"Dizi 0","plot":"Bir dizi."},)"
          R"("episodes":{"1":[)" +
          list.join(',') + "]}}");
    });
    const QByteArray clip = clipBytes({.seconds = 40});
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the test clip";
    for (int e = 1; e <= kEpisodes; ++e)
      backend_.route(QStringLiteral("/series/alice/secret-p/1%1.ts").arg(e).toLatin1(),
                     tsResponse(clip));
  }

  QString playing() const {
    const auto& args = root_->playbackController().state().args;
    return args ? args->item.id : QString();
  }

  void press(Qt::Key key) {
    windowKey(window_.get(), QEvent::KeyPress, key);
    windowKey(window_.get(), QEvent::KeyRelease, key);
  }
};

// In the player over a series' page, two quick Next presses move two episodes on: the page
// behind, rebuilt as the next episode starts, leaves the keys with the player.
TEST_F(EpisodeKeysTest, TwoQuickNextPressesMoveTwoEpisodesOn) {
  serveSeries();
  AppRouter& router = openApp(QSize(1280, 720), 30, [](CatalogSnapshot& s) {
    s.seriesCategories = {Category{QStringLiteral("20"), QStringLiteral("TR | Dizi"), {}}};
    MediaItem series = mediaItem(QStringLiteral("s_500"), ContentType::series);
    series.name = QStringLiteral("Dizi 0");
    series.categoryId = QStringLiteral("20");
    series.streamId = QStringLiteral("500");
    s.seriesList = {series};
  });
  router.go(QStringLiteral("/series/s_500"));
  SeriesDetailScreen* page = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    page = window_->findChild<SeriesDetailScreen*>();
    return page && page->isVisible() && page->episodeRows().size() == kEpisodes;
  }));
  page->episodeRows().first()->setFocus(Qt::OtherFocusReason);
  testkit::spin(50);
  press(Qt::Key_Return);
  ASSERT_TRUE(spinUntil(
      [&] {
        return router.currentRoutePath() == QStringLiteral("/player") &&
               root_->playbackController().pictureShown();
      },
      testkit::kLongWait));
  const QString first = playing();
  ASSERT_TRUE(first.endsWith(QLatin1String("11"))) << first.toStdString();

  // Next, and once the page behind has been made again for the episode now playing, Next again.
  const FocusableTile* before = page->episodeRows().first();
  press(Qt::Key_PageUp);
  spinUntil([&] { return page->episodeRows().value(0) != before; });
  testkit::spin(50);
  press(Qt::Key_PageUp);
  testkit::spin(50);
  clock_.advance(std::chrono::seconds(2));  // past the zap's summing time
  EXPECT_TRUE(
      spinUntil([&] { return playing().endsWith(QLatin1String("13")); }, testkit::kLongWait))
      << playing().toStdString();
  QWidget* f = QApplication::focusWidget();
  EXPECT_TRUE(f && f->objectName() == QStringLiteral("playerKeys"));
}

}  // namespace
