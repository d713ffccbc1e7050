/*
 * Checks the playlist alert banner and vote row against a controller fed with scripted backend
 * answers. The fixture builds one window with a vertical column. place() adds each widget to it
 * and shows the window the first time. showSnapshot() serves one JSON answer for a fingerprint and
 * waits for the controller's refresh, so the widgets have reacted before anything is asserted.
 * Vote checks press a chip, wait for the transient notice it raises, read it and delete it, so the
 * next press has to raise a new one.
 */
#include "features/playlist_alerts/playlist_alert_banner.h"

#include <QTest>
#include <QVBoxLayout>

#include "features/playlist_alerts/alert_fixture.h"
#include "features/playlist_alerts/playlist_alert_vote_row.h"
#include "state/playlist_alerts/playlist_alert_dismissed_provider.h"
#include "ui/focus/focusable_tile.h"
#include "ui/transient_notice.h"

using namespace orvane;
using namespace orvane::testing;
using namespace orvane::testkit;

namespace {

// Fixture on top of AlertTest, whose controller, fingerprint and serve() feed every widget made
// here.
class PlaylistAlertWidgetsTest : public AlertTest {
 protected:
  // Loads the English maps with the same L10n the widgets get, so expected texts come from the
  // same source as the shown ones.
  void SetUp() override {
    AlertTest::SetUp();
    l10n = L10n::forLanguage(runTask(loadI18nMaps()), QStringLiteral("en"));
    window = std::make_unique<QWidget>();
    column = new QVBoxLayout(window.get());
  }
  // The window goes first, deleting every placed widget before the base fixture's own TearDown
  // runs.
  void TearDown() override {
    window.reset();
    AlertTest::TearDown();
  }

  // The layout is installed on the window, so addWidget reparents the widget to it and the window
  // owns it. The window is sized to 900x400 and shown only once, on the first call.
  template <typename W>
  W* place(W* widget) {
    column->addWidget(widget);
    if (!window->isVisible()) {
      window->resize(900, 400);
      window->show();
    }
    return widget;
  }
  PlaylistAlertBanner* addBanner() {
    return place(new PlaylistAlertBanner(*controller, dismissed, *fingerprint, l10n));
  }

  // Makes the controller hold the snapshot the backend gives for this answer.
  void showSnapshot(const QString& fp, const QByteArray& json) {
    serve({{fp, ScriptedResponse::json(json)}});
    runTask(controller->refresh());
  }

  // Presses Return on the chip and waits for a notice on the window. If none appears, the EXPECT
  // fails and an empty string is returned. Deleting the notice keeps the next call from reading
  // this one again.
  QString noticeAfterPressing(FocusableTile* chip) {
    QTest::keyClick(chip, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return TransientNotice::current(window.get()) != nullptr; }));
    TransientNotice* notice = TransientNotice::current(window.get());
    const QString text = notice ? notice->text() : QString();
    delete notice;
    return text;
  }

  // A chip counts as selected by its dynamic "selected" property. Its objectName is used as the
  // vote kind.
  static QStringList selectedChips(const PlaylistAlertVoteRow& row) {
    QStringList kinds;
    for (FocusableTile* chip : row.chips())
      if (chip->property("selected").toBool()) kinds << chip->objectName();
    return kinds;
  }

  // Shared by every banner the fixture makes, which is how closing one banner hides the others.
  L10n l10n;
  PlaylistAlertDismissedProvider dismissed;
  std::unique_ptr<QWidget> window;
  QVBoxLayout* column = nullptr;
};

// One banner is fed answer after answer. This also checks that it hides again and shows again as
// the snapshot changes, not only its first state.
TEST_F(PlaylistAlertWidgetsTest, BannerShowsOnlyWhenTwoOrMoreReportAFailure) {
  const QString fp =
      addActive(xtreamProfile(QStringLiteral("a"), QStringLiteral("http://one.example")));
  PlaylistAlertBanner* banner = addBanner();
  EXPECT_TRUE(banner->isHidden());  // nothing known yet

  const QString down = l10n.t(QStringLiteral("plist_alert_down"));
  const QString elsewhere = l10n.t(QStringLiteral("plist_alert_elsewhere"));
  // Each case pairs one backend answer with the text expected in the banner.
  struct Case {
    QByteArray answer;
    QString text;  // empty: hidden
  };
  // One reporter or a "working" headline keeps the banner hidden. In the third case the count
  // shown is capped at 999. The raw JSON case shows the "elsewhere" text, filled with its reporter
  // count of 3.
  const Case cases[] = {
      {alertJson(fp, 1, "down", 5), {}},
      {alertJson(fp, 2, "down", 1), QString(down).replace(QStringLiteral("{n}"), "2")},
      {alertJson(fp, 2, "down", 1500), QString(down).replace(QStringLiteral("{n}"), "999")},
      {alertJson(fp, 10, "working"), {}},
      {R"({"fp":"x","headline":"works_elsewhere","reporters":3,"counts":{"works_elsewhere":3}})",
       QString(elsewhere).replace(QStringLiteral("{n}"), "3")},
  };
  for (const Case& c : cases) {
    showSnapshot(fp, c.answer);
    EXPECT_EQ(banner->isHidden(), c.text.isEmpty()) << c.answer.toStdString();
    EXPECT_EQ(banner->text(), c.text) << c.answer.toStdString();
  }
}

