/*
 * Keeps a process-wide byte budget in one atomic counter, where -1 means no limit. The first time
 * limitForTests gets a limit, it registers a SQLite VFS that wraps the default one and becomes the
 * new default. Its writes, size hints, truncations and deletions call take and giveBack, so
 * database files draw on the budget. A growth that does not fit returns SQLITE_FULL before the
 * real file is touched. take and giveBack are lock-free compare-and-swap loops that the durable
 * file writer also calls.
 */
#include "storage/disk_space.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <mutex>

namespace orvane::diskspace {

namespace {

// take and giveBack leave the counter untouched while it holds -1. limitForTests clamps every
// limit to at least 0, so a real limit never equals this marker.
constexpr qint64 kUnlimited = -1;
std::atomic<qint64> freeRoom{kUnlimited};

// ---- A file system shim under SQLite that counts what the database's files grow by.

struct CountedFile {
  sqlite3_file base;
  sqlite3_file* real;  // lives right after this struct, in the block SQLite gives us
};

// The default VFS found at registration; every wrapped call ends in it.
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs countedVfs;
sqlite3_io_methods countedMethods;

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<CountedFile*>(file)->real; }

// A failing size query reads as 0, so any write to that file then counts as growth from zero.
qint64 fileSizeNow(sqlite3_file* real) {
  sqlite3_int64 size = 0;
  return real->pMethods->xFileSize(real, &size) == SQLITE_OK ? qint64(size) : 0;
}

// Closing gives back nothing: the file stays on disk, and its room returns only through truncation
// or deletion.
int countedClose(sqlite3_file* file) {
  sqlite3_file* real = realOf(file);
  return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int countedRead(sqlite3_file* file, void* into, int amount, sqlite3_int64 offset) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xRead(real, into, amount, offset);
}

// Growth is the part of a write past the current end. A 4096-byte write at offset 8192 into a
// 10000-byte file grows it by 2288, and a write inside the file takes nothing. Room is taken first
// and returned if the real write fails, so the counter ends where it started.
int countedWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  sqlite3_file* real = realOf(file);
  const qint64 growth = qMax<qint64>(0, offset + amount - fileSizeNow(real));
  if (growth > 0 && !take(growth)) return SQLITE_FULL;
  const int rc = real->pMethods->xWrite(real, data, amount, offset);
  if (rc != SQLITE_OK && growth > 0) giveBack(growth);
  return rc;
}

// Only a successful shrink returns room, namely the old size minus the new one.
int countedTruncate(sqlite3_file* file, sqlite3_int64 size) {
  sqlite3_file* real = realOf(file);
  const qint64 before = fileSizeNow(real);
  const int rc = real->pMethods->xTruncate(real, size);
  if (rc == SQLITE_OK && before > size) giveBack(before - size);
  return rc;
}

int countedSync(sqlite3_file* file, int flags) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xSync(real, flags);
}

int countedFileSize(sqlite3_file* file, sqlite3_int64* size) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xFileSize(real, size);
}

int countedLock(sqlite3_file* file, int level) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xLock(real, level);
}

int countedUnlock(sqlite3_file* file, int level) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xUnlock(real, level);
}

int countedCheckReservedLock(sqlite3_file* file, int* out) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xCheckReservedLock(real, out);
}

int countedFileControl(sqlite3_file* file, int op, void* arg) {
  sqlite3_file* real = realOf(file);
  // A size hint makes the file grow without a write of ours passing by.
  qint64 growth = 0;
  // The size hint's argument points to the expected file size. Only the part past the current size
  // is taken, and it is returned if the real call fails.
  if (op == SQLITE_FCNTL_SIZE_HINT) {
    growth = qMax<qint64>(0, qint64(*static_cast<sqlite3_int64*>(arg)) - fileSizeNow(real));
    if (growth > 0 && !take(growth)) return SQLITE_FULL;
  }
  const int rc = real->pMethods->xFileControl(real, op, arg);
  if (rc != SQLITE_OK && growth > 0) giveBack(growth);
  return rc;
}

int countedSectorSize(sqlite3_file* file) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xSectorSize(real);
}

int countedDeviceCharacteristics(sqlite3_file* file) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xDeviceCharacteristics(real);
}

int countedShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xShmMap(real, page, pageSize, extend, out);
}

