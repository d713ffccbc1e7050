#include "ui/cinematic_background.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr QRgb kBlueBlack = 0xFF06101C;
constexpr QRgb kVioletBlack = 0xFF110A1F;
constexpr QRgb kOrbBlue = 0xFF3D7BFF;
constexpr QRgb kOrbGold = kThemeGold;
constexpr double kRestValue = 0.35;
constexpr double kSweepAngle = -0.35;  // radians
constexpr QSizeF kSweepSize(90, 900);

struct OrbSize {
  double diameter;
  double compactDiameter;
};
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
  p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  p.fillRect(band, sides);
  return pm;
}

// Moves the back-and-forth value on by `step`, bouncing at either end with the overshoot carried
// back.
void advanceMotion(double& value, int& direction, double step) {
  value += direction * step;
  while (value > 1 || value < 0) {
    if (value > 1) {
      value = 2 - value;
      direction = -1;
    } else {
      value = -value;
      direction = 1;
    }
  }
}

// A slanted band as a few horizontal slabs, each as wide as the band within it: close to the
// band's own area, yet a handful of rectangles (a region that follows every scan line makes every
// fill clipped to it slow).
constexpr int kSlabs = 8;

std::array<QRect, kSlabs> slabsOver(const QPolygonF& band) {
  std::array<QRect, kSlabs> slabs{};
  const QRectF bounds = band.boundingRect();
  if (bounds.isEmpty()) return slabs;
  const double step = bounds.height() / kSlabs;
  for (int i = 0; i < kSlabs; ++i) {
    const QRectF slab(bounds.left(), bounds.top() + i * step, bounds.width(), step);
    const QRectF part = band.intersected(QPolygonF(slab)).boundingRect();
    if (!part.isEmpty()) slabs[std::size_t(i)] = part.toAlignedRect();
  }
  return slabs;
}

QSizeF sweepBounds() {
  QTransform turn;
  turn.rotateRadians(kSweepAngle);
  return turn.mapRect(QRectF(QPointF(0, 0), kSweepSize)).size();
}

}  // namespace

CinematicBackground::CinematicBackground(QWidget* child, bool safeArea, QWidget* parent)
    : QWidget(parent), child_(child), safeArea_(safeArea) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child_) layout->addWidget(child_);

  frame_.setInterval(kMinTickMs);
  connect(&frame_, &QTimer::timeout, this, &CinematicBackground::tick);
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            const bool active = state == Qt::ApplicationActive;
            // Coming back to the app is a touch of its own.
            if (active) {
              sinceTouch_.restart();
              resting_ = false;
            }
            suspended_ = !active;
            syncTicker(active);
          });
  sinceTouch_.start();
  rest_.setSingleShot(true);
  connect(&rest_, &QTimer::timeout, this, &CinematicBackground::restIfIdle);
  // Every key, click and pointer move of the app passes here first: it tells when the viewer is
  // away.
  qApp->installEventFilter(this);
}

void CinematicBackground::dependenciesChanged() {
  // Until shown, the window's size means nothing yet; showing decides.
  if (!isVisible()) return;
  const QSize screen = window()->size();
  compact_ = std::min(screen.width(), screen.height()) < kCompactBelow;
  syncTicker(true);
}

void CinematicBackground::syncTicker(bool resumed) {
  if (compact_ || !resumed || resting_) {
    // Stops where the motion stands now.
    if (running_ && frame_.isActive())
      advanceMotion(value_, direction_, double(sinceTick_.elapsed()) / kHalfCycleMs);
    running_ = false;
    // A backdrop that never moved rests a little way into its drift.
    if (value_ == 0) value_ = kRestValue;
  } else if (!running_) {
    running_ = true;
    sinceTick_.start();
  }
  updateFrameTimer();
  shown_ = layersAt(value_);
  update();
}

void CinematicBackground::updateFrameTimer() {
  if (running_ && isVisible()) {
    if (!frame_.isActive()) {
      sinceTick_.start();
      frame_.start();
    }
    if (!rest_.isActive()) rest_.start(std::max(0, restAfterMs_ - int(sinceTouch_.elapsed())));
  } else {
    frame_.stop();
    rest_.stop();
  }
}

bool CinematicBackground::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      touched();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void CinematicBackground::touched() {
  sinceTouch_.restart();
  if (!resting_) return;
  resting_ = false;
  if (compact_ || suspended_) return;
  running_ = true;
  updateFrameTimer();
}

void CinematicBackground::restIfIdle() {
  const qint64 left = restAfterMs_ - sinceTouch_.elapsed();
  if (left > 0) {
    rest_.start(int(left));
    return;
  }
  if (!running_) return;
  // Stops where the motion stands now; the layers stay where they are drawn, so nothing repaints.
  advanceMotion(value_, direction_, double(sinceTick_.elapsed()) / kHalfCycleMs);
  resting_ = true;
  running_ = false;
  updateFrameTimer();
}

