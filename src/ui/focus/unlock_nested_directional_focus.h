#pragma once

#include <QWidget>

namespace orvane {

// Lets arrow keys leave the focus scopes nested inside it (the pages of the navigation shell):
// an arrow that finds nothing more in such a scope goes on in the enclosing one. Scopes are
// unlocked after the wrapper is shown and after its content changes; unlock() runs the step at
// once for scopes added deeper down later.
class UnlockNestedDirectionalFocus : public QWidget {
  Q_OBJECT

 public:
  explicit UnlockNestedDirectionalFocus(QWidget* child = nullptr, QWidget* parent = nullptr);

  void setChild(QWidget* child);
  void unlock();

 protected:
  bool event(QEvent* event) override;

 private:
  void scheduleUnlock();

  bool scheduled_ = false;
};

}  // namespace orvane
