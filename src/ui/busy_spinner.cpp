/*
 * Animates busy indicators from one shared repaint timer. Each clocked widget connects to the
 * timer while it is shown and disconnects when it is hidden or destroyed. The timer runs only
 * while at least one widget is connected. Each frame draws the phase for the widget's own elapsed
 * time, so no ticks are counted.
 */
#include "ui/busy_spinner.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// The one clock of all waits; it runs while any of them turns.
struct WaitClock {
  QTimer timer;
  int turning = 0;

  static WaitClock& instance() {
    // The clock is created once and never deleted, so it outlives every widget that disconnects
    // from it in its destructor.
    static WaitClock* clock = [] {
      auto* c = new WaitClock;
      c->timer.setInterval(ClockedWidget::kFrameMs);
      c->timer.setTimerType(Qt::PreciseTimer);
      return c;
    }();
    return *clock;
  }
};

}  // namespace

ClockedWidget::ClockedWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  clock_.start();
}

ClockedWidget::~ClockedWidget() { setTurning(false); }

void ClockedWidget::setTurning(bool turning) {
  // This guard keeps the shared count correct when show and hide repeat, or when the destructor
  // follows a hide.
  if (turning == turning_) return;
  turning_ = turning;
  WaitClock& clock = WaitClock::instance();
  if (turning) {
    connect(&clock.timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // The first widget to join starts the timer, and the last to leave, bringing the count back to
    // 0, stops it.
    if (clock.turning++ == 0) clock.timer.start();
  } else {
    disconnect(&clock.timer, &QTimer::timeout, this, nullptr);
    if (--clock.turning == 0) clock.timer.stop();
  }
}

void ClockedWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  setTurning(true);
}

void ClockedWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  setTurning(false);
}

BusySpinner::BusySpinner(double size, const QColor& color, double stroke, QWidget* parent)
    : ClockedWidget(parent), color_(color), stroke_(stroke) {
  const int side = int(std::ceil(size));
  setFixedSize(side, side);
}

void BusySpinner::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void BusySpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Insetting by half the stroke plus half a pixel keeps the stroke inside the widget: 24 px with
  // a 2.4 stroke gives 12 - 1.2 - 0.5 = 10.3.
  const double radius = std::min(width(), height()) / 2.0 - stroke_ / 2 - 0.5;
  const QRectF circle(width() / 2.0 - radius, height() / 2.0 - radius, 2 * radius, 2 * radius);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withOpacity(color_, 0.2 * color_.alphaF()), stroke_, Qt::SolidLine, Qt::RoundCap));
  p.drawEllipse(circle);
  // The arc turns once a second and breathes between a quarter and most of the circle.
  const double t = double(elapsedMs() % (4 * kTurnMs)) / kTurnMs;
  const double start = -360.0 * t + 90.0;
  // t runs from 0 to 4 over four turns. The span is 90° at t=0, 165° at t=1, 240° at t=2 and back
  // to 90° at t=4.
  const double span = -(90.0 + 150.0 * (0.5 - 0.5 * std::cos(t * std::numbers::pi / 2)));
  p.setPen(QPen(color_, stroke_, Qt::SolidLine, Qt::RoundCap));
  // Qt angles are in sixteenths of a degree. The start of 90° is twelve o'clock, and the negative
  // values run clockwise.
  p.drawArc(circle, int(start * 16), int(span * 16));
}

BusyBar::BusyBar(QWidget* parent) : ClockedWidget(parent) { setFixedHeight(2); }

void BusyBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double radius = height() / 2.0;
  p.setBrush(QColor::fromRgba(kThemeProgressTrack));
  p.drawRoundedRect(QRectF(rect()), radius, radius);
  // A stretch of a third of the bar enters at the left and leaves at the right.
  const double t = double(elapsedMs() % kSweepMs) / kSweepMs;
  const double stretch = width() / 3.0;
  // The stretch's left edge runs from -width/3 to width and is clamped to the bar. At t=0 and at
  // t=1 right equals left, so nothing is drawn.
  const double left = std::max(0.0, -stretch + t * (width() + stretch));
  const double right = std::min(double(width()), -stretch + t * (width() + stretch) + stretch);
  if (right <= left) return;
  p.setBrush(paletteAccent(palette()));
  p.drawRoundedRect(QRectF(left, 0, right - left, height()), radius, radius);
}

}  // namespace orvane
