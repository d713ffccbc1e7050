#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPixmap>
#include <QRectF>
#include <QStringList>

#include <functional>

#include "ui/focus/focusable_tile.h"

class QPainter;
class QWidget;

namespace orvane {

struct MediaItem;

// A part of a card that acts on its own instead of the card: the heart answers the pointer only,
// the remove button is also a focus stop of its own.
enum class CellPart { card, favorite, remove };

struct CellHitArea {
  CellPart part = CellPart::card;
  QRectF rect;  // in the coordinates of CatalogCell::rect
  bool focusStop = false;
  CornerRadii ringRadius = CornerRadii::all(12);  // of the part's focus ring
};

// What a delegate paints one item from: the item, where, and how highlighted it is.
struct CatalogCell {
  const MediaItem& item;
  int row = 0;
  // The card's area: the cell inside the ring and the tile's padding, before the zoom (the view
  // scales the painter about the cell's centre).
  QRectF rect;
  // 0..1, following the ring: 1 while the item is focused or hovered, animated in between.
  double highlight = 0;
  // The item holds the focus highlight (its view has keyboard focus and it is current).
  bool focused = false;
  // The pointer is over the item.
  bool hovered = false;
  // The theme's accent, for cards that mark something in it.
  QColor accent;
};

// The selectable tile around every card of a view: the shape of its focus ring, the space
// between ring and card, and whether it grows while highlighted.
struct CatalogTileShape {
  CornerRadii radius = CornerRadii::all(14);
  double ringWidth = 3;
  QMarginsF padding;
  bool scaleOnFocus = true;
};

// What every cell of a delegate draws alike (a card's fill, border, frame) kept as a picture made
// once per cell size and pixel ratio, so that a page of cells costs copies rather than shapes.
class CellPicture {
 public:
  using Draw = std::function<void(QPainter& painter, const QRectF& rect)>;
  explicit CellPicture(Draw draw) : draw_(std::move(draw)) {}

  // Draws it over `rect`. A zoomed cell gets its shapes drawn anew, so that edges stay sharp.
  void paint(QPainter& painter, const QRectF& rect, bool zoomed) const;

 private:
  Draw draw_;
  mutable QPixmap picture_;
  mutable QSizeF size_;
};

// Paints one kind of card for a catalogue view. A delegate keeps no per-row state: it is asked
// to paint the rows on screen, one cell at a time, and must be quick about it (a page of a grid
// is painted in one go while the viewer scrolls). Painting never builds theme values or loads
// anything; what it needs is prepared beforehand.
class CatalogDelegate {
 public:
  virtual ~CatalogDelegate() = default;

  virtual CatalogTileShape tileShape() const { return {}; }
  // How a delegate whose pictures arrive later asks its view to repaint the card of a row.
  virtual void attach(std::function<void(int row)> repaintRow) { (void)repaintRow; }
  virtual void paint(QPainter& painter, const CatalogCell& cell) const = 0;
  // The words the cards draw besides each item's own (a live status), so that a reader of the
  // page, the view's "text", knows them.
  virtual QStringList drawnWords() const { return {}; }
  // The parts of the card of `item` drawn at `card` (as CatalogCell::rect) that act on their own,
  // in the order a focus moving right visits them.
  virtual QList<CellHitArea> hitAreas(const MediaItem& item, int row, const QRectF& card) const {
    (void)item;
    (void)row;
    (void)card;
    return {};
  }
};

}  // namespace orvane
