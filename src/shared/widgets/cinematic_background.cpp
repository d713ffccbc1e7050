/*
 * Paints a dark animated backdrop under one child widget, which a zero-margin layout stretches
 * over the whole area. rebuildCaches renders the still layers (tinted base, vignette, three orbs,
 * a pre-turned light band) into pixmaps, and only when size, accent, pixel ratio or compactness
 * changed. paintEvent copies those pixmaps and places the orbs and band from value_. A 16 ms
 * precise timer calls tick, which moves value_ back and forth between 0 and 1 by real elapsed
 * time. syncTicker and updateFrameTimer decide whether that timer runs, from compactness,
 * application activity and visibility, which the resize, show, hide and palette handlers keep
 * current.
 */
#include "shared/widgets/cinematic_background.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

#include "shared/widgets/theme/app_theme.h"

namespace orvane {

namespace {

constexpr QRgb kBlueBlack = 0xFF06101C;
constexpr QRgb kVioletBlack = 0xFF110A1F;
constexpr QRgb kOrbBlue = 0xFF3D7BFF;
constexpr QRgb kOrbGold = 0xFFFFC857;
// Value used when the backdrop stops before it ever moved; in paintEvent it gives an orb drift of
// 28·sin(0.35π) ≈ 24.9 px.
constexpr double kRestValue = 0.35;
constexpr double kSweepAngle = -0.35;  // radians
constexpr QSizeF kSweepSize(90, 900);

struct OrbSize {
  double diameter;
  double compactDiameter;
};
// Orb diameters in logical pixels, normal then compact, in the order paintEvent places them:
// top-right, bottom-left, left edge.
constexpr OrbSize kOrbs[3] = {{340, 260}, {380, 280}, {220, 160}};

QPixmap makePixmap(QSizeF logical, double dpr) {
  QPixmap pm(std::max(1, int(std::ceil(logical.width() * dpr))),
             std::max(1, int(std::ceil(logical.height() * dpr))));
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  return pm;
}

QPixmap makeOrb(double diameter, const QColor& color, double dpr) {
  QPixmap pm = makePixmap({diameter, diameter}, dpr);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = diameter / 2;
  QRadialGradient g(QPointF(r, r), r);
  g.setColorAt(0, color);
  g.setColorAt(1, withOpacity(color, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QRectF(0, 0, diameter, diameter));
  return pm;
}

// The sweep band already turned, so that each frame only moves it.
QPixmap makeSweep(const QColor& accent, double dpr) {
  QTransform turn;
  turn.rotateRadians(kSweepAngle);
  const QRectF band(-kSweepSize.width() / 2, -kSweepSize.height() / 2, kSweepSize.width(),
                    kSweepSize.height());
  // Bounding box of the turned band, about 394×877 for 90×900 at −0.35 rad. It stays centred on
  // the origin, so the band's centre is the pixmap's centre, which paintEvent relies on.
  const QRectF bounds = turn.mapRect(band);
  QPixmap pm = makePixmap(bounds.size(), dpr);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(-bounds.topLeft());
  p.setTransform(turn, true);
  QLinearGradient g(band.topLeft(), band.bottomLeft());
  g.setColorAt(0, Qt::transparent);
  g.setColorAt(1.0 / 3, withOpacity(Qt::white, 0.045));
  g.setColorAt(2.0 / 3, withOpacity(accent, 0.08));
  g.setColorAt(1, withOpacity(accent, 0));
  p.fillRect(band, g);
  // Softened sides read as a shaft of light rather than a stripe.
  QLinearGradient sides(band.topLeft(), band.topRight());
  sides.setColorAt(0, Qt::transparent);
  sides.setColorAt(0.3, Qt::black);
  sides.setColorAt(0.7, Qt::black);
  sides.setColorAt(1, Qt::transparent);
  // DestinationIn scales what is already drawn by the mask's alpha, so the outer 30% on each side
  // fades away; the mask's colour plays no part.
  p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  p.fillRect(band, sides);
  return pm;
}

}  // namespace

CinematicBackground::CinematicBackground(QWidget* child, bool safeArea, QWidget* parent)
    : QWidget(parent), child_(child), safeArea_(safeArea) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child_) layout->addWidget(child_);

