#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/platform/app_lifecycle.h"

class QWindow;

namespace orvane {

// Reports the app's window to the lifecycle: minimised is `paused`, hidden is `hidden`, shown
// again is `resumed`. Focus moving to another window reports nothing: a viewer may watch while
// working elsewhere. Lives as a child of a widget in the window it watches.
// Follows the window when Qt replaces it (as it does when a window turns to OpenGL).
class WindowLifecycleWatcher : public QObject {
  Q_OBJECT
 public:
  WindowLifecycleWatcher(QWidget* inWindow, std::shared_ptr<AppLifecycle> lifecycle);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void attach();
  void report(int visibility);

  QPointer<QWidget> widget_;
  QPointer<QWidget> top_;  // widget_'s window, told when its native window changes
  QPointer<QWindow> window_;
  std::shared_ptr<AppLifecycle> lifecycle_;
};

}  // namespace orvane
