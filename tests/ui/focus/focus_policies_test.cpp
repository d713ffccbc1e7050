#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "ui/focus/corner_button_focus_policy.h"
#include "ui/focus/directional_focus.h"
#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/scroll_into_view.h"
#include "ui/focus/profile_card_focus_policy.h"
#include "ui/focus/shell_escaping_focus_policy.h"
#include "ui/focus/unlock_nested_directional_focus.h"
#include "ui/focus/vertical_list_focus_policy.h"
#include "ui/focus/yielding_cover.h"
#include "focus_test_window.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// The current node sits at (100, 100) to (200, 150) in window coordinates.
const QRect kCurrent(100, 100, 100, 50);

struct NearestCase {
  const char* name;
  FocusDirection direction;
  QRect candidate;
  bool found;
};

class NearestInDirection : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestInDirection, CentreMustLieMoreThanEightPixelsBeyondTheEdge) {
  const NearestCase& c = GetParam();
  auto window = std::make_unique<QWidget>();
  QWidget* current = node(window.get(), kCurrent);
  QWidget* candidate = node(window.get(), c.candidate);
  window = showWindow(std::move(window));
  QWidget* found =
      ShellEscapingFocusPolicy::nearestInDirection(current, c.direction, {current, candidate});
  EXPECT_EQ(found, c.found ? candidate : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeSlack, NearestInDirection,
    ::testing::Values(NearestCase{"right_at_8", FocusDirection::Right, {200, 100, 16, 50}, false},
                      NearestCase{"right_at_8_5", FocusDirection::Right, {201, 100, 15, 50}, true},
                      NearestCase{"left_at_8", FocusDirection::Left, {84, 100, 16, 50}, false},
                      NearestCase{"left_at_8_5", FocusDirection::Left, {84, 100, 15, 50}, true},
                      NearestCase{"down_at_8", FocusDirection::Down, {100, 150, 50, 16}, false},
                      NearestCase{"down_at_8_5", FocusDirection::Down, {100, 151, 50, 15}, true},
                      NearestCase{"up_at_8", FocusDirection::Up, {100, 84, 50, 16}, false},
                      NearestCase{"up_at_8_5", FocusDirection::Up, {100, 84, 50, 15}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NearestInDirectionScore, EqualScoresKeepTheEarlierCandidate) {
  auto window = std::make_unique<QWidget>();
  QWidget* current = node(window.get(), kCurrent);
  QWidget* above = node(window.get(), {300, 0, 50, 50});    // 100 above the centre
  QWidget* below = node(window.get(), {300, 200, 50, 50});  // 100 below the centre
  window = showWindow(std::move(window));
  EXPECT_EQ(
      ShellEscapingFocusPolicy::nearestInDirection(current, FocusDirection::Right, {above, below}),
      above);
  EXPECT_EQ(
      ShellEscapingFocusPolicy::nearestInDirection(current, FocusDirection::Right, {below, above}),
      below);
}

TEST(NearestInDirectionScore, OverlappingSpanWinsUnlessAboutAHundredThousandFarther) {
  auto window = std::make_unique<QWidget>();
  QWidget* current = node(window.get(), kCurrent);
  QWidget* nearOffBand = node(window.get(), {220, 0, 50, 50});  // score 100000 + 95 + 25
  QWidget* farInBand = node(window.get(), {900, 120, 50, 10});
  QWidget* tooFarInBand = node(window.get(), {100300, 120, 50, 10});  // dx 100175
  // Touching the current node's bottom edge is not overlapping.
  QWidget* touching = node(window.get(), {220, 150, 50, 50});
  window = showWindow(std::move(window));
  const auto nearest = [&](QList<QWidget*> candidates) {
    return ShellEscapingFocusPolicy::nearestInDirection(current, FocusDirection::Right, candidates);
  };
  EXPECT_EQ(nearest({nearOffBand, farInBand}), farInBand);
  EXPECT_EQ(nearest({tooFarInBand, nearOffBand}), nearOffBand);
  EXPECT_EQ(nearest({touching, farInBand}), farInBand);
}

TEST(NearestInDirectionScore, SkipsNodesItMayNotLandOn) {
  auto window = std::make_unique<QWidget>();
  QWidget* current = node(window.get(), kCurrent);
  QWidget* hidden = node(window.get(), {220, 100, 20, 50});
  hidden->hide();
  QWidget* empty = node(window.get(), {230, 100, 0, 50});
  QWidget* disabled = node(window.get(), {240, 100, 20, 50});
  disabled->setEnabled(false);
  QWidget* clickOnly = node(window.get(), {250, 100, 20, 50});
  clickOnly->setFocusPolicy(Qt::ClickFocus);
  QWidget* scope = node(window.get(), {260, 100, 20, 50});
  focus::setFocusScope(scope);
  QWidget* lastResort = node(window.get(), {700, 100, 20, 50});
  window = showWindow(std::move(window));
  EXPECT_EQ(ShellEscapingFocusPolicy::nearestInDirection(
                current, FocusDirection::Right,
                {current, hidden, empty, disabled, clickOnly, scope, lastResort}),
            lastResort);
}

// A shell-like window: one traversal group holding a page scope with two tiles side by side and,
// at the bottom right, the three mini player controls.
struct ShellWithMiniPlayer {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QWidget* left = nullptr;
  QWidget* right = nullptr;
  QWidget* miniClose = nullptr;
  QWidget* miniPause = nullptr;
  QWidget* miniExpand = nullptr;

  ShellWithMiniPlayer() {
    auto* group = new FocusTraversalGroup(std::make_unique<ShellEscapingFocusPolicy>(), nullptr,
                                          window.get());
    group->setGeometry(0, 0, 900, 600);
    QWidget* page = box(group, {0, 0, 600, 400});
    focus::setFocusScope(page);
    left = node(page, {10, 10, 100, 50});
    right = node(page, {120, 10, 100, 50});
    QWidget* mini = box(group, {650, 500, 240, 80});
    miniClose = node(mini, {0, 0, 40, 40}, kFocusMarkMiniClose);
    miniPause = node(mini, {50, 0, 40, 40}, kFocusMarkMiniPause);
    miniExpand = node(mini, {100, 0, 40, 40}, kFocusMarkMiniExpand);
    window = showWindow(std::move(window));
  }
};

TEST(ShellEscapingFocusPolicy, RightFromThePageEdgeReachesTheMiniPlayerOnly) {
  ShellWithMiniPlayer shell;
  EXPECT_EQ(pressFrom(shell.left, Qt::Key_Right), shell.right);
  EXPECT_EQ(pressFrom(shell.right, Qt::Key_Right), shell.miniClose);
  EXPECT_EQ(pressFrom(shell.right, Qt::Key_Down), shell.right);
  EXPECT_EQ(pressFrom(shell.right, Qt::Key_Up), shell.right);
  EXPECT_EQ(pressFrom(shell.left, Qt::Key_Left), shell.left);
  // Inside the mini player, Right moves on by the standard move and never jumps back to its start.
  EXPECT_EQ(pressFrom(shell.miniClose, Qt::Key_Right), shell.miniPause);
  EXPECT_EQ(pressFrom(shell.miniExpand, Qt::Key_Right), shell.miniExpand);
}

// A page's row with a tall tile far below it and, nearer below the row, the buttons of a cover
// of the window (as the mini player card is): arrows keep to the layer they are on, and cross
// to the other only where their own has nothing that way.
TEST(ShellEscapingFocusPolicy, ArrowsKeepToThePageOrTheCoverTheyAreOn) {
  auto window = std::make_unique<QWidget>();
  auto* group =
      new FocusTraversalGroup(std::make_unique<ShellEscapingFocusPolicy>(), nullptr, window.get());
  group->setGeometry(0, 0, 900, 600);
  QWidget* row = node(group, {10, 100, 700, 60});
  QWidget* tile = node(group, {10, 260, 120, 200});
  QWidget* cover = box(window.get(), {600, 180, 280, 150});
  focus::setFocusCover(cover);
  QWidget* close = node(cover, {10, 10, 40, 40});
  QWidget* pause = node(cover, {60, 10, 40, 40});
  window = showWindow(std::move(window));
  cover->raise();

  EXPECT_EQ(pressFrom(row, Qt::Key_Down), tile);
  EXPECT_EQ(pressFrom(close, Qt::Key_Right), pause);
  EXPECT_EQ(pressFrom(pause, Qt::Key_Left), close);
  EXPECT_EQ(pressFrom(close, Qt::Key_Up), row);
  EXPECT_EQ(ShellEscapingFocusPolicy::nearestInDirection(row, FocusDirection::Down,
                                                         {row, tile, close}),
            tile);
}

TEST(ShellEscapingFocusPolicy, MiniPlayerSkipsIneligibleControls) {
  ShellWithMiniPlayer shell;
  shell.miniClose->setEnabled(false);
  EXPECT_EQ(firstMiniPlayerFocus(shell.right), shell.miniPause);
  EXPECT_EQ(firstMiniPlayerFocus(shell.miniPause), shell.miniExpand);
  EXPECT_TRUE(isMiniPlayerFocus(shell.miniPause));
  EXPECT_FALSE(isMiniPlayerFocus(shell.right));
}

TEST(ShellEscapingFocusPolicy, LeavesANestedScopeForTheNearestNodeOutside) {
  auto window = std::make_unique<QWidget>();
  auto* group =
      new FocusTraversalGroup(std::make_unique<ShellEscapingFocusPolicy>(), nullptr, window.get());
  group->setGeometry(0, 0, 900, 600);
  QWidget* shell = box(group, {0, 0, 900, 600});
  focus::setFocusScope(shell);
  QWidget* railTop = node(shell, {10, 10, 80, 40});
  QWidget* railBottom = node(shell, {10, 300, 80, 40});
  QWidget* page = box(shell, {200, 0, 700, 600});
  focus::setFocusScope(page);
  QWidget* content = node(page, {20, 290, 100, 40});
  window = showWindow(std::move(window));

  EXPECT_EQ(pressFrom(content, Qt::Key_Left), railBottom);
  EXPECT_EQ(pressFrom(railTop, Qt::Key_Right), content);
}

// A page scope beside a rail node, with or without the unlocking wrapper around both.
QString leftFromNestedPage(bool unlocked) {
  auto window = std::make_unique<QWidget>();
  auto* group = new FocusTraversalGroup(nullptr, nullptr, window.get());
  group->setGeometry(0, 0, 900, 600);
  QWidget* row = unlocked ? new UnlockNestedDirectionalFocus(nullptr, group) : box(group, {});
  row->setGeometry(0, 0, 900, 600);
  node(row, {10, 10, 80, 40})->setObjectName(QStringLiteral("rail"));
  QWidget* page = box(row, {200, 0, 700, 600});
  focus::setFocusScope(page);
  QWidget* content = node(page, {20, 10, 100, 40});
  content->setObjectName(QStringLiteral("content"));
  window = showWindow(std::move(window));
  testkit::spin(20);
  EXPECT_EQ(focus::directionalEdge(page), unlocked ? FocusEdge::ParentScope : FocusEdge::Stop);
  EXPECT_EQ(focus::directionalEdge(window.get()), FocusEdge::Stop);
  return pressFrom(content, Qt::Key_Left)->objectName();
}

TEST(UnlockNestedDirectionalFocus, ArrowsContinueInTheEnclosingScope) {
  EXPECT_EQ(leftFromNestedPage(true), QStringLiteral("rail"));
  EXPECT_EQ(leftFromNestedPage(false), QStringLiteral("content"));
}

// A settings-like page: four rows created bottom-up (so only reading order puts them right), plus
// a button of another group on the right.
struct SettingsList {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QList<QWidget*> rows;
  QWidget* aside = nullptr;

  SettingsList() {
    QWidget* page = box(window.get(), {0, 0, 600, 400});
    focus::setFocusScope(page);
    auto* group =
        new FocusTraversalGroup(std::make_unique<VerticalListFocusPolicy>(), nullptr, page);
    group->setGeometry(0, 0, 600, 400);
    for (int i = 3; i >= 0; --i) rows.prepend(node(group, {10, 10 + 60 * i, 300, 50}));
    auto* other = new FocusTraversalGroup(nullptr, nullptr, group);
    other->setGeometry(400, 0, 200, 600);
    aside = node(other, {0, 75, 100, 40});
    window = showWindow(std::move(window));
  }
};

TEST(VerticalListFocusPolicy, StepsThroughTheGroupAndStopsAtTheEnds) {
  SettingsList list;
  EXPECT_EQ(pressFrom(list.rows[0], Qt::Key_Down), list.rows[1]);
  EXPECT_EQ(pressFrom(list.rows[2], Qt::Key_Up), list.rows[1]);
  EXPECT_EQ(pressFrom(list.rows[3], Qt::Key_Down), list.rows[3]);
  EXPECT_EQ(pressFrom(list.rows[0], Qt::Key_Up), list.rows[0]);
  EXPECT_EQ(pressFrom(list.rows[1], Qt::Key_Right), list.aside);

  VerticalListFocusPolicy policy;
  EXPECT_EQ(policy.groupOrder(list.rows[2]), list.rows);
}

TEST(VerticalListFocusPolicy, RightReachesTheMiniPlayer) {
  SettingsList list;
  list.aside->hide();
  QWidget* mini = node(list.window.get(), {700, 500, 40, 40}, kFocusMarkMiniPause);
  mini->show();
  EXPECT_EQ(pressFrom(list.rows[3], Qt::Key_Right), mini);
}

// Two profile cards side by side, each a group of its own holding the card and its remove button
// at the card's top-right corner.
struct ProfileCards {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QWidget* card[2] = {};
  QWidget* remove[2] = {};

  ProfileCards() {
    QWidget* page = box(window.get(), {0, 0, 900, 600});
    focus::setFocusScope(page);
    for (int i = 0; i < 2; ++i) {
      auto* group =
          new FocusTraversalGroup(std::make_unique<ProfileCardFocusPolicy>(), nullptr, page);
      group->setGeometry(10 + 220 * i, 50, 200, 120);
      card[i] = node(group, {0, 0, 200, 120}, kFocusMarkProfileCard);
      remove[i] = node(group, {158, 2, 40, 40}, kFocusMarkProfileRemove);
    }
    window = showWindow(std::move(window));
  }
};

TEST(ProfileCardFocusPolicy, MovesBetweenCardAndRemoveButton) {
  ProfileCards cards;
  EXPECT_EQ(pressFrom(cards.card[0], Qt::Key_Right), cards.remove[0]);
  EXPECT_EQ(pressFrom(cards.card[0], Qt::Key_Up), cards.remove[0]);
  EXPECT_EQ(pressFrom(cards.remove[0], Qt::Key_Left), cards.card[0]);
  EXPECT_EQ(pressFrom(cards.remove[0], Qt::Key_Down), cards.card[0]);
  // Right from the first card's button is the standard move, into the second card.
  EXPECT_EQ(pressFrom(cards.remove[0], Qt::Key_Right), cards.card[1]);
  EXPECT_EQ(pressFrom(cards.card[1], Qt::Key_Left), cards.card[0]);
}

// The same rule for a button at the top left (a continue tile's remove button), inside a shell:
// Up or Left from the card reaches the button, Down or Right returns; the moves out of the card
// are the shell's, whose last resort for Right is the mini player.
TEST(CornerButtonFocusPolicy, ATopLeftButtonAndTheMovesOutAreTheEnclosingGroups) {
  ShellWithMiniPlayer shell;
  QWidget* page = shell.left->parentWidget();
  QWidget* card[2] = {};
  QWidget* remove[2] = {};
  for (int i = 0; i < 2; ++i) {
    auto* group = new FocusTraversalGroup(
        std::make_unique<CornerButtonFocusPolicy>(QStringLiteral("card"), QStringLiteral("x"),
                                                  Qt::TopLeftCorner),
        nullptr, page);
    group->setGeometry(10 + 220 * i, 100, 200, 120);
    card[i] = node(group, {0, 0, 200, 120}, QStringLiteral("card"));
    remove[i] = node(group, {6, 6, 36, 36}, QStringLiteral("x"));
    group->show();
  }
  EXPECT_EQ(pressFrom(card[1], Qt::Key_Up), remove[1]);
  EXPECT_EQ(pressFrom(card[1], Qt::Key_Left), remove[1]);
  EXPECT_EQ(pressFrom(remove[1], Qt::Key_Down), card[1]);
  EXPECT_EQ(pressFrom(remove[1], Qt::Key_Right), card[1]);
  EXPECT_EQ(pressFrom(remove[1], Qt::Key_Left), card[0]);
  EXPECT_EQ(pressFrom(remove[0], Qt::Key_Up), shell.left);
  EXPECT_EQ(pressFrom(card[0], Qt::Key_Right), card[1]);
  EXPECT_EQ(pressFrom(card[1], Qt::Key_Right), shell.miniClose);
  // Without its button the card moves as any other node.
  remove[0]->hide();
  EXPECT_EQ(pressFrom(card[0], Qt::Key_Up), shell.left);
}

TEST(DirectionalFocus, KeysTheFocusedWidgetUsesOrModifiedArrowsDoNotMoveFocus) {
  auto window = std::make_unique<QWidget>();
  auto* group = new FocusTraversalGroup(nullptr, nullptr, window.get());
  group->setGeometry(0, 0, 900, 600);
  auto* edit = new QLineEdit(QStringLiteral("abc"), group);
  edit->setGeometry(10, 10, 200, 30);
  QWidget* right = node(group, {300, 10, 100, 30});
  QWidget* below = node(group, {10, 100, 100, 30});
  window = showWindow(std::move(window));

  edit->setFocus();
  edit->setCursorPosition(2);
  QTest::keyClick(edit, Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(edit->cursorPosition(), 3);
  EXPECT_EQ(pressFrom(edit, Qt::Key_Down), below);
  EXPECT_EQ(pressFrom(below, Qt::Key_Right, Qt::ShiftModifier), below);
  EXPECT_EQ(pressFrom(below, Qt::Key_Up), edit);
  (void)right;
}

TEST(DirectionalFocus, WithNothingFocusedAnArrowStartsAtTheWindowsEdge) {
  auto window = std::make_unique<QWidget>();
  // A rail on the left and a page whose first control sits below the rail's first one.
  auto* rail = new FocusTraversalGroup(nullptr, nullptr, window.get());
  rail->setGeometry(0, 0, 200, 600);
  QWidget* railTop = node(rail, {10, 20, 180, 40});
  node(rail, {10, 500, 180, 40});
  auto* page = new FocusTraversalGroup(nullptr, nullptr, window.get());
  page->setGeometry(220, 0, 680, 600);
  QWidget* pageTop = node(page, {20, 100, 300, 40});
  QWidget* pageBottom = node(page, {20, 540, 640, 40});
  window = showWindow(std::move(window));

  struct Case {
    Qt::Key key;
    QWidget* lands;
  };
  const Case cases[] = {{Qt::Key_Down, railTop},
                        {Qt::Key_Up, pageBottom},
                        {Qt::Key_Right, railTop},
                        {Qt::Key_Left, pageBottom}};
  for (const Case& c : cases) {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    QTest::keyClick(window.get(), c.key);
    EXPECT_EQ(QApplication::focusWidget(), c.lands) << c.key;
  }
  // Once a control holds the focus, arrows move from it as usual.
  EXPECT_EQ(pressFrom(pageTop, Qt::Key_Down), pageBottom);
}

TEST(FocusTree, TraversalOrderPutsDescendantsBeforeTheirNode) {
  QWidget root;
  QWidget* a = node(&root, {});
  QWidget* a1 = node(a, {});
  QWidget* b = box(&root, {});
  QWidget* b1 = node(b, {});
  QWidget* hidden = node(&root, {});
  hidden->hide();
  focus::setDescendantsTraversable(b, true);
  EXPECT_EQ(focus::traversalDescendants(&root), (QList<QWidget*>{a1, a, b1}));
  focus::setDescendantsTraversable(b, false);
  EXPECT_EQ(focus::traversalDescendants(&root), (QList<QWidget*>{a1, a}));
  root.setEnabled(false);
  EXPECT_TRUE(focus::traversalDescendants(&root).isEmpty());
}

// Nothing in the row or column beyond: the nearest by the gap between edges wins, so a wide
// target just beside the band beats a small one far off that lies nearer its centre.
TEST(FocusTree, TheStandardMoveOutsideTheBandTakesTheNearestEdge) {
  const QRectF back(20, 16, 40, 40);  // a header button at the left end
  const struct {
    FocusDirection direction;
    QList<QRectF> rects;
    int expected;
  } cases[] = {
      // A door beside the band just below, a small button far down: the door.
      {FocusDirection::Down, {QRectF(376, 537, 38, 38), QRectF(370, 71, 606, 354)}, 1},
      // Two at the same edge gap: the nearer centre breaks the tie.
      {FocusDirection::Down, {QRectF(-300, 100, 280, 40), QRectF(100, 100, 40, 40)}, 1},
      // A shared column still comes first, however far.
      {FocusDirection::Down, {QRectF(80, 60, 40, 40), QRectF(30, 900, 10, 10)}, 1},
      // Nothing beyond: none.
      {FocusDirection::Up, {QRectF(370, 71, 606, 354)}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(focus::closestInDirection(back, c.rects, c.direction), c.expected)
        << int(c.direction) << " " << c.rects.size();
}

// A layer over the page that keeps no keys (the mini player card) hides the controls beneath it:
// an arrow passes over one that no scroll can bring clear, and one inside a scroll area is
// scrolled clear of the layer as it takes the focus.
TEST(FocusTree, ArrowsPassOverControlsUnderACoverOrScrollThemClear) {
  auto window = std::make_unique<QWidget>();
  QWidget* current = node(window.get(), {100, 100, 100, 40});
  QWidget* fixedUnder = node(window.get(), {100, 300, 100, 40});
  QWidget* fixedClear = node(window.get(), {40, 420, 100, 40});
  // A scroll area at the right whose content ends 180 below its viewport: scrolled to its end,
  // the aligned place of its last control still lies under the cover, but a shorter scroll
  // leaves it in sight below the cover.
  auto* area = new QScrollArea(window.get());
  area->setGeometry(400, 0, 300, 500);
  area->setFocusPolicy(Qt::NoFocus);
  area->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget();
  content->resize(280, 1400);
  QWidget* scrolledUnder = node(content, {20, 1220, 200, 40});
  area->setWidget(content);
  auto* cover = new QWidget(window.get());
  cover->setGeometry(60, 260, 600, 140);
  focus::setFocusCover(cover);
  window = showWindow(std::move(window), {800, 600});

  EXPECT_FALSE(focus::isShown(fixedUnder));
  EXPECT_TRUE(focus::isShown(fixedClear));
  EXPECT_TRUE(focus::isShown(scrolledUnder));
  const auto moveFrom = [&](FocusDirection direction) {
    current->setFocus(Qt::OtherFocusReason);
    focus::moveInDirection(current, direction);
    return QApplication::focusWidget();
  };
  // Down from the current control: the one under the cover is passed over.
  EXPECT_EQ(moveFrom(FocusDirection::Down), fixedClear);
  // Right into the scroll area: its control is scrolled out from under the cover.
  EXPECT_EQ(moveFrom(FocusDirection::Right), scrolledUnder);
  const QRectF place = focus::placeAfterScroll(scrolledUnder, QRectF(scrolledUnder->rect()));
  EXPECT_FALSE(place.intersects(focus::windowRect(cover)));
  EXPECT_TRUE(focus::windowRect(area->viewport()).contains(place));
  ASSERT_TRUE(testkit::spinUntil([&] {
    return !focus::windowRect(scrolledUnder).intersects(focus::windowRect(cover));
  }));

  // Without the cover the control stays where focus arrival puts every control.
  cover->hide();
  EXPECT_TRUE(focus::isShown(fixedUnder));
  EXPECT_EQ(moveFrom(FocusDirection::Down), fixedUnder);
}

// A row scrolled along so that its first buttons lie beyond the window's left edge: an arrow from
// outside the row never lands on one of them (the ring would leap off the page), while the row's
// own arrows still reach them, and an entry from the window's edge takes a button in sight.
TEST(FocusTree, AControlScrolledOutOfItsRowIsReachedOnlyAlongTheRow) {
  DirectionalFocus::ensureInstalled();
  auto window = std::make_unique<QWidget>();
  QWidget* door = node(window.get(), {100, 100, 100, 40});
  auto* row = new QScrollArea(window.get());
  row->setGeometry(100, 300, 400, 60);
  row->setFocusPolicy(Qt::NoFocus);
  row->setFrameShape(QFrame::NoFrame);
  row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget();
  content->resize(1400, 60);
  QList<QWidget*> buttons;
  for (int x = 0; x < 1400; x += 150) buttons << node(content, {x, 10, 100, 40});
  row->setWidget(content);
  window = showWindow(std::move(window), {800, 600});
  row->horizontalScrollBar()->setValue(300);  // buttons 0 and 1 lie left of the window's edge
  ASSERT_LT(focus::windowRect(buttons[1]).right(), 100);

  EXPECT_TRUE(focus::scrolledOutOfRow(buttons[0], door));
  EXPECT_FALSE(focus::scrolledOutOfRow(buttons[0], buttons[2]));
  EXPECT_FALSE(focus::scrolledOutOfRow(buttons[2], door));
  EXPECT_EQ(pressFrom(door, Qt::Key_Left), door);
  EXPECT_EQ(pressFrom(door, Qt::Key_Down), buttons[2]);
  row->horizontalScrollBar()->setValue(300);
  EXPECT_EQ(pressFrom(buttons[2], Qt::Key_Left), buttons[1]);
  // Nothing holds the keys: Right enters at the left-most button in sight.
  row->horizontalScrollBar()->setValue(300);
  door->hide();
  QApplication::focusWidget()->clearFocus();
  ASSERT_TRUE(DirectionalFocus::enterFromEdge(window.get(), FocusDirection::Right));
  EXPECT_EQ(QApplication::focusWidget(), buttons[2]);
}

// A page's body that scrolls down is no row: a control scrolled up out of it is still reached
// from the header beside it (a title's bookmark from the back button), and scrolled in.
TEST(FocusTree, AControlScrolledUpOutOfAPageBodyIsReachedFromItsHeader) {
  auto window = std::make_unique<QWidget>();
  QWidget* back = node(window.get(), {20, 10, 40, 40});
  auto* body = new QScrollArea(window.get());
  body->setGeometry(0, 60, 600, 300);
  body->setFocusPolicy(Qt::NoFocus);
  body->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget();
  content->resize(580, 1200);
  QWidget* bookmark = node(content, {500, 10, 40, 40});
  node(content, {20, 600, 200, 40});
  body->setWidget(content);
  window = showWindow(std::move(window), {600, 360});
  body->verticalScrollBar()->setValue(500);
  ASSERT_FALSE(focus::windowRect(bookmark).intersects(focus::windowRect(body->viewport())));
  EXPECT_FALSE(focus::scrolledOutOfRow(bookmark, back));
  back->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(focus::moveInDirection(back, FocusDirection::Right));
  EXPECT_EQ(QApplication::focusWidget(), bookmark);
}

// A cover that gives way (the mini player card): at the window's top while the place it hears of
// lies under its home, else at home.
class StepAsideCover : public QWidget, public focus::YieldingCover {
 public:
  StepAsideCover(QWidget* parent, const QRectF& home) : QWidget(parent), home_(home) {
    setGeometry(home.toRect());
    focus::setFocusCover(this);
  }
  QRectF homeRect() const override { return home_; }
  QList<QRectF> placesAside() const override { return {home_.translated(0, -home_.top())}; }
  void giveWay(const QWidget*, const QRectF& place) override {
    heard.append(place);
    setGeometry((place.intersects(home_) ? home_.translated(0, -home_.top()) : home_).toRect());
  }
  QList<QRectF> heard;

 private:
  QRectF home_;
};

// Such a cover hides nothing from the keys: an arrow lands on a control under it, which no
// scroll can bring clear, and the cover hears where it lies and moves off it; a control a scroll
// can bring clear of its home is scrolled there, and the cover goes back home.
TEST(FocusTree, ACoverThatGivesWayHidesNothingFromTheKeys) {
  auto window = std::make_unique<QWidget>();
  QWidget* current = node(window.get(), {100, 100, 100, 40});
  QWidget* fixedUnder = node(window.get(), {100, 300, 100, 40});
  auto* area = new QScrollArea(window.get());
  area->setGeometry(400, 0, 300, 500);
  area->setFocusPolicy(Qt::NoFocus);
  area->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget();
  content->resize(280, 1400);
  QWidget* scrolledUnder = node(content, {20, 1220, 200, 40});
  area->setWidget(content);
  const QRectF home(60, 260, 600, 140);
  auto* cover = new StepAsideCover(window.get(), home);
  window = showWindow(std::move(window), {800, 600});

  EXPECT_TRUE(focus::isShown(fixedUnder));
  current->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(focus::moveInDirection(current, FocusDirection::Down));
  ASSERT_EQ(QApplication::focusWidget(), fixedUnder);
  focus::scrollIntoView(fixedUnder, QRectF(fixedUnder->rect()));  // as focus arrival does
  ASSERT_EQ(cover->heard.size(), 1);
  EXPECT_EQ(cover->heard.last(), focus::windowRect(fixedUnder));
  EXPECT_FALSE(focus::windowRect(cover).intersects(focus::windowRect(fixedUnder)));

  current->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(focus::moveInDirection(current, FocusDirection::Right));
  ASSERT_EQ(QApplication::focusWidget(), scrolledUnder);
  focus::scrollIntoView(scrolledUnder, QRectF(scrolledUnder->rect()));
  ASSERT_EQ(cover->heard.size(), 2);
  EXPECT_FALSE(cover->heard.last().intersects(home));
  EXPECT_EQ(QRectF(cover->geometry()), home);
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return !focus::windowRect(scrolledUnder).intersects(focus::windowRect(cover)); }));
  // A control that does not hold the keys moves nothing.
  focus::scrollIntoView(fixedUnder, QRectF(fixedUnder->rect()));
  EXPECT_EQ(cover->heard.size(), 2);
}

// The controls of a cover that gives way come after the page's beyond it: an arrow passes over
// its button to the control under the cover, and reaches the button only where the page has
// nothing in the direction; from the button the arrows come back to the page.
TEST(FocusTree, TheControlsOfACoverThatGivesWayComeAfterThePagesBeyondIt) {
  DirectionalFocus::ensureInstalled();
  auto window = std::make_unique<QWidget>();
  QWidget* current = node(window.get(), {100, 100, 100, 40});
  QWidget* under = node(window.get(), {100, 320, 100, 40});
  QWidget* beside = node(window.get(), {300, 100, 100, 40});
  auto* cover = new StepAsideCover(window.get(), QRectF(60, 200, 400, 200));
  QWidget* button = node(cover, {40, 10, 40, 40});
  window = showWindow(std::move(window), {800, 600});

  EXPECT_EQ(pressFrom(current, Qt::Key_Down), under);
  EXPECT_EQ(pressFrom(beside, Qt::Key_Down), under);
  EXPECT_EQ(pressFrom(under, Qt::Key_Down), under);
  under->hide();
  EXPECT_EQ(pressFrom(current, Qt::Key_Down), button);
  EXPECT_EQ(pressFrom(button, Qt::Key_Up), current);
  // Without the cover's rule a plain layer's button is a node like any other.
  under->show();
  cover->hide();
  EXPECT_EQ(pressFrom(current, Qt::Key_Down), under);
}

// A page outside any group (a title's details page) beside the mini player card: the card's
// controls come only where none of the page's lie that way, wherever the card happens to float,
// and Right from the page's far edge reaches the card even when it lies elsewhere.
TEST(FocusTree, TheCardsControlsComeAfterThePagesOwn) {
  DirectionalFocus::ensureInstalled();
  auto window = std::make_unique<QWidget>();
  QWidget* back = node(window.get(), {20, 16, 40, 40});
  QWidget* play = node(window.get(), {300, 420, 200, 60});
  auto* card = new StepAsideCover(window.get(), QRectF(300, 8, 320, 200));
  QWidget* close = node(card, {280, 8, 30, 30}, kFocusMarkMiniClose);
  QWidget* pause = node(card, {220, 162, 38, 38}, kFocusMarkMiniPause);
  window = showWindow(std::move(window), {800, 600});

  const struct {
    QWidget* from;
    Qt::Key key;
    QWidget* lands;
  } cases[] = {
      // The card's button lies nearer above the play button than the back button does.
      {play, Qt::Key_Up, back},
      {back, Qt::Key_Down, play},
      // Nothing of the page to the right: the card's nearest button.
      {play, Qt::Key_Right, pause},
      // Inside the card and out of it, the standard move.
      {pause, Qt::Key_Up, close},
      {pause, Qt::Key_Down, play},
  };
  for (const auto& c : cases) EXPECT_EQ(pressFrom(c.from, c.key), c.lands) << c.key;

  // The card gone to the left: Right from the page's far edge still finds its first control.
  card->move(0, 380);
  EXPECT_EQ(pressFrom(play, Qt::Key_Right), close);
}

}  // namespace
