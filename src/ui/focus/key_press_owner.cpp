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
  Held& held = keys_[key->key()];
  const quint64 at = key->timestamp();
  if (type == QEvent::KeyPress) {
    // X11 repeats a held key as a release and a press of the same moment, which the toolkit
    // does not always mark as a repeat: after such a release, the key never came up.
    if (at != 0 && at == held.releasedAt) {
      held.owner = held.ownerAtRelease;
    } else if (!key->isAutoRepeat()) {
      held = {receiver, nullptr, 0};
      return false;
    }
  }
  const bool pressedHere = held.owner == receiver;
  if (type == QEvent::KeyRelease && !key->isAutoRepeat()) held = {nullptr, held.owner, at};
  if (pressedHere) return false;
  // Accepted, so that no ancestor hears it either.
  key->accept();
  return true;
}

}  // namespace orvane
