/*
 * Drives CatalogView the way a browse page uses it. A fixture builds a window holding a rail of
 * two focusable tiles beside the view, both inside one focus traversal group, and tests send real
 * key and mouse events to check taps, long presses, focus moves, hover and painting. Each test
 * wires CatalogViewActions into plain lists (Record, ButtonRecord), so expectations compare the
 * rows each callback saw and their order. The top window is a KeyRecorder, which collects the keys
 * the view passes on. Tests that change the app theme set it back to the startup theme at their
 * end.
 */
#include "ui/catalog_view/catalog_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include "run_task.h"
#include "ui/catalog_view/channel_row_delegate.h"
#include "ui/catalog_view/poster_card_delegate.h"
#include "ui/focus/focus_test_window.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/shell_escaping_focus_policy.h"
#include "ui/theme/app_theme_host.h"
#include "ui/widget_images.h"

using namespace orvane;
using namespace orvane::testkit;
using orvane::testing::KeyRecorder;

namespace {

QList<MediaItem> entries(int count, const QString& prefix = QStringLiteral("vod_")) {
  QList<MediaItem> items;
  items.reserve(count);
  for (int i = 0; i < count; ++i) {
    MediaItem item;
    item.id = prefix + QString::number(i);
    item.name = QStringLiteral("Test Title %1").arg(i);
    item.type = ContentType::vod;
    items.append(item);
  }
  return items;
}

// Paints a flat card and counts the cells it was asked for.
class CountingDelegate : public CatalogDelegate {
 public:
  // shape is default-constructed and returned as is.
  CatalogTileShape tileShape() const override { return shape; }
  void paint(QPainter& painter, const CatalogCell& cell) const override {
    // painted is mutable because paint is const; the painting test resets it and reads it after
    // each repaint.
    ++painted;
    painter.fillRect(cell.rect, QColor::fromRgba(kThemeSurfaceHighest));
  }
  CatalogTileShape shape;
  mutable int painted = 0;
};

struct Record {
  QList<int> taps;
  QList<int> longPresses;
  // Pairs of a row and whether focus arrived on it (true) or left it (false).
  QList<std::pair<int, bool>> focus;
};

// The lambdas capture r by reference, so r must outlive the view's actions; the fixture member
// record_ does. With longPress false, onLongPress stays unset, which changes how the activation
// keys behave below.
CatalogViewActions recordInto(Record& r, bool longPress, bool longPressKeys = true) {
  CatalogViewActions actions;
  actions.onTap = [&r](const MediaItem&, int row) { r.taps << row; };
  if (longPress) actions.onLongPress = [&r](const MediaItem&, int row) { r.longPresses << row; };
  actions.longPressKeys = longPressKeys;
  actions.onFocusChange = [&r](const MediaItem&, int row, bool on) {
    r.focus << std::pair{row, on};
  };
  return actions;
}

void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
           bool repeat = false) {
  // The event goes straight to the widget, bypassing focus routing; repeat marks it as
  // auto-repeat.
  QKeyEvent event(QEvent::KeyPress, key, mods, QString(), repeat);
  QApplication::sendEvent(w, &event);
}

void release(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(w, &event);
}

