/*
 * Up and Down step by index through the reading-order list of nodes that share the current node's
 * scope and group policy. Any other direction, or a current node not in that list, falls back to
 * the standard directional move and then to the mini player.
 */
#include "ui/focus/vertical_list_focus_policy.h"

#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focus_tree.h"

namespace orvane {
namespace {

const DirectionalFocusPolicy* groupPolicy(const QWidget* node) {
  const FocusTraversalGroup* group = FocusTraversalGroup::of(node);
  return group ? group->policy() : nullptr;
}

}  // namespace

QList<QWidget*> VerticalListFocusPolicy::groupOrder(QWidget* current) const {
  return focus::readingOrder(groupMembers(current));
}

QList<QWidget*> VerticalListFocusPolicy::groupMembers(QWidget* current) const {
  QWidget* scope = current ? focus::nearestScope(current) : nullptr;
  if (!scope) return {};
  const FocusTraversalGroup* group = FocusTraversalGroup::of(current);
  QList<QWidget*> members;
  for (QWidget* node : focus::traversalDescendants(scope)) {
    if (!focus::isEligible(node) || !focus::isShown(node)) continue;
    // Groups are matched by their policy pointer, so nodes of another group that holds the same
    // policy object are taken too. With no group, every eligible, shown node of the scope is
    // taken.
    if (group && groupPolicy(node) != group->policy()) continue;
    members.append(node);
  }
  return members;
}

bool VerticalListFocusPolicy::inDirection(QWidget* current, FocusDirection direction) {
  if (!current) return false;
  if (direction == FocusDirection::Up || direction == FocusDirection::Down) {
    const QList<QWidget*> order = groupOrder(current);
    if (const qsizetype at = order.indexOf(current); at >= 0) {
      const qsizetype target = at + (direction == FocusDirection::Down ? 1 : -1);
      // The move is refused rather than wrapped: Up from index 0 gives -1, and Down from the last
      // index gives size().
      if (target < 0 || target >= order.size()) return false;
      focus::giveFocus(order[target]);
      return true;
    }
  }
  if (focus::moveInDirection(current, direction)) return true;
  return moveRightIntoMiniPlayer(current, direction);
}

}  // namespace orvane
