#pragma once

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <optional>

#include "core/utils/clock.h"
#include "engine/media_engine.h"

namespace orvane {

// Bringing an on-demand item back to where the viewer left it: the point an open asks for, the
// check after each engine event whether the stream is there, up to five seek attempts, and the
// banner that says so. Each open begins it anew; a seek attempt of an earlier open changes
// nothing of a later one. All on the UI thread, timers on the injected clock.
class PlayerResume : public QObject {
  Q_OBJECT
 public:
  // A point at or below this needs no check: the engine starts there.
  static constexpr qint64 kCheckAboveMs = 10'000;
  // Only points above this are asked of the engine.
  static constexpr qint64 kFromMs = 3'000;
  static constexpr int kAttempts = 5;
  static constexpr std::chrono::milliseconds kBannerFor{6000};

  explicit PlayerResume(Clock& clock, QObject* parent = nullptr);

  // The point chosen when the player started, taken by the next open.
  void setPending(std::optional<qint64> point) { pending_ = point; }
  std::optional<qint64> takePending() { return std::exchange(pending_, std::nullopt); }

  // A new open asks for `point` (none for a live item or a point at or below kFromMs).
  void begin(std::optional<qint64> point);
  // One step: reached, missed (another seek attempt), or given up.
  void check(MediaEngine* engine);

  std::optional<qint64> requested() const { return requested_; }
  bool applied() const { return applied_; }
  bool bannerVisible() const { return bannerVisible_; }
  // The first picture counts once the requested point is reached or given up.
  bool settled() const { return !requested_ || applied_; }
  // While the point is still to be reached, progress saves would record the early position.
  bool blocksSaving() const { return target_ || (requested_ && !applied_) || seekInFlight_; }

  // A seek of the viewer's: the request no longer applies.
  void clearRequest();
  // The banner's action: back to the start, banner and request gone.
  void restartFromStart(MediaEngine* engine);
  void stop();

 Q_SIGNALS:
  // The point was reached (`reached`) or given up.
  void settledNow(bool reached);
  void changed();

 private:
  QCoro::Task<void> seekAttempt(QPointer<MediaEngine> engine, qint64 target, int generation);
  void settle(qint64 target, bool reached);
  void showBanner(qint64 point);

  Clock& clock_;
  ClockTimer bannerTimer_;
  int generation_ = 0;
  std::optional<qint64> pending_;
  std::optional<qint64> requested_;
  std::optional<qint64> target_;
  bool applied_ = false;
  bool seekInFlight_ = false;
  int attempts_ = 0;
  bool bannerVisible_ = false;
};

}  // namespace orvane
