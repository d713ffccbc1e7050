#pragma once

#include <QObject>

namespace orvane {

// Where the app stands towards the viewer. On the desktop the window being minimised or hidden
// is `paused` or `hidden`; moving the keyboard focus to another window is not reported, since a
// viewer may well watch while working elsewhere.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The app's lifecycle notifications: whoever watches the windows reports here, observers connect
// to `stateChanged`. Repeating the current state notifies nobody.
class AppLifecycle : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  AppLifecycleState state() const { return state_; }
  void report(AppLifecycleState state) {
    if (state == state_) return;
    state_ = state;
    Q_EMIT stateChanged(state);
  }

 Q_SIGNALS:
  void stateChanged(orvane::AppLifecycleState state);

 private:
  AppLifecycleState state_ = AppLifecycleState::resumed;
};

}  // namespace orvane
