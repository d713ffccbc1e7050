/*
 * Tests of FocusableTile covering keys, focus, scrolling, pointer input and focus-node ownership.
 * Key tests send press and release events straight to the tile with down() and up(), and read the
 * results from a Counts that the option callbacks fill in. The focus, scroll and pointer tests
 * first build a window, then show and activate it, because focus changes and hover need a live,
 * active window. Timed behaviour is checked by spinning the event loop with testkit::spin and
 * spinUntil, never by sleeping. In the menu-key and arrow tests a KeyRecorder parent stands in for
 * whatever handles the keys a tile passes on.
 */
#include "ui/focus/focusable_tile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_node.h"
#include "focus_test_window.h"
#include "run_task.h"

using namespace orvane;
using orvane::testing::KeyRecorder;

namespace {

// Tallies what the callbacks from optionsFor report; they capture it by reference, so it must
// outlive every tile that holds those options.
struct Counts {
  int taps = 0;
  int longPresses = 0;
  QList<bool> focusChanges;
};

// Without a long-press callback, onLongPress stays unset. The tests rely on that: the select keys
// then tap on key down instead of on release.
FocusableTile::Options optionsFor(Counts& counts, bool withLongPress) {
  FocusableTile::Options options;
  options.onTap = [&counts] { ++counts.taps; };
  if (withLongPress) options.onLongPress = [&counts] { ++counts.longPresses; };
  options.onFocusChange = [&counts](bool on) { counts.focusChanges << on; };
  return options;
}

// The name becomes the suffix of the parametrised test, and the modifiers travel with the key, so
// keypad Enter is sent with KeypadModifier.
struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

const KeyCase kEnter{"enter", Qt::Key_Return, Qt::NoModifier};
const KeyCase kNumpadEnter{"numpad_enter", Qt::Key_Enter, Qt::KeypadModifier};
const KeyCase kSelect{"select", Qt::Key_Select, Qt::NoModifier};
const KeyCase kSpace{"space", Qt::Key_Space, Qt::NoModifier};

// Bypasses the window and its focus, so a tile need not be shown or focused to see its key
// handling; `repeat` sets the auto-repeat flag the tile tells apart from a first press.
void down(QWidget* w, const KeyCase& k, bool repeat = false) {
  QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers, QString(), repeat);
  QApplication::sendEvent(w, &event);
}

// Releases are never flagged as auto-repeat, so this is always the final release of a hold.
void up(QWidget* w, const KeyCase& k) {
  QKeyEvent event(QEvent::KeyRelease, k.key, k.modifiers);
  QApplication::sendEvent(w, &event);
}

// The wait for activation matters: setFocus and hover in the tests below only take effect in the
// active window.
std::unique_ptr<QWidget> shown(std::unique_ptr<QWidget> window, QSize size = {600, 400}) {
  window->resize(size);
  window->show();
  window->activateWindow();
  (void)QTest::qWaitForWindowActive(window.get());
  return window;
}

// A pointer entering the widget at (4, 4) and moving on to (5, 5).
void pointerMovesOver(QWidget* w) {
  // The enter event is at local (4, 4) and the move carries (4, 4) as its old position. A tile is
  // highlighted only by a pointer that moves, so merely entering it is not enough.
  const QPointF from(w->mapToGlobal(QPoint(4, 4))), to(w->mapToGlobal(QPoint(5, 5)));
  QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), from);
  QApplication::sendEvent(w, &enter);
  QHoverEvent move(QEvent::HoverMove, QPointF(5, 5), to, QPointF(4, 4));
  QApplication::sendEvent(w, &move);
}

class ActivationKeys : public ::testing::TestWithParam<KeyCase> {};

// With no long-press callback, every press taps, repeats included: 1 after the first press, 3
// after two repeats, and the release adds nothing.
TEST_P(ActivationKeys, WithoutLongPressTapOnKeyDownAndEveryRepeat) {
  Counts counts;
  FocusableTile tile(new QLabel(QStringLiteral("tile")), optionsFor(counts, false));
  down(&tile, GetParam());
  EXPECT_EQ(counts.taps, 1);
  down(&tile, GetParam(), true);
  down(&tile, GetParam(), true);
  EXPECT_EQ(counts.taps, 3);
  up(&tile, GetParam());
  EXPECT_EQ(counts.taps, 3);
}