// A page as the browse screens build it: a rail of two tiles at the left, the view filling the
// rest, one traversal group with the shell-escaping policy around both.
class CatalogViewTest : public ::testing::Test {
 protected:
  void build(CatalogLayout layout, int count, CatalogViewActions actions,
             std::unique_ptr<CatalogDelegate> delegate = std::make_unique<CountingDelegate>(),
             QSize size = {900, 600}) {
    // Replacing window_ deletes the previous window and view, so build may run several times in
    // one test.
    window_ = std::make_unique<KeyRecorder>();
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto* rail = new QWidget(content);
    rail->setFixedWidth(160);
    auto* column = new QVBoxLayout(rail);
    for (int i = 0; i < 2; ++i) {
      railTiles_[i] = new FocusableTile(new QLabel(QStringLiteral("Rail %1").arg(i)), {}, rail);
      // The first tile spans the grid's first line; the second lies below it.
      railTiles_[i]->setFixedHeight(i == 0 ? 240 : 60);
      column->addWidget(railTiles_[i]);
    }
    column->addStretch(1);
    row->addWidget(rail);
    view_ = new CatalogView(layout, std::move(delegate), content);
    view_->setItems(entries(count));
    view_->setActions(std::move(actions));
    row->addWidget(view_, 1);
    // The group wraps the rail and the view with the shell-escaping policy, which decides where an
    // arrow goes once it leaves the view.
    auto* group = new FocusTraversalGroup(std::make_unique<ShellEscapingFocusPolicy>(), content,
                                          window_.get());
    auto* outer = new QVBoxLayout(window_.get());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(group);
    window_->resize(size);
    window_->show();
    // Waits for the window to become active so focus and key tests can work; the result is
    // ignored.
    window_->activateWindow();
    (void)QTest::qWaitForWindowActive(window_.get());
  }

  void focusView(int row) {
    // The current row is set before focus, so the focus arrival reports this row.
    view_->setCurrentRow(row);
    view_->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view_->hasFocus());
  }

  // cellRect is in viewport coordinates, matching mouse events sent to the viewport.
  QPoint centreOf(int row) const { return view_->cellRect(row).center().toPoint(); }

  std::unique_ptr<KeyRecorder> window_;
  CatalogView* view_ = nullptr;
  FocusableTile* railTiles_[2] = {};
  Record record_;
};

// Cells at most 160 × 240 with gaps of 16 and 16 of padding on every side.
const CatalogLayout kGrid = CatalogLayout::grid(160, 240, 16, {16, 16, 16, 16});
const CatalogLayout kList = CatalogLayout::list(96, 8);

}  // namespace

TEST_F(CatalogViewTest, ActivationKeysWithoutLongPressTapOnKeyDownAndEveryRepeat) {
  build(kGrid, 40, recordInto(record_, false));
  focusView(3);
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Return, Qt::NoModifier},
                                                            {Qt::Key_Enter, Qt::KeypadModifier},
                                                            {Qt::Key_Select, Qt::NoModifier},
                                                            {Qt::Key_Space, Qt::NoModifier}};
  for (const auto& [key, mods] : keys) {
    record_.taps.clear();
    press(view_, key, mods);
    press(view_, key, mods, true);
    release(view_, key, mods);
    // Without a long press action, both the press and its auto-repeat tap at once, and the release
    // adds nothing: {3, 3}.
    EXPECT_EQ(record_.taps, (QList<int>{3, 3})) << key;
  }
}

TEST_F(CatalogViewTest, SelectKeyActsOnReleaseOrLongPressesAfterTheHoldTime) {
  build(kGrid, 40, recordInto(record_, true));
  focusView(5);
  press(view_, Qt::Key_Return);
  press(view_, Qt::Key_Return, Qt::NoModifier, true);
  // With a long press action, Return waits for release, and its auto-repeat does nothing.
  EXPECT_TRUE(record_.taps.isEmpty());
  release(view_, Qt::Key_Return);
  EXPECT_EQ(record_.taps, QList<int>{5});

  press(view_, Qt::Key_Select);
  // Holding Select past the hold time fires the long press by itself, before any release.
  ASSERT_TRUE(spinUntil([&] { return !record_.longPresses.isEmpty(); }));
  release(view_, Qt::Key_Select);
  EXPECT_EQ(record_.longPresses, QList<int>{5});
  // The release that ends a long press adds no tap.
  EXPECT_EQ(record_.taps, QList<int>{5});
  // Space still acts at once, and never holds.
  press(view_, Qt::Key_Space);
  EXPECT_EQ(record_.taps, (QList<int>{5, 5}));
  // A release whose press went elsewhere (focus came while the key was held) does nothing.
  release(view_, Qt::Key_Return);
  EXPECT_EQ(record_.taps, (QList<int>{5, 5}));
}

