#include "core/utils/clock.h"

#include <QTimer>

namespace orvane {

namespace {

class SystemClock final : public Clock {
 public:
  DateTime now() const override { return DateTime::now(); }
  void callLater(std::chrono::milliseconds delay, QObject* context,
                 std::function<void()> fn) override {
    // Precise: a coarse timer may fire 5 % early, and the rules timed here are time-outs.
    QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(fn));
  }
};

}  // namespace

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

}  // namespace orvane
