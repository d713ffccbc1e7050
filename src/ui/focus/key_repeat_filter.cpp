#include "ui/focus/key_repeat_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace orvane {

void KeyRepeatFilter::ensureInstalled() {
  static QPointer<KeyRepeatFilter> installed;
  if (installed || !qApp) return;
  installed = new KeyRepeatFilter(qApp);
  qApp->installEventFilter(installed);
}

bool KeyRepeatFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const quint64 at = key->timestamp();
  // Events made without a time (synthesised ones) carry 0 and are never paired.
  if (at == 0) return false;
  if (type == QEvent::KeyRelease) {
    releasedAt_.insert(key->key(), at);
    return false;
  }
  if (key->isAutoRepeat() || releasedAt_.value(key->key()) != at) return false;
  // The same key down again, marked as the repeat it is; it reaches the receiver and whatever
  // it passes on to in place of the unmarked one.
  QKeyEvent repeat(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(),
                   key->nativeVirtualKey(), key->nativeModifiers(), key->text(), true,
                   key->count(), key->device());
  repeat.setTimestamp(at);
  repeat.setAccepted(false);
  QCoreApplication::sendEvent(watched, &repeat);
  // Taken here, however the repeat ended: it has been through every handler it would reach, and
  // an unmarked key left going on would reach the receiver's ancestors a second time.
  key->accept();
  return true;
}

}  // namespace orvane
