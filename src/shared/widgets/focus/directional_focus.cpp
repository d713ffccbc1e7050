/*
 * Turns arrow keys that no widget handled into focus moves, through one event filter installed on
 * the application.
 */
#include "shared/widgets/focus/directional_focus.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>

#include "shared/widgets/focus/directional_focus_policy.h"
#include "shared/widgets/focus/focus_traversal_group.h"
#include "shared/widgets/focus/focus_tree.h"

namespace orvane {

void DirectionalFocus::ensureInstalled() {
  // Held as a QPointer, so a destroyed filter reads as null and can be installed again; it is
  // parented to qApp.
  static QPointer<DirectionalFocus> installed;
  if (installed || !qApp) return;
  installed = new DirectionalFocus(qApp);
  qApp->installEventFilter(installed);
}

std::optional<FocusDirection> DirectionalFocus::directionOf(const QKeyEvent& event) {
  // Any modifier other than the keypad one yields nothing, so Shift+Up stays with the widget while
  // keypad arrows still move focus.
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
  // A FocusTraversalGroup around the widget decides the move through its policy; otherwise the
  // focus tree's search is used.
  if (FocusTraversalGroup* group = FocusTraversalGroup::of(current)) {
    return group->policy()->inDirection(current, direction);
  }
  return focus::moveInDirection(current, direction);
}

bool DirectionalFocus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* receiver = static_cast<QWidget*>(watched);
  QWidget* focused = QApplication::focusWidget();
  // Only keys that the focused widget left unhandled and that are now passing up its ancestors.
  if (!focused || receiver == focused || !receiver->isAncestorOf(focused)) return false;
  // Acts only at the first window or scroll area the key reaches, so the scroll area does not get
  // the arrows.
  if (!receiver->isWindow() && !qobject_cast<QAbstractScrollArea*>(receiver)) return false;
  const auto direction = directionOf(*static_cast<QKeyEvent*>(event));
  if (!direction) return false;
  // The key is consumed even when no move happens, so it travels no further up.
  move(focused, *direction);
  event->accept();
  return true;
}

}  // namespace orvane
