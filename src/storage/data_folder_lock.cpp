#include "storage/data_folder_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "core/utils/log.h"
#include "storage/app_storage.h"
#include "storage/preference_store.h"

namespace orvane {

namespace {

// The same folder named two ways is one folder, locked once.
QStringList distinctFolders(const QStringList& folders) {
  QStringList out;
  for (const QString& folder : folders) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (!out.contains(clean)) out.append(clean);
  }
  return out;
}

// A missing folder is no one's yet: made here, its owner's only.
bool folderMadeIfMissing(const QString& folder) {
  if (QFileInfo(folder).isDir()) return true;
  if (!QDir().mkpath(folder)) return false;
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return true;
}

}  // namespace

QStringList DataFolderLock::defaultFolders() {
  return distinctFolders({QFileInfo(AppStorage::defaultBoxFolder()).absolutePath(),
                          QFileInfo(PreferenceStore::defaultFilePath()).absolutePath()});
}

std::unique_ptr<DataFolderLock> DataFolderLock::take(const QStringList& folders) {
  std::unique_ptr<DataFolderLock> lock(new DataFolderLock());
  for (const QString& folder : distinctFolders(folders)) {
    if (!folderMadeIfMissing(folder)) {
      // The stores say why they cannot open there; the lock is not what stops the start.
      qCWarning(lcStorage, "the data folder %s cannot be made to lock",
                qUtf8Printable(logSafe(folder)));
      continue;
    }
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
#ifdef Q_OS_UNIX
    // Opened without a write: when another run holds it, nothing of it changes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      qCWarning(lcStorage, "the lock of the data folder cannot be opened: %s",
                std::strerror(errno));
      continue;
    }
    int rc;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return nullptr;
      qCWarning(lcStorage, "the data folder cannot be locked: %s", std::strerror(error));
      continue;
    }
    lock->held_.push_back(fd);
#else
    auto file = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale, never its age: a run may last for days.
    file->setStaleLockTime(0);
    if (!file->tryLock(0)) {
      if (file->error() == QLockFile::LockFailedError) return nullptr;
      qCWarning(lcStorage, "the data folder cannot be locked");
      continue;
    }
    lock->held_.push_back(std::move(file));
#endif
  }
  return lock;
}

DataFolderLock::~DataFolderLock() {
#ifdef Q_OS_UNIX
  for (const int fd : held_) ::close(fd);
#endif
}

}  // namespace orvane
