#pragma once

#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QWidget>

#include <optional>

#include "ui/focus/focus_stop_host.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"

namespace orvane::testing {

// Where `widget` is drawn in its window: its rectangle, grown by the zoom a highlighted tile
// ends at.
inline QRectF drawnRect(const QWidget* widget) {
  QRectF rect = focus::windowRect(widget);
  if (const auto* tile = qobject_cast<const FocusableTile*>(widget)) {
    const qreal zoom = tile->isHighlighted() ? tile->targetZoom() : 1.0;
    const QSizeF size = rect.size() * zoom;
    rect = QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
  }
  return rect;
}

// The part of the window where `widget` can be seen: every ancestor's rectangle cut down to the
// window. Inside a scroll area only the ancestors within its content count: focus arrival
// scrolls the widget into the viewport.
inline QRectF visibleArea(const QWidget* widget) {
  std::optional<QRectF> area;
  for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
    const auto* scroll = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
    if (scroll && scroll->viewport() == p) break;
    const QRectF shown = focus::windowRect(p);
    area = area ? (*area & shown) : shown;
    if (p->isWindow()) break;
  }
  return area.value_or(focus::windowRect(widget->window()));
}

// Whether `widget` shows a focus mark now: a tile drawing its focus ring, or the focus widget of
// the active window when it is not a tile (a text field's caret, a list's ring on its row).
inline bool showsFocus(const QWidget* widget) {
  if (!widget->isVisible()) return false;
  if (const auto* tile = qobject_cast<const FocusableTile*>(widget))
    return tile->isFocusHighlighted();
  return widget == QApplication::focusWidget();
}

// The widgets of `window` that show a focus mark now.
inline QList<QWidget*> focusMarks(QWidget* window) {
  QList<QWidget*> marks;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (showsFocus(w)) marks.append(w);
  return marks;
}

// After an action: exactly one element of `window` shows focus, it is the focus widget, it is
// not beneath an open dialog or sheet, its ring lies whole inside the visible area and no content
// of a tile lies across it. With `expected`, that element must be it.
inline ::testing::AssertionResult showsOneFocusRing(QWidget* window,
                                                    const QWidget* expected = nullptr) {
  const QList<QWidget*> marks = focusMarks(window);
  QWidget* focused = QApplication::focusWidget();
  const auto describe = [](const QWidget* w) {
    if (!w) return std::string("nothing");
    return std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() + "'";
  };
  if (marks.size() != 1) {
    std::string all;
    for (QWidget* w : marks) all += " " + describe(w);
    return ::testing::AssertionFailure() << marks.size() << " elements show focus:" << all;
  }
  QWidget* mark = marks.first();
  if (mark != focused)
    return ::testing::AssertionFailure()
           << describe(mark) << " shows focus while " << describe(focused) << " has it";
  if (expected && mark != expected)
    return ::testing::AssertionFailure()
           << describe(mark) << " shows focus, not " << describe(expected);
  if (const QWidget* trap = focus::activeTrap(window); trap && !trap->isAncestorOf(mark))
    return ::testing::AssertionFailure() << describe(mark) << " lies beneath an open layer";
  const QRectF drawn = drawnRect(mark);
  const QRectF area = visibleArea(mark);
  // Half a pixel for the rounding of the zoom.
  if (!area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn)) {
    return ::testing::AssertionFailure()
           << describe(mark) << "'s ring (" << drawn.x() << "," << drawn.y() << " " << drawn.width()
           << "x" << drawn.height() << ") is cut by the visible area (" << area.x() << ","
           << area.y() << " " << area.width() << "x" << area.height() << ")";
  }
  // A layer over the page that keeps no keys (the mini player card) hides what lies beneath it;
  // a view's ring is that of its current item.
  const QRectF ring = dynamic_cast<const FocusStopHost*>(mark) ? focus::focusRect(mark) : drawn;
  for (const QRectF& cover : focus::coverRects(window, mark)) {
    if (cover.intersects(ring))
      return ::testing::AssertionFailure()
             << describe(mark) << "'s ring (" << ring.x() << "," << ring.y() << " " << ring.width()
             << "x" << ring.height() << ") lies under a layer over the page (" << cover.x() << ","
             << cover.y() << " " << cover.width() << "x" << cover.height() << ")";
  }
  // The ring goes round the tile's content; content larger than the room inside the ring lies
  // across it.
  if (const auto* tile = qobject_cast<const FocusableTile*>(mark); tile && tile->child()) {
    const QRect inside = tile->contentsRect();
    if (!inside.contains(tile->child()->geometry()))
      return ::testing::AssertionFailure() << describe(mark) << "'s content crosses its ring";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orvane::testing
