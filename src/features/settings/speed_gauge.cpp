#include "features/settings/speed_gauge.h"

#include <QConicalGradient>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "features/settings/speed_icons.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStart = 3 * kPi / 4;  // 135°, clockwise from +x with y pointing down
constexpr double kSweep = 3 * kPi / 2;  // 270°

constexpr QRgb kTrack = 0xFF1B2631;
constexpr QRgb kTickLabel = 0xFF8E9CAD;
constexpr QRgb kNeedle = 0xFFE3E9F0;
constexpr QRgb kHub = 0xFF0A1118;
constexpr QRgb kSweepStart = kThemeSky;
constexpr QRgb kSweepMiddle = 0xFF2EE6C5;

constexpr double kGlowSigma = 8;
// The arc's end colour follows the value in this many steps over the dial (one cached arc each).
constexpr double kSweepSteps = 16;
constexpr double kNeedleShadowSigma = 3;

double degrees(double radians) { return radians * 180.0 / kPi; }

}  // namespace

struct SpeedGauge::Geometry {
  QRectF box;  // size × 0.78 size, centred in the widget
  QPointF c;
  double r = 0;
  double s = 0;  // stroke width
};

SpeedGauge::SpeedGauge(double size, QWidget* parent) : QWidget(parent), size_(size) {
  setObjectName(QStringLiteral("speedGauge"));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  ticker_.setInterval(kFrame);
  // Frames at an even pace; a coarse timer may bunch them.
  ticker_.setTimerType(Qt::PreciseTimer);
  connect(&ticker_, &QTimer::timeout, this, &SpeedGauge::onFrame);

  figureFont_ = makeAppFont(kSoraFamily, 0.145 * size_, 300);
  // The packaged Sora files carry unreliable weight classes; the style name picks the cut.
  figureFont_.setStyleName(QStringLiteral("Light"));
  unitFont_ = makeAppFont(kManropeFamily, std::max(11.0, 0.05 * size_), 700, 0.4);
  measureDigits();
}

// The cell of the widest digit the figure can hold, in the language's digits.
void SpeedGauge::measureDigits() {
  const QFontMetricsF fm(figureFont_);
  digitAdvance_ = 0;
  for (const QChar d : l10n_.digits(QStringLiteral("0123456789")))
    digitAdvance_ = std::max(digitAdvance_, fm.horizontalAdvance(d));
}

void SpeedGauge::setL10n(L10n l10n) {
  l10n_ = std::move(l10n);
  measureDigits();
  dial_ = QPixmap();  // the tick labels are drawn again
  update();
}

SpeedGauge::~SpeedGauge() = default;

double SpeedGauge::mbpsToT(double x) {
  if (!(x > 0)) return 0;
  if (x >= kMaxMbps) return 1;
  const int segments = int(kTicks.size()) - 1;
  for (int i = 0; i < segments; ++i) {
    const double lo = kTicks[i];
    const double hi = kTicks[i + 1];
    if (hi >= x) return (i + (x - lo) / (hi - lo)) / segments;
  }
  return 1;
}

double SpeedGauge::easeStep(double needle, double target) {
  const double diff = target - needle;
  if (diff != 0 && std::abs(diff) >= kSnap) return needle + kEase * diff;
  return target;
}

QString SpeedGauge::figureText(double mbps, const L10n& l10n) {
  const double v = std::clamp(std::isfinite(mbps) ? mbps : 0.0, 0.0, kMaxMbps);
  const int decimals = v < 10 ? 2 : v < 100 ? 1 : 0;
  return l10n.digits(QString::number(v, 'f', decimals));
}

QString SpeedGauge::tickLabel(int index, const L10n& l10n) {
  return l10n.digits(QString::number(int(kTicks[std::size_t(index)])));
}

QStringList SpeedGauge::shownTicks() const {
  QStringList labels;
  for (int i = 0; i < int(kTicks.size()); ++i) labels << tickLabel(i, l10n_);
  return labels;
}

double SpeedGauge::mbps() const { return std::clamp(needle_, 0.0, kMaxMbps); }

QColor SpeedGauge::color() const { return color_.isValid() ? color_ : paletteAccent(palette()); }

void SpeedGauge::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void SpeedGauge::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  update();
}

void SpeedGauge::setTarget(double mbps) { target_ = mbps; }

void SpeedGauge::setNeedle(double mbps) {
  target_ = mbps;
  if (needle_ != mbps) moveNeedle(mbps);
}

void SpeedGauge::startTicker() {
  if (!ticker_.isActive()) ticker_.start();
}

void SpeedGauge::stopTicker() { ticker_.stop(); }

void SpeedGauge::onFrame() {
  const double diff = target_ - needle_;
  if (diff != 0 && std::abs(diff) >= kSnap) {
    moveNeedle(needle_ + kEase * diff);
    return;
  }
  if (needle_ != target_) moveNeedle(target_);
  if (!active_ && ticker_.isActive()) {
    ticker_.stop();
    Q_EMIT settled();
  }
}

void SpeedGauge::moveNeedle(double value) {
  needle_ = value;
  update();
  Q_EMIT needleMoved(value);
}

