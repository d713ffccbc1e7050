/*
 * Installs one application-wide event filter that turns unmodified arrow presses into focus moves.
 * The filter acts on a key only once it has left the focused widget and reaches a containing
 * window or scroll area, or at a window when nothing has focus. It then enters from the window's
 * edge or hands the move to the nearest group's policy, and consumes the key either way.
 */
#include "ui/focus/directional_focus.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>

#include <utility>

#include "ui/focus/directional_focus_policy.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/scroll_into_view.h"

namespace orvane {

void DirectionalFocus::ensureInstalled() {
  // The QPointer turns null if the filter object is destroyed, and a call made before qApp exists
  // installs nothing, so a later call can still install it; qApp owns the object.
  static QPointer<DirectionalFocus> installed;
  if (installed || !qApp) return;
  installed = new DirectionalFocus(qApp);
  qApp->installEventFilter(installed);
}

std::optional<FocusDirection> DirectionalFocus::directionOf(const QKeyEvent& event) {
  // Any modifier besides the keypad flag, such as Shift or Ctrl, leaves the key to its normal
  // handling.
  if (event.modifiers() & ~Qt::KeypadModifier) return std::nullopt;
  switch (event.key()) {
    case Qt::Key_Up:
      return FocusDirection::Up;
    case Qt::Key_Right:
      return FocusDirection::Right;
    case Qt::Key_Down:
      return FocusDirection::Down;
    case Qt::Key_Left:
      return FocusDirection::Left;
    default:
      return std::nullopt;
  }
}

bool DirectionalFocus::move(QWidget* current, FocusDirection direction) {
  if (!current) return false;
  if (auto* tile = qobject_cast<FocusableTile*>(current)) tile->settleScroll();
  focus::finishScrolls(current);
  if (FocusTraversalGroup* group = FocusTraversalGroup::of(current)) {
    return group->policy()->inDirection(current, direction);
  }
  // A single function-local base policy serves every widget outside a group; it holds no state.
  static DirectionalFocusPolicy standard;
  return standard.inDirection(current, direction);
}

bool DirectionalFocus::enterFromEdge(QWidget* window, FocusDirection direction) {
  QWidget* best = nullptr;
  QRectF bestRect;
  // Earlier in the direction's order: the leading edge first, the cross edge breaking a tie.
  const auto before = [direction](const QRectF& a, const QRectF& b) {
    switch (direction) {
      case FocusDirection::Down:
        return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
      case FocusDirection::Up:
        // Negating the bottom makes the lowest bottom edge sort first for Up: bottoms 300 and 500
        // give -300 and -500, so the node ending at 500 wins.
        return std::pair(-a.bottom(), a.left()) < std::pair(-b.bottom(), b.left());
      case FocusDirection::Right:
        return std::pair(a.left(), a.top()) < std::pair(b.left(), b.top());
      case FocusDirection::Left:
        return std::pair(-a.right(), a.top()) < std::pair(-b.right(), b.top());
    }
    return false;
  };
  for (QWidget* node : focus::traversalDescendants(window)) {
    if (!focus::isEligible(node) || !focus::isShown(node) || focus::scrolledOutOfRow(node, nullptr))
      continue;
    const QRectF rect = focus::windowRect(node);
    if (rect.isEmpty()) continue;
    if (!best || before(rect, bestRect)) {
      best = node;
      bestRect = rect;
    }
  }
  focus::giveFocus(best);
  return best != nullptr;
}

bool DirectionalFocus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* receiver = static_cast<QWidget*>(watched);
  QWidget* focused = QApplication::focusWidget();
  if (focused) {
    // Only keys that the focused widget left unhandled and that are now passing up its ancestors.
    if (receiver == focused || !receiver->isAncestorOf(focused)) return false;
    if (!receiver->isWindow() && !qobject_cast<QAbstractScrollArea*>(receiver)) return false;
  } else if (!receiver->isWindow()) {
    return false;
  }
  const auto direction = directionOf(*static_cast<QKeyEvent*>(event));
  if (!direction) return false;
  // Nothing shown holds the focus (none, or a widget of a page just hidden): start at the edge.
  if (!focused || !focused->isVisible())
    enterFromEdge(receiver->window(), *direction);
  else
    move(focused, *direction);
  // The key is consumed even when no move happened, so the arrow never reaches the scroll area's
  // or the window's own handling.
  event->accept();
  return true;
}

}  // namespace orvane
