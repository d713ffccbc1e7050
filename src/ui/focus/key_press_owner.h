#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

namespace orvane {

// An activation key (Select, Enter, numpad Enter, Space) acts only where it was pressed: its
// auto-repeats and its release reach the focused widget only when that widget received the key
// down. A page or dialog that a key down opened never takes the same key's repeats or release
// as a choice of its own first control. Application-wide: every list, tile and button follows it.
class KeyPressOwner : public QObject {
  Q_OBJECT

 public:
  // Installs the application-wide filter once; the key rules of tiles and lists and the app's
  // window call it.
  static void ensureInstalled();

  // Whether the key is one whose repeats and release belong to its press.
  static bool isOwnedKey(int qtKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;

  struct Held {
    QPointer<QWidget> owner;  // received the key's press; none once the key came up
    // The key's last release: who owned the key then and the moment it came, for a press of
    // the same moment (a repeat) that follows.
    QPointer<QWidget> ownerAtRelease;
    quint64 releasedAt = 0;
  };
  QHash<int, Held> keys_;
};

}  // namespace orvane