double CinematicBackground::motionValue() const {
  double value = value_;
  int direction = direction_;
  if (running_ && frame_.isActive())
    advanceMotion(value, direction, double(sinceTick_.elapsed()) / kHalfCycleMs);
  return value;
}

void CinematicBackground::tick() {
  if (!running_) return;
  advanceMotion(value_, direction_, double(sinceTick_.restart()) / kHalfCycleMs);
  const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
  const Layers next = stepTowards(shown_, layersAt(value_), dpr);
  const std::vector<QRect> moved = movedRects(shown_, next);
  shown_ = next;
  // All in one frame: with software OpenGL every frame composes the whole window again, which
  // costs far more than painting the content above the areas with one clip of several rectangles.
  for (const QRect& r : moved) update(r);
  frame_.setInterval(msUntilNextStep());
}

int CinematicBackground::msUntilNextStep() const {
  // Each layer's speed over the coming second (positions are snapped to pixels, so a shorter
  // look-ahead would read them too coarsely); the next tick comes when the fastest would have
  // drifted a step from where it is drawn. A bounce makes the estimate early or late by little;
  // the bounds keep a late one small.
  constexpr double kAheadMs = 1000;
  double value = value_;
  int direction = direction_;
  advanceMotion(value, direction, kAheadMs / kHalfCycleMs);
  const Layers now = layersAt(value_);
  const Layers ahead = layersAt(value);
  const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
  const auto distance = [dpr](const QRectF& a, const QRectF& b) {
    const QPointF d = (b.topLeft() - a.topLeft()) * dpr;
    return std::max(std::abs(d.x()), std::abs(d.y()));
  };
  double soonest = kMaxTickMs;
  const auto consider = [&](const QRectF& shown, const QRectF& at, const QRectF& later) {
    const double speed = distance(at, later) / kAheadMs;
    if (speed <= 0) return;
    const double left = std::max(0.0, kStepPx - distance(shown, at));
    soonest = std::min(soonest, left / speed);
  };
  for (int i = 0; i < 3; ++i) consider(shown_.orbs[i], now.orbs[i], ahead.orbs[i]);
  consider(shown_.sweep, now.sweep, ahead.sweep);
  return std::clamp(int(std::ceil(soonest)), kMinTickMs, kMaxTickMs);
}

CinematicBackground::Layers CinematicBackground::layersAt(double value) const {
  const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
  const auto snap = [dpr](QPointF p) {
    return QPointF(std::round(p.x() * dpr) / dpr, std::round(p.y() * dpr) / dpr);
  };
  const double w = width();
  const double h = height();
  const double screenHeight = window()->height();
  const double drift = compact_ ? 0 : 28 * std::sin(std::numbers::pi * value);
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = compact_ ? kOrbs[i].compactDiameter : kOrbs[i].diameter;
  Layers layers;
  layers.orbs[0] = QRectF(snap({w + 80 - d[0], drift - 120}), QSizeF(d[0], d[0]));
  layers.orbs[1] = QRectF(snap({-100, h + 140 + drift - d[1]}), QSizeF(d[1], d[1]));
  layers.orbs[2] = QRectF(snap({-40, 0.42 * screenHeight + 0.4 * drift}), QSizeF(d[2], d[2]));
  if (!compact_) {
    // The band sits at an alignment of the area, and the whole layer turns about its centre.
    const double ax = 0.2 + 0.15 * value;
    const double ay = -0.1;
    const QPointF bandCentre((w - kSweepSize.width()) / 2 * (1 + ax) + kSweepSize.width() / 2,
                             (h - kSweepSize.height()) / 2 * (1 + ay) + kSweepSize.height() / 2);
    const QPointF centre(w / 2, h / 2);
    QTransform turn;
    turn.rotateRadians(kSweepAngle);
    const QPointF at = turn.map(bandCentre - centre) + centre;
    const QSizeF s = sweepBounds();
    layers.sweep = QRectF(snap({at.x() - s.width() / 2, at.y() - s.height() / 2}), s);
    // The band itself, a thin slanted strip of its bounds, is what the sweep covers.
    QTransform place;
    place.translate(layers.sweep.center().x(), layers.sweep.center().y());
    place.rotateRadians(kSweepAngle);
    const QRectF band(-kSweepSize.width() / 2 - 2, -kSweepSize.height() / 2 - 2,
                      kSweepSize.width() + 4, kSweepSize.height() + 4);
    layers.sweepBand = place.map(QPolygonF(band));
  }
  return layers;
}

