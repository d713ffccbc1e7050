#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "ui/focus/focus_marks.h"

namespace orvane::testing {

// Keeps the key presses that reach it, as an enclosing handler would.
class KeyRecorder : public QWidget {
 public:
  using QWidget::QWidget;
  QList<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    keys << event->key();
    event->accept();
  }
};

// A shown, active top-level window; focus events only flow in an active window.
inline std::unique_ptr<QWidget> showWindow(std::unique_ptr<QWidget> window,
                                           QSize size = {900, 600}) {
  window->resize(size);
  window->show();
  window->activateWindow();
  (void)QTest::qWaitForWindowActive(window.get());
  return window;
}

// A plain keyboard-focusable node at a fixed place in its parent.
inline QWidget* node(QWidget* parent, const QRect& geometry, const QString& mark = {}) {
  auto* w = new QWidget(parent);
  w->setFocusPolicy(Qt::StrongFocus);
  w->setGeometry(geometry);
  if (!mark.isEmpty()) setFocusMark(w, mark);
  return w;
}

// A container covering `geometry` of its parent (no layout: children keep their geometry).
inline QWidget* box(QWidget* parent, const QRect& geometry) {
  auto* w = new QWidget(parent);
  w->setGeometry(geometry);
  return w;
}

// Focuses `from`, presses `key` on it and returns the widget holding focus afterwards.
inline QWidget* pressFrom(QWidget* from, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  from->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(from, key, mods);
  return QApplication::focusWidget();
}

// Hands a key event to `window` as the platform does: the window gives it to its focus widget.
inline void windowKey(QWidget* window, QEvent::Type type, Qt::Key key, bool autoRepeat = false,
                      Qt::KeyboardModifiers mods = Qt::NoModifier, quint64 timestamp = 0) {
  QKeyEvent event(type, key, mods, key == Qt::Key_Space ? QStringLiteral(" ") : QString(),
                  autoRepeat);
  event.setTimestamp(timestamp);
  QApplication::sendEvent(window->windowHandle(), &event);
}

// A key held down on `window`: the press, `repeats` auto-repeats (each a repeat release and a
// repeat press, as X11 sends them) and the release.
inline void holdKey(QWidget* window, Qt::Key key, int repeats,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
  windowKey(window, QEvent::KeyPress, key, false, mods);
  for (int i = 0; i < repeats; ++i) {
    windowKey(window, QEvent::KeyRelease, key, true, mods);
    windowKey(window, QEvent::KeyPress, key, true, mods);
  }
  windowKey(window, QEvent::KeyRelease, key, false, mods);
}

}  // namespace orvane::testing
