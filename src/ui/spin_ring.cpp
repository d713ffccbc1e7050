/*
 * Draws an indeterminate spinner: a looping animation sweeps angle_ from 0 to 360 once a second
 * and repaints on each step, and paintEvent draws a faint full ring under a 100-degree accent arc
 * starting at that angle.
 */
#include "ui/spin_ring.h"

#include <QPainter>
#include <QVariantAnimation>

#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"

namespace orvane {

SpinRing::SpinRing(double size, double stroke, QWidget* parent)
    : QWidget(parent), size_(size), stroke_(stroke) {
  setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
  setFocusPolicy(Qt::NoFocus);
  turn_ = new QVariantAnimation(this);
  turn_->setStartValue(0.0);
  turn_->setEndValue(360.0);
  turn_->setDuration(1000);
  turn_->setLoopCount(-1);
  connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    angle_ = v.toDouble();
    update();
  });
  runWhileShown(this, turn_);
}

QSize SpinRing::sizeHint() const { return size(); }

void SpinRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = paletteAccent(palette());
  // Half the pen width plus half a pixel keeps the stroke inside the widget's bounds.
  const double inset = stroke_ / 2 + 0.5;
  const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  p.setPen(QPen(withOpacity(accent, 0.15), stroke_));
  p.drawEllipse(r);
  QPen arc(accent, stroke_);
  arc.setCapStyle(Qt::RoundCap);
  p.setPen(arc);
  // Qt arc angles are in sixteenths of a degree; the negative start and span run the arc clockwise
  // as angle_ grows.
  p.drawArc(r, int(-angle_ * 16), int(-100 * 16));
}

}  // namespace orvane