  frame_.setTimerType(Qt::PreciseTimer);
  frame_.setInterval(16);
  connect(&frame_, &QTimer::timeout, this, &CinematicBackground::tick);
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { syncTicker(state == Qt::ApplicationActive); });
}

void CinematicBackground::dependenciesChanged() {
  // Until shown, the window's size means nothing yet; showing decides.
  if (!isVisible()) return;
  const QSize screen = window()->size();
  compact_ = std::min(screen.width(), screen.height()) < kCompactBelow;
  syncTicker(true);
}

void CinematicBackground::syncTicker(bool resumed) {
  // Compact layouts and an inactive application stop the motion. A fresh start restarts sinceTick_
  // so that the first step does not count the stopped time.
  if (compact_ || !resumed) {
    running_ = false;
    // A backdrop that never moved rests a little way into its drift.
    if (value_ == 0) value_ = kRestValue;
  } else if (!running_) {
    running_ = true;
    sinceTick_.start();
  }
  updateFrameTimer();
  update();
}

void CinematicBackground::updateFrameTimer() {
  // The timer runs only while the motion runs and the widget is visible; restarting it also resets
  // the clock.
  if (running_ && isVisible()) {
    if (!frame_.isActive()) {
      sinceTick_.start();
      frame_.start();
    }
  } else {
    frame_.stop();
  }
}

void CinematicBackground::tick() {
  if (!running_) return;
  // The step comes from elapsed real time, not from the tick count, so late timer events do not
  // slow the motion; 280 ms is a step of 0.02.
  const double step = double(sinceTick_.restart()) / kHalfCycleMs;
  value_ += direction_ * step;
  // Bounce at either end, carrying the overshoot back.
  while (value_ > 1 || value_ < 0) {
    // For example, 0.99 + 0.02 = 1.01 reflects to 0.99 heading down. A stall with a step of 2.14
    // from 0.5 reaches 2.64, then −0.64, then 0.64 heading up, which is why this loops.
    if (value_ > 1) {
      value_ = 2 - value_;
      direction_ = -1;
    } else {
      value_ = -value_;
      direction_ = 1;
    }
  }
  update();
}

void CinematicBackground::rebuildCaches() {
  const QColor accent = paletteAccent(palette());
  const double dpr = devicePixelRatioF();
  if (size() == cachedSize_ && accent == cachedAccent_ && dpr == cachedDpr_ &&
      compact_ == cachedCompact_ && !base_.isNull())
    return;
  cachedSize_ = size();
  cachedAccent_ = accent;
  cachedDpr_ = dpr;
  cachedCompact_ = compact_;
  const QRectF area(QPointF(0, 0), QSizeF(size()));

  base_ = makePixmap(area.size(), dpr);
  {
    QPainter p(&base_);
    p.fillRect(area, QColor::fromRgba(kThemeBackground));
    QLinearGradient g(area.topLeft(), area.bottomRight());
    // Corners lean toward the accent: blendColor of kBlueBlack at 0.22 top-left and of
    // kVioletBlack at 0.12 bottom-right, with the theme background at the middle.
    g.setColorAt(0, blendColor(QColor::fromRgba(kBlueBlack), accent, 0.22));
    g.setColorAt(0.5, QColor::fromRgba(kThemeBackground));
    g.setColorAt(1, blendColor(QColor::fromRgba(kVioletBlack), accent, 0.12));
    p.fillRect(area, g);
  }

  vignette_ = makePixmap(area.size(), dpr);
  {
    QPainter p(&vignette_);
    const double radius = 1.2 * std::min(area.width(), area.height());
    // The centre sits 15% above the middle and the radius is 1.2× the shorter side. At 1920×1080
    // that is (960, 459) with radius 1296: clear within 518 px, then darkening to 0.67 opacity.
    QRadialGradient g(QPointF(area.width() / 2, area.height() / 2 * (1 - 0.15)), radius);
    g.setColorAt(0, QColor(0, 0, 0, 0));
    g.setColorAt(0.4, QColor(0, 0, 0, 0));
    g.setColorAt(1, withOpacity(QColor::fromRgba(0xFF020406), 0.67));
    p.fillRect(area, g);
  }

  const QColor orbColors[3] = {withOpacity(accent, 0.42),
                               withOpacity(QColor::fromRgba(kOrbBlue), 0.28),
                               withOpacity(QColor::fromRgba(kOrbGold), 0.12)};
  for (int i = 0; i < 3; ++i)
    orbs_[i] = makeOrb(compact_ ? kOrbs[i].compactDiameter : kOrbs[i].diameter, orbColors[i], dpr);
  sweep_ = compact_ ? QPixmap() : makeSweep(accent, dpr);
}

