/*
 * Turns the player's keys, taps and drags into channel changes, seeks and level changes on the
 * player core and the playback controller, with the surrounding screen updated through the host's
 * optional callbacks. Zap presses that come close together are summed and committed by one timer,
 * and typed digits build a channel number that another timer commits after a pause. Seek presses
 * build a series counted from a fixed anchor position, with a hint the host shows and hides on
 * timers, while a held seek repeats on its own timer. Whenever the core begins opening an item,
 * every seek series and hint is dropped.
 */
#include "player/player_input_controller.h"

#include <algorithm>
#include <cmath>

#include "core/utils/background.h"
#include "engine/media_engine.h"
#include "player/playback_controller.h"
#include "player/player_core.h"

namespace orvane {

namespace {

using std::chrono::milliseconds;

// Double-tap zones as shares of the overlay's width: taps left of the first seek back, right of
// the second seek forward, and between them toggle play.
constexpr double kLeftZone = 0.35;
constexpr double kRightZone = 0.65;
// Swipe thresholds in the same units as the drag deltas and velocity passed in; either one passing
// is enough.
constexpr double kSwipeDistance = 30;
constexpr double kSwipeVelocity = 120;
// Dragging this share of the overlay's height moves a level through its whole range.
constexpr double kDragRange = 0.7;
// Volume is on a 0 to 100 scale, so each volume key moves it by this many points.
constexpr double kVolumeStep = 5;

// Host callbacks may be left empty; this calls one only when it is set, so every host hook stays
// optional.
template <typename F, typename... A>
void call(const F& fn, A&&... args) {
  if (fn) fn(std::forward<A>(args)...);
}

}  // namespace

PlayerInputController::PlayerInputController(PlayerCore& core, PlaybackController& playback,
                                             Clock& clock, Host host, QObject* parent)
    : QObject(parent),
      core_(core),
      playback_(playback),
      clock_(clock),
      host_(std::move(host)),
      zapCommitTimer_(clock),
      digitTimer_(clock),
      seekResetTimer_(clock),
      seekHintTimer_(clock),
      holdSeekTimer_(clock) {
  // The sum is taken and reset before anything else, so a commit that finds the player unmounted
  // leaves nothing behind. For example, three presses forward and one back inside the window
  // become a single changeChannel(+2). The zap time is stored so the next quick press collects
  // again.
  connect(&zapCommitTimer_, &ClockTimer::timeout, this, [this] {
    const int sum = pendingZap_;
    pendingZap_ = 0;
    if (sum == 0 || !mounted()) return;
    lastZapAt_ = clock_.steadyNow();
    runDetached(core_.changeChannel(sum));
  });
  // Typed numbers start at 1 and are clamped to the list: typing 7 with five entries opens index
  // 4, the last.
  connect(&digitTimer_, &ClockTimer::timeout, this, [this] {
    if (!mounted()) return;
    const int number = digitEntry_;
    digitEntry_ = 0;
    if (number <= 0) return;
    const int size = int(core_.zapList().size());
    if (size <= 1) return;
    runDetached(core_.changeChannelTo(std::clamp(number - 1, 0, size - 1)));
  });
  connect(&core_, &PlayerCore::openBegan, this, &PlayerInputController::forgetSeek);
  // Once a series has gone quiet this long, the next seek press anchors at the current position
  // again.
  connect(&seekResetTimer_, &ClockTimer::timeout, this, [this] {
    seekDirection_ = 0;
    seekAccumSeconds_ = 0;
    seekAnchor_.reset();
  });
  // The hint hides on its own timer; only single seeks and ended holds (hintEndsSeries_) also
  // clear the direction and sum.
  connect(&seekHintTimer_, &ClockTimer::timeout, this, [this] {
    if (!mounted()) return;
    // The accumulating series keeps its direction and sum until its own end.
    if (hintEndsSeries_) {
      seekAccumSeconds_ = 0;
      seekDirection_ = 0;
    }
    call(host_.setSeekHint, std::nullopt, seekDirection_);
  });
  // The timer is started again after each step for as long as the hold lasts, giving one step per
  // kHoldStep.
  connect(&holdSeekTimer_, &ClockTimer::timeout, this, [this] {
    bumpHoldSeek();
    if (holdSeeking_) holdSeekTimer_.start(kHoldStep);
  });
}

PlayerInputController::~PlayerInputController() = default;

bool PlayerInputController::mounted() const { return core_.mounted(); }

bool PlayerInputController::canZap() const { return core_.zapList().size() > 1; }

// ---------------------------------------------------------------- keys

bool PlayerInputController::handleKey(PlayerKey key, int digit) {
  // A held seek whose button release was lost ends with the next key.
  if (holdSeeking_) stopHoldSeek();
  // On a live stream left and right change channel; on anything else they seek.
  const bool live = core_.isLive();
  switch (key) {
    case PlayerKey::digit:
      onDigit(digit);
      return true;
    case PlayerKey::left:
      live ? queueZap(-1) : accumSeek(-1);
      return true;
    case PlayerKey::right:
      live ? queueZap(+1) : accumSeek(+1);
      return true;
    case PlayerKey::volumeUp:
      nudgeVolume(kVolumeStep);
      return true;
    case PlayerKey::volumeDown:
      nudgeVolume(-kVolumeStep);
      return true;
    case PlayerKey::mute:
      toggleMute();
      return true;
    case PlayerKey::up:
    case PlayerKey::down:
      // Off a list, a film's up and down keys belong to the app around the player.
      if (!live && !canZap()) return false;
      queueZap(key == PlayerKey::up ? +1 : -1);
      return true;
    case PlayerKey::playPause:
      // Play/pause also toggles the controls, so the state change is visible.
      togglePlay();
      call(host_.toggleControls);
      return true;
    case PlayerKey::back:
      call(host_.exitFullscreen);
      return true;
    case PlayerKey::other:
      return false;
  }
  return false;
}

void PlayerInputController::togglePlay() { runDetached(playback_.togglePlay()); }

// ---------------------------------------------------------------- channel number and zapping

void PlayerInputController::onDigit(int digit) {
  // Digits only mean something on a live stream with more than one entry to move between.
  if (!core_.isLive() || !canZap()) return;
  // Each digit shifts the entry left one place: 12 followed by 3 gives 123, capped at
  // kMaxChannelNumber. The commit timer starts again with each digit.
  digitEntry_ = std::clamp(digitEntry_ * 10 + digit, 0, kMaxChannelNumber);
  call(host_.setZapText, core_.l10n().digits(QString::number(digitEntry_)));
  digitTimer_.start(kDigitCommit);
}

void PlayerInputController::queueZap(int step) {
  if (!canZap()) return;
  const std::chrono::microseconds now = clock_.steadyNow();
  // A first press after a quiet spell zaps at once; presses within kZapWindow of the last zap, or
  // while a sum is pending, are added up, previewed, and committed once kZapCommit passes without
  // another press.
  if ((lastZapAt_ && now - *lastZapAt_ < kZapWindow) || pendingZap_ != 0) {
    pendingZap_ += step;
    previewZapTarget();
    zapCommitTimer_.start(kZapCommit);
    return;
  }
  lastZapAt_ = now;
  runDetached(core_.changeChannel(step));
}

void PlayerInputController::previewZapTarget() {
  const QList<MediaItem> list = core_.zapList();
  const int size = int(list.size());
  if (size <= 1) return;
  // Counted from where the current item stands in this list: the list may have changed since
  // the player last moved (a stream marked dead and hidden).
  const int target = ((core_.currentIndexIn(list) + pendingZap_) % size + size) % size;
  // The target wraps both ways: from index 2 with a pending -3 in five entries, ((-1 % 5) + 5) % 5
  // gives 4. It is only previewed here; the commit timer does the move.
  if (mounted()) call(host_.previewZap, target, size, list.at(target).name);
}

// ---------------------------------------------------------------- seeking

qint64 PlayerInputController::clampSeek(qint64 target) const {
  const MediaEngine* engine = core_.player();
  const qint64 duration = engine ? engine->durationMs() : 0;
  // A duration below 1 ms counts as unknown, and then kNoDurationBoundMs is the upper bound;
  // targets before the start are clamped to 0.
  const qint64 upper = duration < 1 ? kNoDurationBoundMs : duration;
  return std::clamp<qint64>(target, 0, upper);
}

void PlayerInputController::seekTo(qint64 target) {
  if (MediaEngine* engine = core_.player()) runDetached(engine->seek(clampSeek(target)));
}

QString PlayerInputController::seekHintText(int direction, int seconds) const {
  const L10n l10n = core_.l10n();
  const QString span = l10n.t(QStringLiteral("player_seek_seconds"))
                           .replace(QLatin1String("{n}"), l10n.number(seconds));
  // Any direction below 1 shows a minus sign; the number comes from the localisation and the whole
  // text goes through directed().
  return l10n.directed((direction < 1 ? QStringLiteral("-") : QStringLiteral("+")) + span);
}

// A seek series belongs to the item it was made on: another item starts without its hint, and
// its next seek counts from its own position.
void PlayerInputController::forgetSeek() {
  seekHintTimer_.stop();
  seekResetTimer_.stop();
  holdSeekTimer_.stop();
  holdSeeking_ = false;
  hintEndsSeries_ = false;
  seekDirection_ = 0;
  seekAccumSeconds_ = 0;
  seekAnchor_.reset();
  if (mounted()) call(host_.setSeekHint, std::nullopt, 0);
}

void PlayerInputController::accumSeek(int direction) {
  if (core_.isLive()) return;
  const MediaEngine* engine = core_.player();
  const qint64 position = engine ? engine->positionMs() : 0;
  // A new series starts when the direction flips, there is no anchor, or a hold is running. Within
  // a series each target is the anchor plus the growing sum, not the live position: from an anchor
  // at 60 s, three presses forward with a step of s seconds land at 60 + 3s.
  if (seekDirection_ != direction || !seekAnchor_ || holdSeeking_) {
    seekDirection_ = direction;
    seekAccumSeconds_ = kSeekStepSeconds;
    seekAnchor_ = position;
  } else {
    seekAccumSeconds_ += kSeekStepSeconds;
  }
  seekTo(*seekAnchor_ + qint64(direction) * seekAccumSeconds_ * 1000);
  call(host_.setSeekHint, seekHintText(direction, seekAccumSeconds_), seekDirection_);
  call(host_.showControls);
  call(host_.armHide);
  hintEndsSeries_ = false;
  // The hint hides after 900 ms without ending the series (hintEndsSeries_ is false), so presses
  // up to kSeekSeries later keep adding to the same sum.
  seekHintTimer_.start(milliseconds(900));
  seekResetTimer_.start(kSeekSeries);
}

void PlayerInputController::seekOnce(int direction) {
  if (core_.isLive()) return;
  core_.clearResumeRequest();
  // Passing true stops a running hold without the hold's hint timer, since a single seek starts
  // its own below. The hold's anchor is dropped, so a following accumulating press anchors afresh.
  stopHoldSeek(true);
  const MediaEngine* engine = core_.player();
  const qint64 position = engine ? engine->positionMs() : 0;
  seekTo(position + qint64(direction) * kSeekStepSeconds * 1000);
  seekDirection_ = direction;
  seekAccumSeconds_ = kSeekStepSeconds;
  call(host_.setSeekHint, seekHintText(direction, kSeekStepSeconds), direction);
  call(host_.showControls);
  // When this hint hides after 700 ms, the direction and sum are cleared with it.
  hintEndsSeries_ = true;
  seekHintTimer_.start(milliseconds(700));
  call(host_.armHide);
}

void PlayerInputController::startHoldSeek(int direction) {
  if (core_.isLive()) return;
  core_.clearResumeRequest();
  holdSeekTimer_.stop();
  seekHintTimer_.stop();
  seekResetTimer_.stop();
  seekDirection_ = direction;
  // The sum starts at zero so the first bump below moves exactly one step from the anchor.
  seekAccumSeconds_ = 0;
  const MediaEngine* engine = core_.player();
  seekAnchor_ = engine ? engine->positionMs() : 0;
  holdSeeking_ = true;
  bumpHoldSeek();
  holdSeekTimer_.start(kHoldStep);
}

void PlayerInputController::bumpHoldSeek() {
  // An unmounted player ends the hold and keeps the timer from starting again.
  if (!mounted()) {
    holdSeekTimer_.stop();
    holdSeeking_ = false;
    return;
  }
  if (!holdSeeking_ || !seekAnchor_ || seekDirection_ == 0) return;
  seekAccumSeconds_ += kSeekStepSeconds;
  seekTo(*seekAnchor_ + qint64(seekDirection_) * seekAccumSeconds_ * 1000);
  if (mounted()) {
    call(host_.setSeekHint, seekHintText(seekDirection_, seekAccumSeconds_), seekDirection_);
    call(host_.showControls);
  }
  // Controls are held up for the whole hold, unlike single presses, which arm their hiding.
  call(host_.holdControls);
}

void PlayerInputController::stopHoldSeek(bool resetHintSoon) {
  // The timer being active also counts as holding. Only a hold that really ran, and was not
  // stopped by a single seek, gets the hint's hiding timer, which then ends the series.
  const bool wasHolding = holdSeeking_ || holdSeekTimer_.isActive();
  holdSeekTimer_.stop();
  holdSeeking_ = false;
  seekAnchor_.reset();
  if (!wasHolding || resetHintSoon) return;
  hintEndsSeries_ = true;
  seekHintTimer_.start(milliseconds(800));
  call(host_.armHide);
}

// ---------------------------------------------------------------- volume and brightness

void PlayerInputController::setVolume(double volume) {
  core_.setVolume(volume);
  // The host's level flash takes a 0 to 1 share, so volume is divided by 100.
  call(host_.flashLevel, QStringLiteral("volume"), core_.volume() / 100);
  call(host_.armHide);
}

void PlayerInputController::nudgeVolume(double step) {
  // While muted the nudge counts from silence: muted at 40, volume up gives 5, and the core
  // unmutes for any level above 0.
  setVolume((core_.muted() ? 0 : core_.volume()) + step);
}

void PlayerInputController::toggleMute() {
  core_.toggleMute();
  call(host_.armHide);
}

void PlayerInputController::initBrightness() {
  // No level set yet is the system's own: a player never opens darkened.
  brightness_ = std::clamp(playback_.appBrightness().value_or(1.0), 0.05, 1.0);
  call(host_.brightnessChanged, brightness_);
}

void PlayerInputController::setBrightness(double brightness) {
  brightness_ = std::clamp(brightness, 0.05, 1.0);
  call(host_.brightnessChanged, brightness_);
  call(host_.flashLevel, QStringLiteral("brightness"), brightness_);
  call(host_.armHide);
  playback_.setAppBrightness(brightness_);
}

// ---------------------------------------------------------------- gestures

void PlayerInputController::tap() { call(host_.toggleControls); }

void PlayerInputController::doubleTap(double x, double width) {
  if (core_.isLive()) return;
  // With a width of 1000, taps below x 350 seek back, above 650 seek forward, and the middle
  // toggles play.
  if (x < kLeftZone * width) {
    accumSeek(-1);
  } else if (x > kRightZone * width) {
    accumSeek(+1);
  } else {
    togglePlay();
  }
}

void PlayerInputController::horizontalDragStart() {
  horizontalDragDx_ = 0;
  horizontalDragActive_ = true;
}

void PlayerInputController::horizontalDragUpdate(double dx) { horizontalDragDx_ += dx; }

void PlayerInputController::horizontalDragEnd(double velocity) {
  horizontalDragActive_ = false;
  // A gesture that was taken as a vertical drag never zaps, and nothing happens without a second
  // entry to move to.
  if (verticalDragSide_ || !canZap()) return;
  // A non-finite velocity counts as 0, so only the distance can decide the swipe.
  const double v = std::isfinite(velocity) ? velocity : 0;
  // A swipe to the left goes on to the next item, to the right back to the previous one.
  if (horizontalDragDx_ < -kSwipeDistance || v < -kSwipeVelocity) {
    runDetached(core_.changeChannel(+1));
  } else if (horizontalDragDx_ > kSwipeDistance || v > kSwipeVelocity) {
    runDetached(core_.changeChannel(-1));
  }
}

void PlayerInputController::horizontalDragCancel() {
  horizontalDragActive_ = false;
  horizontalDragDx_ = 0;
}

void PlayerInputController::verticalDragStart(double x, double width) {
  // A vertical drag that begins during a horizontal one is ignored for its whole length.
  if (horizontalDragActive_) {
    verticalDragSide_.reset();
    return;
  }
  // The right half of the overlay sets the volume and the left half the brightness.
  verticalDragSide_ = x >= 0.5 * width ? +1 : -1;
}

void PlayerInputController::verticalDragUpdate(double dy, double height) {
  if (!verticalDragSide_) return;
  // Dragging up gives a positive change, and the height is clamped to avoid dividing by zero. With
  // a height of 1000, dy of -70 gives 70 / 700 = 0.1: a tenth of the brightness range, or 10
  // volume points.
  const double change = -dy / (kDragRange * std::clamp(height, 1.0, 10000.0));
  if (*verticalDragSide_ < 0) {
    setBrightness(brightness_ + change);
  } else {
    setVolume((core_.muted() ? 0 : core_.volume()) + 100 * change);
  }
}

// Ending the drag clears the side, so the next horizontal swipe can zap again.
void PlayerInputController::verticalDragEnd() { verticalDragSide_.reset(); }

}  // namespace orvane
