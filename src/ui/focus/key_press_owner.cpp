#include "ui/focus/key_press_owner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "ui/focus/remote_keys.h"

namespace orvane {

void KeyPressOwner::ensureInstalled() {
  static QPointer<KeyPressOwner> installed;
  if (installed || !qApp) return;
  installed = new KeyPressOwner(qApp);
  qApp->installEventFilter(installed);
}

bool KeyPressOwner::isOwnedKey(int qtKey) { return isSelectKey(qtKey) || qtKey == Qt::Key_Space; }

bool KeyPressOwner::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  // Only the key's first stop, the focused widget; what it leaves goes on up its ancestors.
  if (!watched->isWidgetType() || watched != QApplication::focusWidget()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (!isOwnedKey(key->key())) return false;
  auto* receiver = static_cast<QWidget*>(watched);
  if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
    owners_.insert(key->key(), receiver);
    return false;
  }
  const bool pressedHere = owners_.value(key->key()) == receiver;
  if (type == QEvent::KeyRelease && !key->isAutoRepeat()) owners_.remove(key->key());
  if (pressedHere) return false;
  // Accepted, so that no ancestor hears it either.
  key->accept();
  return true;
}

}  // namespace orvane
