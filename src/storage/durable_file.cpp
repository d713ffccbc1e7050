/*
 * Replaces a file's contents through a temporary path + ".new" renamed onto the target. With
 * keepPrevious, the old file is first moved to the previous copy (".bak"). writeFileDurably makes
 * the folder owner-only before replaceFile runs. On Unix the new file is fsynced, the folder is
 * synced after the renames, every step charges or refunds the diskspace budget, and failures throw
 * BoxException with a StorageFault taken from errno. Elsewhere, Qt file calls perform the same
 * steps without syncs or counting.
 */
#include "storage/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <string>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "storage/box_exception.h"
#include "storage/disk_space.h"

namespace orvane {

namespace {

constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Callers pass an errno saved before any cleanup call could overwrite it. The step name and the
// strerror text both go into the message.
[[noreturn]] void writeFailed(const char* step, int error) {
  const StorageFault fault = error == ENOSPC || error == EDQUOT || error == EFBIG
                                 ? StorageFault::diskFull
                             : error == EACCES || error == EPERM || error == EROFS
                                 ? StorageFault::noAccess
                                 : StorageFault::other;
  throw BoxException(std::string("writing the file failed (") + step + "): " + std::strerror(error),
                     fault);
}

#ifdef Q_OS_UNIX

// Writes and syncs the new file; removes it again on any failure.
void writeNewFile(const QByteArray& name, const QByteArray& bytes) {
  // O_TRUNC discards a .new left behind by an earlier failed attempt. Mode 0600 applies only when
  // the file is created here.
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) writeFailed("open", errno);
  const auto fail = [&](const char* step) {
    const int error = errno;
    ::close(fd);
    ::unlink(name.constData());
    writeFailed(step, error);
  };
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  // write may store fewer bytes than asked, so the loop advances by what was written. EINTR
  // retries the same chunk.
  while (left > 0) {
    const ssize_t n = ::write(fd, data, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write");
    data += n;
    left -= n;
  }
  // The contents must reach the disk before the file takes the target's name. Otherwise a crash
  // could leave that name on partial contents.
  if (::fsync(fd) != 0) fail("sync");
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(name.constData());
    writeFailed("close", error);
  }
}

// Makes the renames themselves durable. A folder that cannot be opened is ignored, since the file
// has already been replaced.
void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

qint64 sizeOf(const QByteArray& name) {
  struct stat st {};
  return ::stat(name.constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

// The whole new file is charged up front because .new sits beside the old file and its previous
// copy. Room is returned for whatever a rename overwrites. For example, with new 300, target 200,
// .bak 150 and keepPrevious: take 300, give back 150, net 150, matching the disk's growth from 350
// to 500. Without keepPrevious: take 300, give back 200, net 100.
void replaceFile(const QString& path, const QByteArray& bytes, bool keepPrevious) {
  const QByteArray target = QFile::encodeName(path);
  const QByteArray fresh = QFile::encodeName(path + QStringLiteral(".new"));
  const QByteArray previous = QFile::encodeName(previousCopyOf(path));
  // A test's small disk: the new file must fit beside the old ones.
  if (!diskspace::take(bytes.size())) writeFailed("write", ENOSPC);
  try {
    writeNewFile(fresh, bytes);
  } catch (...) {
    diskspace::giveBack(bytes.size());
    throw;
  }
  const qint64 oldCopy = sizeOf(previous);
  const qint64 current = sizeOf(target);
  // current >= 0 means the target exists, so even an empty target moves to the previous copy.
  if (current >= 0 && keepPrevious) {
    if (::rename(target.constData(), previous.constData()) != 0) {
      const int error = errno;
      ::unlink(fresh.constData());
      diskspace::giveBack(bytes.size());
      writeFailed("keep previous", error);
    }
    ::chmod(previous.constData(), 0600);
    if (oldCopy > 0) diskspace::giveBack(oldCopy);
  } else if (current > 0) {
    diskspace::giveBack(current);
  }
  // rename replaces an existing target in one step, so without keepPrevious the old contents are
  // never removed separately.
  if (::rename(fresh.constData(), target.constData()) != 0) {
    const int error = errno;
    ::unlink(fresh.constData());
    diskspace::giveBack(bytes.size());
    writeFailed("rename", error);
  }
  syncFolder(QFileInfo(path).absolutePath());
}

#else

// QFile::rename does not overwrite an existing name, so the old file is removed or moved aside
// before the new one takes its name.
void replaceFile(const QString& path, const QByteArray& bytes, bool keepPrevious) {
  const QString fresh = path + QStringLiteral(".new");
  QFile file(fresh);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFile::ReadOwner | QFile::WriteOwner) ||
      file.write(bytes) != bytes.size() || !file.flush()) {
    file.close();
    QFile::remove(fresh);
    throw BoxException("writing the file failed: " + file.errorString().toStdString());
  }
  file.close();
  if (QFile::exists(path)) {
    if (keepPrevious) {
      QFile::remove(previousCopyOf(path));
      QFile::rename(path, previousCopyOf(path));
    } else {
      QFile::remove(path);
    }
  }
  if (!QFile::rename(fresh, path)) {
    QFile::remove(fresh);
    throw BoxException("writing the file failed: it cannot take its name");
  }
}

#endif

}  // namespace

QString previousCopyOf(const QString& path) { return path + QStringLiteral(".bak"); }

// mkpath also succeeds on an existing folder, whose rights are then set to owner-only on every
// write.
void writeFileDurably(const QString& path, const QByteArray& bytes, bool keepPrevious) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder))
    throw BoxException("cannot create the folder of " + path.toStdString(), StorageFault::noFolder);
  QFile::setPermissions(folder, kOwnerFolder);
  replaceFile(path, bytes, keepPrevious);
}

}  // namespace orvane
