#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>

#include "ui/focus/focus_direction.h"

namespace orvane {

// How a catalogue view places its cells: lines of equal cells with equal gaps, filled in reading
// order. A vertical view stacks its lines from top to bottom (a grid of posters, a list of
// channels); a horizontal one is a single line from left to right (a rail of posters). Every
// size is in logical pixels.
struct CatalogLayout {
  bool horizontal = false;
  // Cells across a line: a fixed count, or (0) as many as fit cells no wider than maxCellWidth.
  int columns = 0;
  double maxCellWidth = 180;
  // The cell's extent along the flow: fixed, or (0) cellAspect times its width.
  double cellHeight = 0;
  double cellAspect = 1.5;
  // A horizontal line's cells are cellWidth wide (its height is cellHeight).
  double cellWidth = 0;
  double spacing = 16;
  // The gap between lines when it differs from the one between the cells of a line; spacing
  // when negative.
  double lineSpacing = -1;
  QMarginsF padding;

  // Cells at most `maxCellWidth` wide, as many as fit across, each `cellHeight` high.
  static CatalogLayout grid(double maxCellWidth, double cellHeight, double spacing,
                            QMarginsF padding = {});
  // One cell across the full width, each `rowHeight` high.
  static CatalogLayout list(double rowHeight, double spacing, QMarginsF padding = {});
  // One line of `cell`-sized cells from left to right.
  static CatalogLayout strip(QSizeF cell, double spacing, QMarginsF padding = {});
};

// Where the cells of a view of `count` items lie for a given viewport size, in the coordinates of
// the whole scrolled content. Every answer is computed in constant time from the cell size; no
// per-row state is kept, so the cost does not grow with the number of items.
class CatalogGeometry {
 public:
  CatalogGeometry() = default;
  CatalogGeometry(const CatalogLayout& layout, QSizeF viewport, int count);

  int count() const { return count_; }
  int columns() const { return lanes_; }
  QSizeF cellSize() const;
  // The whole content, padding included.
  QSizeF contentSize() const;

  QRectF cellRect(int row) const;
  // The item whose cell holds `point`, or -1 (gaps and padding hold none).
  int rowAt(QPointF point) const;
  // The first and last item whose line crosses `area`; none when no cell does.
  std::optional<std::pair<int, int>> rowsIn(const QRectF& area) const;
  // How many lines a viewport of this size shows, at least one.
  int linesPerPage() const;

 private:
  // Sizes along the flow ("main") and across it ("cross"); a horizontal layout swaps x and y.
  QPointF fromMainCross(double main, double cross) const;
  double mainOf(QPointF p) const { return horizontal_ ? p.x() : p.y(); }
  double crossOf(QPointF p) const { return horizontal_ ? p.y() : p.x(); }
  int lineOf(int row) const { return row / lanes_; }
  int lineCount() const { return count_ == 0 ? 0 : (count_ + lanes_ - 1) / lanes_; }

  bool horizontal_ = false;
  int count_ = 0;
  int lanes_ = 1;
  double mainExtent_ = 0;   // of one cell
  double crossExtent_ = 0;  // of one cell
  double spacing_ = 0;
  double lineSpacing_ = 0;
  double leadMain_ = 0;   // padding before the first line
  double trailMain_ = 0;  // padding after the last line
  double leadCross_ = 0;
  double trailCross_ = 0;
  double viewportMain_ = 0;
};

// The neighbour of `row` one step in `direction` among nearby cells, by the same geometric rule
// as the standard directional move between controls; -1 when there is none.
int neighbourInDirection(const CatalogGeometry& geometry, int row, FocusDirection direction);

}  // namespace orvane
