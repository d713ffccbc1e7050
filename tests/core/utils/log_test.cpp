#include "core/utils/log.h"

#include <gtest/gtest.h>

#include "core/utils/http_client.h"
#include "log_capture.h"
#include "loopback_server.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testkit;

namespace {

TEST(LogSafeTest, KeepsOnlySchemeAndHostOfAddressesAndDropsCredentials) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"GET http://panel.example:8080/live/viewer42/s3cret/1000.ts failed",
       "GET http://panel.example:8080/… failed"},
      {"http://panel.example/get.php?username=viewer42&password=s3cret&type=m3u",
       "http://panel.example/…"},
      {"opening rtsp://viewer42:s3cret@cam.example/stream", "opening rtsp://cam.example/…"},
      {"\"https://cdn.example/movie/1.mkv\" refused", "\"https://cdn.example/…\" refused"},
      {"form sent username=viewer42&password=s3cret", "form sent username=***&password=***"},
      {"no address here", "no address here"},
      {"http://host.example", "http://host.example"},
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
  for (const char* secret : {"viewer42", "s3cret", "1000", "live/"})
    EXPECT_FALSE(log.text().contains(QLatin1String(secret))) << secret;
}

}  // namespace
