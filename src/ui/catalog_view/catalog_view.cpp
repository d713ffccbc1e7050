#include "ui/catalog_view/catalog_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "ui/focus/directional_focus.h"
#include "ui/focus/scroll_into_view.h"

namespace orvane {

namespace {

// How many pixels a wheel step or a scroll bar arrow moves, at most.
constexpr int kSingleStep = 48;

// The ring of a card's button that holds the focus: 2 pixels wide, one pixel clear of it.
constexpr double kPartRing = 2;
QRectF partRingRect(const CellHitArea& area) {
  constexpr double out = kPartRing + 1;
  return area.rect.adjusted(-out, -out, out, out);
}

}  // namespace

CatalogView::CatalogView(CatalogLayout layout, std::unique_ptr<CatalogDelegate> delegate,
                         QWidget* parent)
    : QAbstractItemView(parent), layout_(layout), delegate_(std::move(delegate)) {
  Q_ASSERT(delegate_);
  shape_ = delegate_->tileShape();
  delegate_->attach([this](int row) { updateRow(row); });
  model_ = new CatalogListModel(this);
  setModel(model_);
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    const int row = currentRow();
    currentIdBeforeReset_ = row >= 0 ? model_->item(row).id : QString();
  });
  connect(model_, &QAbstractItemModel::modelReset, this, &CatalogView::restoreCurrent);
  setSelectionMode(NoSelection);
  setEditTriggers(NoEditTriggers);
  setVerticalScrollMode(ScrollPerPixel);
  setHorizontalScrollMode(ScrollPerPixel);
  setAutoScroll(false);
  setFrameShape(QFrame::NoFrame);
  // Like a tile, the view takes focus from the keyboard and directional moves; a click acts
  // without moving focus.
  setFocusPolicy(Qt::TabFocus);
  if (layout_.horizontal) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  // The page behind (the backdrop) shows between the cards.
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  pointerHold_.setSingleShot(true);
  pointerHold_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  connect(&pointerHold_, &QTimer::timeout, this, &CatalogView::onPointerHold);
  DirectionalFocus::ensureInstalled();
  relayout();
}

CatalogView::~CatalogView() { keys_.cancel(); }

void CatalogView::setItems(QList<MediaItem> items) { model_->setItems(std::move(items)); }

void CatalogView::setItems(QList<MediaItem> items, QList<int> positions) {
  model_->setItems(std::move(items), std::move(positions));
}

void CatalogView::setActions(CatalogViewActions actions) { actions_ = std::move(actions); }

void CatalogView::setCatalogLayout(const CatalogLayout& layout) {
  layout_ = layout;
  relayout();
}

QString CatalogView::drawnText() const {
  if (model_->rowCount() == 0) return {};
  QStringList words = delegate_->drawnWords();
  words.removeAll(QString());
  return words.join(u'\n');
}

int CatalogView::currentRow() const {
  const QModelIndex index = currentIndex();
  return index.isValid() ? index.row() : -1;
}

void CatalogView::setCurrentRow(int row) {
  if (row < 0 || row >= model_->rowCount()) {
    selectionModel()->clearCurrentIndex();
    return;
  }
  selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
}

double CatalogView::highlightOf(int row) const {
  const auto found = highlights_.find(row);
  return found == highlights_.end() ? 0.0 : found->second.progress;
}

QPointF CatalogView::offset() const {
  return {double(horizontalScrollBar()->value()), double(verticalScrollBar()->value())};
}

QRectF CatalogView::contentRect(int row) const { return geometry_.cellRect(row); }

QRectF CatalogView::cellRect(int row) const { return contentRect(row).translated(-offset()); }

QRectF CatalogView::cardRect(int row) const {
  const double ring = std::ceil(shape_.ringWidth);
  return cellRect(row).marginsRemoved(QMarginsF(ring, ring, ring, ring) + shape_.padding);
}

CellPart CatalogView::partAt(int row, QPointF at) const {
  if (row < 0 || row >= model_->rowCount()) return CellPart::card;
  // A small target gets a few pixels of slack around it for the pointer.
  for (const CellHitArea& area : delegate_->hitAreas(model_->item(row), row, cardRect(row)))
    if (area.rect.adjusted(-4, -4, 4, 4).contains(at)) return area.part;
  return CellPart::card;
}

QList<CellHitArea> CatalogView::focusStopsOf(int row) const {
  QList<CellHitArea> stops;
  if (row < 0 || row >= model_->rowCount()) return stops;
  for (const CellHitArea& area : delegate_->hitAreas(model_->item(row), row, cardRect(row)))
    if (area.focusStop) stops.append(area);
  return stops;
}

