#include "ui/focus/scroll_into_view.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvane::focus {

namespace {

bool scrollsByPixel(const QAbstractScrollArea* area) {
  const auto* view = qobject_cast<const QAbstractItemView*>(area);
  return !view || (view->verticalScrollMode() == QAbstractItemView::ScrollPerPixel &&
                   view->horizontalScrollMode() == QAbstractItemView::ScrollPerPixel);
}

void animateScroll(QScrollBar* bar, int target) {
  if (auto* running = bar->findChild<QPropertyAnimation*>(QStringLiteral("focusScroll"))) {
    running->stop();
    delete running;
  }
  if (bar->value() == target) return;
  auto* animation = new QPropertyAnimation(bar, "value", bar);
  animation->setObjectName(QStringLiteral("focusScroll"));
  animation->setDuration(kScrollDurationMs);
  animation->setEasingCurve(easeOut());
  animation->setStartValue(bar->value());
  animation->setEndValue(target);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The scroll value that puts a span [lead, lead + length) of the viewport at the alignment point,
// measured from the leading edge; the bar's value now is where the span was measured.
int alignedValue(const QScrollBar* bar, qreal lead, qreal length, qreal extent) {
  const qreal wanted = kScrollAlignment * (extent - length);
  const qreal target = bar->value() + (lead - wanted);
  return int(std::lround(std::clamp<qreal>(target, bar->minimum(), bar->maximum())));
}

}  // namespace

QEasingCurve easeOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

void scrollIntoView(QWidget* widget, const QRectF& rect) {
  if (!widget) return;
  // Each outer area works from where the inner scrolls will leave the rectangle.
  QPointF shift;
  for (QWidget* p = widget; p && !p->isWindow(); p = p->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(p);
    if (!area || !scrollsByPixel(area)) continue;
    QWidget* viewport = area->viewport();
    if (viewport != widget && !viewport->isAncestorOf(widget)) continue;
    const QRectF r = rect.translated(widget->mapTo(viewport, QPoint(0, 0))).translated(shift);
    QScrollBar* vertical = area->verticalScrollBar();
    if (vertical->maximum() > vertical->minimum()) {
      const int target = alignedValue(vertical, r.top(), r.height(), viewport->height());
      shift.ry() -= target - vertical->value();
      animateScroll(vertical, target);
    }
    QScrollBar* horizontal = area->horizontalScrollBar();
    if (horizontal->maximum() > horizontal->minimum()) {
      // Right to left, the value grows as the content moves right.
      const bool rtl = area->layoutDirection() == Qt::RightToLeft;
      const qreal lead = rtl ? viewport->width() - r.right() : r.left();
      const int target = alignedValue(horizontal, lead, r.width(), viewport->width());
      shift.rx() += (rtl ? 1 : -1) * (target - horizontal->value());
      animateScroll(horizontal, target);
    }
  }
}

}  // namespace orvane::focus