std::vector<QRect> CinematicBackground::movedRects(const Layers& from, const Layers& to) {
  std::vector<QRect> rects;
  // A pixel of margin covers the soft, partly covered edge pixels of each layer.
  const auto both = [&rects](const QRectF& a, const QRectF& b) {
    if (a == b) return;
    QRect r;
    if (!a.isEmpty()) r |= a.toAlignedRect().adjusted(-1, -1, 1, 1);
    if (!b.isEmpty()) r |= b.toAlignedRect().adjusted(-1, -1, 1, 1);
    if (!r.isEmpty()) rects.push_back(r);
  };
  for (int i = 0; i < 3; ++i) both(from.orbs[i], to.orbs[i]);
  if (from.sweep != to.sweep) {
    // Slab by slab, where the band was and where it is: the two differ by a small step.
    const std::array<QRect, kSlabs> before = slabsOver(from.sweepBand);
    const std::array<QRect, kSlabs> after = slabsOver(to.sweepBand);
    for (std::size_t i = 0; i < before.size(); ++i) {
      const QRect r = before[i] | after[i];
      if (!r.isEmpty()) rects.push_back(r);
    }
  }
  return rects;
}

QRegion CinematicBackground::movedArea(const Layers& from, const Layers& to) {
  QRegion area;
  for (const QRect& r : movedRects(from, to)) area += r;
  return area;
}

CinematicBackground::Layers CinematicBackground::stepTowards(const Layers& shown,
                                                             const Layers& target, double dpr) {
  const auto drift = [dpr](const QRectF& from, const QRectF& to) {
    if (from.isEmpty() != to.isEmpty() || from.size() != to.size())
      return std::numeric_limits<double>::infinity();
    const QPointF d = (to.topLeft() - from.topLeft()) * dpr;
    return std::max(std::abs(d.x()), std::abs(d.y()));
  };
  std::array<double, 4> drifts{};
  for (int i = 0; i < 3; ++i) drifts[std::size_t(i)] = drift(shown.orbs[i], target.orbs[i]);
  drifts[3] = drift(shown.sweep, target.sweep);
  // Positions are snapped to device pixels; the margins absorb rounding.
  if (*std::max_element(drifts.begin(), drifts.end()) < kStepPx - 0.01) return shown;
  Layers next = shown;
  for (int i = 0; i < 3; ++i)
    if (drifts[std::size_t(i)] > 0.99) next.orbs[i] = target.orbs[i];
  if (drifts[3] > 0.99) {
    next.sweep = target.sweep;
    next.sweepBand = target.sweepBand;
  }
  return next;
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

  // Opaque, so that drawing it is a plain copy.
  base_ = QPixmap(std::max(1, int(std::ceil(area.width() * dpr))),
                  std::max(1, int(std::ceil(area.height() * dpr))));
  base_.setDevicePixelRatio(dpr);
  {
    QPainter p(&base_);
    p.fillRect(area, QColor::fromRgba(kThemeBackground));
    QLinearGradient g(area.topLeft(), area.bottomRight());
    g.setColorAt(0, blendColor(QColor::fromRgba(kBlueBlack), accent, 0.22));
    g.setColorAt(0.5, QColor::fromRgba(kThemeBackground));
    g.setColorAt(1, blendColor(QColor::fromRgba(kVioletBlack), accent, 0.12));
    p.fillRect(area, g);
  }

  vignette_ = makePixmap(area.size(), dpr);
  {
    QPainter p(&vignette_);
    const double radius = 1.2 * std::min(area.width(), area.height());
    QRadialGradient g(QPointF(area.width() / 2, area.height() / 2 * (1 - 0.15)), radius);
    g.setColorAt(0, themeColor(kThemeScrim, 0));
    g.setColorAt(0.4, themeColor(kThemeScrim, 0));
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

void CinematicBackground::paintEvent(QPaintEvent* event) {
  rebuildCaches();
  // After a tick the repainted area is the places of the layers that moved: a handful of
  // rectangles. Each is drawn on its own with a rectangular clip, where drawing a picture is a
  // plain copy; clipped to the whole area at once, every draw would go pixel row by pixel row
  // (and, over about a hundred rows, through the painting thread pool).
  QPainter p(this);
  for (const QRect& dirty : event->region()) {
    p.setClipRect(dirty);
    p.drawPixmap(dirty.topLeft(), base_,
                 QRectF(QPointF(dirty.topLeft()) * base_.devicePixelRatio(),
                        QSizeF(dirty.size()) * base_.devicePixelRatio()));
    for (int i = 0; i < 3; ++i)
      if (shown_.orbs[i].intersects(dirty)) p.drawPixmap(shown_.orbs[i].topLeft(), orbs_[i]);
    if (!sweep_.isNull() && shown_.sweep.intersects(dirty))
      p.drawPixmap(shown_.sweep.topLeft(), sweep_);
    p.drawPixmap(dirty.topLeft(), vignette_,
                 QRectF(QPointF(dirty.topLeft()) * vignette_.devicePixelRatio(),
                        QSizeF(dirty.size()) * vignette_.devicePixelRatio()));
  }
}

void CinematicBackground::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  dependenciesChanged();
  shown_ = layersAt(value_);
}

void CinematicBackground::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) {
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
