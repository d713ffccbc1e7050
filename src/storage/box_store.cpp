#include "storage/box_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>

#include "storage/box_exception.h"
#include "core/utils/background.h"
#include "core/utils/log.h"

namespace orvane {

BoxStore& BoxStore::instance() {
  static BoxStore store;
  return store;
}

BoxStore::BoxStore() {
  // The store's thread seals values, which gives it OpenSSL state of its own, freed in the
  // destructor. Started here, OpenSSL's clean-up at exit is registered before this store's
  // destructor and so runs after it. (Asked for nothing, OpenSSL would return without starting.)
  OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS, nullptr);
  // One thread keeps every change in the order it was asked for.
  pool_.setMaxThreadCount(1);
  pool_.setExpiryTimeout(-1);
}

BoxStore::~BoxStore() {
  // The thread's OpenSSL state is freed on the thread itself, now: the pool reports its thread
  // ended before the thread's own clean-up has run, which may come after OpenSSL's at exit.
  pool_.start([] { OPENSSL_thread_stop(); });
  pool_.waitForDone();
  for (const auto& box : std::as_const(open_)) box->open_ = false;
}

namespace {

QString cleanFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

QString databaseFileIn(const QString& folder) {
  return QDir(folder).filePath(QString::fromLatin1(BoxStore::kFileName));
}

// The folder holds the viewer's lists and stream addresses: its owner's only.
void makeOwnFolder(const QString& path) {
  if (!QDir().mkpath(path))
    throw BoxException("cannot create the box folder", StorageFault::noFolder);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A database file that is there but shorter than its first page (empty, or cut inside it), with
// no log that holds anything either: what it held is gone, and SQLite would read it as a new,
// empty database, starting it afresh without a word.
bool isCutBeforeItsFirstPage(const QString& file) {
  const QFileInfo main(file);
  const QFileInfo log(file + QStringLiteral("-wal"));
  if (!main.exists() || (log.exists() && log.size() > 0)) return false;
  if (main.size() == 0) return true;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = f.read(100);
  if (header.size() < 100) return true;
  // The page size sits at offset 16, big-endian; 1 stands for 65536. Any other value is no page
  // size, and SQLite itself says the file is not a database.
  const int raw = (quint8(header[16]) << 8) | quint8(header[17]);
  const qint64 pageSize = raw == 1 ? 65536 : raw;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return false;
  return main.size() < pageSize;
}

QString timeStamp() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// A name beside `base` that no file has yet.
QString freeNameFor(const QString& base) {
  QString name = base;
  for (int n = 2; QFile::exists(name); ++n) name = base + u'-' + QString::number(n);
  return name;
}

struct OpenedDatabase {
  std::shared_ptr<BoxDatabase> db;
  QString logSetAside;
};

// Opens the database; one that a failure marked as damaged must pass SQLite's quick check.
OpenedDatabase openDatabase(const QString& folder) {
  makeOwnFolder(folder);
  const QString file = databaseFileIn(folder);
  if (isCutBeforeItsFirstPage(file))
    throw BoxException("the box database is empty or cut short", StorageFault::damaged);
  OpenedDatabase out;
  const QString log = file + QStringLiteral("-wal");
  // A header SQLite refuses, or would open read-only, is damage. With a log that holds something
  // SQLite reads the first page from the log instead; what it refuses there fails the opening.
  if (const QFileInfo logFile(log); !logFile.exists() || logFile.size() == 0) {
    if (const char* refusal = BoxDatabase::headerRefusal(file))
      throw BoxException(std::string("the box database's header holds ") + refusal,
                         StorageFault::damaged);
  }
  if (BoxDatabase::isUnreadableLog(log)) {
    // SQLite would take a log it cannot read as empty and overwrite it: the changes it held
    // are kept in it, set aside, instead.
    out.logSetAside = freeNameFor(log + QStringLiteral(".damaged-") + timeStamp());
    if (!QFile::rename(log, out.logSetAside))
      throw BoxException("the damaged log of the box database cannot be set aside");
    // The log's index, made from the log alone; rebuilt as the database opens.
    QFile::remove(file + QStringLiteral("-shm"));
  }
  auto db = std::make_shared<BoxDatabase>(file);
  out.db = db;
  const QString marker = BoxDatabase::checkMarkerOf(file);
  if (QFile::exists(marker)) {
    bool healthy = false;
    try {
      healthy = db->quickCheck();
    } catch (const BoxException&) {
    }
    if (!healthy) throw BoxException("the box database is damaged", StorageFault::damaged);
    QFile::remove(marker);
  }
  return out;
}

// A box opened in the other form than its marker says. A plain box is sealed before it is opened
// with a cipher (a vault of an older version is found by this failing), but the app never opens
// a sealed box without its cipher: a box it keeps plain whose marker says sealed had its marker
// changed on disk, and the file is damaged.
BoxException markerMismatch(bool encrypted) {
  if (encrypted) return BoxException("box is encrypted", StorageFault::damaged);
  return BoxException("box is not encrypted");
}

struct ReplacedDatabase {
  std::shared_ptr<BoxDatabase> fresh;
  QString setAside;
  BoxSalvage salvage;
};

ReplacedDatabase replaceDatabase(const QString& folder) {
  makeOwnFolder(folder);
  const QString file = databaseFileIn(folder);
  const QString aside = freeNameFor(file + QStringLiteral(".damaged-") + timeStamp());
  // The log goes with the file: it may hold the latest changes.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const QString from = file + QString::fromLatin1(suffix);
    if (QFile::exists(from) && !QFile::rename(from, aside + QString::fromLatin1(suffix)))
      throw BoxException("the damaged box database cannot be set aside");
  }
  QFile::remove(BoxDatabase::checkMarkerOf(file));
  ReplacedDatabase out{std::make_shared<BoxDatabase>(file), aside, {}};
  out.salvage = out.fresh->salvageFrom(aside);
  return out;
}

}  // namespace

