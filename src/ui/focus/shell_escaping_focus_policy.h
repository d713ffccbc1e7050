#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "ui/focus/directional_focus_policy.h"
#include "ui/focus/focus_tree.h"

namespace orvane {

// Policy of shells, rails, panes and grids: the standard move first; then the nearest node in the
// direction within each enclosing scope outward (the root scope left out); then, for Right, the
// mini player's first control.
class ShellEscapingFocusPolicy : public DirectionalFocusPolicy {
 public:
  bool inDirection(QWidget* current, FocusDirection direction) override;

  // The best candidate for a move from `current`, or nullptr. Candidates count when they are
  // eligible, shown, not `current`, have an area and their centre lies more than 8 px beyond the
  // current edge; the lowest score wins and ties keep the earlier candidate.
  static QWidget* nearestInDirection(QWidget* current, FocusDirection direction,
                                     const QList<QWidget*>& candidates);
  // The same over candidates where a node holding stops stands for each shown stop, measured
  // from the current stop of `current`; std::nullopt when none qualifies.
  static std::optional<focus::FocusCandidate> nearestCandidate(
      QWidget* current, FocusDirection direction, const QList<QWidget*>& candidates);
};

}  // namespace orvane
