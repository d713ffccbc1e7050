/*
 * Keeps channel programme titles with their end times and one timer aimed at the earliest end;
 * when it fires, each ended entry is dropped and the timer re-aimed.
 */
#include "state/on_air_titles.h"

#include <algorithm>
#include <chrono>

#include "core/utils/clock.h"

namespace orvane {

OnAirTitles::OnAirTitles(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), timer_(new ClockTimer(clock, this)) {
  connect(timer_, &ClockTimer::timeout, this, &OnAirTitles::expire);
}

void OnAirTitles::put(const QString& channelId, const QString& title, const DateTime& end) {
  // A programme ending now or earlier is ignored, as isBefore fails on equal times.
  if (!clock_.now().isBefore(end)) return;
  titles_.insert(channelId, title);
  ends_.insert(channelId, end);
  schedule();
}

std::optional<QString> OnAirTitles::titleOf(const QString& channelId) const {
  const auto it = titles_.constFind(channelId);
  if (it == titles_.cend()) return std::nullopt;
  return *it;
}

void OnAirTitles::clear() {
  titles_.clear();
  ends_.clear();
  timer_->stop();
}

void OnAirTitles::schedule() {
  if (ends_.isEmpty()) {
    timer_->stop();
    return;
  }
  const DateTime first =
      *std::min_element(ends_.cbegin(), ends_.cend(),
                        [](const DateTime& a, const DateTime& b) { return a.isBefore(b); });
  // For 1500 µs left the wait is (1500 + 999) / 1000 = 2 ms; an end already past gets the 1 ms
  // floor.
  const qint64 micros = clock_.now().microsecondsTo(first);
  // Rounded up, so that the programme has ended when the timer fires.
  timer_->start(std::chrono::milliseconds(std::max<qint64>(1, (micros + 999) / 1000)));
}

void OnAirTitles::expire() {
  const DateTime now = clock_.now();
  QStringList gone;
  for (auto it = ends_.begin(); it != ends_.end();) {
    // Still running: kept; erase returns the next entry, so removal does not skip one.
    if (now.isBefore(it.value())) {
      ++it;
      continue;
    }
    gone.append(it.key());
    titles_.remove(it.key());
    it = ends_.erase(it);
  }
  schedule();
  if (!gone.isEmpty()) Q_EMIT expired(gone);
}

}  // namespace orvane
