#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>

#include "data/settings/network_speed_result.h"
#include "data/settings/network_speed_test.h"
#include "data/settings/speed_test_config.h"
#include "features/settings/speed_service.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using speed_test_detail::ThroughputWindows;
using testing::ManualClock;
using testing::reach;
using testing::SpeedRun;
using testing::SpeedService;
using Kind = SpeedService::Kind;

// Bytes that average `mbps` over `ms`.
qint64 bytesFor(double mbps, qint64 ms) { return qint64(std::llround(mbps * ms * 1000 / 8)); }

TEST(SpeedScore, RobustMiddleWindowOrAverage) {
  struct Case {
    const char* name;
    QList<double> samples;
    double average;
    double expected;
  };
  const Case cases[] = {
      // floor(0.2 × 5) = 1 dropped; m = 40 (index 2 of 20, 30, 40, 50); 0.9 × 40 = 36 > 30.
      {"five samples", {10, 20, 30, 40, 50}, 30, 36},
      {"five samples, unsorted", {50, 10, 40, 20, 30}, 30, 36},
      // floor(0.8) = 0: none dropped, m is the third smallest.
      {"four samples", {10, 20, 30, 40}, 5, 27},
      // 0.9 × 100 = 90 is below the average.
      {"one sample", {100}, 95, 95},
      {"no samples", {}, 30, 30},
      {"average above the windows", {10, 10, 10}, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(speed_test_detail::scoreMbps(bytesFor(c.average, 1000), 1000, c.samples), c.expected,
                1e-6);
  }
}

TEST(SpeedScore, WindowsDropTheFirstQuarterSecondAndShortWindows) {
  ThroughputWindows w(7000);
  struct Step {
    qint64 bytes;
    qint64 at;
    std::optional<double> live;
  };
  const Step steps[] = {
      {10'000, 100, {}},                   // window still open (100 ms)
      {10'000, 200, {}},                   // a 200 ms window that ends within 250 ms: dropped
      {55'000, 420, 55'000 * 8 / 220e3},  // 220 ms window: 2 Mbps
      {5'000, 520, {}},                    // only 100 ms into the next window
      {0, 900, {}},                        // nothing moved: ignored
      {495'000, 720, 500'000 * 8 / 300e3},  // 300 ms since 420
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    const auto noted = w.note(s.bytes, s.at);
    ASSERT_EQ(noted.live.has_value(), s.live.has_value());
    if (s.live) {
      EXPECT_NEAR(*noted.live, *s.live, 1e-9);
    }
    if (s.bytes > 0) {
      EXPECT_NEAR(*noted.progress, s.at / 7000.0, 1e-9);
    } else {
      EXPECT_FALSE(noted.progress);
    }
  }
  EXPECT_EQ(w.totalBytes(), 575'000);
  ASSERT_EQ(w.samples().size(), 2);

  // A burst is sampled as it was, but the needle's reading is capped.
  ThroughputWindows burst(7000);
  const auto noted = burst.note(bytesFor(5000, 300), 300);
  EXPECT_NEAR(burst.samples().value(0), 5000, 1e-6);
  EXPECT_EQ(noted.live, ThroughputWindows::kLiveCeilingMbps);
  EXPECT_EQ(burst.progressAt(9000), 1.0);
}

TEST(SpeedScore, TooFewBytesMeasureNothing) {
  const struct {
    qint64 bytes;
    bool scored;
  } cases[] = {{29'999, false}, {30'000, true}};
  for (const auto& c : cases) {
    ThroughputWindows w(7000);
    w.note(c.bytes, 100);
    EXPECT_EQ(w.score(1000) > 0, c.scored) << c.bytes;
  }
  ThroughputWindows instant(7000);
  instant.note(40'000, 0);
  EXPECT_NEAR(instant.score(0), 40'000 * 8 / 1e3, 1e-9);  // elapsed taken as at least 1 ms
}

TEST(SpeedScore, RefusedTransfersMeasureNothingAndEveryOtherByteCounts) {
  // Bytes went out, but the service refused the transfer (an upload answered with 503): they
  // are taken back.
  ThroughputWindows refused(5000);
  refused.note(2'097'152, 300);
  refused.forget(2'097'152);
  EXPECT_EQ(refused.score(5000), 0);
  // One refusal is a passing fault: the bytes of a transfer still moving at the window's end
  // count. A service that refuses again and accepts nothing measures nothing, also with a
  // transfer in flight; one accepted transfer shows it takes them.
  ThroughputWindows refusing(5000);
  refusing.note(2'097'152, 4900);
  refusing.noteTransfer(false);
  EXPECT_GT(refusing.score(5000), 0);
  refusing.noteTransfer(false);
  EXPECT_EQ(refusing.score(5000), 0);
  refusing.noteTransfer(true);
  EXPECT_GT(refusing.score(5000), 0);
  // A slow link: no transfer ended inside the window; the bytes that arrived are the figure
  // (here 0.9 × the one window's 0.8 Mbps, above the 0.64 Mbps average).
  ThroughputWindows slow(5000);
  slow.note(400'000, 4000);
  EXPECT_NEAR(slow.score(5000), 0.9 * 400'000 * 8 / 4e6, 1e-9);
}

TEST(SpeedQualityGrade, ByFigureAndLatency) {
  const struct {
    double mbps;
    int latency;
    SpeedQuality quality;
  } cases[] = {
      {40, 79, SpeedQuality::excellent}, {40, 80, SpeedQuality::good},
      {39.9, 10, SpeedQuality::good},    {15, 149, SpeedQuality::good},
      {15, 150, SpeedQuality::fair},     {500, 999, SpeedQuality::fair},
      {12, 5, SpeedQuality::fair},       {5, 999, SpeedQuality::fair},
      {4.99, 1, SpeedQuality::poor},     {0, 1, SpeedQuality::poor},
  };
  for (const auto& c : cases)
    EXPECT_EQ(speedQualityFor(c.mbps, c.latency), c.quality) << c.mbps << " Mbps " << c.latency;
}

TEST(SpeedTestConfigTest, OriginFromEnvironmentHttpsOrLoopback) {
  const QByteArray saved = qgetenv(SpeedTestConfig::kOriginVariable);
  const struct {
    const char* value;
    QString origin;
  } cases[] = {
      {"", QString::fromLatin1(SpeedTestConfig::kDefaultOrigin)},
      {"http://127.0.0.1:8080/", QStringLiteral("http://127.0.0.1:8080")},
      {"speed.test.invalid", QStringLiteral("https://speed.test.invalid")},
      // Plain HTTP away from this machine is refused: the default stays.
      {"http://speed.test.invalid", QString::fromLatin1(SpeedTestConfig::kDefaultOrigin)},
  };
  for (const auto& c : cases) {
    qputenv(SpeedTestConfig::kOriginVariable, c.value);
    EXPECT_EQ(SpeedTestConfig::fromEnvironment().origin, c.origin) << c.value;
  }
  qputenv(SpeedTestConfig::kOriginVariable, saved);
}

class NetworkSpeedTestRun : public ::testing::Test {
 protected:
  // Ends the download window and waits for the pause after it.
  void endDownload(SpeedRun& run) {
    clock.advance(NetworkSpeedTest::kDownloadWindow);
    ASSERT_TRUE(reach([&] { return run.done || run.lastProgress() == 0.52; }));
  }
  void endPause(SpeedRun& run) {
    clock.advance(NetworkSpeedTest::kPauseBetween);
    ASSERT_TRUE(reach([&] { return run.done || run.inPhase(SpeedTestPhase::upload); }));
  }
  void endUpload(SpeedRun& run) {
    clock.advance(NetworkSpeedTest::kUploadWindow);
    ASSERT_TRUE(reach([&] { return run.done; }));
  }

  SpeedService service;
  ManualClock clock;
  NetworkSpeedTest tester{service.config(), clock};
};

TEST_F(NetworkSpeedTestRun, FullRunAsksTheServiceAsAgreedAndScoresWhatMoved) {
  // Five download chunks are answered; the rest hang until the window closes.
  service.plan(Kind::download, {200, 5});
  SpeedRun run(tester);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 5 + 3; }));
  endDownload(run);
  endPause(run);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::upload) >= 2; }));
  endUpload(run);

  ASSERT_TRUE(run.result) << (run.error ? run.error->message().toStdString() : "");
  const double download = NetworkSpeedTest::kDownloadChunkBytes * 5 * 8 / 7e6;  // 23.97 Mbps
  EXPECT_NEAR(run.result->downloadMbps, download, 1e-9);
  EXPECT_GT(run.result->uploadMbps, 0);
  EXPECT_EQ(run.result->latencyMs, 0);  // the manual clock stood still during the probes
  EXPECT_EQ(run.result->quality, SpeedQuality::good);

  EXPECT_EQ(run.phases, (QList<SpeedTestPhase>{SpeedTestPhase::latency, SpeedTestPhase::download,
                                               SpeedTestPhase::upload}));
  EXPECT_EQ(run.lives.first(), std::make_pair(0.0, SpeedTestPhase::latency));
  EXPECT_EQ(run.lives.last(), std::make_pair(run.result->downloadMbps, SpeedTestPhase::download));
  EXPECT_TRUE(run.lives.contains(std::make_pair(0.0, SpeedTestPhase::upload)));
  EXPECT_EQ(run.progress.first(), 0.03);
  EXPECT_EQ(run.progress.last(), 1.0);
  EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));

  EXPECT_EQ(service.hits(Kind::latency), NetworkSpeedTest::kLatencyProbes);
  EXPECT_EQ(service.hits(Kind::warmUp), 1);
  for (const auto& r : service.server.requests()) {
    SCOPED_TRACE(r.target.toStdString());
    EXPECT_EQ(r.header("accept-encoding"), "identity");
    if (r.path == "/__up") {
      EXPECT_EQ(r.method, "POST");
      EXPECT_EQ(r.header("content-type"), "application/octet-stream");
      EXPECT_EQ(r.header("content-length"), "2097152");
      EXPECT_EQ(r.body, QByteArray(NetworkSpeedTest::kUploadChunkBytes, '\0'));
    } else {
      EXPECT_EQ(r.method, "GET");
      EXPECT_TRUE(QList<QByteArray>({"bytes=0", "bytes=512000", "bytes=4194304"}).contains(r.query));
    }
  }
}

