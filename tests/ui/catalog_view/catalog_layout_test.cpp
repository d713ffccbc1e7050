/*
 * Tests CatalogGeometry, the arithmetic that places cells for a grid, a one-column list or a
 * one-line strip within a viewport size and an item count. Given that placement, it answers which
 * item lies under a point, which items meet a rectangle and which item an arrow reaches. The
 * second half checks CatalogListModel, which shares the catalogue list rather than copying it and
 * may show a chosen subset of positions from it.
 */
#include "ui/catalog_view/catalog_layout.h"
#include "ui/catalog_view/catalog_list_model.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

MediaItem entry(int n) {
  MediaItem item;
  item.id = QStringLiteral("vod_%1").arg(n);
  item.name = QStringLiteral("Test Title %1").arg(n);
  item.type = ContentType::vod;
  return item;
}

QList<MediaItem> layoutEntries(int count) {
  QList<MediaItem> items;
  for (int i = 0; i < count; ++i) items.append(entry(i));
  return items;
}

}  // namespace

TEST(CatalogGeometry, GridFitsAsManyColumnsAsKeepCellsWithinTheWidest) {
  // Cells may be at most 180 wide with 16 between them: usable widths and their column counts.
  const struct {
    double width;
    int columns;
  } cases[] = {{180, 1}, {181, 2}, {196, 2}, {1000, 6}, {1856, 10}, {1, 1}};
  for (const auto& c : cases) {
    // The height of 800 and the 100 items do not affect the column count.
    const CatalogGeometry g(CatalogLayout::grid(180, 300, 16), {c.width, 800}, 100);
    EXPECT_EQ(g.columns(), c.columns) << c.width;
    // The cells and gaps fill the width exactly.
    if (c.width > 16) {
      EXPECT_NEAR(g.columns() * g.cellSize().width() + (g.columns() - 1) * 16, c.width, 1e-6);
    }
    // However the width divides, a cell is never wider than the maximum.
    EXPECT_LE(g.cellSize().width(), 180 + 1e-6) << c.width;
  }
}

TEST(CatalogGeometry, CellsRowsAndContentOfAGrid) {
  // 990 wide less 2 × 20 padding: 6 columns of 145 with 16 between; 13 items make 3 lines.
  const CatalogGeometry g(CatalogLayout::grid(160, 300, 16, {20, 10, 20, 30}), {990, 500}, 13);
  ASSERT_EQ(g.columns(), 6);
  EXPECT_EQ(g.cellRect(0), QRectF(20, 10, 145, 300));
  EXPECT_EQ(g.cellRect(7), QRectF(20 + 161, 10 + 316, 145, 300));
  // An index past the last item gives an empty rect.
  EXPECT_EQ(g.cellRect(13), QRectF());
  EXPECT_EQ(g.contentSize(), QSizeF(990, 10 + 3 * 300 + 2 * 16 + 30));

  EXPECT_EQ(g.rowAt({25, 15}), 0);
  EXPECT_EQ(g.rowAt({20 + 145 + 5, 15}), -1);            // in the gap between columns
  EXPECT_EQ(g.rowAt({25, 10 + 305}), -1);                // in the gap between lines
  EXPECT_EQ(g.rowAt({20 + 161 + 1, 10 + 632 + 1}), -1);  // where a 14th item would be
  EXPECT_EQ(g.rowAt({10, 15}), -1);                      // in the padding

  using Range = std::optional<std::pair<int, int>>;
  EXPECT_EQ(g.rowsIn({0, 0, 990, 200}), Range({0, 5}));
  EXPECT_EQ(g.rowsIn({0, 330, 990, 10}), Range({6, 11}));
  EXPECT_EQ(g.rowsIn({0, 0, 990, 5000}), Range({0, 12}));
  EXPECT_EQ(g.rowsIn({0, 5000, 990, 10}), Range());
  EXPECT_EQ(
      CatalogGeometry(CatalogLayout::grid(180, 300, 16), {1000, 500}, 0).rowsIn({0, 0, 10, 10}),
      Range());
}