TEST_F(CatalogViewTest, MenuKeysRunTheLongPressOnlyWhenKeysMayLongPress) {
  struct Case {
    bool longPress;
    bool byKeys;
    QList<int> longPresses;
    QList<int> passedOn;
  };
  const Case cases[] = {
      {true, true, {2, 2}, {}},
      {true, false, {}, {Qt::Key_Menu, Qt::Key_Delete}},  // a poster: pointer only
      {false, true, {}, {Qt::Key_Menu, Qt::Key_Delete}},
  };
  for (const Case& c : cases) {
    // The record is cleared before each build, since the new lambdas point at record_.
    record_ = {};
    build(kGrid, 40, recordInto(record_, c.longPress, c.byKeys));
    focusView(2);
    for (Qt::Key key : {Qt::Key_Menu, Qt::Key_Delete}) QTest::keyClick(view_, key);
    EXPECT_EQ(record_.longPresses, c.longPresses) << c.longPress << c.byKeys;
    EXPECT_EQ(window_->keys, c.passedOn) << c.longPress << c.byKeys;
    // Without key long presses, Enter taps at once.
    press(view_, Qt::Key_Return);
    // Return waits for release only when keys may long press; otherwise it taps on key down.
    EXPECT_EQ(record_.taps.size(), c.longPress && c.byKeys ? 0 : 1);
    release(view_, Qt::Key_Return);
  }
}

TEST_F(CatalogViewTest, ArrowsMoveInsideTheViewAndLeaveItThroughTheFocusPolicy) {
  build(kGrid, 100, recordInto(record_, false));
  focusView(0);
  // Columns depend on the window's width, so the test reads them from the geometry.
  const int columns = view_->geometry().columns();
  ASSERT_GE(columns, 3);
  QTest::keyClick(view_, Qt::Key_Right);
  EXPECT_EQ(view_->currentRow(), 1);
  QTest::keyClick(view_, Qt::Key_Down);
  // Down from row 1 moves one whole line: 1 + columns.
  EXPECT_EQ(view_->currentRow(), 1 + columns);
  QTest::keyClick(view_, Qt::Key_Left);
  QTest::keyClick(view_, Qt::Key_Up);
  EXPECT_EQ(view_->currentRow(), 0);
  EXPECT_TRUE(view_->hasFocus());
  // Left of the first column lies the rail: the engine measures from the current item.
  QTest::keyClick(view_, Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), railTiles_[0]);
  // Leaving the view reports focus gone from row 0.
  EXPECT_EQ(record_.focus.last(), (std::pair{0, false}));
  // Back to the right, onto the item nearest the tile, not the remembered one.
  view_->setCurrentRow(2 * columns + 2);
  QTest::keyClick(railTiles_[0], Qt::Key_Right);
  EXPECT_TRUE(view_->hasFocus());
  // The move lands on row 0 because the first rail tile spans the first line; the remembered row 2
  // × columns + 2 is ignored.
  EXPECT_EQ(view_->currentRow(), 0);
  EXPECT_EQ(record_.focus.last(), (std::pair{0, true}));
  // Arrow keys that find nothing in the view or around it leave focus where it is.
  QTest::keyClick(view_, Qt::Key_Up);
  EXPECT_TRUE(view_->hasFocus());
  EXPECT_EQ(view_->currentRow(), 0);
}

