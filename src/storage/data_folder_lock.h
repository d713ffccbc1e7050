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

  // Why a hold was refused.
  enum class Refusal {
    none,
    inUse,       // another process (or another hold of this one) has a folder
    cannotLock,  // a folder or its lock file cannot be made or opened, even with its mode put right
  };

  // Holds every folder, making a missing one (its owner's only) and giving its owner back the
  // rights a lock needs on the folder and the lock file; null when refused, `refusal` saying why.
  // A file system that takes no locks holds nothing and stops no start.
  static std::unique_ptr<DataFolderLock> take(const QStringList& folders,
                                              Refusal* refusal = nullptr);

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