// The name generator yields instance names such as
// Keys/ActivationKeys.WithoutLongPressTapOnKeyDownAndEveryRepeat/enter.
INSTANTIATE_TEST_SUITE_P(Keys, ActivationKeys,
                         ::testing::Values(kEnter, kNumpadEnter, kSelect, kSpace),
                         [](const auto& info) { return std::string(info.param.name); });

// Space is left out of this suite; FocusableTileKeys.SpaceNeverLongPresses covers it.
class SelectKeys : public ::testing::TestWithParam<KeyCase> {};

// With a long-press callback, the tap moves to the release: the press and its repeat give 0 taps,
// and the release gives 1.
TEST_P(SelectKeys, WithLongPressReleaseBeforeTheHoldTimeTapsOnce) {
  Counts counts;
  FocusableTile tile(new QLabel, optionsFor(counts, true));
  down(&tile, GetParam());
  down(&tile, GetParam(), true);
  EXPECT_EQ(counts.taps, 0);
  up(&tile, GetParam());
  EXPECT_EQ(counts.taps, 1);
  EXPECT_EQ(counts.longPresses, 0);
}

TEST_P(SelectKeys, WithLongPressHoldingForTheHoldTimeLongPressesOnce) {
  Counts counts;
  FocusableTile tile(new QLabel, optionsFor(counts, true));
  tile.show();
  // Found by object name, so renaming the timer breaks this test; it holds the 520 ms, single-shot
  // hold time.
  auto* hold = tile.findChild<QTimer*>(QStringLiteral("holdTimer"));
  ASSERT_NE(hold, nullptr);
  EXPECT_EQ(hold->interval(), 520);
  EXPECT_TRUE(hold->isSingleShot());

  // The clock measures the time from key down to the long press, which must not be much below the
  // hold time.
  QElapsedTimer clock;
  clock.start();
  down(&tile, GetParam());
  ASSERT_TRUE(testkit::spinUntil([&] { return counts.longPresses == 1; }));
  // Allows 20 ms below the 520 ms interval.
  EXPECT_GE(clock.elapsed(), 500);
  // Once the long press has run, neither a further repeat nor the release taps or long-presses
  // again.
  down(&tile, GetParam(), true);
  testkit::spin(50);
  up(&tile, GetParam());
  EXPECT_EQ(counts.longPresses, 1);
  EXPECT_EQ(counts.taps, 0);
  // The next press starts afresh.
  down(&tile, GetParam());
  up(&tile, GetParam());
  EXPECT_EQ(counts.taps, 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, SelectKeys, ::testing::Values(kEnter, kNumpadEnter, kSelect),
                         [](const auto& info) { return std::string(info.param.name); });

// Even with a long-press callback, Space taps on the press and on each repeat. The 650 ms spin
// passes the 520 ms hold time without a long press.
TEST(FocusableTileKeys, SpaceNeverLongPresses) {
  Counts counts;
  FocusableTile tile(new QLabel, optionsFor(counts, true));
  tile.show();
  down(&tile, kSpace);
  EXPECT_EQ(counts.taps, 1);
  down(&tile, kSpace, true);
  EXPECT_EQ(counts.taps, 2);
  testkit::spin(650);
  up(&tile, kSpace);
  EXPECT_EQ(counts.taps, 2);
  EXPECT_EQ(counts.longPresses, 0);
}

// A select key acts where it went down: a release whose press went to another control, or whose
// hold the focus left, taps nothing.
TEST(FocusableTileKeys, OnlyTheReleaseOfAPressTakenHereTaps) {
  // The first check releases with no press at all; the second presses, moves focus away and back,
  // then releases; only the third, a plain press and release, taps.
  Counts counts;
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  auto* tile = new FocusableTile(new QLabel(QStringLiteral("a")), optionsFor(counts, true));
  auto* other = new FocusableTile(new QLabel(QStringLiteral("b")), {});
  layout->addWidget(tile);
  layout->addWidget(other);
  // shown() takes ownership and hands the window back, so the tiles stay alive through the
  // unique_ptr.
  window = shown(std::move(window));
  tile->setFocus();
  up(tile, kEnter);
  EXPECT_EQ(counts.taps, 0);

  down(tile, kEnter);
  other->setFocus();
  tile->setFocus();
  up(tile, kEnter);
  EXPECT_EQ(counts.taps, 0);

  down(tile, kEnter);
  up(tile, kEnter);
  EXPECT_EQ(counts.taps, 1);
}

// Hiding the tile mid-hold must stop the long press; the 650 ms spin outlasts the 520 ms timer.
TEST(FocusableTileKeys, HoldTimerDoesNothingOnceTheTileIsHidden) {
  Counts counts;
  FocusableTile tile(new QLabel, optionsFor(counts, true));
  tile.show();
  down(&tile, kEnter);
  tile.hide();
  testkit::spin(650);
  EXPECT_EQ(counts.longPresses, 0);
}

// With a long press, the first press of Menu and of Delete each long-presses (2 in all) and only
// their repeats reach the parent. Without one, each press and each repeat reaches the parent.
// KeyRecorder records presses only, so releases never appear.
TEST(FocusableTileKeys, MenuKeysRunTheLongPressOrPassOn) {
  for (bool withLongPress : {true, false}) {
    SCOPED_TRACE(withLongPress);
    Counts counts;
    KeyRecorder parent;
    // The tile is a child of the recorder, so key events it leaves unaccepted propagate to it; the
    // recorder deletes the tile before `counts` goes out of scope.
    auto* tile = new FocusableTile(new QLabel, optionsFor(counts, withLongPress), &parent);
    for (Qt::Key key : {Qt::Key_Menu, Qt::Key_Delete}) {
      down(tile, {"", key, Qt::NoModifier});
      down(tile, {"", key, Qt::NoModifier}, true);
      up(tile, {"", key, Qt::NoModifier});
    }
    if (withLongPress) {
      EXPECT_EQ(counts.longPresses, 2);
      // Repeats are not key downs; they go on to the enclosing handler.
      EXPECT_EQ(parent.keys, (QList<int>{Qt::Key_Menu, Qt::Key_Delete}));
    } else {
      EXPECT_EQ(parent.keys,
                (QList<int>{Qt::Key_Menu, Qt::Key_Menu, Qt::Key_Delete, Qt::Key_Delete}));
    }
    EXPECT_EQ(counts.taps, 0);
  }
}

// Only Key_A reaches the parent; the Control+Return press does not come through.
TEST(FocusableTileKeys, ArrowsAndOtherKeysPassOn) {
  Counts counts;
  KeyRecorder parent;
  auto* tile = new FocusableTile(new QLabel, optionsFor(counts, true), &parent);
  down(tile, {"", Qt::Key_A, Qt::NoModifier});
  down(tile, {"", Qt::Key_Return, Qt::ControlModifier});
  EXPECT_EQ(parent.keys, (QList<int>{Qt::Key_A}));
}

// Gaining focus reports true, draws the focus ring and animates the zoom up to kFocusZoom. Losing
// it reports false, animates back to 1.0 and leaves no graphics effect on the tile.
TEST(FocusableTileFocus, FocusShowsRingAndZoomAndTellsTheCaller) {
  Counts counts;
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  auto* tile = new FocusableTile(new QLabel(QStringLiteral("a")), optionsFor(counts, false));
  auto* other = new FocusableTile(new QLabel(QStringLiteral("b")), {});
  layout->addWidget(tile);
  layout->addWidget(other);
  window = shown(std::move(window));

  tile->setFocus();
  EXPECT_EQ(counts.focusChanges, (QList<bool>{true}));
  EXPECT_TRUE(tile->isFocusHighlighted());
  ASSERT_TRUE(testkit::spinUntil([&] { return tile->zoom() == FocusableTile::kFocusZoom; }));

  other->setFocus();
  EXPECT_EQ(counts.focusChanges, (QList<bool>{true, false}));
  ASSERT_TRUE(testkit::spinUntil([&] { return tile->zoom() == 1.0; }));
  EXPECT_EQ(tile->graphicsEffect(), nullptr);
}

// The autofocus tile is second in the layout, yet it takes focus rather than the focusable tile
// before it; it can happen after show returns, hence spinUntil.
TEST(FocusableTileFocus, AutofocusTakesFocusWhenFirstShown) {
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  FocusableTile::Options options;
  options.autofocus = true;
  layout->addWidget(new FocusableTile(new QLabel, {}));
  auto* wanted = new FocusableTile(new QLabel, options);
  layout->addWidget(wanted);
  window = shown(std::move(window));
  EXPECT_TRUE(testkit::spinUntil([&] { return wanted->hasFocus(); }));
}

// A route change: the page holding the focus is hidden and the next page shown, as a stacked
// widget does; the next page's autofocus tile must take the keys.
TEST(FocusableTileFocus, AutofocusTakesOverFromAPageThatWasHidden) {
  // The window is shown with only the left page, whose tile holds focus before the next page is
  // added and made current, hiding the left page.
  auto window = std::make_unique<QWidget>();
  auto* stack = new QStackedWidget(window.get());
  auto* left = new QWidget;
  auto* leftTile = new FocusableTile(new QLabel, {});
  (new QVBoxLayout(left))->addWidget(leftTile);
  stack->addWidget(left);
  window = shown(std::move(window));
  leftTile->setFocus();
  ASSERT_TRUE(testkit::spinUntil([&] { return leftTile->hasFocus(); }));

  auto* next = new QWidget;
  FocusableTile::Options options;
  options.autofocus = true;
  auto* nextLayout = new QVBoxLayout(next);
  nextLayout->addWidget(new FocusableTile(new QLabel, {}));
  auto* wanted = new FocusableTile(new QLabel, options);
  nextLayout->addWidget(wanted);
  stack->addWidget(next);
  stack->setCurrentWidget(next);
  EXPECT_TRUE(testkit::spinUntil([&] { return wanted->hasFocus(); }));
}

// A scroll area 300 high holding 20 tiles of 60.
struct ScrollingColumn {
  // Created in-class so the constructor can build the column in it before shown() moves it out and
  // back.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QScrollArea* area = nullptr;
  QList<FocusableTile*> tiles;
  Counts counts;

  ScrollingColumn() {
    area = new QScrollArea(window.get());
    // No frame and no scroll bars keep the viewport at exactly 300 × 300, which the alignment
    // arithmetic in the tests assumes.
    area->setGeometry(0, 0, 300, 300);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    // Room beside the tiles for their zoom.
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 20; ++i) {
      auto* tile = new FocusableTile(new QLabel(QString::number(i)), optionsFor(counts, false));
      // Spacing 0 and no top margin place tile i at y = 60 * i, in a column 1200 high, so the
      // scroll maximum is 1200 - 300 = 900.
      tile->setFixedHeight(60);
      layout->addWidget(tile);
      tiles << tile;
    }
    area->setWidget(column);
    area->setWidgetResizable(true);
    window = shown(std::move(window), {300, 300});
  }

  // The vertical scroll offset of the viewport over the column.
  int value() const { return area->verticalScrollBar()->value(); }
  bool settlesAt(int expected) const {
    // Waits out the scroll animation; fails if the offset never reaches `expected`.
    return testkit::spinUntil([&] { return value() == expected; }, testkit::kLongWait);
  }
};

