/*
 * Follows the QWindow behind a widget's top-level window and forwards its visibility changes to
 * AppLifecycle. The watcher filters events of the widget, its top-level window and the QWindow.
 * Show and WinIdChange call attach, which moves the filter and the visibilityChanged connection
 * onto the current QWindow. Platform-surface events remember whether a destroyed surface was
 * active, so the window asks for activation again.
 */
#include "shared/widgets/window_lifecycle_watcher.h"

#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <utility>

namespace orvane {

WindowLifecycleWatcher::WindowLifecycleWatcher(QWidget* inWindow,
                                               std::shared_ptr<AppLifecycle> lifecycle)
    : QObject(inWindow), widget_(inWindow), lifecycle_(std::move(lifecycle)) {
  // The native window may come later (or change): look again whenever the widget is shown.
  inWindow->installEventFilter(this);
  attach();
}

bool WindowLifecycleWatcher::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::WinIdChange:
      attach();
      break;
    case QEvent::PlatformSurface:
      if (watched != window_) break;
      if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
          QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        // Recorded before the surface goes; the next surface event, or a new QWindow met in
        // attach, consumes the flag.
        reactivate_ = window_->isActive();
      } else if (std::exchange(reactivate_, false)) {
        window_->requestActivate();  // the same window, given a new native one
      }
      break;
    default:
      break;
  }
  return false;
}

void WindowLifecycleWatcher::attach() {
  if (!widget_) return;
  QWidget* top = widget_->window();
  if (top != top_) {
    // widget_ keeps its own filter from the constructor, so it is never removed or installed twice
    // here.
    if (top_ && top_ != widget_) top_->removeEventFilter(this);
    top_ = top;
    if (top != widget_) top->installEventFilter(this);
  }
  QWindow* window = top->windowHandle();
  if (!window || window == window_) return;
  if (window_) {
    disconnect(window_, nullptr, this, nullptr);
    window_->removeEventFilter(this);
  }
  window_ = window;
  window->installEventFilter(this);
  connect(window, &QWindow::visibilityChanged, this,
          [this](QWindow::Visibility v) { report(int(v)); });
  // A window that replaced one holding the keyboard; activation waits until it is on screen.
  if (std::exchange(reactivate_, false)) window->requestActivate();
}

void WindowLifecycleWatcher::report(int visibility) {
  // Windowed, Maximized, FullScreen and AutomaticVisibility all count as resumed.
  switch (QWindow::Visibility(visibility)) {
    case QWindow::Minimized:
      lifecycle_->report(AppLifecycleState::paused);
      break;
    case QWindow::Hidden:
      lifecycle_->report(AppLifecycleState::hidden);
      break;
    default:
      lifecycle_->report(AppLifecycleState::resumed);
      break;
  }
}

}  // namespace orvane
