#include "core/utils/log.h"

#include <gtest/gtest.h>

#include "core/errors/network_exception.h"
#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "core/utils/http_client.h"
#include "log_capture.h"
#include "loopback_server.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testkit;

namespace {

TEST(LogSafeTest, AddressesKeepTheirEndpointAndLoseEveryCredential) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"GET http://panel.example:8080/live/viewer42/s3cret/1000.ts failed",
       "GET http://panel.example:8080/live/… failed"},
      {"http://panel.example/viewer42/s3cret/1000.ts", "http://panel.example/…"},
      {"http://panel.example/viewer42/s3cret/1000", "http://panel.example/…"},
      {"http://panel.example/get.php?username=viewer42&password=s3cret&type=m3u",
       "http://panel.example/get.php?…"},
      {"http://panel.example/player_api.php?username=viewer42&password=s3cret",
       "http://panel.example/player_api.php?…"},
      {"http://panel.example/player_api.php?username=viewer42&password=s3cret&action=get_vod_info"
       "&vod_id=7",
       "http://panel.example/player_api.php?action=get_vod_info"},
      {"http://panel.example/panel/player_api.php?action=get_live_streams&password=s3cret",
       "http://panel.example/panel/…?…"},
      {"https://api.example/proxy/stream?u=http%3A%2F%2Fviewer42%3As3cret%40p.example",
       "https://api.example/proxy/…?…"},
      {"https://api.example/auth/playlists", "https://api.example/auth/…"},
      {"https://health.example/health failed", "https://health.example/health failed"},
      {"opening rtsp://viewer42:s3cret@cam.example/stream", "opening rtsp://cam.example/stream"},
      {"\"https://cdn.example/movie/1.mkv\" refused", "\"https://cdn.example/movie/…\" refused"},
      {"http://p.example/a%2Fviewer42:s3cret/x", "http://p.example/…"},
      {"form sent username=viewer42&password=s3cret", "form sent username=***&password=***"},
      // Two segments that name no endpoint may be an account: none of them stays.
      {"http://panel.example/viewer42/s3cret/playlist.m3u", "http://panel.example/…"},
      {"http://panel.example:8080/get/viewer42/s3cret", "http://panel.example:8080/…"},
      {"http://panel.example/viewer42/s3cret/playlist.m3u?type=m3u", "http://panel.example/…?…"},
      {"http://panel.example/viewer42/s3cret/get.php?type=m3u", "http://panel.example/…?…"},
      {"http://cdn.example/hls/viewer42/index.m3u8", "http://cdn.example/…"},
      {"http://panel.example/series/viewer42/s3cret/9.mp4", "http://panel.example/series/…"},
      {"http://panel.example/timeshift/viewer42/s3cret/60/2024-05-01:12-00/5.ts",
       "http://panel.example/timeshift/…"},
      {"https://api.example/playlist-alerts?fp=abc", "https://api.example/playlist-alerts?…"},
      {"http://panel.example/playlist.m3u", "http://panel.example/playlist.m3u"},
      {"no address here", "no address here"},
      {"http://host.example", "http://host.example"},
      {"http://host.example/", "http://host.example/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(logSafe(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(LogTest, AFailingPanelRequestIsLoggedWithoutItsCredentialsOrStreamAddress) {
  LoopbackServer server;
  server.route("/player_api.php", ScriptedResponse::text(500, "down"));
  HttpClient client;
  LogCapture log;
  for (const QString& path : {QStringLiteral("/player_api.php?username=viewer42&password=s3cret"),
                              QStringLiteral("/live/viewer42/s3cret/1000.ts")}) {
    EXPECT_THROW(runTask(client.get(server.url(path))), HttpException);
  }
  ASSERT_EQ(log.lines().size(), 2) << log.text().toStdString();
  for (const QString& line : log.lines()) {
    EXPECT_TRUE(line.startsWith(u"orvane.panel: GET " + server.base())) << line.toStdString();
  }
  EXPECT_TRUE(log.lines()[0].contains(u"500")) << log.text().toStdString();
  EXPECT_TRUE(log.lines()[1].contains(u"/live/…")) << log.text().toStdString();
  for (const char* secret : {"viewer42", "s3cret", "1000"})
    EXPECT_FALSE(log.text().contains(QLatin1String(secret))) << secret;
}

