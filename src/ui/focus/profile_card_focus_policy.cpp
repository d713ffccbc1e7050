/*
 * Moves focus between a profile card and its remove button inside the traversal group that uses
 * this policy. cardAndAction finds that group among the ancestors of the focused widget and picks
 * out the first visible card and remove button by their focus marks. inDirection jumps between the
 * two when both are found, and otherwise hands the move to the standard directional move.
 */
#include "ui/focus/profile_card_focus_policy.h"

#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focus_tree.h"

namespace orvane {

std::pair<QWidget*, QWidget*> ProfileCardFocusPolicy::cardAndAction(QWidget* current) const {
  FocusTraversalGroup* group = nullptr;
  // The walk upward matches a group by its policy pointer, so a group with another policy is
  // passed over and the search goes on to outer ancestors.
  for (QWidget* w = current; w; w = w->parentWidget()) {
    auto* candidate = qobject_cast<FocusTraversalGroup*>(w);
    if (candidate && candidate->policy() == this) {
      group = candidate;
      break;
    }
  }
  if (!group) return {nullptr, nullptr};
  QWidget* card = nullptr;
  QWidget* remove = nullptr;
  // The first visible match of each mark, in findChildren order, wins; if either mark is missing,
  // inDirection falls back to the plain move.
  for (QWidget* w : group->findChildren<QWidget*>()) {
    // A part that is not shown (the add card's remove button) cannot take the focus.
    if (!w->isVisible()) continue;
    const QString mark = focusMark(w);
    if (!card && mark == QLatin1String(kFocusMarkProfileCard)) card = w;
    if (!remove && mark == QLatin1String(kFocusMarkProfileRemove)) remove = w;
  }
  return {card, remove};
}

bool ProfileCardFocusPolicy::inDirection(QWidget* current, FocusDirection direction) {
  if (!current) return false;
  const auto [card, remove] = cardAndAction(current);
  if (card && remove) {
    // For example, Up or Right from the card goes to the button and Left from the button goes
    // back. Down from the card, or Right from the button, goes to the plain move.
    const bool upOrRight = direction == FocusDirection::Up || direction == FocusDirection::Right;
    if (current != remove && upOrRight) {
      focus::giveFocus(remove);
      return true;
    }
    if (current == remove && !upOrRight) {
      focus::giveFocus(card);
      return true;
    }
  }
  return focus::moveInDirection(current, direction);
}

}  // namespace orvane
