/*
 * Climbs from the wrapper to the nearest ancestor that is a focus node, then gives every focus
 * scope beneath that ancestor the ParentScope directional edge, except the scope nearest to that
 * ancestor. Show, child-added and layout-request events each schedule this walk through a
 * zero-delay single shot. The scheduled_ flag merges all requests made in one pass of the event
 * loop into one walk, and a hidden wrapper walks nothing.
 */
#include "ui/focus/unlock_nested_directional_focus.h"

#include <QEvent>
#include <QTimer>

#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/sole_child.h"

namespace orvane {
namespace {

// Plain containers fail all three tests and are climbed past.
bool isFocusNodeLike(const QWidget* w) {
  return w->focusPolicy() != Qt::NoFocus || focus::isFocusScope(w) ||
         qobject_cast<const FocusTraversalGroup*>(w);
}

void unlockScopes(QWidget* widget, const QWidget* keep) {
  if (focus::isFocusScope(widget) && widget != keep) {
    focus::setDirectionalEdge(widget, FocusEdge::ParentScope);
  }
  for (QObject* object : widget->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    // Separate windows parented here are not descended into, so their scopes are left as they are.
    if (child && !child->isWindow()) unlockScopes(child, keep);
  }
}

}  // namespace

UnlockNestedDirectionalFocus::UnlockNestedDirectionalFocus(QWidget* child, QWidget* parent)
    : QWidget(parent) {
  if (child) setChild(child);
}

void UnlockNestedDirectionalFocus::setChild(QWidget* child) {
  setSoleChild(this, child);
  scheduleUnlock();
}

void UnlockNestedDirectionalFocus::unlock() {
  if (!isVisible()) return;
  QWidget* node = parentWidget();
  while (node && !isFocusNodeLike(node)) node = node->parentWidget();
  if (!node) return;
  // The ancestor's own nearest scope is excluded, so only the scopes nested below it are unlocked.
  unlockScopes(node, focus::nearestScope(node));
}

bool UnlockNestedDirectionalFocus::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::ChildAdded:
    case QEvent::LayoutRequest:
      scheduleUnlock();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

// After the current pass of the event loop, like a step after the frame.
void UnlockNestedDirectionalFocus::scheduleUnlock() {
  if (scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    scheduled_ = false;
    unlock();
  });
}

}  // namespace orvane
