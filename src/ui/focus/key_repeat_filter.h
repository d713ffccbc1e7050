#pragma once

#include <QHash>
#include <QObject>

namespace orvane {

// X11 repeats a held key as a release and a press of the same moment, and the toolkit marks
// the pair as a repeat only when the press is already waiting when the release is read. This
// application-wide filter marks the rest: a key down whose time stamp is that of the same key's
// last release travels on as an auto-repeat, so that every rule "a held key acts once" holds
// however the window system reports it. The release before it cannot be told from a real one
// without waiting, and goes on as it came.
class KeyRepeatFilter : public QObject {
  Q_OBJECT

 public:
  // Installs the filter once; the app's window and the player call it.
  static void ensureInstalled();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;

  QHash<int, quint64> releasedAt_;  // per key, the time stamp of its last release
};

}  // namespace orvane
