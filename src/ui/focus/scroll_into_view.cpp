#include "ui/focus/scroll_into_view.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/focus/focus_tree.h"
#include "ui/focus/yielding_cover.h"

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

namespace {

// The room kept between a control scrolled clear of a cover and the cover.
constexpr qreal kCoverGap = 8;

struct ScrollStep {
  QScrollBar* bar;
  int target;
};

// A vertical scroll value near `target` that leaves `r` (in window coordinates at `target`)
// clear of every cover and inside `shown` (the viewport in window coordinates), or none.
std::optional<int> clearOfCovers(const QScrollBar* bar, int target, const QRectF& r,
                                 const QRectF& shown, const QList<QRectF>& covers) {
  const auto clearOfAll = [&covers](const QRectF& place) {
    return std::none_of(covers.begin(), covers.end(),
                        [&place](const QRectF& cover) { return cover.intersects(place); });
  };
  // Already clear where the alignment puts it: these covers need no further scroll.
  if (clearOfAll(r)) return target;
  std::optional<int> best;
  for (const QRectF& cover : covers) {
    if (!cover.intersects(r)) continue;
    // Content moves up as the value grows: above the cover, or below it.
    for (const qreal delta :
         {r.bottom() - (cover.top() - kCoverGap), r.top() - (cover.bottom() + kCoverGap)}) {
      const int value = target + int(delta > 0 ? std::ceil(delta) : std::floor(delta));
      if (value < bar->minimum() || value > bar->maximum()) continue;
      const QRectF moved = r.translated(0, target - value);
      if (moved.top() < shown.top() || moved.bottom() > shown.bottom()) continue;
      if (clearOfAll(moved) && (!best || std::abs(value - target) < std::abs(*best - target)))
        best = value;
    }
  }
  return best;
}

// The scroll of every area around `rect`, innermost first, and where the rectangle then lies
// in the window.
QList<ScrollStep> plan(QWidget* widget, const QRectF& rect, QRectF* finalPlace) {
  QList<ScrollStep> steps;
  // Each outer area works from where the inner scrolls will leave the rectangle.
  QPointF shift;
  // Aimed at the covers' home places: a cover that gives way then moves only where no scroll
  // brings the rectangle clear of it; else at one of its places aside.
  const QList<QList<QRectF>> choices = coverChoices(widget->window(), widget);
  for (QWidget* p = widget; p && !p->isWindow(); p = p->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(p);
    if (!area || !scrollsByPixel(area)) continue;
    QWidget* viewport = area->viewport();
    if (viewport != widget && !viewport->isAncestorOf(widget)) continue;
    const QRectF r = rect.translated(widget->mapTo(viewport, QPoint(0, 0))).translated(shift);
    QScrollBar* vertical = area->verticalScrollBar();
    if (vertical->maximum() > vertical->minimum()) {
      int target = alignedValue(vertical, r.top(), r.height(), viewport->height());
      if (!choices.first().isEmpty()) {
        const QRectF shown = windowRect(viewport);
        const QRectF there = r.translated(shown.topLeft()).translated(0, vertical->value() - target);
        for (const QList<QRectF>& covers : choices) {
          if (const auto clear = clearOfCovers(vertical, target, there, shown, covers)) {
            target = *clear;
            break;
          }
        }
      }
      shift.ry() -= target - vertical->value();
      steps.append({vertical, target});
    }
    QScrollBar* horizontal = area->horizontalScrollBar();
    if (horizontal->maximum() > horizontal->minimum()) {
      // Right to left, the value grows as the content moves right.
      const bool rtl = area->layoutDirection() == Qt::RightToLeft;
      const qreal lead = rtl ? viewport->width() - r.right() : r.left();
      const int target = alignedValue(horizontal, lead, r.width(), viewport->width());
      shift.rx() += (rtl ? 1 : -1) * (target - horizontal->value());
      steps.append({horizontal, target});
    }
  }
  if (finalPlace) *finalPlace = rect.translated(windowRect(widget).topLeft()).translated(shift);
  return steps;
}

// The covers that give way move off `place` (window coordinates) when `widget` holds the focus
// or lies inside the control that does.
void yieldTo(QWidget* widget, const QRectF& place) {
  const QWidget* focused = QApplication::focusWidget();
  if (!focused || (focused != widget && !focused->isAncestorOf(widget))) return;
  for (YieldingCover* cover : yieldingCovers(widget->window(), focused))
    cover->giveWay(focused, place);
}

}  // namespace

void scrollIntoView(QWidget* widget, const QRectF& rect) {
  if (!widget) return;
  QRectF place;
  for (const ScrollStep& step : plan(widget, rect, &place)) animateScroll(step.bar, step.target);
  yieldTo(widget, place);
}

void finishScrolls(QWidget* widget) {
  for (QWidget* p = widget; p && !p->isWindow(); p = p->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(p);
    if (!area) continue;
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
      if (auto* running = bar->findChild<QPropertyAnimation*>(QStringLiteral("focusScroll")))
        running->setCurrentTime(running->duration());
  }
}

void uncover(QWidget* widget, const QRectF& rect) {
  if (widget) yieldTo(widget, placeAfterScroll(widget, rect));
}

QRectF placeAfterScroll(QWidget* widget, const QRectF& rect) {
  QRectF place;
  if (widget) plan(widget, rect, &place);
  return place;
}

bool staysCovered(QWidget* widget, const QRectF& rect) {
  if (!widget) return false;
  const QList<QRectF> covers = coverRects(widget->window(), widget, CoverPlace::fixed);
  if (covers.isEmpty()) return false;
  const QRectF place = placeAfterScroll(widget, rect);
  for (const QRectF& cover : covers)
    if (cover.intersects(place)) return true;
  return false;
}

}  // namespace orvane::focus
