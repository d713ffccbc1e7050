#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "ui/catalog_view/catalog_delegate.h"
#include "ui/catalog_view/catalog_layout.h"
#include "ui/catalog_view/catalog_list_model.h"
#include "ui/focus/focus_direction.h"
#include "ui/focus/focus_stop_host.h"
#include "ui/focus/tile_keys.h"

class QVariantAnimation;

namespace orvane {

// What a catalogue view does with its items. Every action is optional.
struct CatalogViewActions {
  // Click, tap, or an activation key on the current item.
  std::function<void(const MediaItem& item, int row)> onTap;
  // A pointer long press; with `longPressKeys` also a select key held 520 ms and the
  // context-menu and Delete keys.
  std::function<void(const MediaItem& item, int row)> onLongPress;
  bool longPressKeys = true;
  // The focus highlight of an item turns on or off (the pointer's hover never calls it).
  std::function<void(const MediaItem& item, int row, bool focused)> onFocusChange;
  // A pointer tap on a card's heart. A heart without this action still keeps the tap from the
  // card.
  std::function<void(const MediaItem& item, int row)> onFavorite;
  // A card's remove button: a pointer tap, or an activation key while the button holds the focus
  // (right arrow from the card, left arrow back).
  std::function<void(const MediaItem& item, int row)> onRemove;
};

// A scrolling grid, list or rail of catalogue items: the one way the screens show posters or
// channels, however many there are. The model shares the catalogue's list (no copy per row), the
// geometry is computed per cell on demand, and only the cells on screen are painted, by a
// delegate; there is no widget per item. The view is one focus stop that behaves, for its
// current item, the way a focusable tile does: a ring in the accent and a 1.02 zoom over 140 ms
// while it is focused or hovered, activation keys, a 520 ms hold for the long press, the
// context-menu and Delete keys, and on each focus arrival a scroll that puts the item at 0.18 of
// the view over 180 ms. The pointer's hover highlights without scrolling, and a click runs the
// action without taking focus. Arrow keys move the current item; at an edge they leave the view
// through the directional focus engine, which also moves focus into the view onto the nearest
// item. The layout's padding grows where needed to keep a zoomed cell and its ring inside the
// viewport.
//
// Showing a grid of posters:
//
//   auto* grid = new CatalogView(CatalogLayout::grid(180, 300, 16, {32, 8, 32, 24}),
//                                std::make_unique<PosterCardDelegate>(), parent);
//   grid->setItems(catalog.vodStreams);  // or setItems(list, positions) for a part of it
//   grid->setActions({.onTap = [](const MediaItem& item, int) { openDetails(item); },
//                     .onLongPress = [](const MediaItem& item, int) { showMenu(item); }});
//
// and a list of channels: CatalogLayout::list(rowHeight, spacing) with a row delegate.
class CatalogView : public QAbstractItemView, public FocusStopHost {
  Q_OBJECT
  // The words its cards draw besides the items' names, one a line, while it shows any item.
  Q_PROPERTY(QString text READ drawnText)

 public:
  CatalogView(CatalogLayout layout, std::unique_ptr<CatalogDelegate> delegate,
              QWidget* parent = nullptr);
  ~CatalogView() override;

  static constexpr std::chrono::milliseconds kHighlightDuration{140};
  static constexpr double kFocusZoom = 1.02;

  void setItems(QList<MediaItem> items);
  void setItems(QList<MediaItem> items, QList<int> positions);
  void setActions(CatalogViewActions actions);
  void setCatalogLayout(const CatalogLayout& layout);
  // Repaints the rows on screen after their marks changed (favourite, playing, locked). Only the
  // viewport is repainted: a change of every row would cost a walk over the whole list.
  void marksChanged() { viewport()->update(); }

  CatalogListModel* catalogModel() const { return model_; }
  const CatalogGeometry& geometry() const { return geometry_; }
  CatalogDelegate* delegate() const { return delegate_.get(); }
  QString drawnText() const;

  // The current item (the one that holds the focus highlight while the view has focus), or -1.
  int currentRow() const;
  // Makes `row` current; with focus, it gets the highlight and is scrolled into view.
  void setCurrentRow(int row);
  // The row the pointer is over, or -1.
  int hoveredRow() const { return hovered_; }
  // How highlighted a row is drawn now (0..1).
  double highlightOf(int row) const;
  // The cell of a row in viewport coordinates.
  QRectF cellRect(int row) const;
  // The card of a row (the cell inside its ring and padding) in viewport coordinates.
  QRectF cardRect(int row) const;
  // The part of the current row's card that holds the focus highlight (the card itself unless a
  // button of its own does).
  CellPart focusedPart() const { return focusedPart_; }
  // The part of a row's card under a viewport point.
  CellPart partAt(int row, QPointF at) const;

  QSize sizeHint() const override;

  // QAbstractItemView
  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

  // FocusStopHost
  QRectF currentStopRect() const override;
  QList<FocusStop> shownStops() const override;
  void setCurrentStop(int id) override;

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void reset() override;

  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Highlight {
    double progress = 0;
    QVariantAnimation* animation = nullptr;
  };

  CatalogLayout roomyLayout(QSizeF viewport) const;
  void relayout();
  void restoreCurrent();
  QRectF contentRect(int row) const;  // in content coordinates
  QPointF offset() const;
  // How far a zoomed cell reaches past its rectangle.
  QRectF paintedRect(int row) const;
  void updateRow(int row);
  void setHovered(int row);
  void setFocusShown(bool shown);
  void notifyFocus(int row, bool focused);
  void scheduleScroll(int row);
  void retarget(int row);
  void settle(int row);
  void clearHighlights();
  bool targetHighlighted(int row) const;
  int firstShownRow() const;
  void paintCell(QPainter& painter, int row, double highlight, const QColor& accent);
  TileKeys::Actions keyActions();
  void runTap(int row);
  void runPart(CellPart part, int row);
  QList<CellHitArea> focusStopsOf(int row) const;
  std::optional<CellHitArea> areaOf(int row, CellPart part) const;
  void setFocusedPart(CellPart part);
  void dropPart(int row);
  void updatePart(int row, CellPart part);
  bool movePart(FocusDirection direction);
  void runLongPress(int row);
  void onPointerHold();

  CatalogLayout layout_;
  std::unique_ptr<CatalogDelegate> delegate_;
  CatalogTileShape shape_;
  CatalogListModel* model_ = nullptr;
  CatalogGeometry geometry_;
  CatalogViewActions actions_;

  bool focusShown_ = false;  // the current row holds the focus highlight
  bool restoring_ = false;   // a current row set without it counting as a focus arrival
  int hovered_ = -1;
  std::unordered_map<int, Highlight> highlights_;
  QString currentIdBeforeReset_;

  TileKeys keys_{this};
  int pressedRow_ = -1;
  CellPart pressedPart_ = CellPart::card;
  CellPart focusedPart_ = CellPart::card;
  bool pointerLongFired_ = false;
  QPoint pressPos_;
  QTimer pointerHold_;
};

}  // namespace orvane
