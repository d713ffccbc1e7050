/*
 * Checks the connectivity code against a loopback server and a manual clock. probeOnline is
 * expected to call a status below 500 online, and a 5xx, a dropped connection, an unreachable host
 * or a bad URL offline, judging by headers within about five seconds. OnlineStatusProbe should
 * probe again each interval after the previous probe ends and stop once destroyed.
 * OnlineStatusProvider should stay loading until start, ignore a repeated start, and emit each
 * result.
 */
#include "state/connectivity.h"

#include "backend/backend_config.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "loopback_server.h"
#include "manual_clock.h"
#include "run_task.h"
#include "spy_wait.h"

using namespace orvane;
using orvane::testkit::LoopbackServer;
using orvane::testkit::runTask;
using orvane::testkit::ScriptedResponse;

namespace {

// Default options aimed at the given URL, so each test probes its own loopback route.
ProbeOptions at(const QUrl& url) {
  ProbeOptions options = ProbeOptions::defaults();
  options.healthUrl = url;
  return options;
}

TEST(ProbeOnline, StatusesBelow500AreOnline) {
  LoopbackServer server;
  struct Case {
    ScriptedResponse response;
    bool online;
  };
  const Case cases[] = {
      {ScriptedResponse::text(200, "ok"), true},
      {ScriptedResponse::text(404, "missing"), true},
      {ScriptedResponse::redirect(302, "/elsewhere"), true},
      {ScriptedResponse::text(499, ""), true},
      {ScriptedResponse::text(503, "down"), false},
      {ScriptedResponse::text(500, ""), false},
      {ScriptedResponse::dropped(), false},
  };
  for (const Case& c : cases) {
    // The route is replaced before each probe, so each case sees only its own response.
    server.route("/health", c.response);
    EXPECT_EQ(runTask(probeOnline(at(server.url(QStringLiteral("/health"))))), c.online)
        << c.response.status;
  }
  // Every case sends a GET with the app's user agent; only the last request is checked.
  EXPECT_EQ(server.requests().last().method, QByteArray("GET"));
  EXPECT_EQ(server.requests().last().header("user-agent"), QByteArray("Orvane/1.0"));
  // The 302 case counts as online without the probe following it to its target.
  EXPECT_EQ(server.hits("/elsewhere"), 0);
}

TEST(ProbeOnline, HeadersDecideEvenWhenTheBodyStalls) {
  LoopbackServer server;
  ScriptedResponse slow = ScriptedResponse::text(404, "late body");
  // The body arrives 20 s after the headers; the 7 s bound shows the headers alone decided.
  slow.bodyDelayMs = 20'000;
  server.route("/health", slow);
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(runTask(probeOnline(at(server.url(QStringLiteral("/health"))))));
  EXPECT_LT(timer.elapsed(), 7'000);
}

TEST(ProbeOnline, NoHeadersWithinFiveSecondsIsOffline) {
  LoopbackServer server;
  server.route("/health", ScriptedResponse::hang(20'000));
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(runTask(probeOnline(at(server.url(QStringLiteral("/health"))))));
  // The bounds allow for a timeout near five seconds plus slack on a busy machine.
  EXPECT_GE(timer.elapsed(), 4'900);
  EXPECT_LT(timer.elapsed(), 9'000);
}

TEST(ProbeOnline, UnreachableHostsAreOffline) {
  const QUrl refused(
      QStringLiteral("http://127.0.0.1:%1/health").arg(LoopbackServer::closedPort()));
  EXPECT_FALSE(runTask(probeOnline(at(refused))));
  // A string that is not a URL is reported offline rather than failing.
  EXPECT_FALSE(runTask(probeOnline(at(QUrl(QStringLiteral("not a url"))))));
}

TEST(OnlineStatusProbe, ProbesAgainTwentySecondsAfterThePreviousEnded) {
  orvane::testkit::ManualClock clock;
  std::vector<bool> delivered;
  int probes = 0;
  bool answer = true;
  OnlineStatusProbe::Probe probe = [&probes, &answer]() -> QCoro::Task<bool> {
    ++probes;
    // The answer is passed by value, so each probe returns what `answer` held when it was called.
    return [](bool a) -> QCoro::Task<bool> { co_return a; }(answer);
  };
  {
    OnlineStatusProbe status([&delivered](bool online) { delivered.push_back(online); }, probe,
                             clock);
    status.start();
    // The first probe runs at start and completes synchronously, so its result is already
    // delivered.
    EXPECT_EQ(delivered, std::vector<bool>{true});
    clock.advance(std::chrono::milliseconds(19'999));
    EXPECT_EQ(probes, 1);
    answer = false;
    // Reaching 20 s starts the second probe, which sees the changed answer.
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(delivered, (std::vector<bool>{true, false}));
    clock.advance(std::chrono::seconds(40));
    // Probes ran at 0, 20, 40 and 60 s: four in all.
    EXPECT_EQ(probes, 4);
  }
  clock.advance(std::chrono::minutes(5));  // destroyed: no more probes
  EXPECT_EQ(probes, 4);
}

TEST(OnlineStatusProvider, LoadingUntilStartedThenEachResult) {
  LoopbackServer server;
  server.routeSequence("/health",
                       {ScriptedResponse::text(204, ""), ScriptedResponse::text(503, "")});
  orvane::testkit::ManualClock clock;
  const ProbeOptions options = at(server.url(QStringLiteral("/health")));
  {
    OnlineStatusProvider status([options] { return probeOnline(options); }, clock);
    QSignalSpy changed(&status, &OnlineStatusProvider::onlineStatusChanged);
    orvane::testkit::spin(20);
    EXPECT_EQ(server.hits("/health"), 0);  // nothing before start
    EXPECT_TRUE(status.state().isLoading());
    status.start();
    // The second start must not probe again; the hit count of 1 below confirms it.
    status.start();  // once only
    ASSERT_TRUE(orvane::testkit::waitForSignals(changed, 1));
    EXPECT_TRUE(status.state().value());
    EXPECT_EQ(server.hits("/health"), 1);
    // One interval later the second scripted response, a 503, is reported as offline.
    clock.advance(OnlineStatusProbe::kInterval);
    ASSERT_TRUE(orvane::testkit::waitForSignals(changed, 2));
    EXPECT_FALSE(status.state().value());
    EXPECT_EQ(server.hits("/health"), 2);
  }
  clock.advance(OnlineStatusProbe::kInterval * 3);  // destroyed: no more probes
  orvane::testkit::spin(20);
  EXPECT_EQ(server.hits("/health"), 2);
}

}  // namespace
