#pragma once

#include <QWidget>

#include "ui/focus/focus_direction.h"

namespace orvane {

// Decides where an arrow key moves focus inside a traversal group. This base is the standard
// move (focus::moveInDirection), then for Right the mini player's first control; the app's
// policies refine it. Tab and Shift+Tab follow Qt's tab
// chain for every policy.
class DirectionalFocusPolicy {
 public:
  DirectionalFocusPolicy() = default;
  virtual ~DirectionalFocusPolicy() = default;
  DirectionalFocusPolicy(const DirectionalFocusPolicy&) = delete;
  DirectionalFocusPolicy& operator=(const DirectionalFocusPolicy&) = delete;

  // Moves focus from `current`; true when focus moved, false when it stays.
  virtual bool inDirection(QWidget* current, FocusDirection direction);
};

}  // namespace orvane
