#pragma once

#include <QDeadlineTimer>
#include <QSignalSpy>

#include <chrono>

#include "run_task.h"

namespace orvane::testkit {

// Waits until the spy holds `count` signals in all, those it caught before the call included
// (QSignalSpy::wait waits for a new one, and by default only 5 s). Attach the spy before the
// action.
inline bool waitForSignals(QSignalSpy& spy, qsizetype count = 1,
                           std::chrono::milliseconds limit = kLongWait) {
  QDeadlineTimer deadline(limit);
  while (spy.count() < count) {
    const qint64 left = deadline.remainingTime();
    if (left <= 0 || !spy.wait(int(left))) return spy.count() >= count;
  }
  return true;
}

}  // namespace orvane::testkit