TEST_F(NetworkSpeedTestRun, ServiceAnsweringOnly503RetriesThenFails) {
  for (Kind kind : {Kind::latency, Kind::warmUp, Kind::download, Kind::upload})
    service.plan(kind, {503});
  SpeedRun run(tester);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 3; }));
  // Each worker tries again 60 ms after its failure, for as long as the window lasts.
  ASSERT_TRUE(testing::refusedUntil(service, clock, Kind::download, 9));
  endDownload(run);
  endPause(run);
  ASSERT_TRUE(testing::refusedUntil(service, clock, Kind::upload, 4));
  endUpload(run);

  ASSERT_TRUE(run.error);
  EXPECT_NE(run.error->kind(), HttpFailureKind::Cancelled);
  EXPECT_EQ(run.error->message(), QString::fromLatin1(NetworkSpeedTest::kFailedMessage));
  EXPECT_EQ(service.hits(Kind::latency), NetworkSpeedTest::kLatencyProbes);
}

TEST_F(NetworkSpeedTestRun, DownloadNothingUploadSomethingIsJudgedOnTheUpload) {
  service.plan(Kind::latency, {503});  // no probe answers: latency 999
  service.plan(Kind::download, {503});
  SpeedRun run(tester);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 3; }));
  endDownload(run);
  endPause(run);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::upload) >= 2; }));
  clock.advance(1000ms);
  endUpload(run);

  ASSERT_TRUE(run.result);
  EXPECT_EQ(run.result->downloadMbps, 0);
  EXPECT_GT(run.result->uploadMbps, 0);
  EXPECT_EQ(run.result->latencyMs, NetworkSpeedTest::kNoLatency);
  EXPECT_EQ(run.lives.last(), std::make_pair(run.result->uploadMbps, SpeedTestPhase::upload));
  EXPECT_EQ(run.result->quality, speedQualityFor(run.result->uploadMbps, 999));
}

