/*
 * Brings one open back to its saved point. begin resets the state and bumps the generation. check
 * runs on each engine event and does one of three things: settles at once, starts a detached seek
 * attempt, or gives up after kAttempts misses. A seek attempt seeks, then polls the position, and
 * writes back only while its generation is still the current one. settle marks the point applied,
 * shows the banner when the point was reached and emits settledNow. stop bumps the generation, so
 * an attempt still running drops its result.
 */
#include "player/player_resume.h"

#include <cstdlib>

#include "core/utils/background.h"

namespace orvane {

PlayerResume::PlayerResume(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), bannerTimer_(clock) {
  // When the banner time runs out, only the banner goes; the request and the applied state stay as
  // they are.
  connect(&bannerTimer_, &ClockTimer::timeout, this, [this] {
    bannerVisible_ = false;
    Q_EMIT changed();
  });
}

void PlayerResume::begin(std::optional<qint64> point) {
  // Each attempt captures the generation at its start and compares against it, so a later begin or
  // stop turns older attempts into no-ops.
  ++generation_;
  requested_ = point;
  target_ = point;
  applied_ = false;
  attempts_ = 0;
  seekInFlight_ = false;
}

void PlayerResume::check(MediaEngine* engine) {
  if (!target_) return;
  const qint64 target = *target_;
  // A target of 10 000 ms or below is applied at once, with no banner. For example, 8 000 settles
  // here on the first check.
  if (target <= kCheckAboveMs) {
    // The engine started at the point: nothing to check, no banner.
    applied_ = true;
    target_.reset();
    return;
  }
  if (applied_ || seekInFlight_ || !engine) return;
  const qint64 duration = engine->durationMs();
  const qint64 position = engine->positionMs();
  // With no duration yet and nothing playing, the stream cannot be judged; a later event checks
  // again.
  if (duration <= 0 && !engine->isPlaying()) return;
  // A miss needs both conditions. With target 60 000, position 56 000 is only 4 s off and counts
  // as reached, while 50 000 starts an attempt. A position past the target, such as 70 000, also
  // counts as reached.
  if (std::abs(position - target) >= 5000 && position < target - 3000) {
    if (attempts_ < kAttempts) {
      seekInFlight_ = true;
      ++attempts_;
      runDetached(seekAttempt(QPointer<MediaEngine>(engine), target, generation_));
    } else {
      settle(target, false);
    }
    return;
  }
  settle(target, true);
}

void PlayerResume::settle(qint64 target, bool reached) {
  applied_ = true;
  target_.reset();
  if (reached) showBanner(target);
  Q_EMIT settledNow(reached);
}

QCoro::Task<void> PlayerResume::seekAttempt(QPointer<MediaEngine> engine, qint64 target,
                                            int generation) {
  QPointer<PlayerResume> self(this);
  // An attempt of an earlier open must leave this open's state alone.
  const auto current = [&] { return self && generation_ == generation; };
  bool reached = false;
  try {
    if (engine) {
      QCoro::Task<void> seeking = engine->seek(target);
      co_await std::move(seeking);
    }
    // Up to ten polls, 300 ms apart, give the seek about 3 s to land.
    for (int check = 0; check < 10 && current(); ++check) {
      QCoro::Task<void> waiting = clock_.sleep(std::chrono::milliseconds(300), this);
      co_await std::move(waiting);
      if (!current() || !engine) break;
      const qint64 position = engine->positionMs();
      // This test is looser than check's: within 6 s, or at most 4 s short, counts as reached.
      if (std::abs(position - target) < 6000 || position >= target - 4000) {
        reached = true;
        break;
      }
    }
  } catch (...) {
    // A refused seek is a missed attempt: the next position event starts another.
  }
  // A newer open has already reset seekInFlight_ in begin, so this stale attempt touches nothing.
  if (!current()) co_return;
  seekInFlight_ = false;
  // Missed: the next position or duration event starts the next attempt.
  if (reached && !applied_) settle(target, true);
}

void PlayerResume::showBanner(qint64 point) {
  // Low points get no banner, and a banner already showing is not restarted.
  if (point <= kCheckAboveMs || bannerVisible_) return;
  bannerVisible_ = true;
  Q_EMIT changed();
  bannerTimer_.start(kBannerFor);
}

void PlayerResume::clearRequest() {
  requested_.reset();
  target_.reset();
  applied_ = true;
}

void PlayerResume::restartFromStart(MediaEngine* engine) {
  // The seek to 0 runs detached, and the banner and request are dropped without waiting for it.
  if (engine) runDetached(engine->seek(0));
  bannerVisible_ = false;
  bannerTimer_.stop();
  requested_.reset();
  target_.reset();
  Q_EMIT changed();
}

void PlayerResume::stop() {
  ++generation_;
  bannerTimer_.stop();
}

}  // namespace orvane