TEST(CatalogGeometry, ListAndStrip) {
  const CatalogGeometry list(CatalogLayout::list(96, 8, {12, 0, 12, 0}), {600, 400}, 50000);
  EXPECT_EQ(list.columns(), 1);
  // The pitch is 96 + 8 = 104 and the width is 600 − 2 × 12 = 576; positions stay exact at item
  // 49999.
  EXPECT_EQ(list.cellRect(49999), QRectF(12, 49999 * 104, 576, 96));
  EXPECT_EQ(list.rowAt({300, 104 * 20000 + 50}), 20000);
  // 400 / 104 = 3.8, which counts as 3 whole lines.
  EXPECT_EQ(list.linesPerPage(), 3);

  const CatalogGeometry strip(CatalogLayout::strip({120, 228}, 12, {32, 0, 32, 0}), {700, 240}, 10);
  // Strip cells step sideways by 120 + 12 = 132 after the 32 of left padding.
  EXPECT_EQ(strip.cellRect(3), QRectF(32 + 3 * 132, 0, 120, 228));
  EXPECT_EQ(strip.contentSize(), QSizeF(32 + 10 * 120 + 9 * 12 + 32, 228));
  EXPECT_EQ(strip.rowAt({32 + 132 + 10, 100}), 1);
  // Item 5 starts at 32 + 5 × 132 = 692, still inside the 700-wide view, so it is the last one
  // counted.
  EXPECT_EQ(strip.rowsIn({0, 0, 700, 240}), (std::optional<std::pair<int, int>>({0, 5})));
}

TEST(CatalogGeometry, ArrowNeighboursFollowTheStandardMove) {
  // Four columns, ten items: lines 0-3, 4-7 and a short last line 8-9.
  const CatalogGeometry g(CatalogLayout::grid(100, 100, 10), {430, 1000}, 10);
  ASSERT_EQ(g.columns(), 4);
  const struct {
    int from;
    FocusDirection direction;
    int to;
  } cases[] = {
      {5, FocusDirection::Right, 6},
      {5, FocusDirection::Left, 4},
      {5, FocusDirection::Up, 1},
      {5, FocusDirection::Down, 9},
      {3, FocusDirection::Right, -1},
      {4, FocusDirection::Left, -1},
      {1, FocusDirection::Up, -1},
      {9, FocusDirection::Down, -1},
      // Below the fourth column there is no cell: the nearest one of the short line instead.
      {7, FocusDirection::Down, 9},
      // Right of the last cell lies the line above.
      {9, FocusDirection::Right, 6},
  };
  // -1 means no neighbour inside the geometry, leaving the move to the focus policy.
  for (const auto& c : cases)
    EXPECT_EQ(neighbourInDirection(g, c.from, c.direction), c.to)
        << c.from << " " << int(c.direction);

  // A strip has one line, so only left and right moves stay inside it.
  const CatalogGeometry strip(CatalogLayout::strip({120, 200}, 12), {600, 200}, 3);
  EXPECT_EQ(neighbourInDirection(strip, 1, FocusDirection::Right), 2);
  EXPECT_EQ(neighbourInDirection(strip, 1, FocusDirection::Left), 0);
  EXPECT_EQ(neighbourInDirection(strip, 1, FocusDirection::Up), -1);
  EXPECT_EQ(neighbourInDirection(strip, 2, FocusDirection::Right), -1);
}

TEST(CatalogListModel, SharesTheCataloguesListInsteadOfCopyingIt) {
  const QList<MediaItem> catalogue = layoutEntries(1000);
  CatalogListModel model;
  model.setItems(catalogue);
  EXPECT_EQ(model.rowCount(), 1000);
  // Equal data pointers show the model holds the caller's list buffer itself.
  EXPECT_EQ(model.items().constData(), catalogue.constData());
  EXPECT_EQ(model.item(999).id, QStringLiteral("vod_999"));
  EXPECT_EQ(model.data(model.index(3)).toString(), QStringLiteral("Test Title 3"));
  EXPECT_EQ(model.data(model.index(3), CatalogListModel::ItemIdRole).toString(),
            QStringLiteral("vod_3"));
  EXPECT_EQ(model.rowOf(QStringLiteral("vod_42")), 42);
  EXPECT_EQ(model.rowOf(QStringLiteral("vod_missing")), -1);
}

TEST(CatalogListModel, PositionsPickAPartAndStalePositionsAreLeftOut) {
  const QList<MediaItem> catalogue = layoutEntries(10);
  CatalogListModel model;
  // Positions pick items in the order given; 12 and -1 lie outside the 10 items and are dropped,
  // leaving 7, 2 and 5.
  model.setItems(catalogue, {7, 2, 12, -1, 5});
  EXPECT_EQ(model.items().constData(), catalogue.constData());
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.item(0).id, QStringLiteral("vod_7"));
  EXPECT_EQ(model.item(2).id, QStringLiteral("vod_5"));
  // rowOf answers with the row in the picked order, not the catalogue position.
  EXPECT_EQ(model.rowOf(QStringLiteral("vod_2")), 1);
  // An empty pick shows nothing, not the whole list.
  model.setItems(catalogue, {});
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(model.data(model.index(0)).isValid());
}