TEST_F(CatalogViewTest, FocusArrivalShowsRingAndZoomAndScrollsTheItemToItsPlace) {
  // An accent is set so the ring colour can be compared with it.
  applyAppTheme(buildAppTheme(accentForIndex(2)), ThemeChange::Immediate);
  build(kList, 500, recordInto(record_, false),
        std::make_unique<ChannelRowDelegate>(QStringLiteral("LIVE")));
  focusView(0);
  view_->setCurrentRow(120);
  // highlightOf animates between 0 and 1. The wait covers both transitions and the end of the
  // scroll, which the code checks as the focusScroll object being gone from the scroll bar.
  ASSERT_TRUE(spinUntil([&] {
    return view_->highlightOf(120) == 1 && view_->highlightOf(0) == 0 &&
           !view_->verticalScrollBar()->findChild<QObject*>(QStringLiteral("focusScroll"));
  }));
  // Row 0 gained and lost focus before row 120 gained it.
  EXPECT_EQ(record_.focus, (QList<std::pair<int, bool>>{{0, true}, {0, false}, {120, true}}));
  const QRectF cell = view_->cellRect(120);
  // After scrolling, the row sits 18% of the way down the space left above and below it, within a
  // pixel.
  EXPECT_NEAR(cell.top(), 0.18 * (view_->viewport()->height() - cell.height()), 1.0);

  const QImage image = render(*view_);
  keepScreenshot(image, QStringLiteral("catalog_view_focused_row.png"));
  // The ring runs along the cell's edge in the accent.
  const QPoint onRing =
      view_->viewport()->mapTo(view_, QPoint(int(cell.center().x()), int(cell.top()) + 1));
  const QColor ring = image.pixelColor(onRing);
  EXPECT_NEAR(ring.red(), accentForIndex(2).red(), 40);
  EXPECT_NEAR(ring.blue(), accentForIndex(2).blue(), 40);
  // The startup theme comes back so later tests see the usual colours.
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
}

TEST_F(CatalogViewTest, PointerHoverHighlightsWithoutScrollingOrFocusReports) {
  build(kGrid, 200, recordInto(record_, false));
  // The starting scroll value shows that hovering does not scroll.
  const int scrolled = view_->verticalScrollBar()->value();
  QTest::mouseMove(view_->viewport(), centreOf(2));
  EXPECT_EQ(view_->hoveredRow(), 2);
  ASSERT_TRUE(spinUntil([&] { return view_->highlightOf(2) == 1; }));
  EXPECT_EQ(view_->verticalScrollBar()->value(), scrolled);
  EXPECT_TRUE(record_.focus.isEmpty());
  EXPECT_FALSE(view_->hasFocus());
  // A Leave event sent by hand clears the hover.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view_->viewport(), &leave);
  EXPECT_EQ(view_->hoveredRow(), -1);
  ASSERT_TRUE(spinUntil([&] { return view_->highlightOf(2) == 0; }));
}

TEST_F(CatalogViewTest, ClicksTapWithoutTakingFocusAndAPointerHoldLongPresses) {
  build(kGrid, 40, recordInto(record_, true));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(4));
  EXPECT_EQ(record_.taps, QList<int>{4});
  // A click taps without moving keyboard focus into the view.
  EXPECT_FALSE(view_->hasFocus());
  // A click in a gap between cells does nothing.
  const QRectF cell = view_->cellRect(0);
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(int(cell.right()) + 8, int(cell.center().y())));
  EXPECT_EQ(record_.taps, QList<int>{4});

  QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(6));
  // Waits up to the system press-and-hold interval plus three seconds of margin.
  ASSERT_TRUE(spinUntil([&] { return !record_.longPresses.isEmpty(); },
                        std::chrono::milliseconds(
                            QGuiApplication::styleHints()->mousePressAndHoldInterval() + 3000)));
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(6));
  EXPECT_EQ(record_.longPresses, QList<int>{6});
  // The release that ends a hold adds no tap.
  EXPECT_EQ(record_.taps, QList<int>{4});
}

