/*
 * Moves focus between a card and its corner button inside the traversal group that runs this
 * policy. groupOf climbs from the focused widget to the group whose policy is this very object,
 * cardAndButton finds the shown widgets carrying the two marks, and towardButton turns the corner
 * into the two arrows that lead to the button. Any other move goes to the policy of the next group
 * out, or to the standard move when there is none.
 */
#include "ui/focus/corner_button_focus_policy.h"

#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focus_tree.h"

namespace orvane {

CornerButtonFocusPolicy::CornerButtonFocusPolicy(QString cardMark, QString buttonMark,
                                                 Qt::Corner corner)
    : cardMark_(std::move(cardMark)), buttonMark_(std::move(buttonMark)), corner_(corner) {}

QWidget* CornerButtonFocusPolicy::groupOf(QWidget* current) const {
  for (QWidget* w = current; w; w = w->parentWidget()) {
    auto* group = qobject_cast<FocusTraversalGroup*>(w);
    // Matching on the policy and not only the type skips nested groups that run other policies.
    if (group && group->policy() == this) return group;
    if (w->isWindow()) break;
  }
  return nullptr;
}

std::pair<QWidget*, QWidget*> CornerButtonFocusPolicy::cardAndButton(QWidget* group) const {
  QWidget* card = nullptr;
  QWidget* button = nullptr;
  if (!group) return {card, button};
  for (QWidget* w : group->findChildren<QWidget*>()) {
    // A part that is not shown (the add card's remove button) cannot take the focus.
    if (!w->isVisible()) continue;
    const QString mark = focusMark(w);
    // When several shown widgets carry a mark, the first in findChildren order is taken.
    if (!card && mark == cardMark_) card = w;
    if (!button && mark == buttonMark_) button = w;
  }
  return {card, button};
}

bool CornerButtonFocusPolicy::towardButton(FocusDirection direction) const {
  // Example: TopRightCorner gives top true and left false, so Up and Right lead to the button, and
  // Down and Left lead back to the card.
  const bool top = corner_ == Qt::TopLeftCorner || corner_ == Qt::TopRightCorner;
  const bool left = corner_ == Qt::TopLeftCorner || corner_ == Qt::BottomLeftCorner;
  switch (direction) {
    case FocusDirection::Up:
      return top;
    case FocusDirection::Down:
      return !top;
    case FocusDirection::Left:
      return left;
    case FocusDirection::Right:
      return !left;
  }
  return false;
}

bool CornerButtonFocusPolicy::inDirection(QWidget* current, FocusDirection direction) {
  if (!current) return false;
  QWidget* group = groupOf(current);
  const auto [card, button] = cardAndButton(group);
  if (card && button) {
    const bool toButton = towardButton(direction);
    if (current != button && toButton) {
      focus::giveFocus(button);
      return true;
    }
    if (current == button && !toButton) {
      focus::giveFocus(card);
      return true;
    }
  }
  // Out of the card: the page around it decides (a shell's escapes, the mini player).
  if (FocusTraversalGroup* outer =
          group ? FocusTraversalGroup::of(group->parentWidget()) : nullptr)
    return outer->policy()->inDirection(current, direction);
  return focus::moveInDirection(current, direction);
}

}  // namespace orvane