QSize SpeedGauge::sizeHint() const {
  return QSize(int(std::ceil(size_)), int(std::ceil(0.78 * size_)));
}

void SpeedGauge::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) update();
  QWidget::changeEvent(event);
}

SpeedGauge::Geometry SpeedGauge::geometry() const {
  Geometry g;
  const double w = size_;
  const double h = 0.78 * size_;
  g.box = QRectF((width() - w) / 2, (height() - h) / 2, w, h);
  g.c = QPointF(g.box.left() + w / 2, g.box.top() + 0.58 * h);
  g.r = 0.42 * std::min(w, 1.35 * h);
  g.s = 0.14 * g.r;
  return g;
}

// Track and tick labels never change with the value: painted once per size and pixel ratio.
void SpeedGauge::ensureDial(const Geometry& g, double dpr) {
  if (!dial_.isNull() && dialDpr_ == dpr && dial_.size() == (size() * dpr)) return;
  dialDpr_ = dpr;
  dial_ = QPixmap(size() * dpr);
  dial_.setDevicePixelRatio(dpr);
  dial_.fill(Qt::transparent);
  QPainter p(&dial_);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  const QRectF arcBox(g.c.x() - g.r, g.c.y() - g.r, 2 * g.r, 2 * g.r);
  p.setPen(QPen(QColor::fromRgba(kTrack), g.s, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(arcBox, int(std::lround(-degrees(kStart) * 16)), int(std::lround(-degrees(kSweep) * 16)));

  p.setFont(makeAppFont(kManropeFamily, 0.095 * g.r, 500));
  p.setPen(withOpacity(QColor::fromRgba(kTickLabel), 0.95));
  const QFontMetricsF fm(p.font());
  const int segments = int(kTicks.size()) - 1;
  for (int i = 0; i <= segments; ++i) {
    const double a = kStart + (double(i) / segments) * kSweep;
    const QPointF at = g.c + (g.r - 1.15 * g.s) * QPointF(std::cos(a), std::sin(a));
    const QString label = tickLabel(i, l10n_);
    const QRectF bounds = fm.tightBoundingRect(label);
    p.drawText(QPointF(at.x() - fm.horizontalAdvance(label) / 2,
                       at.y() - bounds.top() - bounds.height() / 2),
               label);
  }
}

void SpeedGauge::ensureGlow(const Geometry& g, double dpr) {
  const QColor c = color();
  if (!glow_.isNull() && glowDpr_ == dpr && glowColor_ == c) return;
  glowDpr_ = dpr;
  glowColor_ = c;
  QPainterPath dot;
  dot.addEllipse(QPointF(0, 0), 0.35 * g.s, 0.35 * g.s);
  glow_ = renderBlurredPath(dot, withOpacity(c, 0.55), kGlowSigma, dpr, &glowOffset_);
}

void SpeedGauge::ensureNeedleShadow(const Geometry& g, double dpr) {
  if (!needleShadow_.isNull() && needleShadowDpr_ == dpr) return;
  needleShadowDpr_ = dpr;
  QPainterPath needle;
  needle.moveTo(0, 0.22 * g.s);
  needle.lineTo(g.r - 0.15 * g.s, 0);
  needle.lineTo(0, -0.22 * g.s);
  needle.closeSubpath();
  needleShadow_ = renderBlurredPath(needle, withOpacity(QColor::fromRgba(kNeedle), 0.55),
                                    kNeedleShadowSigma, dpr, &needleShadowOffset_);
}

// The full value arc for one end colour. The sweep runs clockwise on screen; Qt's conical
// gradient runs counter-clockwise from its angle, so it starts at the dial's end (315° in Qt's
// terms) with the stops mirrored. The gap below the dial splits the end colour from the start
// colour, so each cap keeps its own.
void SpeedGauge::ensureSweep(const Geometry& g, double dpr, const QColor& end) {
  if (!sweep_.isNull() && sweepDpr_ == dpr && sweepEnd_ == end && sweep_.size() == size() * dpr)
    return;
  sweepDpr_ = dpr;
  sweepEnd_ = end;
  sweep_ = QPixmap(size() * dpr);
  sweep_.setDevicePixelRatio(dpr);
  sweep_.fill(Qt::transparent);
  QPainter p(&sweep_);
  p.setRenderHint(QPainter::Antialiasing);
  QConicalGradient sweep(g.c, -45);
  sweep.setColorAt(0.0, end);
  sweep.setColorAt(0.375, QColor::fromRgba(kSweepMiddle));
  sweep.setColorAt(0.75, QColor::fromRgba(kSweepStart));
  sweep.setColorAt(0.875, QColor::fromRgba(kSweepStart));
  sweep.setColorAt(0.8751, end);
  sweep.setColorAt(1.0, end);
  const QRectF arcBox(g.c.x() - g.r, g.c.y() - g.r, 2 * g.r, 2 * g.r);
  p.setPen(QPen(QBrush(sweep), g.s, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(arcBox, int(std::lround(-degrees(kStart) * 16)), int(std::lround(-degrees(kSweep) * 16)));
}

void SpeedGauge::paintEvent(QPaintEvent*) {
  const Geometry g = geometry();
  const double dpr = devicePixelRatioF();
  ensureDial(g, dpr);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(0, 0, dial_);

  const QColor accent = color();
  const double t = mbpsToT(mbps());
  const double e = kStart + t * kSweep;
  if (t > 0.001) {
    // The value arc: the whole sweep, painted once per end colour, cut at the needle; the
    // round cap at the cut is drawn in the sweep's colour there.
    const double quantised = std::round(t * kSweepSteps) / kSweepSteps;
    const QColor end = blendColor(QColor::fromRgba(kSweepStart), accent, quantised);
    ensureSweep(g, dpr, end);
    const double reach = g.r + g.s;
    const QRectF wedgeBox(g.c.x() - reach, g.c.y() - reach, 2 * reach, 2 * reach);
    QPainterPath wedge;
    wedge.moveTo(g.c);
    // From a little before the start, so the start cap stays whole.
    wedge.arcTo(wedgeBox, -degrees(kStart) + 15, -(degrees(t * kSweep) + 15));
    wedge.closeSubpath();
    p.save();
    // The cut at the needle lies under the end cap, so the clip needs no antialiasing.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipPath(wedge);
    p.drawPixmap(0, 0, sweep_);
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(t < 0.5 ? blendColor(QColor::fromRgba(kSweepStart), QColor::fromRgba(kSweepMiddle), t / 0.5)
                       : blendColor(QColor::fromRgba(kSweepMiddle), end, (t - 0.5) / 0.5));
    p.drawEllipse(g.c + g.r * QPointF(std::cos(e), std::sin(e)), g.s / 2, g.s / 2);
    if (active_ || t > 0.02) {
      ensureGlow(g, dpr);
      const QPointF dot = g.c + g.r * QPointF(std::cos(e), std::sin(e));
      p.drawImage(dot + glowOffset_, glow_);
    }
  }

  // The figure under the needle: at the dial's two ends the needle crosses the figure's outer
  // digits, and it stays whole there.
  paintFigure(p, g, layoutFigure(g));

  // Needle: a soft halo, then the blade.
  ensureNeedleShadow(g, dpr);
  p.save();
  p.translate(g.c);
  p.rotate(degrees(e));
  p.drawImage(needleShadowOffset_, needleShadow_);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(QColor::fromRgba(kNeedle), 0.92));
  p.drawPolygon(QPolygonF({QPointF(0, 0.22 * g.s), QPointF(g.r - 0.15 * g.s, 0),
                           QPointF(0, -0.22 * g.s)}));
  p.restore();

  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(kHub));
  p.drawEllipse(g.c, 0.28 * g.s, 0.28 * g.s);
  p.setBrush(withOpacity(accent, 0.9));
  p.drawEllipse(g.c, 0.14 * g.s, 0.14 * g.s);
}

// The figure with tabular digits (each in a cell of the widest digit, so it does not jitter as
// it changes), and under it a down arrow and "Mbps"; the pair's bottom 0.04 × size above the
// box's bottom.
SpeedGauge::Figure SpeedGauge::layoutFigure(const Geometry& g) const {
  Figure f;
  f.text = figureText(mbps(), l10n_);
  const QFontMetricsF fm(figureFont_);
  const QFontMetricsF um(unitFont_);
  double width = 0;
  for (QChar ch : f.text) width += ch.isDigit() ? digitAdvance_ : fm.horizontalAdvance(ch);
  f.unitRow = std::max(um.height(), 0.06 * size_);
  f.bottom = g.box.bottom() - 0.04 * size_;
  const double baseline = f.bottom - f.unitRow - 0.02 * size_;
  double x = g.c.x() - width / 2;
  for (QChar ch : f.text) {
    const double advance = ch.isDigit() ? digitAdvance_ : fm.horizontalAdvance(ch);
    const QPointF at(x + (advance - fm.horizontalAdvance(ch)) / 2, baseline);
    f.origins.append(at);
    x += advance;
  }
  return f;
}

void SpeedGauge::paintFigure(QPainter& p, const Geometry& g, const Figure& f) {
  p.setFont(figureFont_);
  p.setPen(QColor::fromRgba(kThemeTextLight));
  for (qsizetype i = 0; i < f.text.size(); ++i) p.drawText(f.origins[i], QString(f.text[i]));

  const QFontMetricsF um(unitFont_);
  const QString unit = QStringLiteral("Mbps");
  const double icon = f.unitRow * 0.9;
  const double gap = 4;
  const double rowWidth = icon + gap + um.horizontalAdvance(unit);
  const double left = g.c.x() - rowWidth / 2;
  const double mid = f.bottom - f.unitRow / 2;
  drawSpeedIcon(p, SpeedIcon::arrowDown, QRectF(left, mid - icon / 2, icon, icon), color());
  p.setFont(unitFont_);
  p.setPen(QColor::fromRgba(kThemeTextMuted));
  p.drawText(QPointF(left + icon + gap, mid + (um.ascent() - um.descent()) / 2), unit);
}

}  // namespace orvane
