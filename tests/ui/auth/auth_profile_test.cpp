/*
 * Tests the profile tile and the gallery that lays tiles out. A tile has a card and a remove
 * button: taps, keys and a long press reach onTap and onRemove only while enabled, and the add
 * card cannot be removed. Long presses run on a child QTimer named "profilePointerHold". Each test
 * counts the callbacks in Calls. setOptions rebuilds a tile in place and keeps its focus nodes.
 * The gallery tests check CentredCellFlowLayout's arithmetic and the tiles' final positions.
 */
#include "ui/auth/auth_profile_gallery.h"
#include "ui/auth/auth_profile_tile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "run_task.h"
#include "ui/busy_spinner.h"
#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_node.h"
#include "ui/focus/focusable_tile.h"
#include "ui/widget_images.h"

using namespace orvane;

namespace {

struct Calls {
  int taps = 0;
  int removes = 0;
};

// The callbacks capture calls by reference, so the Calls object must outlive the tile built from
// these options.
AuthProfileTile::Options profile(Calls& calls, bool enabled = true) {
  AuthProfileTile::Options o;
  o.title = QStringLiteral("ayla.demir");
  o.subtitle = QStringLiteral("Xtream");
  o.enabled = enabled;
  o.onTap = [&calls] { ++calls.taps; };
  o.onRemove = [&calls] { ++calls.removes; };
  return o;
}

// A shown, active window holding the tile, so that focus and pointer events flow.
struct Stage {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  AuthProfileTile* tile;
  explicit Stage(AuthProfileTile::Options options) {
    auto* layout = new QVBoxLayout(window.get());
    tile = new AuthProfileTile(std::move(options));
    layout->addWidget(tile, 0, Qt::AlignCenter);
    window->resize(400, 300);
    window->show();
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get());
  }
  // Finds the long-press timer by object name; the tests dereference it, so the tile must have
  // created it.
  QTimer* hold() const { return tile->findChild<QTimer*>(QStringLiteral("profilePointerHold")); }
};

// Focus is given first so that key handling and arrow navigation start from this widget.
void pressKey(QWidget* w, Qt::Key key) {
  w->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(w, key);
}

TEST(AuthProfileTile, EveryActionFollowsTheEnabledFlag) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    Calls calls;
    Stage stage(profile(calls, enabled));
    AuthProfileTile* tile = stage.tile;
    const int expected = enabled ? 1 : 0;

    // Enabled, a click and a Return tap twice in total; disabled, neither counts, and the pointer
    // cursor becomes the arrow.
    QTest::mouseClick(tile->card(), Qt::LeftButton);
    EXPECT_EQ(calls.taps, expected);
    pressKey(tile->card(), Qt::Key_Return);
    EXPECT_EQ(calls.taps, 2 * expected);
    EXPECT_EQ(tile->card()->cursor().shape(), enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);

    ASSERT_TRUE(tile->removeButton()->isVisible());
    QTest::mouseClick(tile->removeButton(), Qt::LeftButton);
    EXPECT_EQ(calls.removes, expected);
    pressKey(tile->removeButton(), Qt::Key_Select);
    EXPECT_EQ(calls.removes, 2 * expected);

    // A long press of the pointer on the card removes, and is then no tap.
    QTest::mousePress(tile->card(), Qt::LeftButton);
    EXPECT_EQ(stage.hold()->isActive(), enabled);
    if (enabled) {
      ASSERT_TRUE(testkit::spinUntil([&] { return calls.removes == 3; }));
    }
    QTest::mouseRelease(tile->card(), Qt::LeftButton);
    EXPECT_EQ(calls.removes, 3 * expected);
    EXPECT_EQ(calls.taps, 2 * expected);
  }
}

TEST(AuthProfileTile, DisablingDuringAPressCancelsTheLongPress) {
  Calls calls;
  Stage stage(profile(calls));
  QTest::mousePress(stage.tile->card(), Qt::LeftButton);
  ASSERT_TRUE(stage.hold()->isActive());
  // Disabling mid-press stops the hold timer, so neither the release nor the timer calls anything.
  stage.tile->setOptions(profile(calls, false));
  EXPECT_FALSE(stage.hold()->isActive());
  QTest::mouseRelease(stage.tile->card(), Qt::LeftButton);
  EXPECT_EQ(calls.removes, 0);
  EXPECT_EQ(calls.taps, 0);
}

