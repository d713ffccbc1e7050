#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLockFile;

namespace orvane {

// One run's hold on the app's data folders (the box database's and the preferences'), so that a
// second run on the same folders opens none of their stores. The hold is a lock the system drops
// when the process ends, however it ends: a run killed with SIGKILL leaves nothing that blocks
// the next one. The lock file stays in place (removing it would let two runs lock two files of
// one name). Taking a hold that another process has writes nothing.
class DataFolderLock {
 public:
  static constexpr const char* kFileName = "orvane.lock";

  // The app's data folder and, where it is another one, the preferences' folder.
  static QStringList defaultFolders();

  // Holds every folder, making a missing one (its owner's only); null when another process (or
  // another hold of this one) has any of them. A file system that takes no locks holds nothing
  // and stops no start.
  static std::unique_ptr<DataFolderLock> take(const QStringList& folders);

  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  DataFolderLock() = default;

#ifdef Q_OS_UNIX
  std::vector<int> held_;
#else
  std::vector<std::unique_ptr<QLockFile> > held_;
#endif
};

}  // namespace orvane
