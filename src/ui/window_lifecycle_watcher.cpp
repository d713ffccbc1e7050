/*
 * Follows the top-level window of the given widget and its native QWindow, and passes each
 * visibility change to the shared lifecycle as paused, hidden or resumed. The constructor filters
 * the widget's events and attaches at once; later Show and WinIdChange events run attach again,
 * which moves the filter to a new top-level widget and reconnects to a new native window.
 */
#include "ui/window_lifecycle_watcher.h"

#include <QEvent>
#include <QWindow>

namespace orvane {

WindowLifecycleWatcher::WindowLifecycleWatcher(QWidget* inWindow,
                                               std::shared_ptr<AppLifecycle> lifecycle)
    : QObject(inWindow), widget_(inWindow), lifecycle_(std::move(lifecycle)) {
  // The native window may come later (or change): look again whenever the widget is shown.
  inWindow->installEventFilter(this);
  attach();
}

bool WindowLifecycleWatcher::eventFilter(QObject*, QEvent* event) {
  // Returning false lets the widget still handle the event.
  if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) attach();
  return false;
}

void WindowLifecycleWatcher::attach() {
  if (!widget_) return;
  QWidget* top = widget_->window();
  if (top != top_) {
    // The filter on widget_ itself is never removed here, since the constructor put it there and
    // it must keep hearing Show.
    if (top_ && top_ != widget_) top_->removeEventFilter(this);
    top_ = top;
    if (top != widget_) top->installEventFilter(this);
  }
  QWindow* window = top->windowHandle();
  // With no native window yet this does nothing; a later Show or WinIdChange tries again.
  if (!window || window == window_) return;
  // Dropping the old window's connections keeps a replaced window from reporting as well.
  if (window_) disconnect(window_, nullptr, this, nullptr);
  window_ = window;
  connect(window, &QWindow::visibilityChanged, this,
          [this](QWindow::Visibility v) { report(int(v)); });
}

void WindowLifecycleWatcher::report(int visibility) {
  switch (QWindow::Visibility(visibility)) {
    case QWindow::Minimized:
      lifecycle_->report(AppLifecycleState::paused);
      break;
    case QWindow::Hidden:
      lifecycle_->report(AppLifecycleState::hidden);
      break;
    // Windowed, Maximized, FullScreen and AutomaticVisibility all count as resumed.
    default:
      lifecycle_->report(AppLifecycleState::resumed);
      break;
  }
}

}  // namespace orvane