TEST(FocusableTileScroll, FocusArrivalPutsTheTileAtTheAlignmentPoint) {
  ScrollingColumn column;
  ASSERT_EQ(column.area->viewport()->height(), 300);
  // Leading gap = 0.18 of the room left beside the tile: 0.18 * (300 - 60) = 43.2.
  column.tiles[10]->setFocus();
  EXPECT_TRUE(column.settlesAt(600 - 43));
  column.tiles[19]->setFocus();
  EXPECT_TRUE(column.settlesAt(column.area->verticalScrollBar()->maximum()));
  column.tiles[0]->setFocus();
  EXPECT_TRUE(column.settlesAt(0));
  // Also when the tile is already fully visible.
  column.tiles[2]->setFocus();
  EXPECT_TRUE(column.settlesAt(120 - 43));
}

// An arrow pressed before focus arrival's scroll has run, or while it runs, moves from where the
// tile is going: from the list's first tile, scrolled far out of sight, Up reaches the control
// above the list.
TEST(FocusableTileScroll, AnArrowDuringTheScrollMovesFromWhereTheTileIsGoing) {
  ScrollingColumn column;
  // `above` takes the top 40 pixels and the list moves down to y = 50, so the first control above
  // the list is `above`.
  auto* above = new QWidget(column.window.get());
  above->setFocusPolicy(Qt::StrongFocus);
  above->setGeometry(0, 0, 300, 40);
  column.area->move(0, 50);
  column.window->resize(300, 350);
  above->show();
  // A wait of 0 sends Up before the scroll has started; 60 ms sends it while the scroll is
  // running.
  for (const int wait : {0, 60}) {
    SCOPED_TRACE(wait);
    // Scrolling to the bottom first puts tile 0 far out of sight when it takes focus.
    column.tiles[19]->setFocus();
    ASSERT_TRUE(column.settlesAt(column.area->verticalScrollBar()->maximum()));
    column.tiles[0]->setFocus();
    testkit::spin(wait);
    orvane::testing::windowKey(column.window.get(), QEvent::KeyPress, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), above);
    // The scroll that tile 0's arrival started still ends at its place, the top.
    EXPECT_EQ(column.value(), 0);
  }
}