std::optional<CellHitArea> CatalogView::areaOf(int row, CellPart part) const {
  for (const CellHitArea& area : focusStopsOf(row))
    if (area.part == part) return area;
  return std::nullopt;
}

void CatalogView::setFocusedPart(CellPart part) {
  if (focusedPart_ == part) return;
  const int row = currentRow();
  updatePart(row, focusedPart_);
  focusedPart_ = part;
  updatePart(row, part);
  retarget(row);
  updateRow(row);
  // The mini player card moves off a button it hides as the button takes the ring.
  if (!hasFocus() || row < 0) return;
  QRectF ring = cellRect(row);
  for (const CellHitArea& stop : focusStopsOf(row))
    if (stop.part == part) ring = stop.rect;
  focus::uncover(viewport(), ring);
}

// The card takes the focus back from a button of it. The button's ring is no highlight that
// fades: its row is repainted at once, or the ring would stay beside the next one.
void CatalogView::dropPart(int row) {
  if (focusedPart_ == CellPart::card) return;
  updatePart(row, focusedPart_);
  focusedPart_ = CellPart::card;
  updateRow(row);
}

// A button's ring may reach past its cell.
void CatalogView::updatePart(int row, CellPart part) {
  if (part == CellPart::card) return;
  if (const auto area = areaOf(row, part))
    viewport()->update(partRingRect(*area).adjusted(-1, -1, 1, 1).toAlignedRect());
}

// Left and right walk the card's own focus stops (card first) before leaving the card; up and
// down go on from the card.
bool CatalogView::movePart(FocusDirection direction) {
  const int row = currentRow();
  const QList<CellHitArea> stops = focusStopsOf(row);
  if (stops.isEmpty()) {
    setFocusedPart(CellPart::card);  // the button went away
    return false;
  }
  qsizetype at = -1;  // the card
  for (qsizetype i = 0; i < stops.size(); ++i)
    if (stops[i].part == focusedPart_) at = i;
  // A button a cover hides for good is passed over, as the focus engine passes over controls.
  if (direction == FocusDirection::Right && at + 1 < stops.size() &&
      !focus::staysCovered(viewport(), stops[at + 1].rect)) {
    setFocusedPart(stops[at + 1].part);
    return true;
  }
  if (direction == FocusDirection::Left && at >= 0) {
    setFocusedPart(at == 0 ? CellPart::card : stops[at - 1].part);
    return true;
  }
  // Another row or another widget takes the focus (a new current row starts on its card).
  return false;
}

QRectF CatalogView::paintedRect(int row) const {
  const QRectF cell = cellRect(row);
  if (!shape_.scaleOnFocus) return cell;
  const double grow = (kFocusZoom - 1) / 2;
  return cell.adjusted(-cell.width() * grow - 1, -cell.height() * grow - 1, cell.width() * grow + 1,
                       cell.height() * grow + 1);
}

// The layout with room inside the viewport for a zoomed cell and its ring: a cell at the edge
// would otherwise be cut where it grows past the viewport.
CatalogLayout CatalogView::roomyLayout(QSizeF viewport) const {
  if (!shape_.scaleOnFocus) return layout_;
  const QSizeF cell = CatalogGeometry(layout_, viewport, 1).cellSize();
  const double grow = (kFocusZoom - 1) / 2;
  const double x = std::ceil(cell.width() * grow) + 1;
  const double y = std::ceil(cell.height() * grow) + 1;
  CatalogLayout roomy = layout_;
  const QMarginsF& p = layout_.padding;
  roomy.padding = QMarginsF(std::max(p.left(), x), std::max(p.top(), y), std::max(p.right(), x),
                            std::max(p.bottom(), y));
  return roomy;
}

void CatalogView::relayout() {
  geometry_ = CatalogGeometry(roomyLayout(QSizeF(viewport()->size())), QSizeF(viewport()->size()),
                              model_->rowCount());
  const QSizeF content = geometry_.contentSize();
  const QSize view = viewport()->size();
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  vertical->setRange(0, std::max(0, int(std::ceil(content.height())) - view.height()));
  vertical->setPageStep(view.height());
  vertical->setSingleStep(std::min(kSingleStep, std::max(1, int(geometry_.cellSize().height()))));
  horizontal->setRange(0, std::max(0, int(std::ceil(content.width())) - view.width()));
  horizontal->setPageStep(view.width());
  horizontal->setSingleStep(std::min(kSingleStep, std::max(1, int(geometry_.cellSize().width()))));
  if (layout_.horizontal) updateGeometry();
  viewport()->update();
}

