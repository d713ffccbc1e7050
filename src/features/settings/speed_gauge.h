#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>

#include "core/utils/l10n.h"

namespace orvane {

// A 270° speedometer dial from 0 to 1000 Mbps on a piecewise scale whose nine tick values stand
// at equal distances, with a needle, the figure and "Mbps".
//
// The needle eases toward its target on a frame ticker the gauge owns; each frame repaints the
// gauge alone. The ticker runs from startTicker() until stopTicker(), or, once the gauge is not
// active, until the needle has settled. The accent follows the palette's Highlight unless a
// colour is set.
class SpeedGauge : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::array<double, 9> kTicks = {0, 5, 10, 50, 100, 250, 500, 750, 1000};
  static constexpr double kMaxMbps = 1000;
  static constexpr double kEase = 0.22;  // share of the distance covered per frame
  static constexpr double kSnap = 0.08;  // closer than this, the needle jumps to the target
  static constexpr std::chrono::milliseconds kFrame{16};

  explicit SpeedGauge(double size = 260, QWidget* parent = nullptr);
  ~SpeedGauge() override;

  // The fraction 0..1 of the dial that `mbps` stands at.
  static double mbpsToT(double mbps);
  // The needle after one frame of easing from `needle` toward `target`.
  static double easeStep(double needle, double target);
  // The figure shown for `mbps`: clamped to 0..1000, two decimals below 10, one below 100, in
  // the language's digits.
  static QString figureText(double mbps, const L10n& l10n = L10n());
  // The label of tick `index` (0..8) in the language's digits.
  static QString tickLabel(int index, const L10n& l10n);

  double gaugeSize() const { return size_; }
  // The value shown (the needle), clamped to 0..1000.
  double mbps() const;
  double needle() const { return needle_; }
  // The figure and the tick labels as drawn now.
  QString shownFigure() const { return figureText(mbps(), l10n_); }
  QStringList shownTicks() const;
  double target() const { return target_; }
  QColor color() const;
  bool isActive() const { return active_; }
  bool isTicking() const { return ticker_.isActive(); }

  // The language whose digits the figure and the tick labels are written in.
  void setL10n(L10n l10n);
  // An explicit accent; an invalid colour follows the palette again.
  void setColor(const QColor& color);
  // Active while a test runs: the glow dot shows and the ticker keeps going when settled.
  void setActive(bool active);
  // Moves the needle toward `mbps` over the next frames (while the ticker runs).
  void setTarget(double mbps);
  // Puts needle and target at `mbps` at once.
  void setNeedle(double mbps);
  void startTicker();
  void stopTicker();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 Q_SIGNALS:
  // The needle moved in a frame (or jumped).
  void needleMoved(double mbps);
  // The ticker stopped on its own: the needle settled while the gauge was not active.
  void settled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Geometry;
  struct Figure {
    QString text;
    QList<QPointF> origins;  // baseline origin of each character
    double unitRow = 0;
    double bottom = 0;
  };
  Geometry geometry() const;
  Figure layoutFigure(const Geometry& g) const;
  void onFrame();
  void moveNeedle(double value);
  void ensureDial(const Geometry& g, double dpr);
  void ensureSweep(const Geometry& g, double dpr, const QColor& end);
  void ensureGlow(const Geometry& g, double dpr);
  void ensureNeedleShadow(const Geometry& g, double dpr);
  void paintFigure(QPainter& painter, const Geometry& g, const Figure& figure);
  void measureDigits();

  double size_;
  double needle_ = 0;
  double target_ = 0;
  bool active_ = false;
  QColor color_;
  L10n l10n_;
  QTimer ticker_;

  // Paint caches: the dial (track and tick labels), the glow dot and the needle's shadow
  // pointing along +x. Rebuilt only when the size, pixel ratio or colour change.
  QPixmap dial_;
  double dialDpr_ = 0;
  QPixmap sweep_;
  QColor sweepEnd_;
  double sweepDpr_ = 0;
  QImage glow_;
  QPointF glowOffset_;
  QColor glowColor_;
  double glowDpr_ = 0;
  QImage needleShadow_;
  QPointF needleShadowOffset_;
  double needleShadowDpr_ = 0;
  QFont figureFont_;
  QFont unitFont_;
  double digitAdvance_ = 0;
};

}  // namespace orvane