TEST(FocusableTileScroll, PointerHoverHighlightsWithoutScrollingOrFocus) {
  ScrollingColumn column;
  // Tile 8 at y = 480 lies below the 300-high viewport, so any scroll into view would move the
  // offset off 0.
  FocusableTile* tile = column.tiles[8];
  pointerMovesOver(tile);
  EXPECT_TRUE(tile->isHighlighted());
  EXPECT_FALSE(tile->isFocusHighlighted());
  ASSERT_TRUE(testkit::spinUntil([&] { return tile->zoom() == FocusableTile::kFocusZoom; }));
  testkit::spin(250);
  EXPECT_EQ(column.value(), 0);
  EXPECT_TRUE(column.counts.focusChanges.isEmpty());

  // A Leave event alone removes the hover highlight, and the zoom returns to 1.0.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(tile, &leave);
  EXPECT_FALSE(tile->isHighlighted());
  EXPECT_TRUE(testkit::spinUntil([&] { return tile->zoom() == 1.0; }));
}

// A tile that appears under a pointer at rest (a sheet opening where the pointer was left) does
// not take the hover: the ring stays the focus's alone until the pointer moves over the tile.
TEST(FocusableTilePointer, OnlyAPointerThatMovesHoversATile) {
  auto window = std::make_unique<QWidget>();
  auto* keys = new FocusableTile(new QLabel(QStringLiteral("keys")), {}, window.get());
  keys->setGeometry(20, 20, 200, 60);
  auto* row = new FocusableTile(new QLabel(QStringLiteral("row")), {}, window.get());
  row->setGeometry(20, 150, 200, 60);
  row->hide();
  window = shown(std::move(window), {300, 300});
  keys->setFocus();
  // The parked point (120, 180) lies inside row's rectangle (x 20 to 220, y 150 to 210), so row
  // appears under the resting pointer.
  const QPoint parked = window->mapToGlobal(QPoint(120, 180));
  QCursor::setPos(parked);
  testkit::spin(50);

  row->show();
  // underMouse confirms the pointer is over row; even so, row must not highlight while the pointer
  // stays still.
  ASSERT_TRUE(testkit::spinUntil([&] { return row->underMouse(); }));
  testkit::spin(50);
  EXPECT_FALSE(row->isHighlighted());
  EXPECT_TRUE(keys->isFocusHighlighted());

  // A 6-pixel move stays inside row, and this movement alone is what highlights it.
  QCursor::setPos(parked + QPoint(6, 0));
  EXPECT_TRUE(testkit::spinUntil([&] { return row->isHighlighted(); }));
  EXPECT_FALSE(row->isFocusHighlighted());
  // (250, 260) is outside both tiles, so the hover ends.
  QCursor::setPos(window->mapToGlobal(QPoint(250, 260)));
  EXPECT_TRUE(testkit::spinUntil([&] { return !row->isHighlighted(); }));
}

