#pragma once

#include "ui/focus/vertical_list_focus_policy.h"

namespace orvane {

// Policy of a form: Up and Down step from row to row of the group's controls (controls side by
// side make one row) and land on a row's first control in reading order, so that the buttons
// beside a field (paste, show password) never stand between two fields; other moves are as in a
// page list.
class FormRowsFocusPolicy : public VerticalListFocusPolicy {
 public:
  bool inDirection(QWidget* current, FocusDirection direction) override;
};

}  // namespace orvane