void CatalogView::updateGeometries() {
  relayout();
  QAbstractItemView::updateGeometries();
}

QSize CatalogView::sizeHint() const {
  if (!layout_.horizontal) return QAbstractItemView::sizeHint();
  // A rail is as high as its cells and padding, plus its scroll bar.
  const int bar = horizontalScrollBar()->sizeHint().height();
  const QMarginsF padding = roomyLayout(QSizeF(viewport()->size())).padding;
  const int cells = int(std::ceil(layout_.cellHeight + padding.top() + padding.bottom()));
  return {QAbstractItemView::sizeHint().width(), cells + bar};
}

void CatalogView::reset() {
  QAbstractItemView::reset();
  clearHighlights();
  hovered_ = -1;
  pressedRow_ = -1;
  focusedPart_ = CellPart::card;
  pointerHold_.stop();
  keys_.cancel();
  relayout();
}

// The same entry stays current across a new list (a refresh, another filter) when it is in it.
// Runs after the selection model has forgotten the old current index.
void CatalogView::restoreCurrent() {
  const int row = currentIdBeforeReset_.isEmpty() ? -1 : model_->rowOf(currentIdBeforeReset_);
  currentIdBeforeReset_.clear();
  if (row < 0) return;
  restoring_ = true;
  setCurrentRow(row);
  restoring_ = false;
}

QRect CatalogView::visualRect(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  return cellRect(index.row()).toAlignedRect();
}

void CatalogView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const QRectF cell = contentRect(index.row());
  const QSizeF view = QSizeF(viewport()->size());
  const auto place = [hint](QScrollBar* bar, double lead, double length, double extent) {
    const double value = bar->value();
    double target = value;
    switch (hint) {
      case PositionAtTop:
        target = lead;
        break;
      case PositionAtBottom:
        target = lead + length - extent;
        break;
      case PositionAtCenter:
        target = lead - (extent - length) / 2;
        break;
      case EnsureVisible:
        if (lead < value)
          target = lead;
        else if (lead + length > value + extent)
          target = lead + length - extent;
        break;
    }
    bar->setValue(int(std::lround(target)));
  };
  place(verticalScrollBar(), cell.top(), cell.height(), view.height());
  place(horizontalScrollBar(), cell.left(), cell.width(), view.width());
}

QModelIndex CatalogView::indexAt(const QPoint& point) const {
  const int row = geometry_.rowAt(QPointF(point) + offset());
  return row < 0 ? QModelIndex() : model_->index(row);
}

QModelIndex CatalogView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int count = model_->rowCount();
  if (count == 0) return {};
  const int row = std::max(0, currentRow());
  const int page = geometry_.columns() * geometry_.linesPerPage();
  int target = row;
  switch (action) {
    case MoveUp:
      target = neighbourInDirection(geometry_, row, FocusDirection::Up);
      break;
    case MoveDown:
      target = neighbourInDirection(geometry_, row, FocusDirection::Down);
      break;
    case MoveLeft:
      target = neighbourInDirection(geometry_, row, FocusDirection::Left);
      break;
    case MoveRight:
      target = neighbourInDirection(geometry_, row, FocusDirection::Right);
      break;
    case MoveHome:
      target = 0;
      break;
    case MoveEnd:
      target = count - 1;
      break;
    case MovePageUp:
      target = std::max(0, row - page);
      break;
    case MovePageDown:
      target = std::min(count - 1, row + page);
      break;
    case MoveNext:
      target = std::min(count - 1, row + 1);
      break;
    case MovePrevious:
      target = std::max(0, row - 1);
      break;
  }
  return target < 0 ? QModelIndex() : model_->index(target);
}

int CatalogView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int CatalogView::verticalOffset() const { return verticalScrollBar()->value(); }

bool CatalogView::isIndexHidden(const QModelIndex&) const { return false; }

void CatalogView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags) {}

QRegion CatalogView::visualRegionForSelection(const QItemSelection&) const { return {}; }

// ---- Highlights: the ring and the zoom of the current item while focused, and of the hovered one

bool CatalogView::targetHighlighted(int row) const {
  // While a button of the card holds the focus, the card itself is not highlighted.
  return row >= 0 &&
         ((focusShown_ && row == currentRow() && focusedPart_ == CellPart::card) || row == hovered_);
}

