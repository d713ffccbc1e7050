/*
 * CentredCellFlowLayout keeps its own list of layout items. It works out how many fixed-size cells
 * fit in a row, centres each row and the whole block, and places each widget on its cell, grown by
 * the tile overflow. AuthProfileGallery owns one such layout and marks itself height-for-width, so
 * parents ask the layout's heightForWidth for its height. setChildren swaps the items and
 * schedules deletion of widgets not carried over.
 */
#include "ui/auth/auth_profile_gallery.h"

#include "ui/auth/auth_profile_tile.h"

namespace orvane {

namespace {

QMargins overflowOf(const QLayoutItem* item) {
  const auto* tile = qobject_cast<const AuthProfileTile*>(item->widget());
  // A tile covers its 158 × 128 cell plus 10 on each side, i.e. 178 × 148, matching
  // AuthProfileTile::sizeHint; other widgets get exactly the cell.
  const int o = tile ? AuthProfileTile::kOverflow : 0;
  return {o, o, o, o};
}

}  // namespace

CentredCellFlowLayout::CentredCellFlowLayout(QSize cell, int spacing, QWidget* parent)
    : QLayout(parent), cell_(cell), spacing_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// Only the layout items are deleted here; their widgets belong to the parent widget.
CentredCellFlowLayout::~CentredCellFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void CentredCellFlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* CentredCellFlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* CentredCellFlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int CentredCellFlowLayout::cellsPerRow(int width) const {
  // Adding one spacing to the width accounts for the last cell having no gap after it: width 500
  // gives (500 + 12) / (158 + 12) = 3 cells. Anything narrower than one cell still gets 1, and
  // that row overflows.
  return std::max(1, (width + spacing_) / (cell_.width() + spacing_));
}

int CentredCellFlowLayout::blockHeight(int count, int perRow) const {
  if (count == 0) return 0;
  // Rows round up, so 5 items at 3 per row make 2 rows: 2 × 128 + 12 = 268 high.
  const int rows = (count + perRow - 1) / perRow;
  return rows * cell_.height() + (rows - 1) * spacing_;
}

int CentredCellFlowLayout::heightForWidth(int width) const {
  return blockHeight(count(), cellsPerRow(width));
}

QSize CentredCellFlowLayout::sizeHint() const {
  // One row of everything when the room allows.
  const int n = count();
  if (n == 0) return {0, 0};
  return {n * cell_.width() + (n - 1) * spacing_, cell_.height()};
}

QSize CentredCellFlowLayout::minimumSize() const {
  // One cell; the height at a given width comes from heightForWidth.
  if (count() == 0) return {0, 0};
  return cell_;
}

QList<QRect> CentredCellFlowLayout::cellRects(int n, const QRect& area) const {
  QList<QRect> cells;
  if (n == 0) return cells;
  const int perRow = cellsPerRow(area.width());
  // The block is centred vertically; when the area is shorter than the block, the max keeps it at
  // the area's top and the overflow falls below.
  const int top = area.top() + std::max(0, (area.height() - blockHeight(n, perRow)) / 2);
  for (int i = 0; i < n; ++i) {
    const int row = i / perRow;
    // The last row may be partial and is centred on its own width: with 5 items at 3 per row, row
    // 1 holds 2 cells, 328 wide.
    const int inRow = std::min(perRow, n - row * perRow);
    const int rowWidth = inRow * cell_.width() + (inRow - 1) * spacing_;
    const int left = area.left() + (area.width() - rowWidth) / 2;
    const int column = i % perRow;
    cells.append(QRect(QPoint(left + column * (cell_.width() + spacing_),
                              top + row * (cell_.height() + spacing_)),
                       cell_));
  }
  return cells;
}

void CentredCellFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QList<QRect> cells = cellRects(count(), contentsRect());
  for (int i = 0; i < cells.size(); ++i) {
    QLayoutItem* item = items_.at(i);
    // Each tile is placed around its cell, so its card lands on the cell and the glow and zoom use
    // the surrounding margin.
    const QRect target = cells.at(i).marginsAdded(overflowOf(item));
    // Straight onto the widget: the cell is the size, whatever the widget would prefer.
    if (QWidget* w = item->widget()) {
      w->setGeometry(target);
    } else {
      item->setGeometry(target);
    }
  }
}

AuthProfileGallery::AuthProfileGallery(const QList<QWidget*>& children, QWidget* parent)
    : QWidget(parent),
      flow_(new CentredCellFlowLayout(
          QSize(AuthProfileTile::kCellWidth, AuthProfileTile::kCellHeight), kSpacing, this)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag, the parent layout would not query heightForWidth and the wrapped rows could
  // be cut off.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setChildren(children);
}

void AuthProfileGallery::setChildren(const QList<QWidget*>& children) {
  while (QLayoutItem* item = flow_->takeAt(0)) {
    // Widgets that also appear in the new list are only detached and re-added; the others are
    // deleted later, once pending events have been handled.
    if (QWidget* old = item->widget(); old && !children.contains(old)) old->deleteLater();
    delete item;
  }
  children_ = children;
  for (QWidget* child : children_) flow_->addWidget(child);
  // Invalidating and updating the geometry make the parent re-query the size for the new count.
  flow_->invalidate();
  updateGeometry();
}

}  // namespace orvane