TEST_F(CatalogViewTest, ANewListKeepsTheCurrentEntryWhenItIsStillThere) {
  build(kGrid, 100, recordInto(record_, false));
  focusView(50);
  QList<MediaItem> reversed = entries(100);
  // Reversing moves vod_50 from row 50 to row 99 − 50 = 49.
  std::reverse(reversed.begin(), reversed.end());
  view_->setItems(reversed);
  EXPECT_EQ(view_->currentRow(), 49);
  EXPECT_EQ(view_->catalogModel()->item(49).id, QStringLiteral("vod_50"));
  // The moved current item keeps full highlight at once, with no new animation from 0.
  EXPECT_EQ(view_->highlightOf(49), 1);
  // A refresh is not a focus arrival.
  EXPECT_EQ(record_.focus, (QList<std::pair<int, bool>>{{50, true}}));
  view_->setItems(entries(10, QStringLiteral("live_")));
  // None of the new ids match the current one, so there is no current row.
  EXPECT_EQ(view_->currentRow(), -1);
  // The next key picks an item on screen again.
  QTest::keyClick(view_, Qt::Key_Right);
  // With no current row, an arrow picks an item on screen.
  EXPECT_GE(view_->currentRow(), 0);
}

TEST_F(CatalogViewTest, PaintsOnlyTheCellsOnScreen) {
  auto delegate = std::make_unique<CountingDelegate>();
  CountingDelegate* counting = delegate.get();
  // Empty actions: no callbacks at all.
  build(kGrid, 100000, {}, std::move(delegate), {1280, 720});
  counting->painted = 0;
  view_->viewport()->repaint();
  const CatalogGeometry& g = view_->geometry();
  // columns × (lines + 2) allows a partly visible line at both the top and the bottom besides the
  // whole lines.
  const int perPage = g.columns() * (g.linesPerPage() + 2);
  EXPECT_GT(counting->painted, 0);
  EXPECT_LE(counting->painted, perPage);
  // Deep in the list, the same.
  view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum() / 2);
  counting->painted = 0;
  view_->viewport()->repaint();
  EXPECT_GT(counting->painted, 0);
  EXPECT_LE(counting->painted, perPage);
}

TEST_F(CatalogViewTest, PosterCardsRenderTheirInitialAndTitle) {
  // Leading spaces are skipped and the first letter is upper-cased; an all-blank title gives "?".
  EXPECT_EQ(PosterCardDelegate::initialOf(QStringLiteral("  über")), QStringLiteral("Ü"));
  EXPECT_EQ(PosterCardDelegate::initialOf(QStringLiteral("   ")), QStringLiteral("?"));
  build(CatalogLayout::strip({120, 228}, 12, {24, 12, 24, 12}), 30, recordInto(record_, false),
        std::make_unique<PosterCardDelegate>(), {1000, 320});
  // 24 of padding plus one step of 120 + 12.
  EXPECT_EQ(view_->geometry().cellRect(1).left(), 24 + 132);
  focusView(1);
  ASSERT_TRUE(spinUntil([&] { return view_->highlightOf(1) == 1; }));
  const QImage image = render(*window_);
  keepScreenshot(image, QStringLiteral("catalog_view_poster_strip.png"));
  EXPECT_GT(distinctColours(image), 20);
  QTest::keyClick(view_, Qt::Key_Right);
  EXPECT_EQ(view_->currentRow(), 2);
  QTest::keyClick(view_, Qt::Key_Down);  // nothing below a single line inside the view
  EXPECT_EQ(view_->currentRow(), 2);
}

namespace {

struct ButtonRecord {
  QList<int> taps;
  QList<int> favorites;
  QList<int> removes;
  QList<int> longPresses;
};

CatalogViewActions buttonsInto(ButtonRecord& r, bool withFavorite = true) {
  CatalogViewActions actions;
  actions.onTap = [&r](const MediaItem&, int row) { r.taps << row; };
  actions.onLongPress = [&r](const MediaItem&, int row) { r.longPresses << row; };
  if (withFavorite) actions.onFavorite = [&r](const MediaItem&, int row) { r.favorites << row; };
  actions.onRemove = [&r](const MediaItem&, int row) { r.removes << row; };
  return actions;
}

// Even rows carry a remove button.
ChannelMarksFn evenRowsRemovable() {
  return [](const MediaItem&, int row) {
    ChannelMarks marks;
    marks.removable = row % 2 == 0;
    return marks;
  };
}

}  // namespace

