/*
 * Passes a directional focus move from `current` to focus::moveInDirection and returns its result
 * unchanged.
 */
#include "core/utils/directional_focus_policy.h"

#include "core/utils/focus_tree.h"

namespace orvane {

bool DirectionalFocusPolicy::inDirection(QWidget* current, FocusDirection direction) {
  return focus::moveInDirection(current, direction);
}

}  // namespace orvane
