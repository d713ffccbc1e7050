#pragma once

#include <QObject>

#include <QCoroSignal>
#include <QCoroTask>

namespace orvane {

// Lets asynchronous steps on one thread run one at a time, in the order they asked.
class AsyncMutex : public QObject {
  Q_OBJECT
 public:
  QCoro::Task<void> lock() {
    // Waiters resume in the order they connected, so the first to ask takes it next.
    while (locked_) co_await qCoro(this, &AsyncMutex::unlocked);
    locked_ = true;
  }
  void unlock() {
    locked_ = false;
    Q_EMIT unlocked();
  }
  bool isLocked() const { return locked_; }

 Q_SIGNALS:
  void unlocked();

 private:
  bool locked_ = false;
};

}  // namespace orvane