TEST_F(CatalogViewTest, ChannelHeartsAndRemoveButtonsTakePointerTapsFromTheirCard) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CatalogDelegate>()> delegate;
    // The list row height given to each delegate case.
    double rowHeight;
  };
  const Case cases[] = {
      {"row", [] { return std::make_unique<ChannelRowDelegate>(QStringLiteral("LIVE"), false, QString(), evenRowsRemovable()); }, 96},
      {"dense row", [] { return std::make_unique<ChannelRowDelegate>(QStringLiteral("LIVE"), true, QString(), evenRowsRemovable()); }, 64},
      {"tile", [] { return std::make_unique<ChannelTileDelegate>(QStringLiteral("LIVE"), false, evenRowsRemovable()); }, 78},
      {"dense tile", [] { return std::make_unique<ChannelTileDelegate>(QStringLiteral("LIVE"), true, evenRowsRemovable()); }, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonRecord r;
    build(CatalogLayout::list(c.rowHeight, 8), 10, buttonsInto(r), c.delegate());
    // Looks up the delegate's hit area for a part on a row's card; a missing part is recorded as a
    // failure and gives a null point.
    const auto centreOfPart = [&](int row, CellPart part) {
      for (const CellHitArea& a :
           view_->delegate()->hitAreas(view_->catalogModel()->item(row), row, view_->cardRect(row)))
        if (a.part == part) return a.rect.center().toPoint();
      ADD_FAILURE() << "no such part in row " << row;
      return QPoint();
    };
    const auto click = [&](QPoint at) {
      QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    click(centreOfPart(1, CellPart::favorite));
    click(centreOfPart(2, CellPart::remove));
    click(centreOfPart(4, CellPart::favorite));
    // Clicks on hearts and remove buttons reach their callbacks and never tap the card.
    EXPECT_EQ(r.favorites, (QList<int>{1, 4}));
    EXPECT_EQ(r.removes, QList<int>{2});
    EXPECT_TRUE(r.taps.isEmpty());
    // The rest of the card opens it; an odd row has no remove button where even rows have one.
    const QRectF card = view_->cardRect(3);
    click(QPoint(int(card.left() + card.width() / 3), int(card.center().y())));
    const QPointF removeOf2 = centreOfPart(2, CellPart::remove);
    // The row pitch moves row 2's remove centre onto row 3, which has no remove button, so that
    // spot belongs to the card.
    const double down = view_->cardRect(3).top() - view_->cardRect(2).top();
    EXPECT_EQ(view_->partAt(3, removeOf2 + QPointF(0, down)), CellPart::card);
    EXPECT_EQ(r.taps, QList<int>{3});
    // A press on a button that ends on the card does neither.
    QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::NoModifier,
                      centreOfPart(6, CellPart::remove));
    QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(int(view_->cardRect(6).left()) + 30, int(view_->cardRect(6).center().y())));
    // A press on remove that is released on the card runs neither remove nor tap.
    EXPECT_EQ(r.removes, QList<int>{2});
    EXPECT_EQ(r.taps, QList<int>{3});
  }
  // A heart with no action still keeps its tap from the card.
  ButtonRecord r;
  build(CatalogLayout::list(78, 8), 4, buttonsInto(r, false),
        std::make_unique<ChannelTileDelegate>(QStringLiteral("LIVE")));
  // Here onFavorite is unset; heartRect gives the heart's place from the card rect.
  const QPointF heart = ChannelTileDelegate::heartRect(view_->cardRect(1), false).center();
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, heart.toPoint());
  // Even with no favourite action, the heart keeps the click from the card.
  EXPECT_TRUE(r.taps.isEmpty());
}