TEST(AuthProfileTile, KeysNeverRemoveFromTheCardItself) {
  Calls calls;
  Stage stage(profile(calls));
  // Delete and Menu on the card do nothing; removal comes only from the remove button or a long
  // press.
  for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Menu}) pressKey(stage.tile->card(), key);
  EXPECT_EQ(calls.removes, 0);
}

// With isAdd the remove button is hidden and no hold timer starts, so a press and release is a
// plain tap.
TEST(AuthProfileTile, TheAddCardCannotBeRemoved) {
  Calls calls;
  AuthProfileTile::Options add = profile(calls);
  add.isAdd = true;
  add.title = QStringLiteral("Profil ekle");
  add.caption = QStringLiteral("En fazla dört");
  Stage stage(add);
  EXPECT_FALSE(stage.tile->isRemovable());
  EXPECT_FALSE(stage.tile->removeButton()->isVisible());
  QTest::mousePress(stage.tile->card(), Qt::LeftButton);
  EXPECT_FALSE(stage.hold()->isActive());
  QTest::mouseRelease(stage.tile->card(), Qt::LeftButton);
  EXPECT_EQ(calls.taps, 1);
  EXPECT_EQ(calls.removes, 0);
  // Both nodes exist even here.
  EXPECT_EQ(stage.tile->removeFocus()->focusMark(), QLatin1String(kFocusMarkProfileRemove));
}

TEST(AuthProfileTile, InitialAndRemoveTooltip) {
  const struct {
    QString title;
    QString initial;
  } cases[] = {{"", "?"}, {"ayla", "A"}, {"çınar", "Ç"}, {"9tv", "9"}, {"\U0001D49Cx", "\U0001D49C"}};
  for (const auto& c : cases) EXPECT_EQ(AuthProfileTile::initialOf(c.title), c.initial);

  Calls calls;
  AuthProfileTile plain(profile(calls));
  // Without removeLabel the tooltip is "Kaldır"; setOptions with a label replaces it.
  EXPECT_EQ(plain.removeButton()->toolTip(), QStringLiteral("Kaldır"));
  AuthProfileTile::Options labelled = profile(calls);
  labelled.removeLabel = QStringLiteral("Remove");
  plain.setOptions(labelled);
  EXPECT_EQ(plain.removeButton()->toolTip(), QStringLiteral("Remove"));
}

TEST(AuthProfileTile, CardAndRemoveButtonReachEachOtherByArrows) {
  Calls calls;
  Stage stage(profile(calls));
  AuthProfileTile* tile = stage.tile;
  EXPECT_EQ(focusMark(tile->card()), QLatin1String(kFocusMarkProfileCard));
  EXPECT_EQ(focusMark(tile->removeButton()), QLatin1String(kFocusMarkProfileRemove));
  // From the card, Up or Right reaches the remove button; from the remove button, Down or Left
  // returns to the card.
  const struct {
    bool fromCard;
    Qt::Key key;
    bool toCard;
  } moves[] = {{true, Qt::Key_Up, false},
               {true, Qt::Key_Right, false},
               {false, Qt::Key_Down, true},
               {false, Qt::Key_Left, true}};
  for (const auto& m : moves) {
    QWidget* from = m.fromCard ? static_cast<QWidget*>(tile->card()) : tile->removeButton();
    pressKey(from, m.key);
    EXPECT_EQ(QApplication::focusWidget(),
              m.toCard ? static_cast<QWidget*>(tile->card()) : tile->removeButton())
        << m.key;
  }
}

TEST(AuthProfileTile, ArrowsLeaveTheAddCardForItsNeighbours) {
  Calls calls;
  AuthProfileTile::Options add = profile(calls);
  add.isAdd = true;
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  auto* addTile = new AuthProfileTile(add);
  auto* next = new AuthProfileTile(profile(calls));
  layout->addWidget(new AuthProfileGallery({addTile, next}));
  window->resize(500, 300);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The add card has no visible remove button, so Right leaves it for the next tile's card, and
  // Left comes back.
  pressKey(addTile->card(), Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), next->card());
  pressKey(next->card(), Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), addTile->card());
}

