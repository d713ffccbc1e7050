/*
 * Event-loop helpers for tests: spin runs a nested loop for a fixed time, and spinUntil pumps
 * events in 10 ms slices until a condition holds or its limit passes.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

#include "run_task.h"

namespace orvane::testkit {

void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QDeadlineTimer deadline(limit);
  while (!done()) {
    // Checks once more after expiry, so a condition met in the last slice still counts as success.
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace orvane::testkit
