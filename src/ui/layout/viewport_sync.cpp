/*
 * Implements the scope that replaces only the size in its ambient metrics with the window's size.
 * Rebuilds come from parent-change and show events, from an application-wide filter on the watched
 * window's resizes and screen changes, and from the generation's changed signal. The physical size
 * and ratio last seen are compared, so repeated window events with the same values do not rebuild.
 */
#include "ui/layout/viewport_sync.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <cmath>

namespace orvane {
namespace {
// Windows with a side of 40 logical pixels or less count as not yet sized, and resolve then keeps
// the ambient size.
constexpr qreal kTrustedSide = 40;
}

void ViewportGeneration::increment() {
  ++value_;
  Q_EMIT changed(value_);
}

ViewportSync::ViewportSync(QWidget* child, QWidget* parent) : ScreenMetricsScope(child, parent) {
  connect(&generation(), &ViewportGeneration::changed, this, &ViewportSync::onBump);
  watchWindow();
  rebuild();
}

ViewportSync::~ViewportSync() {
  // qApp is checked because the application object may already be gone when this is destroyed.
  if (qApp) qApp->removeEventFilter(this);
}

ViewportGeneration& ViewportSync::generation() {
  static ViewportGeneration* instance = new ViewportGeneration();  // lives as long as the process
  return *instance;
}

void ViewportSync::bump() { generation().increment(); }

QSizeF ViewportSync::resolve(const QSizeF& ambient, const QSizeF& window) {
  return window.width() > kTrustedSide && window.height() > kTrustedSide ? window : ambient;
}

bool ViewportSync::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) {
    watchWindow();
    rebuild();
  } else if (event->type() == QEvent::Show) {
    watchWindow();
    // On show, a rebuild happens only if the physical size or ratio differs from the last seen; a
    // parent change always rebuilds.
    onWindowMetricsChanged();
  }
  return ScreenMetricsScope::event(event);
}

// Application-wide: a filter on the window itself would hear its resize only after the window's
// layout had resized the subtree, which would then lay out by the size before.
bool ViewportSync::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::Resize || type == QEvent::ScreenChangeInternal) && watched == watchedWindow_)
    onWindowMetricsChanged();
  return false;
}

void ViewportSync::watchWindow() {
  QWidget* current = window();
  // When the sync is itself the top-level window there is nothing to watch, and the filter is
  // removed.
  if (current == this) current = nullptr;
  if (watchedWindow_ == current) return;
  watchedWindow_ = current;
  if (watchedWindow_)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

void ViewportSync::onWindowMetricsChanged() {
  // Hidden syncs record nothing, so the next Show event still finds a difference and rebuilds.
  if (!isVisible()) return;
  QWidget* top = window();
  if (!top->windowHandle()) return;
  const qreal ratio = top->devicePixelRatioF();
  // Rounded physical pixels: for example, 1280 logical at ratio 1.5 gives 1920.
  const QSize physical(int(std::lround(top->width() * ratio)),
                       int(std::lround(top->height() * ratio)));
  if (lastSize_ == physical && lastRatio_ == ratio) return;
  lastSize_ = physical;
  lastRatio_ = ratio;
  rebuild();
}

void ViewportSync::onBump() {
  if (isVisible()) rebuild();
}

void ViewportSync::rebuild() {
  const QWidget* top = window();
  qreal ratio = top->devicePixelRatioF();
  // A zero ratio is treated as 1 so the divisions below never divide by zero.
  if (ratio == 0) ratio = 1;
  const QSizeF physical = QSizeF(top->size()) * ratio;
  const QSizeF windowSize = physical / ratio;
  ScreenMetrics metrics =
      parentWidget() ? ScreenMetrics::of(parentWidget()) : ScreenMetrics::ofWindow(this);
  metrics.size = resolve(metrics.size, windowSize);
  setMetrics(metrics);
  // Emitted on every rebuild, even when setMetrics found nothing changed.
  Q_EMIT rebuilt();
}

QCoro::Task<void> syncViewportToWindow() {
  ViewportSync::bump();
  co_return;
}

}  // namespace orvane
