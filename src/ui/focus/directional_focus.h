#pragma once

#include <QObject>
#include <QWidget>
#include <optional>

#include "ui/focus/focus_direction.h"

class QKeyEvent;

namespace orvane {

// Turns arrow keys into directional focus moves for the whole application. An arrow key goes to
// the focused widget first and then up through its ancestors as Qt delivers it; when no ancestor
// took it before the window (or a scroll area, which would otherwise scroll), the policy of the
// focused widget's nearest FocusTraversalGroup moves focus and the key is consumed. Widgets
// outside any group get the base policy's move. While nothing shown holds the focus (none yet,
// or a widget of the page a route change just hid), an arrow starts from the window's edge.
class DirectionalFocus : public QObject {
  Q_OBJECT

 public:
  // Installs the application-wide key filter once; FocusTraversalGroup and FocusableTile call it.
  static void ensureInstalled();

  // The direction of an arrow key pressed without modifiers (keypad arrows included).
  static std::optional<FocusDirection> directionOf(const QKeyEvent& event);

  // Asks the policy of `current`'s nearest group for a move; true when focus moved.
  static bool move(QWidget* current, FocusDirection direction);

  // Focuses the first shown node of `window` in the direction (Down: the top-most, Up: the
  // bottom-most, Right: the left-most, Left: the right-most); true when focus moved.
  static bool enterFromEdge(QWidget* window, FocusDirection direction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace orvane
