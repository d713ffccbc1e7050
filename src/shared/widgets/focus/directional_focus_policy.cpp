/*
 * The default policy: moves focus with the focus tree's directional search and returns its result.
 */
#include "shared/widgets/focus/directional_focus_policy.h"

#include "shared/widgets/focus/focus_tree.h"

namespace orvane {

bool DirectionalFocusPolicy::inDirection(QWidget* current, FocusDirection direction) {
  return focus::moveInDirection(current, direction);
}

}  // namespace orvane