// A port nobody listens on reads as refused, in the failure's kind and in the log, also for a
// request that wants no body (the health probe's): never as a status of 0.
TEST(LogTest, ARefusedPortReadsAsRefused) {
  const QUrl closed(QStringLiteral("http://127.0.0.1:%1/health").arg(LoopbackServer::closedPort()));
  for (const qint64 maxBody : {qint64(-1), qint64(0)}) {
    SCOPED_TRACE(maxBody);
    HttpOptions options;
    options.maxBodyBytes = maxBody;
    options.validateStatus = [](int) { return true; };
    options.logCategory = lcBackend;
    HttpClient client(options);
    LogCapture log;
    try {
      runTask(client.get(closed));
      ADD_FAILURE() << "no failure";
    } catch (const HttpException& e) {
      EXPECT_EQ(e.errorKind(), ErrorKind::connectionRefused);
      EXPECT_EQ(e.status(), 0);
    }
    ASSERT_EQ(log.lines().size(), 1) << log.text().toStdString();
    EXPECT_TRUE(log.lines()[0].startsWith(u"orvane.backend: GET " + closed.toString() +
                                          u" failed: connection refused"))
        << log.text().toStdString();
    EXPECT_FALSE(log.text().contains(u"status")) << log.text().toStdString();
  }
}

QCoro::Task<int> failingWith(QString message) {
  throw NetworkException(std::move(message));
  co_return 0;
}

QCoro::Task<void> endingWithOwnerGone() {
  throw OwnerGone();
  co_return;
}

// A task nobody waits for logs its failure under the category of the layer whose code started
// it (by the source's folder), named by what it does or else by where it started, its text
// through logSafe; a task whose owner went away ends without a line.
TEST(DetachedTaskLogTest, AFailureIsLoggedUnderTheStartingLayerAndAnOwnerGoneIsNot) {
  const struct {
    const char* file;
    const char* category;
  } layers[] = {
      {"/w/src/features/live/live_screen.cpp", "orvane.features"},
      {"../src/data/catalog/xtream_client.cpp", "orvane.panel"},
      {"src/storage/box.cpp", "orvane.storage"},
      {"/w/src/engine/mpv_engine.cpp", "orvane.player"},
      {"/w/build/layers/player/player/zap_list.h", "orvane.player"},
      {"/w/src/backend/backend_api.cpp", "orvane.backend"},
      {"/w/tests/core/utils/log_test.cpp", "orvane.core"},
      {"/w/mysrc/features/x.cpp", "orvane.core"},
  };
  for (const auto& layer : layers)
    EXPECT_STREQ(layerCategoryOf(layer.file)().categoryName(), layer.category) << layer.file;

  LogCapture log;
  const QString address = QStringLiteral("http://panel.example/live/viewer42/s3cret/1.ts");
  fireAndForget(failingWith(address + QStringLiteral(" refused")), "loading the guide");
  runDetached(failingWith(address));
  fireAndForget(endingWithOwnerGone(), "closing");
  ASSERT_EQ(log.lines().size(), 2) << log.text().toStdString();
  EXPECT_EQ(log.lines()[0],
            "orvane.core: loading the guide failed: http://panel.example/live/… refused");
  EXPECT_TRUE(log.lines()[1].startsWith(u"orvane.core: the task started at log_test.cpp:"))
      << log.lines()[1].toStdString();
  EXPECT_FALSE(log.text().contains(u"viewer42"));
}

}  // namespace
