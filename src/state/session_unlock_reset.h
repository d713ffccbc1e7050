#pragma once

#include <QPointer>

#include "state/flag_provider.h"

namespace orvane {

// Puts the session unlock back to false when it goes out of scope, on every way out of a flow
// that asked for the PIN (content reached, closed, cancelled, failed, screen gone), so locked
// content never stays open afterwards.
class SessionUnlockReset {
 public:
  explicit SessionUnlockReset(FlagProvider& unlocked) : unlocked_(&unlocked) {}
  ~SessionUnlockReset() {
    if (unlocked_) unlocked_->set(false);
  }
  SessionUnlockReset(const SessionUnlockReset&) = delete;
  SessionUnlockReset& operator=(const SessionUnlockReset&) = delete;

 private:
  // The flow may end after the app's state is gone.
  QPointer<FlagProvider> unlocked_;
};

}  // namespace orvane
