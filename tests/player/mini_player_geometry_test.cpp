#include <gtest/gtest.h>

#include "player/mini_player_geometry.h"

using namespace orvane::mini_player;

namespace {

TEST(MiniPlayerGeometry, CardSizeAndPlaceFollowTheWindow) {
  struct Case {
    const char* name;
    QSizeF window;
    Insets insets;
    std::optional<QPointF> drag;
    QPointF session;
    QRectF expected;
  };
  const QList<Case> cases = {
      {"default place", {1000, 700}, {}, {}, {}, {666, 444, 320, 218}},
      {"narrow window raises the width", {300, 700}, {}, {}, {}, {106, 522.75, 180, 139.25}},
      {"width capped", {1920, 1080}, {}, {}, {}, {1586, 824, 320, 218}},
      {"bottom inset lifts the default", {1000, 700}, {20, 30}, {}, {}, {666, 414, 320, 218}},
      {"session offset", {1000, 700}, {}, {}, {100, 50}, {100, 50, 320, 218}},
      {"drag wins over the session", {1000, 700}, {}, QPointF(200, 60), {100, 50}, {200, 60, 320, 218}},
      // Lowest place: the title bar reaches 30 below the window's lower edge.
      {"clamped to the edges", {1000, 700}, {}, QPointF(-50, 900), {}, {8, 512, 320, 218}},
      {"top inset", {1000, 700}, {24, 0}, QPointF(500, 0), {}, {500, 32, 320, 218}},
      // Too small for the bounds: the card sits at their start instead of failing.
      {"tiny window", {100, 60}, {}, {}, {}, {8, 8, 180, 139.25}},
      {"empty window", {0, 0}, {}, QPointF(40, 40), {}, {8, 8, 180, 139.25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CardPlacement card = placeCard(c.window, c.insets, c.drag, c.session);
    EXPECT_EQ(card.rect(), c.expected);
  }
  EXPECT_DOUBLE_EQ(placeCard({300, 700}, {}, {}, {}).videoHeight, 101.25);
}

TEST(MiniPlayerGeometry, APanMovesTheCardOnlyPastTheThreshold) {
  PanTracker pan;
  pan.start();
  // 6 in all: not a drag, nothing moves.
  EXPECT_FALSE(pan.update({3, 0}));
  EXPECT_FALSE(pan.update({3, 0}));
  EXPECT_FALSE(pan.end());

  // Exactly 8 is not past it; the update that crosses moves by its whole delta, as do later ones.
  pan.start();
  EXPECT_FALSE(pan.update({4, 0}));
  EXPECT_FALSE(pan.update({0, 0}));
  EXPECT_FALSE(pan.update({4, 0}));
  EXPECT_EQ(pan.update({0, 3}), QPointF(0, 3));
  EXPECT_EQ(pan.update({-20, 1}), QPointF(-20, 1));
  EXPECT_TRUE(pan.end());

  // A new pan starts from nothing again.
  pan.start();
  EXPECT_FALSE(pan.update({5, 5}));
}

// The card leaves the focused control and the notices clear, moving as little as it can: home
// when home is clear, else the nearest place along the window's edges; the focus first.
TEST(MiniPlayerGeometry, TheCardMovesOffTheFocusAndTheNotices) {
  const QSizeF window(640, 480);
  const QRectF home = placeCard(window, {}, {}, {}).rect();
  ASSERT_EQ(home.topLeft(), QPointF(331.6, 238.4));
  const QRectF underHome(400, 300, 150, 100);
  const QRectF bottomNotice(16, 416, 608, 48);
  const QRectF topNotice(16, 16, 608, 48);
  struct Case {
    const char* name;
    std::optional<QRectF> focus;
    QList<QRectF> notices;
    QPointF expected;
  };
  const QList<Case> cases = {
      {"nothing to leave clear", {}, {}, home.topLeft()},
      {"focus clear of home", QRectF(20, 20, 100, 50), {}, home.topLeft()},
      {"focus under home: up is nearest", underHome, {}, {331.6, 8}},
      {"a row across the window: down to the edge", QRectF(0, 190, 640, 60), {}, {331.6, 268.4}},
      {"a notice at the bottom", {}, {bottomNotice}, {331.6, 8}},
      {"up would hide the notice: aside", underHome, {topNotice}, {8, 238.4}},
      // Nowhere clear of both: the focus stays clear, the notice is hidden least.
      {"the focus wins", QRectF(0, 0, 640, 230), {bottomNotice}, home.topLeft()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPointF at = placeClearOf(home, window, c.focus, c.notices);
    EXPECT_NEAR(at.x(), c.expected.x(), 0.01);
    EXPECT_NEAR(at.y(), c.expected.y(), 0.01);
    if (c.focus) {
      EXPECT_FALSE(QRectF(at, home.size()).intersects(*c.focus));
    }
  }
}

// Folded to its title bar only where the whole card, wherever it goes, would hide the focus: a
// control wider than the room beside it and taller than the room above and below it.
TEST(MiniPlayerGeometry, TheCardFoldsOnlyWhereNoPlaceLeavesTheFocusClear) {
  const QSizeF window(560, 420);
  const QRectF home = placeCard(window, {}, {}, {}).rect();
  const QRectF folded(home.left(), home.bottom() - kTitleBarHeight, home.width(), kTitleBarHeight);
  ASSERT_EQ(foldedCard(home), folded);
  struct Case {
    const char* name;
    std::optional<QRectF> focus;
    QList<QRectF> notices;
    QRectF expected;
  };
  const QList<Case> cases = {
      {"nothing to leave clear", {}, {}, home},
      {"a place leaves it clear: whole", QRectF(20, 250, 200, 80), {}, home},
      {"moved whole where it can", QRectF(300, 250, 200, 80), {}, home.translated(0, 8 - home.top())},
      {"a row under every place: folded where it was", QRectF(20, 153, 519, 84), {}, folded},
      {"a tall card from the top: folded where it was", QRectF(15, 74, 529, 179), {}, folded},
      {"the folded card moves off the focus",
       QRectF(15, 150, 529, 230),
       {},
       folded.translated(0, 8 - folded.top())},
      {"the folded card moves off a notice too",
       QRectF(20, 153, 519, 84),
       {QRectF(16, 350, 528, 60)},
       folded.translated(0, 8 - folded.top())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRectF spot = spotClearOf(home, window, c.focus, c.notices);
    EXPECT_NEAR(spot.left(), c.expected.left(), 0.01);
    EXPECT_NEAR(spot.top(), c.expected.top(), 0.01);
    EXPECT_EQ(spot.size(), c.expected.size());
    if (c.focus) {
      EXPECT_FALSE(spot.intersects(*c.focus));
    }
  }
  // Not even folded clear of it (a whole page holding the keys): whole, the picture kept.
  const QRectF everything(0, 0, 560, 420);
  EXPECT_EQ(spotClearOf(home, window, everything, {}), home);
}

}  // namespace