// Both banners share the dismissed provider, so a close on one hides both. A different headline
// brings them back, and the closed headline hides them again.
TEST_F(PlaylistAlertWidgetsTest, ClosingHidesEveryBannerUntilTheHeadlineChanges) {
  const QString fp =
      addActive(xtreamProfile(QStringLiteral("a"), QStringLiteral("http://one.example")));
  PlaylistAlertBanner* home = addBanner();
  PlaylistAlertBanner* live = addBanner();
  showSnapshot(fp, alertJson(fp, 4, "down", 4));
  ASSERT_FALSE(home->isHidden());

  // Return on the close button is what closes the banner here, not a mouse click.
  QTest::keyClick(home->closeButton(), Qt::Key_Return);
  EXPECT_TRUE(home->isHidden());
  EXPECT_TRUE(live->isHidden());

  // The headline changes from "down" to "works_elsewhere", so the earlier close no longer applies.
  showSnapshot(fp, alertJson(fp, 4, "works_elsewhere"));
  EXPECT_FALSE(home->isHidden());
  EXPECT_FALSE(live->isHidden());
  showSnapshot(fp, alertJson(fp, 5, "down", 5));  // the closed headline again
  EXPECT_TRUE(live->isHidden());
}

// An m3u file profile has no fingerprint, so the row stays hidden. Making an xtream profile active
// shows the same row without recreating it.
TEST_F(PlaylistAlertWidgetsTest, VoteRowOnlyForAPlaylistWithAFingerprint) {
  addActive(m3uFileProfile(QStringLiteral("f")));
  auto* row = place(new PlaylistAlertVoteRow(std::nullopt, true, *controller, *fingerprint, l10n));
  EXPECT_TRUE(row->isHidden());

  addActive(xtreamProfile(QStringLiteral("a"), QStringLiteral("http://one.example")));
  EXPECT_FALSE(row->isHidden());
  QStringList labels;
  for (FocusableTile* chip : row->chips()) labels << chip->objectName();
  // The chip order fixed here is the one the vote cases index into: 0 works_elsewhere, 1 down, 2
  // working.
  EXPECT_EQ(labels, (QStringList{"works_elsewhere", "down", "working"}));
}

// Chip indexes follow the order 0 works_elsewhere, 1 down, 2 working. The two failing answers, a
// 503 and a body that is not JSON, report a failure and leave "working" selected from the earlier
// vote.
TEST_F(PlaylistAlertWidgetsTest, AVoteSelectsTheOwnChipAndReportsItsOutcome) {
  const QString fp =
      addActive(xtreamProfile(QStringLiteral("a"), QStringLiteral("http://one.example")));
  showSnapshot(fp, alertJson(fp, 2, "down", 2));
  auto* row = place(new PlaylistAlertVoteRow(std::nullopt, true, *controller, *fingerprint, l10n));
  EXPECT_TRUE(selectedChips(*row).isEmpty());

  struct Case {
    int chip;
    ScriptedResponse answer;
    const char* notice;
    QStringList selected;
  };
  const Case cases[] = {
      {1,
       ScriptedResponse::json(alertJson(fp, 3, "down", 3, "down", true)),
       "plist_vote_saved",
       {"down"}},
      {2,
       ScriptedResponse::json(alertJson(fp, 3, "down", 2, "working")),
       "plist_vote_sent",
       {"working"}},
      {0, ScriptedResponse::json(R"({"error":"busy"})", 503), "plist_vote_failed", {"working"}},
      {0, ScriptedResponse::json("not json"), "plist_vote_failed", {"working"}},
  };
  for (const Case& c : cases) {
    // Each case's answer is put in place before its chip is pressed.
    serve({}, c.answer);
    EXPECT_EQ(noticeAfterPressing(row->chips()[c.chip]), l10n.t(QString::fromLatin1(c.notice)))
        << c.notice;
    EXPECT_EQ(selectedChips(*row), c.selected) << c.notice;
  }

  // A snapshot handed in by the host speaks for the viewer first.
  PlaylistAlertSnapshot given = *controller->state();
  given.mine = QStringLiteral("works_elsewhere");
  row->setSnapshot(given);
  EXPECT_EQ(selectedChips(*row), QStringList{"works_elsewhere"});
}

// At 900 pixels the first and last chips sit on one line. At 120 pixels the row needs more height
// because the chips wrap.
TEST_F(PlaylistAlertWidgetsTest, ChipsWrapAndTheMessageKeepsToTwoLines) {
  addActive(xtreamProfile(QStringLiteral("a"), QStringLiteral("http://one.example")));
  auto* row = place(new PlaylistAlertVoteRow(std::nullopt, false, *controller, *fingerprint, l10n));
  const QList<FocusableTile*>& chips = row->chips();
  window->resize(900, 400);
  QApplication::processEvents();
  EXPECT_EQ(chips[0]->y(), chips[2]->y());
  EXPECT_GT(row->heightForWidth(120), row->heightForWidth(900));

  const QFont font = QApplication::font();
  const QString longText = QStringLiteral("word ").repeated(60).trimmed();
  // Sixty words at 200 pixels need far more than two lines. The second line must end in an
  // ellipsis and still fit 200 pixels, while short text stays one line.
  const QStringList lines = PlaylistAlertBanner::clampLines(longText, font, 200, 2);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
  EXPECT_LE(QFontMetrics(font).horizontalAdvance(lines[1]), 200);
  EXPECT_EQ(PlaylistAlertBanner::clampLines(QStringLiteral("short"), font, 200, 2),
            QStringList{"short"});
}

}  // namespace
