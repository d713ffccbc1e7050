/*
 * Checks the speed gauge's scale, figure texts, needle easing and drawing, then drives
 * SpeedTestCard through whole runs against the loopback SpeedService while a ManualClock stands in
 * for time. Card tests share a fixture that owns the service, the clock, one NetworkSpeedTest
 * shared with the card, and the card. Each run is pushed forward by advancing the clock by the
 * tester's window and pause lengths, then spinning the event loop with reach until service hit
 * counts or card state show the next step. The look test places the card in a settings-like page
 * at two sizes and keeps a screenshot of each phase.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

#include "core/utils/l10n.h"
#include "features/settings/speed_gauge.h"
#include "features/settings/speed_test_card.h"
#include "features/settings/speed_service.h"
#include "ui/focus/focusable_tile.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/packaged_fonts.h"
#include "ui/widget_images.h"
#include "run_task.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::reach;
using testing::SpeedService;
using Kind = SpeedService::Kind;

const L10n& englishTexts() {
  // The static local loads the translation maps only on the first call, and later calls return the
  // same English L10n without loading again.
  static const L10n l10n = [] {
    const I18nMaps maps = testkit::runTask(loadI18nMaps());
    return L10n::forLanguage(maps, QStringLiteral("en"));
  }();
  return l10n;
}

TEST(SpeedGaugeScale, TicksStandAtEqualDistances) {
  const struct {
    double mbps;
    double t;
  } cases[] = {{5, 0.125},   {7.5, 0.1875}, {30, 0.3125}, {175, 0.5625}, {10, 0.25},
               {1000, 1},    {1500, 1},     {0, 0},       {-3, 0},       {0.5, 0.0125}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(SpeedGauge::mbpsToT(c.mbps), c.t) << c.mbps;
}

TEST(SpeedGaugeScale, FiguresAndCardTexts) {
  const struct {
    double mbps;
    const char* card;
    const char* gauge;
  } cases[] = {
      {0, "—", "0.00"},        {-2, "—", "0.00"},      {5.5, "5.50", "5.50"},
      {42.27, "42.3", "42.3"}, {123.4, "123", "123"},  {1500, "1500", "1000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpeedTestCard::fmtMbps(c.mbps), QString::fromUtf8(c.card)) << c.mbps;
    EXPECT_EQ(SpeedGauge::figureText(c.mbps), QString::fromUtf8(c.gauge)) << c.mbps;
  }
}

TEST(SpeedGaugeNeedle, EasesPerFrameAndSnapsWhenClose) {
  SpeedGauge gauge;
  gauge.setNeedle(100);
  gauge.setTarget(0);
  QSignalSpy moved(&gauge, &SpeedGauge::needleMoved);
  QSignalSpy settled(&gauge, &SpeedGauge::settled);
  // The needle starts 100 away from its target, so easing needs several frames and needleMoved
  // fires at least four times before settled.
  gauge.startTicker();
  ASSERT_TRUE(settled.wait(orvane::testkit::kLongWaitMs));
  QList<double> values;
  for (const auto& args : moved) values.append(args.at(0).toDouble());
  ASSERT_GE(values.size(), 4);
  // Each frame keeps 78 % of the remaining distance: 100 × 0.78 = 78, then 78 × 0.78 = 60.84.
  EXPECT_DOUBLE_EQ(values[0], 78);
  EXPECT_DOUBLE_EQ(values[1], 60.84);
  EXPECT_EQ(values.last(), 0);
  EXPECT_LT(values[values.size() - 2], SpeedGauge::kSnap);  // snapped from below 0.08
  // The frame before the last sub-kSnap value was still at or above kSnap, so the snap to 0 comes
  // right after the first frame that lands below it.
  EXPECT_GE(values[values.size() - 3], SpeedGauge::kSnap);
  EXPECT_FALSE(gauge.isTicking());

  // While a test runs the ticker outlives a settled needle; it stops once the run is over.
  gauge.setActive(true);
  gauge.setTarget(6);
  gauge.startTicker();
  while (gauge.needle() != 6) ASSERT_TRUE(moved.wait(orvane::testkit::kLongWaitMs));
  EXPECT_TRUE(gauge.isTicking());
  // Earlier settled emissions are dropped, so the wait below counts only the one that follows
  // setActive(false).
  settled.clear();
  gauge.setActive(false);
  ASSERT_TRUE(settled.wait(orvane::testkit::kLongWaitMs));
  EXPECT_FALSE(gauge.isTicking());
}

TEST(SpeedGaugeNeedle, FigureIsClampedToTheDial) {
  SpeedGauge gauge;
  gauge.setNeedle(1500);
  // The needle keeps 1500, but mbps() reports the dial's top of 1000, which maps to t = 1.
  EXPECT_EQ(gauge.mbps(), 1000);
  EXPECT_EQ(SpeedGauge::mbpsToT(gauge.mbps()), 1);
}

// At the dial's two ends the needle crosses the figure's outer digits: the blade is drawn whole
// there, from the hub out, over the digits and never with a gap around them.
TEST(SpeedGaugeNeedle, IsDrawnWholeAcrossTheFigure) {
  // The figure's width depends on the font, so the packaged fonts are loaded before the blade and
  // digits are placed.
  loadPackagedFonts();
  SpeedGauge gauge;
  gauge.resize(gauge.sizeHint());
  const double size = gauge.gaugeSize();
  // These factors must match the gauge's own drawing: the dial takes 0.78 of gaugeSize in height,
  // the hub sits 0.58 down it, the radius is 0.42 of the smaller of size and 1.35·h, and the blade
  // stops 0.15·s short of that radius. If they drift, the samples fall beside the blade.
  const double h = 0.78 * size;
  const QPointF c(gauge.width() / 2.0, (gauge.height() - h) / 2 + 0.58 * h);
  const double r = 0.42 * std::min(size, 1.35 * h);
  const double s = 0.14 * r;
  const double length = r - 0.15 * s;
  for (const double mbps : {0.0, 1000.0}) {
    gauge.setNeedle(mbps);
    QImage image(gauge.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(kThemeBackground));
    gauge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The angle is 0.75π + 1.5π·t, so 0 Mbps points at 135° and 1000 Mbps at 405°, a 270° sweep in
    // Qt's y-down coordinates.
    const double e = std::numbers::pi * (0.75 + 1.5 * SpeedGauge::mbpsToT(mbps));
    // From past the hub to where the blade is still wider than a pixel on each side.
    int dark = 0;
    for (double d = 0.4 * s; d < 0.55 * length; d += 1) {
      const QPointF at = c + d * QPointF(std::cos(e), std::sin(e));
      // Samples are one pixel apart along the blade's ray; any sample darker than gray 150 counts
      // as a gap.
      if (qGray(image.pixel(at.toPoint())) < 150) ++dark;
    }
    EXPECT_EQ(dark, 0) << "needle at " << mbps << " has a gap";
  }
}

class SpeedTestCardTest : public ::testing::Test {
 protected:
  SpeedTestCardTest() { card.resize(900, 760); }
  // A stopped run winds down in its own time, and its last steps read the clock: the clock and
  // the service must outlive it. Idle, the tester is held by this fixture and the card alone.
  ~SpeedTestCardTest() override {
    card.stop();
    // reach spins the event loop so the stopped run can finish its last steps; a count above two
    // means the run still holds the tester.
    EXPECT_TRUE(reach([&] { return tester.use_count() == 2; }));
  }

  QString text(const char* name) const {
    auto* label = card.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
  }
  bool shown(const char* name) const {
    auto* w = card.findChild<QWidget*>(QString::fromLatin1(name));
    // isVisibleTo is taken relative to the card, so the answer does not depend on whether the card
    // itself is on screen.
    return w && w->isVisibleTo(&card);
  }
  double shownProgress() const {
    return card.findChild<QWidget*>(QStringLiteral("speedProgress"))->property("value").toDouble();
  }
  FocusableTile* startTile() const {
    return card.findChild<FocusableTile*>(QStringLiteral("speedStart"));
  }

  // Drives the card's run through its phases on the manual clock.
  void toUpload() {
    // Three download hits mean three chunk requests have reached the service, so the download
    // window has started before the clock moves.
    ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 3; }));
    clock.advance(NetworkSpeedTest::kDownloadWindow);
    // Each wait also ends when the run is no longer going, so a run that ended early leads to the
    // next assertion rather than a ten-second stall; 0.52 is the progress the card reports once
    // the download window closes.
    ASSERT_TRUE(reach([&] { return !card.isRunning() || card.progress() == 0.52; }));
    clock.advance(NetworkSpeedTest::kPauseBetween);
    ASSERT_TRUE(
        reach([&] { return !card.isRunning() || card.phase() == SpeedTestPhase::upload; }));
  }
  void toEnd() {
    // Two upload hits show the upload window has opened before the clock moves past its end.
    ASSERT_TRUE(reach([&] { return service.hits(Kind::upload) >= 2; }));
    clock.advance(NetworkSpeedTest::kUploadWindow);
    ASSERT_TRUE(reach([&] { return !card.isRunning(); }));
  }

  // These members are declared before tester and card, so they are destroyed after them, and the
  // destructor body runs before any of them is destroyed.
  SpeedService service;
  ManualClock clock;
  std::shared_ptr<NetworkSpeedTest> tester =
      std::make_shared<NetworkSpeedTest>(service.config(), clock);
  SpeedTestCard card{englishTexts(), tester};
};

TEST_F(SpeedTestCardTest, RunShowsPhasesThenFiguresLatencyAndGrade) {
  service.plan(Kind::latency, {503});  // no probe answers: 999 ms
  // Five chunks are answered and every later one hangs.
  service.plan(Kind::download, {200, 5});
  EXPECT_FALSE(shown("speedDownload"));
  EXPECT_FALSE(shown("speedCancel"));
  EXPECT_EQ(text("speedStartFace"), QStringLiteral("Start speed test"));

  card.start();
  EXPECT_TRUE(card.isRunning());
  EXPECT_EQ(shownProgress(), SpeedTestCard::kMinShownProgress);  // never under 5 %
  EXPECT_FALSE(startTile()->isEnabled());
  EXPECT_EQ(text("speedStartFace"), QStringLiteral("Testing…"));
  EXPECT_TRUE(shown("speedCancel"));
  EXPECT_TRUE(shown("speedProgress"));
  EXPECT_EQ(text("speedDownloadValue"), QStringLiteral("—"));

  ASSERT_TRUE(reach([&] { return card.phase() == SpeedTestPhase::download; }));
  EXPECT_EQ(text("speedPhase"), QStringLiteral("Measuring download speed…"));
  // Eight hits are the five answered chunks plus three hanging ones that replace them, so the
  // download total is final before the window closes.
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 8; }));
  toUpload();
  // The needle drops to 0 for the upload, whose figure starts empty.
  EXPECT_EQ(card.gauge()->needle(), 0);
  EXPECT_EQ(text("speedUploadValue"), QStringLiteral("—"));
  // 5 × 4,194,304 bytes × 8 bits / 7,000,000 µs ≈ 23.97 Mbps, shown as "24.0".
  EXPECT_EQ(text("speedDownloadValue"), QStringLiteral("24.0"));  // 5 × 4 MiB in 7 s
  EXPECT_EQ(text("speedPhase"), QStringLiteral("Measuring upload speed…"));
  toEnd();

  ASSERT_TRUE(card.result());
  EXPECT_FALSE(card.error());
  EXPECT_TRUE(shown("speedLatencyChip"));
  EXPECT_EQ(text("speedLatencyChip"), QStringLiteral("Latency: 999 ms"));
  EXPECT_EQ(text("speedQualityChip"), QStringLiteral("Fair"));  // 24 Mbps but 999 ms
  EXPECT_EQ(SpeedGauge::figureText(card.gauge()->mbps()), QStringLiteral("24.0"));
  EXPECT_EQ(text("speedDownloadValue"), QStringLiteral("24.0"));
  EXPECT_NE(text("speedUploadValue"), QStringLiteral("—"));
  EXPECT_FALSE(shown("speedProgress"));
  EXPECT_FALSE(shown("speedCancel"));
  EXPECT_TRUE(startTile()->isEnabled());
  EXPECT_EQ(text("speedStartFace"), QStringLiteral("Start speed test"));
  EXPECT_FALSE(card.gauge()->isTicking());

  // Starting again clears result, chips and figures.
  service.plan(Kind::latency, {200, 0});
  card.start();
  EXPECT_FALSE(shown("speedLatencyChip"));
  EXPECT_EQ(text("speedDownloadValue"), QStringLiteral("—"));
  card.stop();
}

// In Arabic the gauge's figure and ticks, both results and the latency are written in Arabic
// digits, as every other number on the page.
TEST_F(SpeedTestCardTest, ArabicWritesEveryFigureInItsOwnDigits) {
  service.plan(Kind::latency, {503});  // no probe answers: 999 ms
  service.plan(Kind::download, {200, 5});
  card.start();
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 8; }));
  toUpload();
  toEnd();
  ASSERT_TRUE(card.result());
  const I18nMaps maps = testkit::runTask(loadI18nMaps());
  // Switching language after the run must rewrite figures that were already shown, not only the
  // texts of later runs.
  card.setL10n(L10n::forLanguage(maps, QStringLiteral("ar")));
  static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
  // U+0660 to U+0669 are the Arabic-Indic digits zero to nine.
  const QString arabicDigit = QStringLiteral("[\\x{0660}-\\x{0669}]");
  const QStringList shownTexts = {text("speedDownloadValue"), text("speedUploadValue"),
                                  text("speedLatencyChip"), card.gauge()->shownFigure(),
                                  card.gauge()->shownTicks().join(u' ')};
  for (const QString& shown : shownTexts) {
    EXPECT_FALSE(latinDigit.match(shown).hasMatch()) << shown.toStdString();
    EXPECT_TRUE(QRegularExpression(arabicDigit).match(shown).hasMatch()) << shown.toStdString();
  }
  // The dial's top tick, 1000, written in Arabic-Indic digits, along with the 999 ms latency
  // below.
  EXPECT_TRUE(card.gauge()->shownTicks().contains(QString::fromUtf16(u"\u0661\u0660\u0660\u0660")));
  EXPECT_TRUE(text("speedLatencyChip").contains(QString::fromUtf16(u"\u0669\u0669\u0669")));
}

TEST_F(SpeedTestCardTest, FailedRunShowsOnlyTheFailureText) {
  // Every kind is refused, so no phase measures anything and the run ends with an HttpException.
  for (Kind kind : {Kind::latency, Kind::warmUp, Kind::download, Kind::upload})
    service.plan(kind, {503});
  card.start();
  toUpload();
  // Refused uploads are retried after kRetryDelay, so the clock moves in retry steps until four
  // upload requests have reached the service.
  ASSERT_TRUE(testing::refusedUntil(service, clock, Kind::upload, 4));
  toEnd();
  EXPECT_FALSE(card.result());
  ASSERT_TRUE(card.error());
  EXPECT_TRUE(shown("speedError"));
  EXPECT_EQ(text("speedError"), englishTexts().t(QStringLiteral("speed_test_failed")));
  EXPECT_FALSE(shown("speedDownload"));
  EXPECT_FALSE(shown("speedLatencyChip"));
  EXPECT_TRUE(startTile()->isEnabled());
}

TEST_F(SpeedTestCardTest, StopDuringDownloadShowsNothingAndLeavesTheNeedle) {
  card.start();
  // The three chunk requests show the download window has started.
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 3; }));
  // Bytes that arrive 300 ms into the window make a sample, and the needle follows it.
  clock.advance(300ms);
  const int before = service.hits(Kind::download);
  // Three more hits show answers flowed after the clock moved, giving the tester bytes to turn
  // into a reading.
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= before + 3; }));
  ASSERT_TRUE(reach([&] { return card.gauge()->needle() > 0; }));
  EXPECT_GT(card.downloadMbps(), 0);

  card.stop();
  const double needle = card.gauge()->needle();
  EXPECT_FALSE(card.isRunning());
  // A stopped run sends no upload, and the gauge's ticker stops without a target change moving the
  // needle.
  ASSERT_TRUE(reach([&] { return service.hits(Kind::upload) == 0 && !card.gauge()->isTicking(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(card.gauge()->needle(), needle);
  EXPECT_FALSE(card.error());
  EXPECT_FALSE(shown("speedError"));
  EXPECT_FALSE(shown("speedDownload"));
  EXPECT_TRUE(startTile()->isEnabled());
}

// With nothing downloaded, a stop during the upload makes the run end with its "nothing
// measured" failure: that is the viewer's cancel, and a cancel shows nothing.
TEST_F(SpeedTestCardTest, StopDuringUploadWithNothingDownloadedShowsNothing) {
  // Download and upload are both refused, so no phase ever measures anything.
  service.plan(Kind::download, {503});
  service.plan(Kind::upload, {503});
  card.start();
  toUpload();
  ASSERT_TRUE(reach([&] { return service.hits(Kind::upload) >= 2; }));
  card.stop();
  EXPECT_FALSE(card.isRunning());
  // The run winds down by itself, its failure reaching the card.
  ASSERT_TRUE(reach([&] { return tester.use_count() == 2; }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(card.error());
  EXPECT_FALSE(shown("speedError"));
  EXPECT_FALSE(card.result());
  EXPECT_TRUE(startTile()->isEnabled());
}

TEST_F(SpeedTestCardTest, ResultAfterStopIsDroppedButItsLastReadingSettlesTheNeedle) {
  // Three chunks and one upload are answered, then everything hangs, so the result is known in
  // advance.
  service.plan(Kind::download, {200, 3});
  service.plan(Kind::upload, {200, 1});
  card.start();
  // Six hits are the three answered chunks plus three hanging ones.
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 6; }));
  toUpload();
  ASSERT_TRUE(reach([&] { return service.hits(Kind::upload) >= 3; }));
  QSignalSpy settled(card.gauge(), &SpeedGauge::settled);
  card.stop();
  // The run still ends with a result and reports its download figure once more.
  const double download = NetworkSpeedTest::kDownloadChunkBytes * 3 * 8 / 7e6;
  ASSERT_TRUE(reach([&] { return card.gauge()->target() == download; }));
  ASSERT_TRUE(settled.wait(orvane::testkit::kLongWaitMs));
  EXPECT_EQ(card.gauge()->needle(), download);
  EXPECT_FALSE(card.result());
  EXPECT_FALSE(shown("speedLatencyChip"));
  EXPECT_FALSE(card.isRunning());
}

TEST_F(SpeedTestCardTest, StartWhileRunningDoesNothing) {
  // With a hanging probe the first run stays in its latency phase, so any second run would show up
  // as a second latency hit.
  service.plan(Kind::latency, {200, 0});  // every probe hangs
  card.start();
  ASSERT_TRUE(reach([&] { return service.hits(Kind::latency) == 1; }));
  card.start();
  // The tile's click goes the same way as start() and must be ignored too.
  QTest::mouseClick(startTile(), Qt::LeftButton);
  // A second run would have sent its first probe at once.
  testkit::spin(100);
  EXPECT_EQ(service.hits(Kind::latency), 1);
  card.stop();
  ASSERT_TRUE(reach([&] { return !card.isRunning(); }));
}

TEST_F(SpeedTestCardTest, ResultWithoutDownloadShowsTheUploadOnTheGauge) {
  // With every chunk refused, the download reads 0 and only the upload can produce a figure.
  service.plan(Kind::download, {503});
  card.start();
  toUpload();
  ASSERT_TRUE(reach([&] { return service.hits(Kind::upload) >= 2; }));
  // Moving 1000 ms while uploads flow gives the upload window a non-zero reading.
  clock.advance(1000ms);
  toEnd();
  ASSERT_TRUE(card.result());
  EXPECT_EQ(card.result()->downloadMbps, 0);
  ASSERT_GT(card.result()->uploadMbps, 0);
  // With no download figure, the gauge settles on the upload figure instead.
  EXPECT_EQ(card.gauge()->mbps(), card.result()->uploadMbps);
  EXPECT_EQ(text("speedDownloadValue"), QStringLiteral("—"));
  EXPECT_EQ(text("speedUploadValue"), SpeedTestCard::fmtMbps(card.result()->uploadMbps));
}

TEST(SpeedTestCardLifetime, ClosingTheCardMidRunCancelsTheRun) {
  SpeedService service;
  ManualClock clock;
  auto tester = std::make_shared<NetworkSpeedTest>(service.config(), clock);
  // The fixture is not used, since the card must be destroyed while the tester and service live
  // on.
  service.plan(Kind::download, {200, 0});  // every chunk hangs: three in flight
  auto card = std::make_unique<SpeedTestCard>(englishTexts(), tester);
  card->start();
  ASSERT_TRUE(reach([&] { return service.hits(Kind::download) == 3; }));
  // Destroying the card mid-run must cancel the run; the clock then moves through every remaining
  // window to prove no new request is sent.
  card.reset();
  // The run winds down without the card: no more transfers, and its late steps touch nothing.
  clock.advance(NetworkSpeedTest::kDownloadWindow + NetworkSpeedTest::kPauseBetween);
  testkit::spin(100);
  clock.advance(NetworkSpeedTest::kUploadWindow);
  testkit::spin(100);
  EXPECT_EQ(service.hits(Kind::download), 3);
  EXPECT_EQ(service.hits(Kind::upload), 0);
}

// A page around the card like the settings screen's network section, for looking at by eye.
class SectionHost : public QWidget {
 public:
  explicit SectionHost(QWidget* card) {
    auto* page = new QVBoxLayout(this);
    // The left margin leaves room for the 240-pixel side strip painted below, plus the page's own
    // 28-pixel padding.
    page->setContentsMargins(240 + 28, 28, 28, 28);
    auto* title = new QLabel(QStringLiteral("NETWORK"), this);
    title->setFont(makeAppFont(kSoraFamily, 13, 700, 1.2));
    page->addWidget(title);
    page->addSpacing(12);
    // The layout reparents the card to this host, which therefore owns and destroys it.
    page->addWidget(card);
    page->addStretch(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(kThemeBackground));
    p.fillRect(QRect(0, 0, 240, height()), QColor::fromRgba(kThemeSurface));
  }
};

TEST(SpeedTestCardLook, RendersEachPhase) {
  loadPackagedFonts();
  const AppTheme theme = buildAppTheme(accentForIndex(0));
  // The theme's palette and style sheet apply to the whole application and are reset at the end of
  // the test.
  qApp->setPalette(theme.palette());
  qApp->setStyleSheet(theme.styleSheet());
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    SpeedService service;
    // Three probes are answered and the rest hang, which the tester still accepts as a latency
    // reading.
    service.plan(Kind::latency, {200, 3});
    ManualClock clock;
    auto tester = std::make_shared<NetworkSpeedTest>(service.config(), clock);
    auto* card = new SpeedTestCard(englishTexts(), tester);
    SectionHost host(card);
    host.resize(size);
    host.show();
    const QString suffix = QStringLiteral("_%1x%2.png").arg(size.width()).arg(size.height());
    auto keep = [&](const QString& name) {
      QCoreApplication::processEvents();
      const QImage image = testkit::render(host);
      // A render with fewer than 41 colours is taken as blank or unstyled.
      EXPECT_GT(testkit::distinctColours(image), 40) << name.toStdString();
      testkit::keepScreenshot(image, name + suffix);
    };
    keep(QStringLiteral("idle"));

    card->start();
    ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= 3; }));
    // Move time in steps while bytes flow, so windows turn into readings for the needle.
    for (int i = 0; i < 8; ++i) {
      const int before = service.hits(Kind::download);
      clock.advance(250ms);
      ASSERT_TRUE(reach([&] { return service.hits(Kind::download) > before; }));
    }
    // The screenshot waits until the needle is within 1 Mbps of its target, so it shows a settled
    // reading.
    ASSERT_TRUE(reach([&] {
      return card->gauge()->needle() > 0 &&
             std::abs(card->gauge()->needle() - card->gauge()->target()) < 1;
    }));
    keep(QStringLiteral("running_download"));

    clock.advance(NetworkSpeedTest::kDownloadWindow);
    ASSERT_TRUE(reach([&] { return card->progress() == 0.52; }));
    clock.advance(NetworkSpeedTest::kPauseBetween);
    ASSERT_TRUE(reach([&] { return card->phase() == SpeedTestPhase::upload; }));
    for (int i = 0; i < 6; ++i) {
      const int before = service.hits(Kind::upload);
      clock.advance(250ms);
      ASSERT_TRUE(reach([&] { return service.hits(Kind::upload) > before; }));
    }
    ASSERT_TRUE(reach([&] { return card->gauge()->needle() > 0; }));
    keep(QStringLiteral("running_upload"));

    clock.advance(NetworkSpeedTest::kUploadWindow);
    ASSERT_TRUE(reach([&] { return !card->isRunning(); }));
    ASSERT_TRUE(card->result());
    keep(QStringLiteral("finished"));

    // The same service serves the next run, so every kind is now refused to produce the failed
    // look.
    for (Kind kind : {Kind::latency, Kind::warmUp, Kind::download, Kind::upload})
      service.plan(kind, {503});
    // Hit counters keep counting across runs, so the new run's requests are measured from these
    // baselines.
    const int tried = service.hits(Kind::download);
    const int uploaded = service.hits(Kind::upload);
    card->start();
    ASSERT_TRUE(reach([&] { return service.hits(Kind::download) >= tried + 3; }));
    clock.advance(NetworkSpeedTest::kDownloadWindow);
    ASSERT_TRUE(reach([&] { return card->progress() == 0.52; }));
    clock.advance(NetworkSpeedTest::kPauseBetween);
    ASSERT_TRUE(reach([&] { return card->phase() == SpeedTestPhase::upload; }));
    // Four refused uploads beyond the baseline show the retries have reached the workers before
    // the upload window is closed.
    ASSERT_TRUE(testing::refusedUntil(service, clock, Kind::upload, uploaded + 4));
    clock.advance(NetworkSpeedTest::kUploadWindow);
    ASSERT_TRUE(reach([&] { return !card->isRunning(); }));
    ASSERT_TRUE(card->error());
    keep(QStringLiteral("failed"));
  }
  // The application-wide style is cleared so later tests in the same process start unstyled.
  qApp->setStyleSheet(QString());
  qApp->setPalette(QPalette());
}

}  // namespace
}  // namespace orvane
