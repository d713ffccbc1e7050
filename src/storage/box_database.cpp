#include "storage/box_database.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <sqlite3.h>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "core/platform/memory_advice.h"
#include "storage/box_exception.h"

namespace orvane {

namespace {

// How a value sits in its row: JSON text for lists, maps, numbers and booleans; the bare UTF-8
// bytes for strings, so a large text (the catalogue) is stored without escaping.
enum ValueKind : int { kJsonKind = 0, kTextKind = 1 };

constexpr size_t kLargeWrite = size_t(1) << 20;

// What the viewer must hear about a failure: a full disk, a damaged file, files it may not
// write, or none of these. While the file opens, the statements run are fixed and valid: a plain
// error then comes from what the file holds (a schema format this SQLite does not know, say).
StorageFault faultOf(sqlite3* db, bool opening = false) {
  if (!db) return StorageFault::other;
  switch (sqlite3_errcode(db)) {
    case SQLITE_FULL:
      return StorageFault::diskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return StorageFault::damaged;
    case SQLITE_ERROR:
      return opening ? StorageFault::damaged : StorageFault::other;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return StorageFault::noAccess;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
      const int error = sqlite3_system_errno(db);
      if (error == ENOSPC || error == EDQUOT || error == EFBIG) return StorageFault::diskFull;
      if (error == EACCES || error == EPERM || error == EROFS) return StorageFault::noAccess;
      return StorageFault::other;
    }
    default:
      return StorageFault::other;
  }
}

// True on the thread that reads a damaged file to save what it can: its failures are expected.
thread_local bool salvaging = false;

// A file found damaged while the app runs is checked, and repaired if need be, at the next start.
void noteDamage(sqlite3* db) {
  if (salvaging) return;
  const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
  if (!file || !*file) return;
  QFile marker(BoxDatabase::checkMarkerOf(QString::fromUtf8(file)));
  if (marker.open(QIODevice::WriteOnly)) marker.close();
}

[[noreturn]] void fail(sqlite3* db, const char* what) {
  const StorageFault fault = faultOf(db);
  if (fault == StorageFault::damaged) noteDamage(db);
  throw BoxException(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"), fault);
}

class Statement {
 public:
  Statement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK) {
      fail(db, "prepare");
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bindText(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    check(sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
  }
  void bindInt(int index, int value) { check(sqlite3_bind_int(stmt_, index, value)); }
  void bindInt64(int index, qint64 value) { check(sqlite3_bind_int64(stmt_, index, value)); }
  void bindBlob(int index, const char* data, qsizetype size) {
    check(sqlite3_bind_blob64(stmt_, index, data, sqlite3_uint64(size), SQLITE_STATIC));
  }
  // True while a row is available.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(db_, "step");
    return false;
  }
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  QString textColumn(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
  }
  int intColumn(int column) const { return sqlite3_column_int(stmt_, column); }
  qint64 int64Column(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string_view blobColumn(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return {data ? data : "", size_t(sqlite3_column_bytes(stmt_, column))};
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail(db_, "bind");
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

QString tableOf(const QString& box) {
  if (!BoxDatabase::isValidBoxName(box)) throw BoxException("invalid box name");
  return QStringLiteral("\"box_%1\"").arg(box);
}

QByteArray associatedData(const QString& box, const QString& key, int kind) {
  return box.toUtf8() + '\0' + key.toUtf8() + '\0' + QByteArray::number(kind);
}

// Whether a stored value reads as what a plain box holds: JSON, or UTF-8 text.
bool readsAsPlain(int kind, const QByteArray& value) {
  if (kind == kTextKind) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(value);  // decoding happens on the conversion
    return !utf8.hasError();
  }
  boost::system::error_code ec;
  (void)boost::json::parse(std::string_view(value.constData(), size_t(value.size())), ec);
  return !ec;
}

// Whether bytes are mostly text: under a quarter of them control bytes or bytes that are no
// UTF-8. Random bytes are over half such bytes; a plain value with a few damaged bytes is not.
bool mostlyText(const QByteArray& value) {
  qsizetype odd = 0;
  for (const char c : value)
    if (uchar(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') ++odd;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(value);
  odd += text.count(QChar::ReplacementCharacter);
  return odd * 4 < value.size();
}

// Whether a stored value reads as sealed bytes rather than a plain value: sealed bytes (a random
// nonce, ciphertext and a tag) are never shorter than nonce and tag, practically never decode,
// and are never mostly text. A plain value that damaged bytes keep from decoding is no sign
// that its box was sealed: taken as one, it would turn the whole box sealed.
bool looksSealed(int kind, const QByteArray& value) {
  if (value.size() < BoxCipher::kNonceSize + BoxCipher::kTagSize) return false;
  return !readsAsPlain(kind, value) && !mostlyText(value);
}

BoxValue decodeValue(int kind, std::string_view payload) {
  if (kind == kTextKind) return boost::json::string(payload);
  boost::system::error_code ec;
  BoxValue value = boost::json::parse(payload, ec);
  if (ec) throw BoxException("stored value does not decode");
  return value;
}

// Opens a stored value (decrypting it when the box has a cipher) and decodes it.
BoxValue readValue(const QString& box, const QString& key, int kind, std::string_view stored,
                   const BoxCipher* cipher) {
  if (!cipher) return decodeValue(kind, stored);
  const QByteArray sealed = QByteArray::fromRawData(stored.data(), qsizetype(stored.size()));
  const QByteArray plain = cipher->open(sealed, associatedData(box, key, kind));
  return decodeValue(kind, {plain.constData(), size_t(plain.size())});
}

}  // namespace

bool BoxDatabase::isValidBoxName(const QString& box) {
  static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
  return kName.match(box).hasMatch();
}

BoxDatabase::BoxDatabase(const QString& filePath) {
  const QByteArray path = filePath.toUtf8();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.constData(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    const StorageFault fault = faultOf(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    throw BoxException("opening the box database failed: " + message, fault);
  }
  try {
    sqlite3_busy_timeout(db_, 5000);
    constexpr bool opening = true;
    exec("PRAGMA journal_mode=WAL", opening);
    exec("PRAGMA synchronous=NORMAL", opening);
    // A large change (the catalogue) leaves no log of its size behind once it is checkpointed.
    exec("PRAGMA journal_size_limit=4194304", opening);
    exec(
        "CREATE TABLE IF NOT EXISTS box_markers (name TEXT PRIMARY KEY, encrypted INTEGER NOT "
        "NULL)",
        opening);
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
  // The boxes hold the viewer's lists and, sealed or not, stream addresses: owner only. SQLite
  // makes the log files with the database's own permissions; older ones are set here too.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const QString path = filePath + QString::fromLatin1(suffix);
    if (QFile::exists(path)) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  }
}

BoxDatabase::~BoxDatabase() { sqlite3_close(db_); }

void BoxDatabase::close() {
  sqlite3_close(db_);
  db_ = nullptr;
}

namespace {

quint32 wordAt(const uchar* data, bool bigEndian) {
  return bigEndian ? qFromBigEndian<quint32>(data) : qFromLittleEndian<quint32>(data);
}

}  // namespace

// The log's header as SQLite checks it before it reads any frame: magic, format version, page
// size and the header's own checksum (over 32-bit words in the byte order the magic names).
bool BoxDatabase::isUnreadableLog(const QString& logPath) {
  constexpr qint64 kHeaderSize = 32;
  QFile log(logPath);
  if (!log.exists() || log.size() == 0) return false;
  if (!log.open(QIODevice::ReadOnly)) return false;  // then SQLite cannot open it either
  const QByteArray header = log.read(kHeaderSize);
  if (header.size() < kHeaderSize) return true;
  const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
  const quint32 magic = qFromBigEndian<quint32>(bytes);
  if (magic != 0x377f0682u && magic != 0x377f0683u) return true;
  if (qFromBigEndian<quint32>(bytes + 4) != 3007000u) return true;
  const quint32 pageSize = qFromBigEndian<quint32>(bytes + 8);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return true;
  const bool bigEndian = (magic & 1u) != 0;
  quint32 s1 = 0;
  quint32 s2 = 0;
  for (int at = 0; at < 24; at += 8) {
    s1 += wordAt(bytes + at, bigEndian) + s2;
    s2 += wordAt(bytes + at + 4, bigEndian) + s1;
  }
  return s1 != qFromBigEndian<quint32>(bytes + 24) || s2 != qFromBigEndian<quint32>(bytes + 28);
}

// The header as SQLite reads it before anything else (its file format): it refuses a file whose
// fields are out of its range and opens one of a newer write version read-only.
const char* BoxDatabase::headerRefusal(const QString& filePath) {
  constexpr qint64 kHeaderSize = 100;
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;  // then SQLite cannot open it either
  const QByteArray header = file.read(kHeaderSize);
  if (header.size() < kHeaderSize) return nullptr;
  const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
  if (std::memcmp(bytes, "SQLite format 3", 16) != 0) return "not a database";
  const quint32 raw = qFromBigEndian<quint16>(bytes + 16);
  const quint32 pageSize = raw == 1 ? 65536 : raw;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return "no page size";
  if (bytes[18] > 2 || bytes[19] > 2) return "a newer file format";
  if (pageSize - bytes[20] < 480) return "too little of a page usable";
  if (bytes[21] != 64 || bytes[22] != 32 || bytes[23] != 32) return "other payload fractions";
  if (qFromBigEndian<quint32>(bytes + 44) > 4) return "an unsupported schema format";
  return nullptr;
}

QString BoxDatabase::checkMarkerOf(const QString& filePath) {
  return filePath + QStringLiteral(".check");
}

void BoxDatabase::exec(const char* sql, bool opening) {
  if (!db_) throw BoxException("the box database is closed");
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    const StorageFault fault = faultOf(db_, opening);
    if (fault == StorageFault::damaged) noteDamage(db_);
    throw BoxException(message, fault);
  }
}

template <typename F>
void BoxDatabase::inTransaction(F&& body) {
  exec("BEGIN IMMEDIATE");
  try {
    body();
    exec("COMMIT");
  } catch (const BoxException& e) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // What the failed change wrote into the log stays there, taking the room a full disk
    // lacks, until the log is emptied.
    if (e.fault() == StorageFault::diskFull)
      sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    throw;
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

bool BoxDatabase::quickCheck() {
  Statement st(db_, QStringLiteral("PRAGMA quick_check"));
  return st.step() && st.textColumn(0) == QLatin1String("ok");
}

std::optional<bool> BoxDatabase::boxEncrypted(const QString& box) {
  Statement st(db_, QStringLiteral("SELECT m.encrypted, EXISTS (SELECT 1 FROM sqlite_master WHERE "
                                   "type = 'table' AND name = 'box_' || m.name) FROM box_markers m "
                                   "WHERE m.name = ?1"));
  st.bindText(1, box);
  if (!st.step()) return std::nullopt;
  // A marker whose table is gone: the file was changed or damaged, and the box is lost.
  if (st.intColumn(1) == 0)
    throw BoxException("the table of box " + box.toStdString() + " is missing",
                       StorageFault::damaged);
  return st.intColumn(0) != 0;
}

void BoxDatabase::createBox(const QString& box, bool encrypted) {
  const QString table = tableOf(box);
  inTransaction([&] {
    Statement(db_, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (k TEXT PRIMARY KEY, "
                                  "kind INTEGER NOT NULL, v BLOB NOT NULL)")
                       .arg(table))
        .step();
    Statement marker(db_, QStringLiteral("INSERT OR REPLACE INTO box_markers VALUES (?1, ?2)"));
    marker.bindText(1, box);
    marker.bindInt(2, encrypted ? 1 : 0);
    marker.step();
  });
}

void BoxDatabase::dropBox(const QString& box) {
  const QString table = tableOf(box);
  inTransaction([&] {
    Statement(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(table)).step();
    Statement marker(db_, QStringLiteral("DELETE FROM box_markers WHERE name = ?1"));
    marker.bindText(1, box);
    marker.step();
  });
}

std::vector<BoxEntry> BoxDatabase::readAll(const QString& box, const BoxCipher* cipher,
                                           QStringList* leftOut) {
  Statement st(db_, QStringLiteral("SELECT k, kind, v FROM %1").arg(tableOf(box)));
  std::vector<BoxEntry> entries;
  int opened = 0;
  QStringList unopened;
  while (st.step()) {
    QString key = st.textColumn(0);
    const int kind = st.intColumn(1);
    std::string_view stored = st.blobColumn(2);
    QByteArray plain;
    if (cipher) {
      try {
        plain = cipher->open(QByteArray::fromRawData(stored.data(), qsizetype(stored.size())),
                             associatedData(box, key, kind));
      } catch (const SealedValueException&) {
        unopened.append(key);
        continue;
      }
      ++opened;
      stored = {plain.constData(), size_t(plain.size())};
    }
    try {
      entries.emplace_back(key, decodeValue(kind, stored));
    } catch (const BoxException&) {
      // A value this store never wrote: leave it out rather than refuse the whole box.
    }
  }
  // Not one opens: the box was sealed under another key, and nothing in it is ours to read.
  if (!unopened.isEmpty() && opened == 0) throw SealedValueException();
  if (leftOut) *leftOut = unopened;
  return entries;
}

QStringList BoxDatabase::readKeys(const QString& box) {
  Statement st(db_, QStringLiteral("SELECT k FROM %1").arg(tableOf(box)));
  QStringList keys;
  while (st.step()) keys.append(st.textColumn(0));
  return keys;
}

std::optional<BoxValue> BoxDatabase::readOne(const QString& box, const QString& key,
                                             const BoxCipher* cipher) {
  const QString table = tableOf(box);
  Statement st(db_,
               QStringLiteral("SELECT rowid, kind, length(v) FROM %1 WHERE k = ?1").arg(table));
  st.bindText(1, key);
  if (!st.step()) return std::nullopt;
  const int kind = st.intColumn(1);
  if (kind == kTextKind && !cipher)
    return readTextBlob(table, st.int64Column(0), st.int64Column(2));
  if (kind == kTextKind)
    return readSealedTextBlob(box, key, st.int64Column(0), st.int64Column(2), *cipher);
  Statement value(db_, QStringLiteral("SELECT v FROM %1 WHERE rowid = ?1").arg(table));
  value.bindInt64(1, st.int64Column(0));
  if (!value.step()) return std::nullopt;
  return readValue(box, key, kind, value.blobColumn(0), cipher);
}

namespace {

// An open handle on one stored value, closed on every way out.
class BlobReader {
 public:
  BlobReader(sqlite3* db, const QString& quotedTable, qint64 rowid) : db_(db) {
    const QByteArray table = quotedTable.mid(1, quotedTable.size() - 2).toUtf8();
    if (sqlite3_blob_open(db_, "main", table.constData(), "v", rowid, 0, &blob_) != SQLITE_OK) {
      sqlite3_blob_close(blob_);
      blob_ = nullptr;
      fail(db_, "blob open");
    }
  }
  ~BlobReader() { sqlite3_blob_close(blob_); }
  BlobReader(const BlobReader&) = delete;
  BlobReader& operator=(const BlobReader&) = delete;

  void read(char* into, qint64 size, qint64 offset) {
    if (size > 0 && sqlite3_blob_read(blob_, into, int(size), int(offset)) != SQLITE_OK) {
      fail(db_, "blob read");
    }
  }

 private:
  sqlite3* db_;
  sqlite3_blob* blob_ = nullptr;
};

boost::json::string largeText(qint64 size) {
  boost::json::string text;
  text.reserve(size_t(size));
  adviseLargeBuffer(text.data(), size_t(size));
  text.resize(size_t(size));
  return text;
}

}  // namespace

// A large text (the catalogue) is read straight into its final string, without SQLite first
// assembling a copy of its own.
BoxValue BoxDatabase::readTextBlob(const QString& quotedTable, qint64 rowid, qint64 size) {
  BlobReader blob(db_, quotedTable, rowid);
  boost::json::string text = largeText(size);
  blob.read(text.data(), size, 0);
  return text;
}

// The same for a sealed text: the ciphertext lands in the final string and is opened there.
BoxValue BoxDatabase::readSealedTextBlob(const QString& box, const QString& key, qint64 rowid,
                                         qint64 size, const BoxCipher& cipher) {
  constexpr qint64 kNonce = BoxCipher::kNonceSize;
  constexpr qint64 kTag = BoxCipher::kTagSize;
  if (size < kNonce + kTag) throw SealedValueException();
  BlobReader blob(db_, tableOf(box), rowid);
  char nonce[kNonce];
  char tag[kTag];
  const qint64 textSize = size - kNonce - kTag;
  blob.read(nonce, kNonce, 0);
  boost::json::string text = largeText(textSize);
  blob.read(text.data(), textSize, kNonce);
  // After the text: the handle now knows where every page of the value lies, so reaching the
  // end costs nothing (before it, SQLite would walk the whole page chain once more).
  blob.read(tag, kTag, kNonce + textSize);
  cipher.openInPlace(text.data(), textSize, nonce, tag, associatedData(box, key, kTextKind));
  return text;
}

void BoxDatabase::write(const QString& box, const std::vector<BoxEntry>& entries,
                        const BoxCipher* cipher) {
  // A large change (a catalogue) starts on an empty log, with everything committed before it in
  // the file: should the disk fill up under it, the log it leaves holds nothing to keep and
  // is emptied at no cost in room (see inTransaction).
  size_t size = 0;
  for (const auto& entry : entries)
    size += entry.second.is_string() ? entry.second.get_string().size() : 0;
  if (size >= kLargeWrite)
    sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  inTransaction([&] { writeRows(box, entries, cipher); });
}

void BoxDatabase::writeRows(const QString& box, const std::vector<BoxEntry>& entries,
                            const BoxCipher* cipher) {
  const QString table = tableOf(box);
  {
    Statement st(
        db_,
        QStringLiteral("INSERT OR REPLACE INTO %1 (k, kind, v) VALUES (?1, ?2, ?3)").arg(table));
    for (const auto& [key, value] : entries) {
      const int kind = value.is_string() ? kTextKind : kJsonKind;
      std::string encoded;
      std::string_view payload;
      if (kind == kTextKind) {
        payload = value.get_string();
      } else {
        encoded = boost::json::serialize(value);
        payload = encoded;
      }
      QByteArray sealed;
      if (cipher) {
        sealed = cipher->seal(QByteArray::fromRawData(payload.data(), qsizetype(payload.size())),
                              associatedData(box, key, kind));
        payload = {sealed.constData(), size_t(sealed.size())};
      }
      st.bindText(1, key);
      st.bindInt(2, kind);
      st.bindBlob(3, payload.data(), qsizetype(payload.size()));
      st.step();
      st.reset();
    }
  }
}

void BoxDatabase::removeRows(const QString& box, const QStringList& keys) {
  Statement st(db_, QStringLiteral("DELETE FROM %1 WHERE k = ?1").arg(tableOf(box)));
  for (const QString& key : keys) {
    st.bindText(1, key);
    st.step();
    st.reset();
  }
}

void BoxDatabase::remove(const QString& box, const QStringList& keys) {
  inTransaction([&] { removeRows(box, keys); });
}

void BoxDatabase::writeAndRemove(const QString& box, const std::vector<BoxEntry>& entries,
                                 const QStringList& keys, const BoxCipher* cipher) {
  inTransaction([&] {
    removeRows(box, keys);
    writeRows(box, entries, cipher);
  });
}

void BoxDatabase::clear(const QString& box) {
  const QString table = tableOf(box);
  inTransaction([&] { Statement(db_, QStringLiteral("DELETE FROM %1").arg(table)).step(); });
}

void BoxDatabase::sealBox(const QString& box, const BoxCipher& cipher) {
  const QString table = tableOf(box);
  inTransaction([&] {
    const std::optional<bool> encrypted = boxEncrypted(box);
    if (!encrypted) throw BoxException("no such box");
    if (*encrypted) throw BoxException("box is already encrypted");
    // Row by row, so a box of large values never needs them all in memory at once. The stored
    // bytes are sealed as they are: what the plain box held, the sealed one opens to.
    std::vector<qint64> rows;
    {
      Statement ids(db_, QStringLiteral("SELECT rowid FROM %1").arg(table));
      while (ids.step()) rows.push_back(ids.int64Column(0));
    }
    Statement read(db_, QStringLiteral("SELECT k, kind, v FROM %1 WHERE rowid = ?1").arg(table));
    Statement update(db_, QStringLiteral("UPDATE %1 SET v = ?1 WHERE rowid = ?2").arg(table));
    bool allSealed = true;
    for (const qint64 row : rows) {
      read.bindInt64(1, row);
      if (!read.step()) {
        read.reset();
        continue;
      }
      const std::string_view stored = read.blobColumn(2);
      allSealed = allSealed &&
                  looksSealed(read.intColumn(1),
                              QByteArray::fromRawData(stored.data(), qsizetype(stored.size())));
      const QByteArray sealed =
          cipher.seal(QByteArray::fromRawData(stored.data(), qsizetype(stored.size())),
                      associatedData(box, read.textColumn(0), read.intColumn(1)));
      read.reset();
      update.bindBlob(1, sealed.constData(), sealed.size());
      update.bindInt64(2, row);
      update.step();
      update.reset();
    }
    if (allSealed && !rows.empty())
      throw BoxException("every value of the plain box " + box.toStdString() + " is sealed",
                         StorageFault::damaged);
    Statement marker(db_, QStringLiteral("UPDATE box_markers SET encrypted = 1 WHERE name = ?1"));
    marker.bindText(1, box);
    marker.step();
  });
}

void BoxDatabase::checkpoint() {
  try {
    exec("PRAGMA wal_checkpoint(PASSIVE)");
  } catch (const BoxException& e) {
    // Committed changes are safe in the log; the file takes them in once there is room.
    if (e.fault() != StorageFault::diskFull) throw;
  }
}

// The file is rebuilt without free pages and the write-ahead log emptied, so nothing a change
// replaced (a value before it was sealed, say) is left in either.
void BoxDatabase::vacuum() {
  exec("VACUUM");
  exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

namespace {

struct SalvagedRow {
  int kind;
  QByteArray value;
};

// Reads the rows of one table of a damaged file, in rowid order or against it, until the end or
// the first damaged page; true when it reached the end.
bool readRowsUntilDamage(sqlite3* db, const QString& table, bool backwards,
                         QHash<QString, SalvagedRow>& rows) {
  try {
    Statement st(db, QStringLiteral("SELECT k, kind, v FROM %1 ORDER BY rowid %2")
                         .arg(table, backwards ? QStringLiteral("DESC") : QStringLiteral("ASC")));
    while (st.step()) {
      const std::string_view value = st.blobColumn(2);
      rows.insert(st.textColumn(0),
                  {st.intColumn(1), QByteArray(value.data(), qsizetype(value.size()))});
    }
    return true;
  } catch (const BoxException&) {
    return false;
  }
}

// A box of a damaged file; whether it is sealed is none when its marker did not read.
struct SalvagedBox {
  QString name;
  std::optional<bool> encrypted;
};

// The boxes of a damaged file: its markers, and where they do not all read, the box tables the
// file's schema still lists (a box whose marker is lost is not lost with it).
std::vector<SalvagedBox> boxesOf(sqlite3* db) {
  std::vector<SalvagedBox> boxes;
  QSet<QString> named;
  try {
    Statement markers(db, QStringLiteral("SELECT name, encrypted FROM box_markers"));
    while (markers.step()) {
      boxes.push_back({markers.textColumn(0), markers.intColumn(1) != 0});
      named.insert(boxes.back().name);
    }
    return boxes;
  } catch (const BoxException&) {
  }
  try {
    Statement tables(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                        "substr(name, 1, 4) = 'box_' AND name <> 'box_markers'"));
    while (tables.step()) {
      const QString box = tables.textColumn(0).mid(4);
      if (!named.contains(box)) boxes.push_back({box, std::nullopt});
    }
  } catch (const BoxException&) {
    // Not even the schema reads: nothing can be told apart, and every box starts afresh.
  }
  return boxes;
}

// Whether a box whose marker is lost was sealed: a plain box holds nothing but JSON and UTF-8
// text, which sealed bytes (a random nonce, then ciphertext) practically never are.
bool holdsSealedRows(const QHash<QString, SalvagedRow>& rows) {
  for (const SalvagedRow& row : rows)
    if (looksSealed(row.kind, row.value)) return true;
  return false;
}

// Whether the box was sealed, by its marker, unless the rows say otherwise: some read as the
// other form and none as the marker's (a marker that was changed: reading the rows the marker's
// way would lose them all); by its rows where the marker is lost. A row that reads as neither (a
// damaged plain value, a sealed value cut short) says nothing either way.
bool wasSealed(std::optional<bool> marked, const QHash<QString, SalvagedRow>& rows) {
  if (!marked) return holdsSealedRows(rows);
  bool sealedRows = false;
  bool plainRows = false;
  for (const SalvagedRow& row : rows) {
    plainRows = plainRows || readsAsPlain(row.kind, row.value);
    sealedRows = sealedRows || looksSealed(row.kind, row.value);
  }
  if (*marked) return sealedRows || !plainRows;
  return sealedRows && !plainRows;
}

}  // namespace

BoxSalvage BoxDatabase::salvageFrom(const QString& damagedPath) {
  struct Salvaging {
    Salvaging() { salvaging = true; }
    ~Salvaging() { salvaging = false; }
  } scope;
  BoxSalvage out;
  sqlite3* old = nullptr;
  const QByteArray path = damagedPath.toUtf8();
  if (sqlite3_open_v2(path.constData(), &old, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(old);
    return out;
  }
  // The damaged file is kept as it was found: its log is not folded into it on close.
  sqlite3_db_config(old, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  std::vector<SalvagedBox> boxes = boxesOf(old);
  out.markersRead = !boxes.empty();
  for (const auto& [box, markedEncrypted] : boxes) {
    if (!isValidBoxName(box)) continue;
    QHash<QString, SalvagedRow> rows;
    const QString table = tableOf(box);
    const bool whole = readRowsUntilDamage(old, table, false, rows);
    // Read from the other end too: the rows past the damage are still there.
    if (!whole) readRowsUntilDamage(old, table, true, rows);
    if (rows.isEmpty()) {
      // Nothing to keep, and nothing tells its form for sure (a marker may have been changed):
      // the app makes the box afresh in its own form when it opens it.
      (whole ? out.kept : out.lost).append(box);
      continue;
    }
    const bool encrypted = wasSealed(markedEncrypted, rows);
    // A plain value that does not read was damaged: it stays in the file set aside, and its box
    // is told as read in part. (Sealed values are checked as their box opens, with its key.)
    const qsizetype found = rows.size();
    for (auto it = rows.begin(); !encrypted && it != rows.end();)
      it = readsAsPlain(it->kind, it->value) ? std::next(it) : rows.erase(it);
    const bool allRead = whole && rows.size() == found;
    try {
      createBox(box, encrypted);
      // Stored bytes are copied as they are: a sealed value stays sealed under the same key.
      inTransaction([&] {
        Statement put(db_, QStringLiteral("INSERT OR REPLACE INTO %1 (k, kind, v) VALUES (?1, "
                                          "?2, ?3)")
                               .arg(table));
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
          put.bindText(1, it.key());
          put.bindInt(2, it->kind);
          put.bindBlob(3, it->value.constData(), it->value.size());
          put.step();
          put.reset();
        }
      });
    } catch (const BoxException&) {
      out.lost.append(box);
      continue;
    }
    if (allRead) {
      out.kept.append(box);
    } else if (!rows.isEmpty()) {
      out.partlyLost.append(box);
    } else {
      out.lost.append(box);
    }
  }
  sqlite3_close(old);
  return out;
}

}  // namespace orvane
