/*
 * Turns a CatalogLayout into cell geometry that answers in constant time. The factory functions
 * fill only the fields each shape needs. CatalogGeometry settles the lane count and cell extents
 * once in its constructor. Every later query works in main and cross coordinates and swaps to x
 * and y only at the end. neighbourInDirection feeds cellRect results for nearby rows to the shared
 * focus rule.
 */
#include "ui/catalog_view/catalog_layout.h"

#include <QList>

#include <algorithm>
#include <cmath>

#include "ui/focus/focus_tree.h"

namespace orvane {

CatalogLayout CatalogLayout::grid(double maxCellWidth, double cellHeight, double spacing,
                                  QMarginsF padding) {
  CatalogLayout l;
  l.maxCellWidth = maxCellWidth;
  l.cellHeight = cellHeight;
  l.spacing = spacing;
  l.padding = padding;
  return l;
}

CatalogLayout CatalogLayout::list(double rowHeight, double spacing, QMarginsF padding) {
  CatalogLayout l;
  l.columns = 1;
  l.cellHeight = rowHeight;
  l.spacing = spacing;
  l.padding = padding;
  return l;
}

CatalogLayout CatalogLayout::strip(QSizeF cell, double spacing, QMarginsF padding) {
  CatalogLayout l;
  l.horizontal = true;
  l.columns = 1;
  l.cellWidth = cell.width();
  l.cellHeight = cell.height();
  l.spacing = spacing;
  l.padding = padding;
  return l;
}

CatalogGeometry::CatalogGeometry(const CatalogLayout& layout, QSizeF viewport, int count)
    : horizontal_(layout.horizontal),
      count_(std::max(0, count)),
      spacing_(std::max(0.0, layout.spacing)),
      lineSpacing_(layout.lineSpacing < 0 ? spacing_ : layout.lineSpacing) {
  const QMarginsF& pad = layout.padding;
  if (horizontal_) {
    leadMain_ = pad.left();
    trailMain_ = pad.right();
    leadCross_ = pad.top();
    trailCross_ = pad.bottom();
    viewportMain_ = viewport.width();
    lanes_ = 1;
    mainExtent_ = std::max(1.0, layout.cellWidth);
    crossExtent_ = std::max(1.0, layout.cellHeight);
    return;
  }
  leadMain_ = pad.top();
  trailMain_ = pad.bottom();
  leadCross_ = pad.left();
  trailCross_ = pad.right();
  viewportMain_ = viewport.height();
  const double across = std::max(1.0, viewport.width() - pad.left() - pad.right());
  if (layout.columns > 0) {
    lanes_ = layout.columns;
  } else {
    // The fewest lanes that keep every cell within the widest allowed:
    // (across - (lanes - 1) * spacing) / lanes <= widest.
    const double widest = std::max(1.0, layout.maxCellWidth);
    // With across 800, spacing 16 and widest 180: 816 / 196 = 4.16, so 5 lanes of 147.2 px, while
    // 4 lanes would be 188 px. The 1e-9 keeps an exact fit (across 768 gives exactly 4) from
    // gaining a lane through rounding.
    lanes_ = std::max(1, int(std::ceil((across + spacing_) / (widest + spacing_) - 1e-9)));
  }
  // Both extents are at least 1 px and lanes_ at least 1, so the steps and the divisions below
  // never divide by zero.
  crossExtent_ = std::max(1.0, (across - (lanes_ - 1) * spacing_) / lanes_);
  mainExtent_ =
      std::max(1.0, layout.cellHeight > 0 ? layout.cellHeight : crossExtent_ * layout.cellAspect);
}

QPointF CatalogGeometry::fromMainCross(double main, double cross) const {
  return horizontal_ ? QPointF(main, cross) : QPointF(cross, main);
}

QSizeF CatalogGeometry::cellSize() const {
  const QPointF p = fromMainCross(mainExtent_, crossExtent_);
  return {p.x(), p.y()};
}

QSizeF CatalogGeometry::contentSize() const {
  const int lines = lineCount();
  const double main =
      leadMain_ + trailMain_ + lines * mainExtent_ + std::max(0, lines - 1) * lineSpacing_;
  const double cross = leadCross_ + trailCross_ + lanes_ * crossExtent_ + (lanes_ - 1) * spacing_;
  const QPointF p = fromMainCross(main, cross);
  return {p.x(), p.y()};
}

QRectF CatalogGeometry::cellRect(int row) const {
  if (row < 0 || row >= count_) return {};
  const double main = leadMain_ + lineOf(row) * (mainExtent_ + lineSpacing_);
  const double cross = leadCross_ + (row % lanes_) * (crossExtent_ + spacing_);
  return {fromMainCross(main, cross), cellSize()};
}

int CatalogGeometry::rowAt(QPointF point) const {
  const double main = mainOf(point) - leadMain_;
  const double cross = crossOf(point) - leadCross_;
  if (main < 0 || cross < 0) return -1;
  const double mainStep = mainExtent_ + lineSpacing_;
  const double crossStep = crossExtent_ + spacing_;
  const int line = int(main / mainStep);
  const int lane = int(cross / crossStep);
  if (lane >= lanes_ || main - line * mainStep >= mainExtent_ ||
      cross - lane * crossStep >= crossExtent_)
    return -1;
  // Widened so that line * lanes cannot overflow; empty slots of a partly filled last line give
  // -1.
  const qint64 row = qint64(line) * lanes_ + lane;
  return row < count_ ? int(row) : -1;
}

std::optional<std::pair<int, int>> CatalogGeometry::rowsIn(const QRectF& area) const {
  if (count_ == 0 || area.isEmpty()) return std::nullopt;
  const double step = mainExtent_ + lineSpacing_;
  const double from = (horizontal_ ? area.left() : area.top()) - leadMain_;
  const double to = (horizontal_ ? area.right() : area.bottom()) - leadMain_;
  const int lines = lineCount();
  const int first = std::max(0, int(std::floor(from / step)));
  const int last = std::min(lines - 1, int(std::floor(to / step)));
  if (first > last) return std::nullopt;
  return std::pair{first * lanes_, std::min(count_ - 1, (last + 1) * lanes_ - 1)};
}

int CatalogGeometry::linesPerPage() const {
  // Partial lines don't count: a 700 px viewport with 256 px steps shows 2.
  return std::max(1, int(viewportMain_ / (mainExtent_ + lineSpacing_)));
}

int neighbourInDirection(const CatalogGeometry& geometry, int row, FocusDirection direction) {
  if (row < 0 || row >= geometry.count()) return -1;
  // The previous, the same and the next line hold every cell a single step can reach.
  const int lanes = geometry.columns();
  // Only rows within one lane count on either side are measured, so the work stays at most 2 *
  // lanes + 1 rects.
  const int first = std::max(0, row - lanes);
  const int last = std::min(geometry.count() - 1, row + lanes);
  QList<QRectF> rects;
  rects.reserve(last - first + 1);
  // The row itself becomes an empty rect so it cannot be chosen, while indexes stay aligned with
  // rows from first.
  for (int r = first; r <= last; ++r) rects.append(r == row ? QRectF() : geometry.cellRect(r));
  const int best = focus::closestInDirection(geometry.cellRect(row), rects, direction);
  return best < 0 ? -1 : first + best;
}

}  // namespace orvane
