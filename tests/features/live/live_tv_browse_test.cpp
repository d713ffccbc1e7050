/*
 * Drives LiveTvBrowse in a 1280×720 window and checks its channel pane. It covers where focus and
 * the single automatic scroll land for the playing or last-watched channel, and when that scroll
 * is repeated. It also covers the recents clear button, the Delete key and footer hint, the empty
 * state with its settings action, and the country rail's loading panel. The fixture builds inputs
 * with two countries and one pack, and records opened channel ids and settings taps for the tests
 * to read back.
 */
#include "features/live/live_tv_browse.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>

#include <cmath>

#include "ui/catalog_view/catalog_view.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_icon_button.h"
#include "ui/state_views.h"
#include "ui/tv_country_rail.h"

using namespace orvane;

namespace {

// Builds count live items whose ids are prefix plus index, so channels(3) gives c0, c1 and c2.
// Tests find rows by these ids, and a second prefix makes a list whose ids never match the first.
QList<MediaItem> channels(int count, const QString& prefix = QStringLiteral("c")) {
  QList<MediaItem> out;
  for (int i = 0; i < count; ++i) {
    MediaItem c;
    c.id = QStringLiteral("%1%2").arg(prefix).arg(i);
    c.name = QStringLiteral("Test Kanal %1").arg(i);
    c.type = ContentType::live;
    out.append(c);
  }
  return out;
}

class LiveTvBrowseTest : public ::testing::Test {
 protected:
  // The table-driven test calls this again for each case. Each call replaces window_, which
  // deletes the previous window and the page parented to it, so cases never share scroll or focus
  // state.
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(1280, 720);
    browse_ = new LiveTvBrowse(nullptr, window_.get());
    browse_->resize(1280, 720);
  }

  LiveTvBrowseInputs inputs(QList<MediaItem> list) {
    LiveTvBrowseInputs in;
    in.channels = std::move(list);
    in.countries = {QStringLiteral("Türkiye"), QStringLiteral("Almanya")};
    in.selectedCountry = QStringLiteral("Türkiye");
    in.packs = {QStringLiteral("Ulusal")};
    in.selectedPack = QStringLiteral("Ulusal");
    // The callbacks capture this, so they write into opened_ and settingsOpened_, which the tests
    // read back after key presses.
    in.onOpenChannel = [this](const MediaItem& c, int) { opened_ << c.id; };
    in.onOpenSettings = [this] { ++settingsOpened_; };
    if (!in.channels.isEmpty()) in.hero = in.channels.first();
    return in;
  }