void CatalogView::updateRow(int row) {
  if (row >= 0 && row < model_->rowCount()) viewport()->update(paintedRect(row).toAlignedRect());
}

void CatalogView::retarget(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const double target = targetHighlighted(row) ? 1.0 : 0.0;
  auto found = highlights_.find(row);
  const double from = found == highlights_.end() ? 0.0 : found->second.progress;
  if (found != highlights_.end() && found->second.animation) {
    found->second.animation->stop();
    found->second.animation->deleteLater();
    found->second.animation = nullptr;
  }
  if (from == target) {
    if (target == 0 && found != highlights_.end()) highlights_.erase(found);
    return;
  }
  auto* animation = new QVariantAnimation(this);
  animation->setDuration(int(kHighlightDuration.count()));
  animation->setEasingCurve(focus::easeOut());
  animation->setStartValue(from);
  animation->setEndValue(target);
  Highlight& entry = highlights_[row];
  entry.progress = from;
  entry.animation = animation;
  connect(animation, &QVariantAnimation::valueChanged, this, [this, row](const QVariant& value) {
    const auto it = highlights_.find(row);
    if (it == highlights_.end()) return;
    it->second.progress = value.toDouble();
    updateRow(row);
  });
  connect(animation, &QVariantAnimation::finished, this, [this, row, animation] {
    animation->deleteLater();
    const auto it = highlights_.find(row);
    if (it == highlights_.end() || it->second.animation != animation) return;
    it->second.animation = nullptr;
    if (it->second.progress <= 0) highlights_.erase(it);
  });
  animation->start();
}

void CatalogView::settle(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const auto found = highlights_.find(row);
  if (found != highlights_.end() && found->second.animation) {
    found->second.animation->stop();
    found->second.animation->deleteLater();
  }
  if (targetHighlighted(row)) {
    highlights_[row] = {1.0, nullptr};
  } else if (found != highlights_.end()) {
    highlights_.erase(row);
  }
  updateRow(row);
}

void CatalogView::clearHighlights() {
  for (auto& [row, entry] : highlights_) {
    if (!entry.animation) continue;
    entry.animation->stop();
    entry.animation->deleteLater();
  }
  highlights_.clear();
}

void CatalogView::setHovered(int row) {
  if (row == hovered_) return;
  const int before = hovered_;
  hovered_ = row;
  retarget(before);
  retarget(row);
}

void CatalogView::setFocusShown(bool shown) {
  if (focusShown_ == shown) return;
  focusShown_ = shown;
  const int row = currentRow();
  if (row < 0) return;
  retarget(row);
  notifyFocus(row, shown);
  if (shown) scheduleScroll(row);
}

void CatalogView::notifyFocus(int row, bool focused) {
  if (!actions_.onFocusChange || row < 0 || row >= model_->rowCount()) return;
  const auto action = actions_.onFocusChange;
  const MediaItem item = model_->item(row);
  action(item, row, focused);
}

// After the current frame, so that a layout still settling is taken into account.
void CatalogView::scheduleScroll(int row) {
  QPointer<CatalogView> self(this);
  QTimer::singleShot(0, this, [self, row] {
    if (!self || !self->isVisible() || self->currentRow() != row || !self->focusShown_) return;
    focus::scrollIntoView(self->viewport(), self->cellRect(row));
  });
}

void CatalogView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  const int now = current.isValid() ? current.row() : -1;
  const int before = previous.isValid() ? previous.row() : -1;
  dropPart(before);
  if (restoring_) {
    // The same item as before, or a quiet pick: drawn as it stands, without a new arrival.
    settle(before);
    settle(now);
    return;
  }
  retarget(before);
  retarget(now);
  if (!focusShown_) return;
  notifyFocus(before, false);
  notifyFocus(now, true);
  if (now >= 0) scheduleScroll(now);
}

int CatalogView::firstShownRow() const {
  const QRectF shown(offset(), QSizeF(viewport()->size()));
  const auto rows = geometry_.rowsIn(shown);
  if (!rows) return -1;
  for (int row = rows->first; row <= rows->second; ++row)
    if (shown.contains(contentRect(row))) return row;
  return rows->first;
}

// ---- Painting

