#pragma once

#include <QList>
#include <QWidget>

#include "ui/focus/directional_focus_policy.h"

namespace orvane {

// Policy of a single page list: Up and Down step through the group's nodes in reading order and
// stop at the ends; other moves are standard, and Right may reach the mini player.
class VerticalListFocusPolicy : public DirectionalFocusPolicy {
 public:
  bool inDirection(QWidget* current, FocusDirection direction) override;

  // The eligible, shown nodes of the current node's scope that belong to its traversal group
  // (the current node included), in reading order.
  QList<QWidget*> groupOrder(QWidget* current) const;
  // The same nodes in traversal order.
  QList<QWidget*> groupMembers(QWidget* current) const;
};

}  // namespace orvane