// On a slow link no chunk ends inside the window and one breaks off on the way: the phase is
// still measured by the bytes that arrived.
TEST_F(NetworkSpeedTestRun, ASlowLinkWithABrokenTransferStillMeasuresWhatArrived) {
  service.plan(Kind::download, {200, 1, 1'000'000});  // the first breaks off, the rest hang
  const qint64 startUs = clock.now().microsecondsSinceEpoch();
  SpeedRun run(tester);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 3; }));
  // The worker whose transfer broke off tries again after its pause.
  ASSERT_TRUE(testing::refusedUntil(service, clock, Kind::download, 4));
  const qint64 waited = (clock.now().microsecondsSinceEpoch() - startUs) / 1000;
  endDownload(run);
  endPause(run);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::upload) >= 2; }));
  endUpload(run);
  ASSERT_TRUE(run.result) << (run.error ? run.error->message().toStdString() : "");
  EXPECT_NEAR(run.result->downloadMbps, 1'000'000 * 8 / ((7000.0 + double(waited)) * 1000), 1e-9);
}

// On a slow link one refusal is a passing fault: the bytes that arrived after it still measure
// the phase.
TEST_F(NetworkSpeedTestRun, ASlowLinkWithOneRefusalStillMeasuresWhatArrived) {
  // The first is refused, the second breaks off after 1 MB, the rest hang.
  service.plan(Kind::download, {200, 2, 1'000'000, 1});
  const qint64 startUs = clock.now().microsecondsSinceEpoch();
  SpeedRun run(tester);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 3; }));
  ASSERT_TRUE(testing::refusedUntil(service, clock, Kind::download, 5));
  const qint64 waited = (clock.now().microsecondsSinceEpoch() - startUs) / 1000;
  endDownload(run);
  endPause(run);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::upload) >= 2; }));
  endUpload(run);
  ASSERT_TRUE(run.result) << (run.error ? run.error->message().toStdString() : "");
  EXPECT_NEAR(run.result->downloadMbps, 1'000'000 * 8 / ((7000.0 + double(waited)) * 1000), 1e-9);
}

