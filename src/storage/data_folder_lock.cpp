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
#include <sys/stat.h>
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

// A missing folder is no one's yet: made here, its owner's only. A folder of the owner's that
// lacks the owner's own rights (an older copy, a restored backup) gets them back first, so the
// lock is taken before the stores write anything there.
bool folderMadeIfMissing(const QString& folder) {
  const QFileInfo info(folder);
  if (info.isDir()) {
    constexpr auto ownerAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if ((info.permissions() & ownerAll) != ownerAll)
      QFile::setPermissions(folder, info.permissions() | ownerAll);
    return true;
  }
  if (!QDir().mkpath(folder)) return false;
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return true;
}

#ifdef Q_OS_UNIX
int openLockFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  // Opened without a write: when another run holds it, nothing of it changes.
  int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EACCES || errno == EPERM) && QFileInfo::exists(path)) {
    // A lock file that lost its owner's rights: never a reason to run unlocked.
    if (::chmod(name.constData(), 0600) == 0)
      fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Another user's file that can still be read locks as well.
    if (fd < 0) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  }
  return fd;
}
#endif

}  // namespace

QStringList DataFolderLock::defaultFolders() {
  return distinctFolders({QFileInfo(AppStorage::defaultBoxFolder()).absolutePath(),
                          QFileInfo(PreferenceStore::defaultFilePath()).absolutePath()});
}

std::unique_ptr<DataFolderLock> DataFolderLock::take(const QStringList& folders, Refusal* refusal) {
  const auto refuse = [refusal](Refusal why) -> std::unique_ptr<DataFolderLock> {
    if (refusal) *refusal = why;
    return nullptr;
  };
  if (refusal) *refusal = Refusal::none;
  std::unique_ptr<DataFolderLock> lock(new DataFolderLock());
  for (const QString& folder : distinctFolders(folders)) {
    if (!folderMadeIfMissing(folder)) {
      qCWarning(lcStorage, "the data folder %s cannot be made to lock",
                qUtf8Printable(logSafe(folder)));
      return refuse(Refusal::cannotLock);
    }
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
#ifdef Q_OS_UNIX
    const int fd = openLockFile(path);
    if (fd < 0) {
      qCWarning(lcStorage, "the lock of the data folder cannot be opened: %s",
                std::strerror(errno));
      return refuse(Refusal::cannotLock);
    }
    int rc;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return refuse(Refusal::inUse);
      // A file system that takes no locks: nothing to hold there.
      qCWarning(lcStorage, "the data folder cannot be locked: %s", std::strerror(error));
      continue;
    }
    lock->held_.push_back(fd);
#else
    auto file = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale, never its age: a run may last for days.
    file->setStaleLockTime(0);
    if (!file->tryLock(0)) {
      if (file->error() == QLockFile::LockFailedError) return refuse(Refusal::inUse);
      if (file->error() == QLockFile::PermissionError) return refuse(Refusal::cannotLock);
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