TEST_F(CatalogViewTest, TheRemoveButtonAndTheHeartAreFocusStopsOfTheirOwn) {
  applyAppTheme(buildAppTheme(accentForIndex(2)), ThemeChange::Immediate);
  ButtonRecord r;
  build(CatalogLayout::list(96, 8), 10, buttonsInto(r),
        std::make_unique<ChannelRowDelegate>(QStringLiteral("LIVE"), false, QString(),
                                             evenRowsRemovable()));
  focusView(2);
  QTest::keyClick(view_, Qt::Key_Right);
  // Row 2 is even, so Right from the card stops first on its remove button.
  EXPECT_EQ(view_->focusedPart(), CellPart::remove);
  EXPECT_EQ(view_->currentRow(), 2);
  // The card gives up its highlight; the button shows a ring of its own.
  ASSERT_TRUE(spinUntil([&] { return view_->highlightOf(2) == 0; }));
  // The stop rect is shifted by minus the viewport's position and then mapped back from the
  // viewport, so the probe lands on the view's render.
  const QRectF button = view_->currentStopRect().translated(-QPointF(view_->viewport()->pos()));
  const QImage image = render(*view_);
  keepScreenshot(image, QStringLiteral("catalog_view_remove_focused.png"));
  const QColor ring = image.pixelColor(
      view_->viewport()->mapTo(view_, QPoint(int(button.center().x()), int(button.top()) - 2)));
  EXPECT_NEAR(ring.red(), accentForIndex(2).red(), 40);
  EXPECT_NEAR(ring.green(), accentForIndex(2).green(), 40);
  // Activation runs the button, never the card; the menu and Delete keys mean nothing on it.
  QTest::keyClick(view_, Qt::Key_Return);
  QTest::keyClick(view_, Qt::Key_Menu);
  // Return ran remove once; Menu on a button did nothing.
  EXPECT_EQ(r.removes, QList<int>{2});
  EXPECT_TRUE(r.taps.isEmpty());
  EXPECT_TRUE(r.longPresses.isEmpty());
  // Right again: the heart, the row's last stop; the list has nothing to its right: focus stays.
  QTest::keyClick(view_, Qt::Key_Right);
  EXPECT_EQ(view_->focusedPart(), CellPart::favorite);
  QTest::keyClick(view_, Qt::Key_Right);
  // Nothing lies right of the list, so Right on the last stop keeps focus there.
  EXPECT_EQ(view_->focusedPart(), CellPart::favorite);
  EXPECT_TRUE(view_->hasFocus());
  QTest::keyClick(view_, Qt::Key_Left);
  QTest::keyClick(view_, Qt::Key_Left);
  // Two Lefts lead back through remove to the card.
  EXPECT_EQ(view_->focusedPart(), CellPart::card);
  ASSERT_TRUE(spinUntil([&] { return view_->highlightOf(2) == 1; }));
  // Up or down go on from the card to the next row's card.
  QTest::keyClick(view_, Qt::Key_Right);
  QTest::keyClick(view_, Qt::Key_Down);
  // Down from a button goes on to the next row's card.
  EXPECT_EQ(view_->currentRow(), 3);
  EXPECT_EQ(view_->focusedPart(), CellPart::card);
  // A row without the remove button: right reaches its heart, OK there toggles the favourite.
  QTest::keyClick(view_, Qt::Key_Right);
  // Row 3 is odd, so Right goes straight to its heart.
  EXPECT_EQ(view_->focusedPart(), CellPart::favorite);
  QTest::keyClick(view_, Qt::Key_Left);
  EXPECT_EQ(view_->focusedPart(), CellPart::card);
  QTest::keyClick(view_, Qt::Key_Return);
  // Return on the card taps row 3.
  EXPECT_EQ(r.taps, QList<int>{3});
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
}
