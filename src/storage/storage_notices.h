#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "storage/box_exception.h"

namespace orvane {

// What the viewer must be told about local storage, in words: a change that could not be saved
// and why, a catalogue kept for this session only, a damaged file that was set aside. Notices
// raised before anyone listens (at start) wait until they are taken; each is taken once. UI
// thread only.
class StorageNotices : public QObject {
  Q_OBJECT
 public:
  struct Notice {
    enum class Kind {
      changeNotSaved,        // a change of the viewer's data or settings
      catalogNotSaved,       // the downloaded catalogue: used now, fetched again next time
      preferencesRecovered,  // the preferences file did not read
      databaseRecovered,     // the box database did not read
      logSetAside,           // the database's write-ahead log did not read: its changes are lost
      valuesLeftOut,         // sealed values changed on disk did not open (in `partlyLost`)
    };
    Kind kind = Kind::changeNotSaved;
    StorageFault fault = StorageFault::other;
    QString setAside;          // the damaged file (or log), kept where it was set aside
    bool fromCopy = false;     // preferences: the last good copy was read
    bool nothingRead = false;  // database: not even its list of boxes read
    QStringList partlyLost;    // database: boxes read in part, by name
    QStringList lost;          // database: boxes not read at all, by name
  };

  using QObject::QObject;

  void raise(Notice notice);
  // The notices not yet taken, oldest first; they are not handed out again.
  QList<Notice> takePending();
  bool hasPending() const { return !pending_.isEmpty(); }

 Q_SIGNALS:
  void raised();

 private:
  QList<Notice> pending_;
};

}  // namespace orvane