TEST(FocusableTilePointer, TheZoomGrowsOnlyAsFarAsTheContainerLeavesRoom) {
  // A 300 × 100 container; where the tile sits in it, and the zoom it ends at.
  const struct {
    QRect geometry;
    qreal zoom;
  } cases[] = {
      {{20, 20, 260, 60}, FocusableTile::kFocusZoom},  // room on every side
      {{0, 20, 300, 60}, 1.0},                         // as wide as the container: none
      {{1, 20, 298, 60}, 1.0 + 2.0 / 298},             // a pixel each side: that much
      {{20, 0, 260, 100}, 1.0},                        // as high as the container
  };
  for (const auto& c : cases) {
    auto window = std::make_unique<QWidget>();
    auto* box = new QWidget(window.get());
    box->setGeometry(50, 50, 300, 100);
    auto* tile = new FocusableTile(new QWidget, FocusableTile::Options{}, box);
    tile->setGeometry(c.geometry);
    window = shown(std::move(window), {400, 200});
    pointerMovesOver(tile);
    // A tolerance of 1e-6 absorbs floating-point error in the fractional zoom.
    EXPECT_TRUE(testkit::spinUntil([&] { return std::abs(tile->zoom() - c.zoom) < 1e-6; }))
        << c.geometry.x() << "," << c.geometry.y() << ": " << tile->zoom();
  }
}

