#pragma once

#include <QObject>

#include <optional>

#include "core/utils/clock.h"
#include "core/utils/date_time.h"

namespace orvane {

// The player screen's sleep timer: armed for some minutes, it says when they are up. Runs on the
// injected clock; stops with its owner.
class PlayerSleepTimer : public QObject {
  Q_OBJECT
 public:
  explicit PlayerSleepTimer(Clock& clock, QObject* parent = nullptr);

  // Arms for `minutes` from now; 0 or less disarms.
  void arm(int minutes);
  void stop();
  // The time it goes off; none while disarmed.
  std::optional<DateTime> deadline() const { return deadline_; }
  // After it went off: disarmed, as the viewer sees it.
  void clear();

 Q_SIGNALS:
  void changed();
  void elapsed();

 private:
  Clock& clock_;
  ClockTimer timer_;
  std::optional<DateTime> deadline_;
};

}  // namespace orvane
