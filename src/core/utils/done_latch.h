#pragma once

#include <QObject>

#include <QCoroSignal>
#include <QCoroTask>

namespace orvane {

// Work that several asynchronous steps may ask for at once: the first runs it and calls
// finish(); the others wait() until it has. Once finished it stays finished, and done() fires
// that one time. Waiters keep the latch alive (a shared_ptr copy) while they wait.
class DoneLatch : public QObject {
  Q_OBJECT
 public:
  void finish() {
    if (finished_) return;
    finished_ = true;
    Q_EMIT done();
  }
  QCoro::Task<void> wait() {
    if (!finished_) co_await qCoro(this, &DoneLatch::done);
  }

 Q_SIGNALS:
  void done();

 private:
  bool finished_ = false;
};

}  // namespace orvane
