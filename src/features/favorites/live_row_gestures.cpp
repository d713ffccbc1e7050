/*
 * Turns pointer and key input on a favourite channel list into dismissals, and paints the row
 * being swiped. LiveRowGestures watches both the view and its viewport. A left press records the
 * row and whether it hit the heart. A leftward move writes draggedRow and offset into the shared
 * SwipeDismissDelegate, which reads them on every paint. A release either dismisses the row
 * through onDismiss or resets, and reset must be called again once the list gets its new rows.
 */
#include "features/favorites/live_row_gestures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "models/media_item.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/gesture_input.h"
#include "ui/kit_icons.h"
#include "ui/theme/app_theme.h"

namespace orvane {

SwipeDismissDelegate::SwipeDismissDelegate(std::unique_ptr<CatalogDelegate> inner)
    : inner_(std::move(inner)) {}

void SwipeDismissDelegate::paint(QPainter& painter, const CatalogCell& cell) const {
  // Rows not being dragged, and a dragged row with no leftward offset, paint as the inner delegate
  // alone.
  if (cell.row != draggedRow || offset >= 0) {
    inner_->paint(painter, cell);
    return;
  }
  // The band is drawn in its own save/restore so the translation for the row below starts from a
  // clean state.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath band;
  band.addRoundedRect(cell.rect, 12, 12);
  painter.fillPath(band, QColor::fromRgba(kThemeError).darker(140));
  // A heart with a crack through it, at the end side the row leaves uncovered.
  const QRectF icon(cell.rect.right() - 48, cell.rect.center().y() - 12, 24, 24);
  paintKitIcon(painter, KitIcon::heartFilled, icon, 24, QColor::fromRgba(kThemeTextLight));
  // The crack uses the band's colour, so it reads as a gap cut through the light heart.
  QPen crack(QColor::fromRgba(kThemeError).darker(140), 2.2);
  crack.setJoinStyle(Qt::MiterJoin);
  painter.setPen(crack);
  const double x = icon.center().x();
  const QPolygonF line(QList<QPointF>{{x + 1, icon.top() + 4},
                                      {x - 3, icon.top() + 10},
                                      {x + 2, icon.top() + 14},
                                      {x - 1, icon.bottom() - 2}});
  painter.drawPolyline(line);
  painter.restore();
  painter.save();
  // Shifting the row left by offset uncovers the band and the heart at the row's end side.
  painter.translate(offset, 0);
  inner_->paint(painter, cell);
  painter.restore();
}

LiveRowGestures::LiveRowGestures(CatalogView* view, SwipeDismissDelegate* delegate,
                                 std::function<QRectF(const QRectF&)> heartRect, Action onDismiss)
    : QObject(view),
      view_(view),
      delegate_(delegate),
      heartRect_(std::move(heartRect)),
      onDismiss_(std::move(onDismiss)) {
  // Keys arrive at the view and mouse events at its viewport, so both are filtered; the QObject
  // parent ties this object's life to the view.
  view->installEventFilter(this);
  viewport_ = view->viewport();
  viewport_->installEventFilter(this);
}

// Clears the press, drag and heart state and the delegate's fields, then repaints so the row snaps
// back.
void LiveRowGestures::reset() {
  pressedRow_ = -1;
  dragging_ = false;
  heartPressed_ = false;
  delegate_->draggedRow = -1;
  delegate_->offset = 0;
  if (view_) view_->viewport()->update();
}

bool LiveRowGestures::eventFilter(QObject* watched, QEvent* event) {
  if (!isGestureInput(event->type()) || !view_) return false;
  if (watched == viewport_) return onViewport(event);
  if (watched == view_.data()) return onView(event);
  return false;
}

bool LiveRowGestures::onView(QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Accepting the ShortcutOverride lets Delete reach the view as a key press instead of a
  // shortcut; auto-repeats are swallowed so holding the key removes one row.
  if (key->key() != Qt::Key_Delete || view_->currentRow() < 0) return false;
  key->accept();
  if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) dismiss(view_->currentRow());
  return true;
}

// The heart's area is padded by 6 px on each side, so a 24 px icon takes clicks over 36 px; with
// no heartRect nothing counts as the heart.
bool LiveRowGestures::onHeart(int row, QPoint at) const {
  if (row < 0 || !heartRect_) return false;
  // A little room around the icon for the pointer.
  return heartRect_(view_->cellRect(row)).adjusted(-6, -6, 6, 6).contains(at);
}

bool LiveRowGestures::onViewport(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      pressPos_ = mouse->position().toPoint();
      pressedRow_ = view_->indexAt(pressPos_).row();
      dragging_ = false;
      heartPressed_ = onHeart(pressedRow_, pressPos_);
      // A press on the heart is the heart's; the row does not see it.
      return heartPressed_;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (pressedRow_ < 0 || !(mouse->buttons() & Qt::LeftButton) || heartPressed_) return false;
      const QPoint delta = mouse->position().toPoint() - pressPos_;
      // A drag starts only leftward beyond the drag distance and more sideways than up or down:
      // with a distance of 10, (-12, 5) starts one and (-12, 15) does not.
      if (!dragging_ && delta.x() < -QApplication::startDragDistance() &&
          std::abs(delta.x()) > std::abs(delta.y()))
        dragging_ = true;
      if (dragging_) {
        delegate_->draggedRow = pressedRow_;
        // Clamped at 0, so moving back right stops the row at rest.
        delegate_->offset = std::min(0, delta.x());
        view_->viewport()->update();
      }
      // The view still sees the move, so that it drops its own press.
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || pressedRow_ < 0) return false;
      const int row = pressedRow_;
      pressedRow_ = -1;
      if (heartPressed_) {
        heartPressed_ = false;
        // The heart dismisses only if the release is still on it; the release is consumed either
        // way.
        if (onHeart(row, mouse->position().toPoint())) dismiss(row);
        return true;
      }
      if (!dragging_) return false;
      dragging_ = false;
      const double width = view_->cellRect(row).width();
      // For a 400 px row, a drag of 160 px or more dismisses it; anything less snaps back.
      if (-delegate_->offset >= kDismissShare * width) {
        // The row stays drawn away until the list is handed its new rows.
        delegate_->offset = -width;
        view_->viewport()->update();
        dismiss(row);
      } else {
        reset();
      }
      return true;
    }
    default:
      return false;
  }
}

void LiveRowGestures::dismiss(int row) {
  // Rows the model no longer has are ignored, and the action is copied so the call runs from its
  // own copy.
  if (!view_ || row < 0 || row >= view_->catalogModel()->rowCount() || !onDismiss_) return;
  const auto action = onDismiss_;
  const MediaItem item = view_->catalogModel()->item(row);
  action(item, row);
}

}  // namespace orvane