  // Shows the page with these inputs and lets the after-frame work run.
  void show(const LiveTvBrowseInputs& in) {
    browse_->setInputs(in);
    // The window is shown and waited for only on the first call. Later calls just swap inputs on
    // the visible page, which is how the tests exercise updates in place.
    if (!window_->isVisible()) {
      window_->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    QCoreApplication::processEvents();
  }

  TvChannelPane* pane() { return browse_->pane(); }
  int scrollValue() { return pane()->list()->verticalScrollBar()->value(); }

  std::unique_ptr<QWidget> window_;
  LiveTvBrowse* browse_ = nullptr;
  QStringList opened_;
  int settingsOpened_ = 0;
};

TEST_F(LiveTvBrowseTest, FocusAndOneScrollGoToThePlayingElseTheLastWatchedRow) {
  struct Case {
    const char* name;
    std::optional<QString> playing;
    std::optional<QString> lastWatched;
    int row;  // the focus row; scrolled to when above 0
  };
  // The focus row follows the playing id when it is in the list, else the last watched id, else
  // row 0. Ids starting with x are absent from the c-prefixed list, so "playing elsewhere" falls
  // back to c30 and "neither" to row 0.
  const Case cases[] = {
      {"playing", QStringLiteral("c60"), QStringLiteral("c20"), 60},
      {"last watched", std::nullopt, QStringLiteral("c20"), 20},
      {"playing elsewhere", QStringLiteral("x1"), QStringLiteral("c30"), 30},
      {"neither", QStringLiteral("x1"), QStringLiteral("x2"), 0},
      {"the first row", QStringLiteral("c0"), std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    LiveTvBrowseInputs in = inputs(channels(200));
    in.playingId = c.playing;
    in.lastWatchedId = c.lastWatched;
    show(in);
    EXPECT_EQ(pane()->list()->currentRow(), c.row);
    EXPECT_TRUE(pane()->list()->hasFocus());
    const QScrollBar* bar = pane()->list()->verticalScrollBar();
    if (c.row > 0) {
      const TvBrowseMetrics m = TvBrowseMetrics::of(browse_);
      // The expected offset is the row times the row pitch (rowHeight plus gap), rounded and
      // capped at the scroll maximum. With a pitch of, say, 72, row 20 asks for 1440.
      EXPECT_EQ(bar->value(), std::min(int(std::round(c.row * (m.rowHeight + m.gap))), bar->maximum()));
      // A case that moves must have scrolled exactly once. A case that stays on row 0 must not
      // have scrolled at all.
      EXPECT_EQ(pane()->scrollCount(), 1);
    } else {
      EXPECT_EQ(bar->value(), 0);
      EXPECT_EQ(pane()->scrollCount(), 0);
    }
  }
}

// A second list of the same length, with the same playing id, must not add a scroll. Only
// switching playing to d90, a row in the new list, scrolls again.
TEST_F(LiveTvBrowseTest, TheSameTargetAndCountNeverScrollAgain) {
  LiveTvBrowseInputs in = inputs(channels(120));
  in.playingId = QStringLiteral("c50");
  show(in);
  ASSERT_EQ(pane()->scrollCount(), 1);

  // Another country with as many channels, the same playing and last watched ids.
  LiveTvBrowseInputs other = inputs(channels(120, QStringLiteral("d")));
  other.playingId = QStringLiteral("c50");
  other.selectedCountry = QStringLiteral("Almanya");
  show(other);
  EXPECT_EQ(pane()->scrollCount(), 1);

  // A new playing channel in the list scrolls once more.
  other.playingId = QStringLiteral("d90");
  show(other);
  EXPECT_EQ(pane()->scrollCount(), 2);
}

// The recents actions are optional. Without onClearRecents and onRemoveRecent the pane has no
// clear button and uses the plain hint. Setting both on the same page adds the button and switches
// the hint.
TEST_F(LiveTvBrowseTest, TheClearButtonAndHintFollowTheRecentsActions) {
  LiveTvBrowseInputs in = inputs(channels(5));
  show(in);
  EXPECT_EQ(pane()->clearButton(), nullptr);
  EXPECT_EQ(pane()->footerHint(), QStringLiteral("live_ok_hint"));

  int cleared = 0;
  QStringList removed;
  in.onClearRecents = [&cleared] { ++cleared; };
  in.onRemoveRecent = [&removed](const MediaItem& c) { removed << c.id; };
  show(in);
  ASSERT_NE(pane()->clearButton(), nullptr);
  EXPECT_EQ(pane()->footerHint(), QStringLiteral("live_ok_recents_hint"));
  QTest::keyClick(pane()->clearButton()->tile(), Qt::Key_Return);
  EXPECT_EQ(cleared, 1);
  // The Delete key removes the focused row.
  pane()->list()->setFocus();
  pane()->list()->setCurrentRow(2);
  QTest::keyClick(pane()->list(), Qt::Key_Delete);
  EXPECT_EQ(removed, QStringList{QStringLiteral("c2")});
}

TEST_F(LiveTvBrowseTest, AnEmptyListOffersTheSettingsAndNoHero) {
  show(inputs({}));
  ASSERT_NE(pane()->emptyView(), nullptr);
  EXPECT_TRUE(pane()->emptyView()->isVisible());
  EXPECT_EQ(pane()->hero(), nullptr);
  ASSERT_NE(pane()->emptyView()->actionTile(), nullptr);
  QTest::keyClick(pane()->emptyView()->actionTile(), Qt::Key_Return);
  EXPECT_EQ(settingsOpened_, 1);

  // Channels again: the list comes back, Enter opens the focused row.
  show(inputs(channels(3)));
  EXPECT_FALSE(pane()->emptyView()->isVisible());
  ASSERT_NE(pane()->hero(), nullptr);
  pane()->list()->setFocus();
  QTest::keyClick(pane()->list(), Qt::Key_Return);
  EXPECT_EQ(opened_, QStringList{QStringLiteral("c0")});
}

// With indexLoading set and no countries or packs, the rail shows its loading panel while the
// channel model still holds all 300 rows. Fresh inputs without the flag bring back chips named
// country:<label>, and activating one reports its label.
TEST_F(LiveTvBrowseTest, TheRailShowsItsLoadingPanelWhileTheIndexIsASkeleton) {
  LiveTvBrowseInputs in = inputs(channels(300));
  in.countries.clear();
  in.packs.clear();
  in.selectedCountry.reset();
  in.selectedPack.reset();
  in.indexLoading = true;
  show(in);
  EXPECT_TRUE(browse_->rail()->showsLoading());
  EXPECT_EQ(pane()->list()->catalogModel()->rowCount(), 300);

  QStringList chosen;
  in = inputs(channels(300));
  in.onCountry = [&chosen](const QString& label) { chosen << label; };
  show(in);
  EXPECT_FALSE(browse_->rail()->showsLoading());
  FocusableTile* germany = nullptr;
  for (FocusableTile* chip : browse_->rail()->chipTiles())
    if (chip->objectName() == QStringLiteral("country:Almanya")) germany = chip;
  ASSERT_NE(germany, nullptr);
  QTest::keyClick(germany, Qt::Key_Return);
  EXPECT_EQ(chosen, QStringList{QStringLiteral("Almanya")});
}

}  // namespace
