#pragma once

#include <QWidget>
#include <utility>

#include "ui/focus/directional_focus_policy.h"

namespace orvane {

// Policy of the traversal group holding one profile card and its remove button: Up or Right from
// the card reaches the button, Down or Left from the button returns to the card; everything else
// is the standard move.
class ProfileCardFocusPolicy : public DirectionalFocusPolicy {
 public:
  bool inDirection(QWidget* current, FocusDirection direction) override;

 private:
  // The nodes marked as card and as remove button inside the group this policy serves.
  std::pair<QWidget*, QWidget*> cardAndAction(QWidget* current) const;
};

}  // namespace orvane
