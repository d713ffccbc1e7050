#pragma once

#include <QEvent>

namespace orvane {

// The key and pointer events that list gestures (swipe to remove, Delete) act on. Event filters
// that serve such gestures look at these alone: a widget being torn down still sends others
// (hide, child removed) through its filters, and must not be called then.
inline bool isGestureInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace orvane
