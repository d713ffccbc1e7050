/*
 * The card paints its rounded translucent fill, a top sheen and a thin border itself. A GlowEffect
 * set on the card draws two drop shadows around it and is given the card's rectangle again on
 * every resize. The child sits in a layout with the given padding and no spacing.
 */
#include "ui/auth/auth_glass_card.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/glow_effect.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

std::vector<BoxShadow> deepShadow() {
  // There are two layered shadows: a wide, soft one 22 px below and a tighter one 6 px below.
  return {{withOpacity(Qt::black, 0.42), QPointF(0, 22), 44, -4},
          {withOpacity(Qt::black, 0.22), QPointF(0, 6), 14, 0}};
}

}  // namespace

AuthGlassCard::AuthGlassCard(QWidget* child, const QMargins& padding, QWidget* parent)
    : QWidget(parent), child_(child), shadow_(new GlowEffect(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(padding);
  layout->setSpacing(0);
  if (child_) layout->addWidget(child_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setGraphicsEffect(shadow_);
}

void AuthGlassCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The shadow outline depends on the card's size, so it has to be refreshed after every resize.
  shadow_->setGlow(QRectF(rect()), kRadius, deepShadow());
}

void AuthGlassCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the 1 px border inside the widget's rect.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(box, kRadius, kRadius);
  // Dark glass: the card colour, see-through, with a faint sheen from the top.
  p.fillPath(path, withOpacity(QColor::fromRgba(kThemeSurfaceHighest), 0.74));
  QLinearGradient sheen(box.topLeft(), box.bottomLeft());
  sheen.setColorAt(0, withOpacity(Qt::white, 0.05));
  // The sheen drops most of its brightness within the top 35 % and reaches zero at the bottom.
  sheen.setColorAt(0.35, withOpacity(Qt::white, 0.012));
  sheen.setColorAt(1, withOpacity(Qt::white, 0));
  p.fillPath(path, sheen);
  p.setPen(QPen(withOpacity(Qt::white, 0.09), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

}  // namespace orvane
