#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "core/utils/clock.h"

namespace orvane {

class PlaybackController;
class PlayerCore;

// A key of the player as the key table names it (the screen maps the toolkit's keys to these).
enum class PlayerKey {
  digit,       // 0..9 of the main keyboard or the keypad
  left,        // Arrow Left
  right,       // Arrow Right
  up,          // Arrow Up, Channel Up, Page Up, Media Track Next
  down,        // Arrow Down, Channel Down, Page Down, Media Track Previous
  volumeUp,
  volumeDown,
  mute,
  playPause,   // Media Play Pause, Select, Enter, Space
  back,        // Escape, the remote's back key
  other,
};

// How the viewer drives the full-screen player with keys, pointer and touch, without widgets:
// zapping with summing of quick presses, channel-number entry, the accumulating, single and
// held seeks, volume with mute, the picture's brightness and the screen-wide gestures. It acts on
// the player's core and tells the screen what to show through `Host`. Timers run on the clock;
// nothing acts once the core is no longer mounted.
class PlayerInputController : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kZapWindow{420};
  static constexpr std::chrono::milliseconds kZapCommit{260};
  static constexpr std::chrono::milliseconds kDigitCommit{1100};
  static constexpr std::chrono::milliseconds kSeekSeries{1400};
  static constexpr std::chrono::milliseconds kHoldStep{320};
  static constexpr int kSeekStepSeconds = 10;
  static constexpr int kMaxChannelNumber = 9999;
  // Seek bound when the engine reports no duration.
  static constexpr qint64 kNoDurationBoundMs = 1 << 30;

  // What the screen shows for the input.
  struct Host {
    std::function<void()> showControls;    // controls up (without arming the hide)
    std::function<void()> armHide;         // restart the auto-hide
    std::function<void()> holdControls;    // stop the auto-hide (a held button)
    std::function<void()> toggleControls;
    std::function<void(std::optional<QString> hint, int direction)> setSeekHint;
    // The zap display: a preview of a summed zap, or the channel number typed so far.
    std::function<void(int index, int count, QString title)> previewZap;
    std::function<void(QString text)> setZapText;
    std::function<void(QString kind, double value)> flashLevel;
    std::function<void(double brightness)> brightnessChanged;
    std::function<void()> exitFullscreen;
  };

  PlayerInputController(PlayerCore& core, PlaybackController& playback, Clock& clock, Host host,
                        QObject* parent = nullptr);
  ~PlayerInputController() override;

  // The key table: true when the key was handled. Only key-downs that are not repeats act.
  bool handleKey(PlayerKey key, int digit = 0);

  void onDigit(int digit);
  void queueZap(int step);
  void accumSeek(int direction);
  void seekOnce(int direction);
  void startHoldSeek(int direction);
  void stopHoldSeek(bool resetHintSoon = false);
  void setVolume(double volume);
  void nudgeVolume(double step);
  void toggleMute();
  void initBrightness();
  void setBrightness(double brightness);
  void togglePlay();

  // ---- Gestures; x and y in the overlay, width and height its size.
  void tap();
  void doubleTap(double x, double width);
  void horizontalDragStart();
  void horizontalDragUpdate(double dx);
  // `velocity` in logical pixels per second along x (0 when none).
  void horizontalDragEnd(double velocity);
  void horizontalDragCancel();
  void verticalDragStart(double x, double width);
  void verticalDragUpdate(double dy, double height);
  void verticalDragEnd();

  // ---- State
  int pendingZap() const { return pendingZap_; }
  int digitEntry() const { return digitEntry_; }
  int seekAccumSeconds() const { return seekAccumSeconds_; }
  int seekDirection() const { return seekDirection_; }
  bool holdSeeking() const { return holdSeeking_; }
  double brightness() const { return brightness_; }
  std::optional<int> verticalDragSide() const { return verticalDragSide_; }

 private:
  bool mounted() const;
  bool canZap() const;
  void previewZapTarget();
  void bumpHoldSeek();
  qint64 clampSeek(qint64 target) const;
  void seekTo(qint64 target);
  QString seekHintText(int direction, int seconds) const;
  void forgetSeek();

  PlayerCore& core_;
  PlaybackController& playback_;
  Clock& clock_;
  Host host_;

  int pendingZap_ = 0;
  std::optional<std::chrono::microseconds> lastZapAt_;
  int digitEntry_ = 0;
  int seekAccumSeconds_ = 0;
  int seekDirection_ = 0;
  std::optional<qint64> seekAnchor_;
  bool holdSeeking_ = false;
  bool hintEndsSeries_ = false;
  double brightness_ = 1.0;
  std::optional<int> verticalDragSide_;
  double horizontalDragDx_ = 0;
  bool horizontalDragActive_ = false;

  ClockTimer zapCommitTimer_;
  ClockTimer digitTimer_;
  ClockTimer seekResetTimer_;
  ClockTimer seekHintTimer_;
  ClockTimer holdSeekTimer_;
};

}  // namespace orvane