TEST(FocusableTilePointer, WithoutZoomTheHighlightOnlyDrawsTheRing) {
  // With scaling off and a 3-pixel border, the pixel at x = 1 lies within the ring and turns the
  // highlight colour, while the centre pixel (50, 30) stays the black background and the zoom
  // stays 1.0.
  auto options = FocusableTile::Options{};
  options.scaleOnFocus = false;
  options.focusBorderWidth = 3;
  FocusableTile tile(new QWidget, options);
  tile.resize(100, 60);
  QPalette palette = tile.palette();
  palette.setColor(QPalette::Highlight, QColor(0xFF00E8C8));
  palette.setColor(QPalette::Window, Qt::black);
  tile.setPalette(palette);
  // Autofill paints the Window colour, so before the hover the ring's place reads black.
  tile.setAutoFillBackground(true);
  tile.show();
  EXPECT_EQ(tile.grab().toImage().pixelColor(1, 30), QColor(Qt::black));

  pointerMovesOver(&tile);
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return tile.grab().toImage().pixelColor(1, 30) == QColor(0xFF00E8C8); }));
  EXPECT_EQ(tile.zoom(), 1.0);
  EXPECT_EQ(tile.grab().toImage().pixelColor(50, 30), QColor(Qt::black));
}

TEST(FocusableTilePointer, ClickTapsAndPressAndHoldLongPressesWithoutFocus) {
  Counts counts;
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  auto* focused = new FocusableTile(new QLabel(QStringLiteral("first")), {});
  auto* tile = new FocusableTile(new QLabel(QStringLiteral("x")), optionsFor(counts, true));
  layout->addWidget(focused);
  layout->addWidget(tile);
  window = shown(std::move(window));
  focused->setFocus();
  // A tile with a tap callback shows the pointing-hand cursor.
  EXPECT_EQ(tile->cursor().shape(), Qt::PointingHandCursor);

  // A click taps without taking focus from `focused`.
  QTest::mouseClick(tile, Qt::LeftButton);
  EXPECT_EQ(counts.taps, 1);
  EXPECT_TRUE(focused->hasFocus());

  // Holding the button long-presses, and the release afterwards adds no tap, so taps stays 1.
  QTest::mousePress(tile, Qt::LeftButton);
  ASSERT_TRUE(testkit::spinUntil([&] { return counts.longPresses == 1; }));
  QTest::mouseRelease(tile, Qt::LeftButton);
  EXPECT_EQ(counts.taps, 1);

  // Options without callbacks put back the arrow cursor.
  tile->setOptions({});
  EXPECT_EQ(tile->cursor().shape(), Qt::ArrowCursor);
}

TEST(FocusableTileNode, CallerNodeCarriesItsMarkAndOutlivesTheTile) {
  // Nodes the caller owns: the tile takes the node's mark and registers itself as its widget.
  FocusNode first(QString::fromLatin1(kFocusMarkMiniClose));
  FocusNode second(QString::fromLatin1(kFocusMarkMiniExpand));
  FocusableTile::Options options;
  options.focusNode = &first;
  auto tile = std::make_unique<FocusableTile>(new QLabel, options);
  EXPECT_EQ(focusMark(tile.get()), QString::fromLatin1(kFocusMarkMiniClose));
  EXPECT_TRUE(isMiniPlayerFocus(tile.get()));
  EXPECT_EQ(first.widget(), tile.get());

  // Switching to another caller node detaches the first, whose widget() becomes null.
  options.focusNode = &second;
  tile->setOptions(options);
  EXPECT_EQ(focusMark(tile.get()), QString::fromLatin1(kFocusMarkMiniExpand));
  EXPECT_EQ(first.widget(), nullptr);
  EXPECT_EQ(tile->focusNode(), &second);

  // With no caller node, the tile makes its own, parented to itself, and returns that same node on
  // later calls.
  tile->setOptions({});
  EXPECT_TRUE(focusMark(tile.get()).isEmpty());
  FocusNode* own = tile->focusNode();
  EXPECT_EQ(own->parent(), tile.get());
  EXPECT_EQ(tile->focusNode(), own);

  options.focusNode = &second;
  tile->setOptions(options);
  // Destroying the tile clears the caller node's widget, but the node keeps its mark.
  tile.reset();
  EXPECT_EQ(second.widget(), nullptr);
  EXPECT_EQ(second.focusMark(), QString::fromLatin1(kFocusMarkMiniExpand));
}

}  // namespace
