#include "ui/focus/form_rows_focus_policy.h"

#include "ui/focus/focus_tree.h"

namespace orvane {

bool FormRowsFocusPolicy::inDirection(QWidget* current, FocusDirection direction) {
  if (!current || (direction != FocusDirection::Up && direction != FocusDirection::Down))
    return VerticalListFocusPolicy::inDirection(current, direction);
  const QList<QList<QWidget*>> rows = focus::readingRows(groupMembers(current));
  for (qsizetype at = 0; at < rows.size(); ++at) {
    if (!rows[at].contains(current)) continue;
    const qsizetype target = at + (direction == FocusDirection::Down ? 1 : -1);
    if (target < 0 || target >= rows.size()) return false;
    focus::giveFocus(rows[target].first());
    return true;
  }
  return VerticalListFocusPolicy::inDirection(current, direction);
}

}  // namespace orvane