// Where the user stops the test decides how the run ends.
TEST_F(NetworkSpeedTestRun, CancelDuringAProbeFailsWithTheUsersReason) {
  service.plan(Kind::latency, {200, 1});  // the second probe hangs
  SpeedRun run(tester);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::latency) >= 2; }));
  run.token->cancel(QStringLiteral("user"));
  ASSERT_TRUE(reach([&] { return run.done; }));
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->kind(), HttpFailureKind::Cancelled);
  EXPECT_EQ(run.error->reason(), QStringLiteral("user"));
  EXPECT_EQ(service.hits(Kind::warmUp), 0);
}

TEST_F(NetworkSpeedTestRun, CancelDuringTheDownloadEndsThePhaseAndFails) {
  service.plan(Kind::download, {200, 2});
  SpeedRun run(tester);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 5; }));  // 3 hanging
  run.token->cancel(QStringLiteral("user"));
  // Without any time passing: the transfers in flight end and so does the phase.
  ASSERT_TRUE(reach([&] { return run.done; }));
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->kind(), HttpFailureKind::Cancelled);
  EXPECT_EQ(run.error->reason(), QStringLiteral("cancelled"));
  EXPECT_FALSE(run.phases.contains(SpeedTestPhase::upload));
  EXPECT_EQ(service.hits(Kind::upload), 0);
}

TEST_F(NetworkSpeedTestRun, CancelDuringThePauseFailsWhenThePauseEnds) {
  SpeedRun run(tester);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 3; }));
  endDownload(run);
  run.token->cancel(QStringLiteral("user"));
  QCoreApplication::processEvents();
  EXPECT_FALSE(run.done);  // the pause holds it until its time has passed
  clock.advance(NetworkSpeedTest::kPauseBetween);
  ASSERT_TRUE(reach([&] { return run.done; }));
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->kind(), HttpFailureKind::Cancelled);
  EXPECT_EQ(run.error->reason(), QStringLiteral("cancelled"));
  EXPECT_EQ(service.hits(Kind::upload), 0);
}

TEST_F(NetworkSpeedTestRun, CancelDuringTheUploadStillYieldsTheFiguresSoFar) {
  service.plan(Kind::download, {200, 3});
  service.plan(Kind::upload, {200, 1});
  SpeedRun run(tester);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 6; }));
  endDownload(run);
  endPause(run);
  ASSERT_TRUE(reach([&] { return service.hits(Kind::upload) >= 3; }));  // 2 hanging
  clock.advance(1000ms);
  run.token->cancel(QStringLiteral("user"));
  ASSERT_TRUE(reach([&] { return run.done; }));

  ASSERT_TRUE(run.result);
  EXPECT_NEAR(run.result->downloadMbps, NetworkSpeedTest::kDownloadChunkBytes * 3 * 8 / 7e6, 1e-9);
  EXPECT_GT(run.result->uploadMbps, 0);
  EXPECT_EQ(run.progress.last(), 1.0);
  EXPECT_EQ(run.lives.last(), std::make_pair(run.result->downloadMbps, SpeedTestPhase::download));
}

}  // namespace
}  // namespace orvane
