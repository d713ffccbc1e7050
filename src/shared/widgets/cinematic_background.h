#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <vector>

namespace orvane {

// The dark moving backdrop behind the shell and the sign-in scenes: a tinted gradient, three
// drifting soft orbs, a faint light sweep and a vignette, with `child` drawn on top. It stands
// still on small screens (shorter side below 600) and while the app is not active.
//
// The motion is slow (a few pixels a second): the layers that do not move are drawn once per
// size and accent, and a tick repaints only the area of a layer that has drifted kStepPx device
// pixels from where it is drawn, so the content above is redrawn a few times a second in small
// areas, never the whole window on every frame.
class CinematicBackground : public QWidget {
  Q_OBJECT
 public:
  explicit CinematicBackground(QWidget* child = nullptr, bool safeArea = false,
                               QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  bool safeArea() const { return safeArea_; }

  // Shorter side of the window below 600: smaller orbs, no drift, no sweep, no motion.
  bool isCompact() const { return compact_; }
  // Whether the 14 s back-and-forth motion is running, and where it stands (0..1).
  bool isMoving() const { return running_; }
  double motionValue() const;

  static constexpr int kCompactBelow = 600;
  static constexpr int kHalfCycleMs = 14000;
  // The motion wakes up when the fastest layer is due to have drifted a step, within these bounds.
  static constexpr int kMinTickMs = 40;
  static constexpr int kMaxTickMs = 300;
  // How far, in device pixels, a layer drifts before it is drawn at its new place. The layers are
  // soft gradients of low opacity (at most about 0.6 of a level in 255 per pixel), so a step this
  // size changes no pixel by more than two levels: it looks as smooth as single-pixel steps and
  // repaints the content above a third as often.
  static constexpr double kStepPx = 3;

  // Where the moving layers are drawn at motion value `value` in an area of `size`, each
  // position snapped to the device pixel grid: the three orbs and the light sweep.
  struct Layers {
    std::array<QRectF, 3> orbs;
    QRectF sweep;         // where its picture goes; empty when there is none
    QPolygonF sweepBand;  // the slanted band inside that picture, with a pixel to spare
    bool operator==(const Layers&) const = default;
  };
  Layers layersAt(double value) const;
  // What must be repainted when the drawn layers go from `from` to `to`: the old and the new
  // place of each layer that moved; empty when none did.
  static QRegion movedArea(const Layers& from, const Layers& to);
  // The same area as a few rectangles: one per moved orb, a few slabs along the sweep.
  static std::vector<QRect> movedRects(const Layers& from, const Layers& to);
  // The layers to draw after `shown` when the motion has them at `target`: each layer that has
  // drifted kStepPx device pixels (at pixel ratio `dpr`) or more takes its target place, the
  // others stay where they are drawn.
  static Layers stepTowards(const Layers& shown, const Layers& target, double dpr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void dependenciesChanged();
  void syncTicker(bool resumed);
  void tick();
  int msUntilNextStep() const;
  void updateFrameTimer();
  void rebuildCaches();

  QWidget* child_;
  bool safeArea_;
  bool compact_ = false;

  // The back-and-forth controller: value 0 -> 1 -> 0 ..., 14 s each way, from value_ and
  // direction_ at the last tick.
  bool running_ = false;
  double value_ = 0;
  int direction_ = 1;
  QElapsedTimer sinceTick_;
  QTimer frame_;
  Layers shown_;  // where the moving layers are drawn now

  // Every layer is drawn once per size, accent and pixel ratio; a repaint only copies them.
  QPixmap base_;
  QPixmap vignette_;
  QPixmap orbs_[3];
  QPixmap sweep_;
  QSize cachedSize_;
  QColor cachedAccent_;
  double cachedDpr_ = 0;
  bool cachedCompact_ = false;
};

}  // namespace orvane