QCoro::Task<void> BoxStore::initFolder(QString folder) {
  const QString path = cleanFolder(folder);
  if (db_ && path == folder_) co_return;
  co_await closeAll();
  auto open = [path]() { return openDatabase(path); };
  OpenedDatabase opened = co_await runInPool(&pool_, std::move(open));
  folder_ = path;
  db_ = std::move(opened.db);
  if (!opened.logSetAside.isEmpty()) logsSetAside_.append(opened.logSetAside);
}

QStringList BoxStore::takeLogsSetAside() {
  QStringList taken;
  taken.swap(logsSetAside_);
  return taken;
}

QCoro::Task<std::pair<QString, BoxSalvage>> BoxStore::replaceDamagedDatabase(QString folder) {
  const QString path = cleanFolder(folder);
  const std::shared_ptr<BoxDatabase> old = db_;
  co_await closeAll();
  if (old) {
    // Closed now, even while a box of an earlier attempt still points at it.
    auto closing = [old]() { old->close(); };
    co_await runInPool(&pool_, std::move(closing));
  }
  auto replace = [path]() { return replaceDatabase(path); };
  ReplacedDatabase replaced = co_await runInPool(&pool_, std::move(replace));
  folder_ = path;
  db_ = std::move(replaced.fresh);
  co_return std::make_pair(replaced.setAside, replaced.salvage);
}

void BoxStore::reportWriteFailure(const QString& box, const std::exception_ptr& failure) const {
  if (writeFailed_) writeFailed_(box, failure);
}

QCoro::Task<void> BoxStore::closeAll() {
  const auto boxes = open_;
  open_.clear();
  for (const auto& box : boxes) box->open_ = false;
  db_.reset();
  folder_.clear();
  // Waits until earlier writes have left the storage thread.
  auto drain = []() {};
  co_await runInPool(&pool_, std::move(drain));
}

std::shared_ptr<BoxDatabase> BoxStore::database() const {
  if (!db_) throw BoxException("the box store has no folder");
  return db_;
}

bool BoxStore::isBoxOpen(const QString& name) const { return open_.contains(name); }

std::shared_ptr<Box> BoxStore::box(const QString& name) const {
  auto box = std::dynamic_pointer_cast<Box>(open_.value(name));
  if (!box) throw BoxException("box " + name.toStdString() + " is not open as a plain box");
  return box;
}

std::shared_ptr<LazyBox> BoxStore::lazyBox(const QString& name) const {
  auto box = std::dynamic_pointer_cast<LazyBox>(open_.value(name));
  if (!box) throw BoxException("box " + name.toStdString() + " is not open as a lazy box");
  return box;
}

void BoxStore::forget(const BoxBase* box) {
  const auto it = open_.constFind(box->name());
  if (it != open_.constEnd() && it->get() == box) open_.erase(it);
}

