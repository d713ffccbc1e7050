/*
 * Arms a clock timer for the given minutes and keeps its deadline for display, with timeout
 * forwarded as elapsed. stop halts the timer but keeps the deadline until clear.
 */
#include "player/player_sleep_timer.h"

namespace orvane {

PlayerSleepTimer::PlayerSleepTimer(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), timer_(clock) {
  connect(&timer_, &ClockTimer::timeout, this, &PlayerSleepTimer::elapsed);
}

void PlayerSleepTimer::arm(int minutes) {
  timer_.stop();
  if (minutes <= 0) {
    clear();
    return;
  }
  deadline_ = clock_.now().addSeconds(qint64(minutes) * 60);
  Q_EMIT changed();
  timer_.start(std::chrono::minutes(minutes));
}

void PlayerSleepTimer::stop() { timer_.stop(); }

void PlayerSleepTimer::clear() {
  deadline_.reset();
  Q_EMIT changed();
}

}  // namespace orvane
