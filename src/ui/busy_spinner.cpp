#include "ui/busy_spinner.h"

#include <QPainter>

#include <cmath>
#include <numbers>

#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// The one clock of all spinners; it runs while any of them turns.
struct SpinnerClock {
  QTimer timer;
  int turning = 0;

  static SpinnerClock& instance() {
    static SpinnerClock* clock = [] {
      auto* c = new SpinnerClock;
      c->timer.setInterval(BusySpinner::kFrameMs);
      c->timer.setTimerType(Qt::PreciseTimer);
      return c;
    }();
    return *clock;
  }
};

}  // namespace

BusySpinner::BusySpinner(double size, const QColor& color, double stroke, QWidget* parent)
    : QWidget(parent), color_(color), stroke_(stroke) {
  const int side = int(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  clock_.start();
}

BusySpinner::~BusySpinner() { setTurning(false); }

void BusySpinner::setTurning(bool turning) {
  if (turning == turning_) return;
  turning_ = turning;
  SpinnerClock& clock = SpinnerClock::instance();
  if (turning) {
    connect(&clock.timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    if (clock.turning++ == 0) clock.timer.start();
  } else {
    disconnect(&clock.timer, &QTimer::timeout, this, nullptr);
    if (--clock.turning == 0) clock.timer.stop();
  }
}

void BusySpinner::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void BusySpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  setTurning(true);
}

void BusySpinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  setTurning(false);
}

void BusySpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = std::min(width(), height()) / 2.0 - stroke_ / 2 - 0.5;
  const QRectF circle(width() / 2.0 - radius, height() / 2.0 - radius, 2 * radius, 2 * radius);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withOpacity(color_, 0.2 * color_.alphaF()), stroke_, Qt::SolidLine, Qt::RoundCap));
  p.drawEllipse(circle);
  // The arc turns once a second and breathes between a quarter and most of the circle.
  const double t = double(clock_.elapsed() % (4 * kTurnMs)) / kTurnMs;
  const double start = -360.0 * t + 90.0;
  const double span = -(90.0 + 150.0 * (0.5 - 0.5 * std::cos(t * std::numbers::pi / 2)));
  p.setPen(QPen(color_, stroke_, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(circle, int(start * 16), int(span * 16));
}

}  // namespace orvane