int countedShmLock(sqlite3_file* file, int offset, int n, int flags) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xShmLock(real, offset, n, flags);
}

void countedShmBarrier(sqlite3_file* file) {
  sqlite3_file* real = realOf(file);
  real->pMethods->xShmBarrier(real);
}

int countedShmUnmap(sqlite3_file* file, int deleteFlag) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xShmUnmap(real, deleteFlag);
}

int countedFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xFetch(real, offset, amount, out);
}

int countedUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  sqlite3_file* real = realOf(file);
  return real->pMethods->xUnfetch(real, offset, page);
}

// SQLite calls xClose on a handle whose pMethods xOpen left non-null, even when the open failed.
// Mirroring the real file's pMethods means the real close runs exactly when it would without the
// wrapper.
int countedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* counted = reinterpret_cast<CountedFile*>(file);
  counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
  counted->base.pMethods = nullptr;
  const int rc = realVfs->xOpen(realVfs, name, counted->real, flags, outFlags);
  if (counted->real->pMethods) counted->base.pMethods = &countedMethods;
  return rc;
}

// The size is read before deleting because the file is gone afterwards. A missing file reads as 0
// and returns nothing.
int countedDelete(sqlite3_vfs*, const char* name, int syncDir) {
  const qint64 size = QFileInfo(QString::fromUtf8(name)).size();
  const int rc = realVfs->xDelete(realVfs, name, syncDir);
  if (rc == SQLITE_OK && size > 0) giveBack(size);
  return rc;
}

void registerCountedVfs() {
  realVfs = sqlite3_vfs_find(nullptr);
  // Version 3 declares every member up to xUnfetch, so shared memory and memory mapping also pass
  // through the wrapper.
  countedMethods = sqlite3_io_methods{
      3,
      countedClose,
      countedRead,
      countedWrite,
      countedTruncate,
      countedSync,
      countedFileSize,
      countedLock,
      countedUnlock,
      countedCheckReservedLock,
      countedFileControl,
      countedSectorSize,
      countedDeviceCharacteristics,
      countedShmMap,
      countedShmLock,
      countedShmBarrier,
      countedShmUnmap,
      countedFetch,
      countedUnfetch,
  };
  // The real file system's own calls serve the rest; they do not look at the VFS they are given.
  countedVfs = *realVfs;
  countedVfs.zName = "orvane-counted";
  // The real VFS's own per-file size is added on top of CountedFile, which reserves room for the
  // real file right after it.
  countedVfs.szOsFile = int(sizeof(CountedFile)) + realVfs->szOsFile;
  countedVfs.pNext = nullptr;
  countedVfs.xOpen = countedOpen;
  countedVfs.xDelete = countedDelete;
  // The second argument 1 makes the copy the default, so connections opened from now on use it
  // without naming it. Connections already open keep their VFS.
  sqlite3_vfs_register(&countedVfs, 1);
}

}  // namespace

// The VFS is registered at most once, on the first limit given. A later call with none lifts the
// counting, but the wrapper stays and passes everything through. A negative limit becomes 0, which
// refuses every growth.
void limitForTests(std::optional<qint64> limit) {
  static std::once_flag registered;
  if (limit) std::call_once(registered, registerCountedVfs);
  freeRoom.store(limit ? qMax<qint64>(0, *limit) : kUnlimited);
}

std::optional<qint64> freeBytes() {
  const qint64 room = freeRoom.load();
  if (room == kUnlimited) return std::nullopt;
  return room;
}

// A request of zero or fewer bytes always succeeds. compare_exchange_weak reloads room when
// another thread changed it, and the check runs again on the new value. With 100 bytes free,
// take(60) leaves 40, and a following take(50) fails without taking anything.
bool take(qint64 bytes) {
  qint64 room = freeRoom.load();
  while (true) {
    if (room == kUnlimited || bytes <= 0) return true;
    if (room < bytes) return false;
    if (freeRoom.compare_exchange_weak(room, room - bytes)) return true;
  }
}

// Nothing happens without a limit or for bytes <= 0. The loop body is empty because each failed
// compare_exchange_weak refreshes room before the next try.
void giveBack(qint64 bytes) {
  qint64 room = freeRoom.load();
  while (room != kUnlimited && bytes > 0 &&
         !freeRoom.compare_exchange_weak(room, room + bytes)) {
  }
}

}  // namespace orvane::diskspace