void CinematicBackground::paintEvent(QPaintEvent*) {
  rebuildCaches();
  QPainter p(this);
  p.drawPixmap(0, 0, base_);

  const double w = width();
  const double h = height();
  const double screenHeight = window()->height();
  // Vertical orb offset that rises from 0 to 28 px and returns as value_ goes from 0 to 1; compact
  // keeps it at 0.
  const double drift = compact_ ? 0 : 28 * std::sin(std::numbers::pi * value_);
  const double dA = compact_ ? kOrbs[0].compactDiameter : kOrbs[0].diameter;
  const double dB = compact_ ? kOrbs[1].compactDiameter : kOrbs[1].diameter;
  // The first orb overhangs the right edge by 80 px. The second overhangs the left edge by 100 and
  // the bottom by 140 minus the drift. The third sits at 42% of the window's height, not this
  // widget's, and moves 0.4 of the drift.
  p.drawPixmap(QPointF(w + 80 - dA, drift - 120), orbs_[0]);
  p.drawPixmap(QPointF(-100, h + 140 + drift - dB), orbs_[1]);
  p.drawPixmap(QPointF(-40, 0.42 * screenHeight + 0.4 * drift), orbs_[2]);

  if (!compact_ && !sweep_.isNull()) {
    // The band sits at an alignment of the area, and the whole layer turns about its centre.
    const double ax = 0.2 + 0.15 * value_;
    const double ay = -0.1;
    // Alignment-style placement, (w − 90)/2·(1 + ax); at 1920×1080 and value 0 the band's centre
    // is (1143, 531) before the turn.
    const QPointF bandCentre((w - kSweepSize.width()) / 2 * (1 + ax) + kSweepSize.width() / 2,
                             (h - kSweepSize.height()) / 2 * (1 + ay) + kSweepSize.height() / 2);
    const QPointF centre(w / 2, h / 2);
    QTransform turn;
    turn.rotateRadians(kSweepAngle);
    // That centre turns about the widget's centre by the same angle the picture was drawn with,
    // and the picture is centred on the result.
    const QPointF at = turn.map(bandCentre - centre) + centre;
    const QSizeF s = sweep_.deviceIndependentSize();
    p.drawPixmap(QPointF(at.x() - s.width() / 2, at.y() - s.height() / 2), sweep_);
  }
  p.drawPixmap(0, 0, vignette_);
}

void CinematicBackground::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  dependenciesChanged();
}

void CinematicBackground::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) {
    // Clearing the cached accent makes the next paint rebuild the pictures.
    cachedAccent_ = QColor();
    dependenciesChanged();
  }
  QWidget::changeEvent(event);
}

void CinematicBackground::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  dependenciesChanged();
}

void CinematicBackground::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateFrameTimer();
}

}  // namespace orvane