QCoro::Task<std::shared_ptr<Box>> BoxStore::openBox(QString name, std::optional<BoxCipher> cipher) {
  if (isBoxOpen(name)) {
    auto open = box(name);
    if (open->cipher() != cipher) throw BoxException("box is open with another cipher");
    co_return open;
  }
  auto db = database();
  auto read = [db, name, cipher]() {
    const std::optional<bool> encrypted = db->boxEncrypted(name);
    if (!encrypted) {
      db->createBox(name, cipher.has_value());
    } else if (*encrypted != cipher.has_value()) {
      throw markerMismatch(*encrypted);
    }
    QStringList leftOut;
    auto entries = db->readAll(name, cipher ? &*cipher : nullptr, &leftOut);
    if (!leftOut.isEmpty()) {
      // They never open again under this key: told once, at this open, then gone.
      try {
        db->remove(name, leftOut);
      } catch (const BoxException& e) {
        qCWarning(lcStorage, "box %s: values that do not open stay on disk: %s",
                  qUtf8Printable(name), e.what());
      }
    }
    return std::make_pair(std::move(entries), qsizetype(leftOut.size()));
  };
  auto [entries, leftOut] = co_await runInPool(&pool_, std::move(read));
  if (leftOut > 0) {
    qCWarning(lcStorage, "box %s: %lld sealed values do not open and were left out",
              qUtf8Printable(name), qlonglong(leftOut));
    if (!readInPart_.contains(name)) readInPart_.append(name);
  }
  if (isBoxOpen(name)) co_return box(name);  // opened meanwhile by another caller
  std::shared_ptr<Box> opened(new Box(name, db, &pool_, std::move(cipher)));
  opened->values_.reserve(qsizetype(entries.size()));
  for (auto& [key, value] : entries) opened->values_.insert(key, std::move(value));
  open_.insert(name, opened);
  co_return opened;
}

QCoro::Task<std::shared_ptr<LazyBox>> BoxStore::openLazyBox(QString name,
                                                            std::optional<BoxCipher> cipher) {
  if (isBoxOpen(name)) {
    auto open = lazyBox(name);
    if (open->cipher() != cipher) throw BoxException("box is open with another cipher");
    co_return open;
  }
  auto db = database();
  auto read = [db, name, sealed = cipher.has_value()]() {
    const std::optional<bool> encrypted = db->boxEncrypted(name);
    if (!encrypted) {
      db->createBox(name, sealed);
    } else if (*encrypted != sealed) {
      throw markerMismatch(*encrypted);
    }
    return db->readKeys(name);
  };
  const QStringList keys = co_await runInPool(&pool_, std::move(read));
  if (isBoxOpen(name)) co_return lazyBox(name);
  std::shared_ptr<LazyBox> opened(new LazyBox(name, db, &pool_, std::move(cipher)));
  opened->keys_ = QSet<QString>(keys.cbegin(), keys.cend());
  open_.insert(name, opened);
  co_return opened;
}

QCoro::Task<std::optional<bool>> BoxStore::isEncryptedOnDisk(QString name) {
  auto db = database();
  auto ask = [db, name]() { return db->boxEncrypted(name); };
  co_return co_await runInPool(&pool_, std::move(ask));
}

QCoro::Task<void> BoxStore::sealBox(QString name, BoxCipher cipher) {
  if (isBoxOpen(name)) throw BoxException("box is open");
  auto db = database();
  auto seal = [db, name, cipher]() { db->sealBox(name, cipher); };
  co_await runInPool(&pool_, std::move(seal));
}

QCoro::Task<std::shared_ptr<Box>> BoxStore::encryptBox(QString name, BoxCipher cipher) {
  co_await sealBox(name, cipher);
  co_return co_await openBox(std::move(name), std::move(cipher));
}

QCoro::Task<void> BoxStore::deleteBoxFromDisk(QString name) {
  if (const auto open = open_.value(name)) open->close();
  auto db = database();
  auto drop = [db, name]() { db->dropBox(name); };
  co_await runInPool(&pool_, std::move(drop));
}

std::shared_ptr<Box> BoxStore::memoryBox(QString name) {
  return std::shared_ptr<Box>(new Box(std::move(name), nullptr, nullptr, std::nullopt));
}

std::shared_ptr<LazyBox> BoxStore::memoryLazyBox(QString name) {
  return std::shared_ptr<LazyBox>(new LazyBox(std::move(name), nullptr, nullptr, std::nullopt));
}

}  // namespace orvane
