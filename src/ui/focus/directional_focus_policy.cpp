/*
 * The base policy tries the standard spatial move and, only when that fails, the jump into the
 * mini player.
 */
#include "ui/focus/directional_focus_policy.h"

#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_tree.h"

namespace orvane {

bool DirectionalFocusPolicy::inDirection(QWidget* current, FocusDirection direction) {
  return focus::moveInDirection(current, direction) || moveRightIntoMiniPlayer(current, direction);
}

}  // namespace orvane
