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
//
// Qt replaces the window's native window when the player's picture first joins it; the watcher
// follows the new one, and if the old one held the keyboard, the new one takes it back, so the
// viewer's keys keep working.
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
  bool reactivate_ = false;  // the native window going away held the keyboard
};

}  // namespace orvane