void CatalogView::paintEvent(QPaintEvent* event) {
  const int count = model_->rowCount();
  if (count == 0) return;
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QColor accent = palette().color(QPalette::Highlight);
  // A zoomed neighbour may reach into the damaged area: look one zoom margin further.
  const QRectF damaged = QRectF(event->rect()).translated(offset());
  const QSizeF cell = geometry_.cellSize();
  const double reach =
      shape_.scaleOnFocus ? (kFocusZoom - 1) * std::max(cell.width(), cell.height()) : 0;
  const auto rows = geometry_.rowsIn(damaged.adjusted(-reach, -reach, reach, reach));
  if (!rows) return;
  // Only cells the damage touches: a backdrop moving behind repaints a few scattered areas.
  const QRegion& region = event->region();
  const auto touched = [&](int row) { return region.intersects(paintedRect(row).toAlignedRect()); };
  // Highlighted cards grow over their neighbours: they go last.
  for (int row = rows->first; row <= rows->second; ++row)
    if (highlightOf(row) <= 0 && touched(row)) paintCell(painter, row, 0, accent);
  for (const auto& [row, entry] : highlights_)
    if (row >= rows->first && row <= rows->second && entry.progress > 0 && touched(row))
      paintCell(painter, row, entry.progress, accent);
}

void CatalogView::paintCell(QPainter& painter, int row, double highlight, const QColor& accent) {
  const QRectF cell = cellRect(row);
  const QRectF content = cardRect(row);
  const CatalogCell paint{
      model_->item(row), row,   content, highlight, focusShown_ && row == currentRow(),
      row == hovered_,   accent};
  painter.save();
  if (shape_.scaleOnFocus && highlight > 0) {
    const double scale = 1 + (kFocusZoom - 1) * highlight;
    painter.translate(cell.center());
    painter.scale(scale, scale);
    painter.translate(-cell.center());
  }
  delegate_->paint(painter, paint);
  if (highlight > 0) {
    QColor colour = accent;
    colour.setAlphaF(colour.alphaF() * float(highlight));
    FocusableTile::paintRing(painter, cell, shape_.radius, shape_.ringWidth, colour);
  }
  if (focusShown_ && row == currentRow() && focusedPart_ != CellPart::card) {
    // A button of the card holds the focus: a 2-pixel ring around it, no zoom.
    if (const auto area = areaOf(row, focusedPart_)) {
      FocusableTile::paintRing(painter, partRingRect(*area), area->ringRadius, kPartRing, accent);
    }
  }
  painter.restore();
}

// ---- Keys

TileKeys::Actions CatalogView::keyActions() {
  const int row = currentRow();
  QPointer<CatalogView> self(this);
  TileKeys::Actions actions;
  if (focusedPart_ != CellPart::card) {
    // A button of the card: activation runs it; it has no long press.
    actions.onTap = [self, row, part = focusedPart_] {
      if (self) self->runPart(part, row);
    };
    actions.isShown = [self] { return self && self->isVisible(); };
    return actions;
  }
  actions.onTap = [self, row] {
    if (self) self->runTap(row);
  };
  if (actions_.onLongPress && actions_.longPressKeys) {
    actions.onLongPress = [self, row] {
      if (self) self->runLongPress(row);
    };
  }
  actions.isShown = [self] { return self && self->isVisible(); };
  return actions;
}

void CatalogView::runTap(int row) {
  if (!actions_.onTap || row < 0 || row >= model_->rowCount()) return;
  // The action may hand the view a new list or delete it: it runs on copies.
  const auto action = actions_.onTap;
  const MediaItem item = model_->item(row);
  action(item, row);
}

void CatalogView::runPart(CellPart part, int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const auto action = part == CellPart::favorite ? actions_.onFavorite
                      : part == CellPart::remove ? actions_.onRemove
                                                 : actions_.onTap;
  if (!action) return;
  const MediaItem item = model_->item(row);
  action(item, row);
}

void CatalogView::runLongPress(int row) {
  if (!actions_.onLongPress || row < 0 || row >= model_->rowCount()) return;
  const auto action = actions_.onLongPress;
  const MediaItem item = model_->item(row);
  action(item, row);
}

bool CatalogView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // Keys the current item acts on win over shortcuts bound to the same keys.
      auto* key = static_cast<QKeyEvent*>(event);
      const bool longPressKeys =
          actions_.onLongPress && actions_.longPressKeys && focusedPart_ == CellPart::card;
      if (currentRow() >= 0 && TileKeys::wants(*key, longPressKeys)) {
        key->accept();
        return true;
      }
      break;
    }
    case QEvent::PaletteChange:
      viewport()->update();
      break;
    case QEvent::ActivationChange:
      // The highlight stays while another window has the keyboard for a moment, and goes when
      // this window is active again without the view holding focus.
      if (isActiveWindow() && focusShown_ && !hasFocus()) setFocusShown(false);
      break;
    default:
      break;
  }
  return QAbstractItemView::event(event);
}