TEST(AuthProfileTile, ARebuildKeepsTheNodesAndTheFocus) {
  Calls calls;
  Stage stage(profile(calls));
  // The same FocusNode object must survive setOptions, else focus would be lost on every rebuild.
  FocusNode* card = stage.tile->cardFocus();
  card->requestFocus();
  ASSERT_TRUE(card->hasFocus());
  AuthProfileTile::Options busy = profile(calls, false);
  busy.busy = true;
  busy.active = true;
  stage.tile->setOptions(busy);
  EXPECT_EQ(stage.tile->cardFocus(), card);
  EXPECT_TRUE(card->hasFocus());
  // The opening card shows the spinner in place of the check badge.
  auto* spinner = stage.tile->findChild<BusySpinner*>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_TRUE(spinner->isVisible());
  busy.busy = false;
  stage.tile->setOptions(busy);
  EXPECT_FALSE(spinner->isVisible());
}

TEST(AuthProfileTile, TheActiveCardIsFramedAndGlowsInTeal) {
  Calls calls;
  AuthProfileTile::Options active = profile(calls);
  active.active = true;
  Stage stage(active);
  const QImage image = testkit::render(*stage.tile);
  const double dpr = stage.tile->devicePixelRatioF();
  const QRect card = stage.tile->cardRect();
  // Left edge of the card, half-way down: the border; a few pixels further out: the glow.
  const auto at = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * dpr); };
  const QColor border = at(card.left() + 3, card.center().y());
  EXPECT_GT(border.green(), 180) << border.name().toStdString();
  // Two pixels outside the card the glow is not fully transparent.
  EXPECT_GT(at(card.left() - 2, card.center().y()).alpha(), 0);
  testkit::keepScreenshot(image, QStringLiteral("auth_profile_active.png"));
}

TEST(AuthProfileGallery, CellsFlowInCentredRows) {
  const struct {
    int width;
    int height;
    int count;
    QList<QPoint> topLefts;
  } cases[] = {
      // Three profiles and the add card stand in one row at exactly 668.
      {668, 300, 4, {{0, 86}, {170, 86}, {340, 86}, {510, 86}}},
      // One pixel less: a row of three and a centred second row, the block centred.
      {667, 300, 4, {{84, 16}, {254, 16}, {424, 16}, {254, 156}}},
      {158, 400, 2, {{0, 66}, {0, 206}}},
      {900, 128, 1, {{371, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // Cells are 158×128 with 12 px gaps, a step of 170. Four fit in 4 × 158 + 3 × 12 = 668,
    // centred vertically at (300 − 128) / 2 = 86. At 667 only three fit: that row of 498 starts at
    // 84 and the lone fourth cell at 254. The two rows, 268 high, start at 16.
    CentredCellFlowLayout flow(QSize(158, 128), 12);
    QList<QRect> cells = flow.cellRects(c.count, QRect(0, 0, c.width, c.height));
    ASSERT_EQ(cells.size(), c.topLefts.size());
    for (int i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i].topLeft(), c.topLefts[i]) << i;
      EXPECT_EQ(cells[i].size(), QSize(158, 128));
    }
  }
}

TEST(AuthProfileGallery, TilesFillTheirCellsAndTheGalleryWrapsItsHeight) {
  Calls calls;
  QList<QWidget*> tiles;
  for (int i = 0; i < 4; ++i) tiles << new AuthProfileTile(profile(calls));
  QWidget window;
  auto* gallery = new AuthProfileGallery(tiles, &window);
  // The height a width needs follows the rows: one row is 128, two are 128 + 12 + 128 = 268.
  EXPECT_EQ(gallery->heightForWidth(668), 128);
  EXPECT_EQ(gallery->heightForWidth(667), 268);
  window.resize(700, 300);
  gallery->setGeometry(0, 0, 668, 128);
  window.show();
  for (int i = 0; i < 4; ++i) {
    auto* tile = static_cast<AuthProfileTile*>(tiles[i]);
    // Each card sits at its cell, 170 px after the previous one, with the top row at 0 since the
    // gallery is exactly 128 high.
    EXPECT_EQ(tile->mapTo(gallery, tile->cardRect().topLeft()), QPoint(170 * i, 0));
    EXPECT_EQ(tile->cardRect().size(), QSize(158, 128));
  }

  // With no tiles both the size hint and any height for width are zero.
  AuthProfileGallery empty;
  EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
  EXPECT_EQ(empty.heightForWidth(600), 0);
}

}  // namespace
