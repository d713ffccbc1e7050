#pragma once

#include "ui/focus/corner_button_focus_policy.h"
#include "ui/focus/focus_marks.h"

namespace orvane {

// Policy of the traversal group holding one profile card and its remove button at the top right:
// Up or Right from the card reaches the button, Down or Left from the button returns to the card.
class ProfileCardFocusPolicy : public CornerButtonFocusPolicy {
 public:
  ProfileCardFocusPolicy()
      : CornerButtonFocusPolicy(QLatin1String(kFocusMarkProfileCard),
                                QLatin1String(kFocusMarkProfileRemove), Qt::TopRightCorner) {}
};

}  // namespace orvane