void CatalogView::keyPressEvent(QKeyEvent* event) {
  event->ignore();
  if (model_->rowCount() == 0) return;
  int row = currentRow();
  if (row < 0) {
    setCurrentRow(firstShownRow());
    row = currentRow();
  }
  if (const auto direction = DirectionalFocus::directionOf(*event)) {
    if (movePart(*direction)) {
      event->accept();
      return;
    }
    // At the edge the key goes on: the focus engine moves on from the current item.
    const int target = neighbourInDirection(geometry_, row, *direction);
    if (target < 0) return;
    event->accept();
    setCurrentRow(target);
    return;
  }
  keys_.press(*event, keyActions());
}

void CatalogView::keyReleaseEvent(QKeyEvent* event) {
  event->ignore();
  if (model_->rowCount() == 0) return;
  keys_.release(*event, keyActions());
}

// ---- Pointer

void CatalogView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  pressedRow_ = indexAt(event->position().toPoint()).row();
  pressedPart_ = partAt(pressedRow_, event->position());
  pressPos_ = event->position().toPoint();
  pointerLongFired_ = false;
  if (pressedRow_ >= 0 && pressedPart_ == CellPart::card && actions_.onLongPress)
    pointerHold_.start();
}

void CatalogView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CatalogView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  setHovered(indexAt(at).row());
  if (pressedRow_ >= 0 && (at - pressPos_).manhattanLength() > QApplication::startDragDistance()) {
    pressedRow_ = -1;
    pointerHold_.stop();
  }
  event->accept();
}

void CatalogView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  const int row = pressedRow_;
  const bool tap = row >= 0 && !pointerLongFired_ &&
                   indexAt(event->position().toPoint()).row() == row &&
                   partAt(row, event->position()) == pressedPart_;
  pressedRow_ = -1;
  pointerHold_.stop();
  if (!tap) return;
  if (pressedPart_ == CellPart::card)
    runTap(row);
  else
    runPart(pressedPart_, row);
}

void CatalogView::onPointerHold() {
  if (pressedRow_ < 0 || !isVisible()) return;
  pointerLongFired_ = true;
  runLongPress(pressedRow_);
}

bool CatalogView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) setHovered(-1);
  return QAbstractItemView::viewportEvent(event);
}

void CatalogView::scrollContentsBy(int dx, int dy) {
  QAbstractItemView::scrollContentsBy(dx, dy);
  // The content moved under a resting pointer.
  if (viewport()->underMouse())
    setHovered(indexAt(viewport()->mapFromGlobal(QCursor::pos())).row());
}

// ---- Focus

void CatalogView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  const int count = model_->rowCount();
  if (count == 0) return;
  // The remembered item takes the highlight (scrolled back into view); the first one on screen
  // when there is none.
  if (currentRow() < 0) {
    restoring_ = true;
    setCurrentRow(firstShownRow());
    restoring_ = false;
  }
  setFocusShown(true);
}

void CatalogView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  keys_.cancel();
  // The highlight stays while another window or a popup has the keyboard for a moment.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  dropPart(currentRow());
  setFocusShown(false);
}

void CatalogView::hideEvent(QHideEvent* event) {
  QAbstractItemView::hideEvent(event);
  keys_.cancel();
  pressedRow_ = -1;
  pointerHold_.stop();
  setHovered(-1);
}

// ---- Directional focus

QRectF CatalogView::currentStopRect() const {
  const int row = currentRow();
  if (row < 0) return {};
  if (focusedPart_ != CellPart::card)
    if (const auto area = areaOf(row, focusedPart_)) return area->rect.translated(viewport()->pos());
  return cellRect(row).translated(viewport()->pos());
}

QList<FocusStop> CatalogView::shownStops() const {
  QList<FocusStop> stops;
  const QRectF shown(QPointF(0, 0), QSizeF(viewport()->size()));
  const auto rows = geometry_.rowsIn(shown.translated(offset()));
  if (!rows) return stops;
  const QPointF origin = viewport()->pos();
  for (int row = rows->first; row <= rows->second; ++row) {
    const QRectF cell = cellRect(row);
    if (cell.intersects(shown)) stops.append({row, cell.translated(origin)});
  }
  return stops;
}

void CatalogView::setCurrentStop(int id) {
  setCurrentRow(id);
  setFocusedPart(CellPart::card);
}

}  // namespace orvane
