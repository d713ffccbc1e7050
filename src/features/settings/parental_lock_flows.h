#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include "features/navigation/parental_gate.h"
#include "state/settings/parental_locks.h"

namespace orvane {

// The flows behind the parental rows of the settings page: the PIN, the two adult switches and
// the lock picker. Every change asks for the PIN first; dialogs and notices go over `page` and
// stop once it is gone (stores already started run to their end).
class ParentalLockFlows {
 public:
  ParentalLockFlows(QWidget* page, ParentalGate& gate, ParentalLockStores stores)
      : page_(page), gate_(gate), stores_(stores) {}

  // Sets a first PIN, or changes it after the current one.
  QCoro::Task<void> setPin();
  // The "lock_adult" switch turned to `enabled`.
  QCoro::Task<void> setAdultLock(bool enabled);
  // The "hide_adult" switch turned to `hide`.
  QCoro::Task<void> setHideAdult(bool hide);
  // The lock picker over the current catalogue's live categories and channels.
  QCoro::Task<void> manageLocks();

 private:
  QPointer<QWidget> page_;
  ParentalGate& gate_;
  ParentalLockStores stores_;
};

}  // namespace orvane
