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
// still on small screens (shorter side below 600), while the app is not active, and once the
// viewer has not touched the app (key, click, wheel, pointer move) for kRestAfterMs: then it rests
// where it stands and nothing is painted until the next touch takes it on from there.
//
// The motion is slow (a few pixels a second): the layers that do not move are drawn once per
// size and accent, and a tick repaints, in one frame, only the area of the layers that have
// drifted from where they are drawn: the content above is redrawn a few times a second in small
// areas, never the whole window on every frame. Each frame costs the window system a composition
// of the whole window (with software OpenGL most of a frame's cost), so the layers step together.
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
  // Whether the motion rests because the viewer has not touched the app for a while
  // (kRestAfterMs unless set otherwise; tests shorten it).
  bool isResting() const { return resting_; }
  void setRestAfter(int ms) { restAfterMs_ = ms; }
  double motionValue() const;

  static constexpr int kCompactBelow = 600;
  static constexpr int kRestAfterMs = 10000;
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
  // The layers to draw after `shown` when the motion has them at `target`: once one layer has
  // drifted kStepPx device pixels (at pixel ratio `dpr`) or more, it and every other layer that
  // has drifted a whole device pixel take their target places, in the same frame; until then all
  // stay where they are drawn.
  static Layers stepTowards(const Layers& shown, const Layers& target, double dpr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void dependenciesChanged();
  void syncTicker(bool resumed);
  void tick();
  int msUntilNextStep() const;
  void updateFrameTimer();
  void rebuildCaches();
  void touched();
  void restIfIdle();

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
  // The viewer's last touch of the app, and the rest that follows kRestAfterMs later.
  QElapsedTimer sinceTouch_;
  QTimer rest_;
  bool resting_ = false;
  int restAfterMs_ = kRestAfterMs;
  bool suspended_ = false;  // the app was last told it is not active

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
