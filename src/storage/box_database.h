#pragma once

#include <QString>
#include <QStringList>

#include <boost/json/value.hpp>

#include <optional>
#include <utility>
#include <vector>

#include "storage/box_cipher.h"

struct sqlite3;

namespace orvane {

using BoxValue = boost::json::value;
using BoxEntry = std::pair<QString, BoxValue>;

// What could be copied out of a damaged database file, box by box.
struct BoxSalvage {
  bool markersRead = false;  // false: not even the list of boxes could be read (nor rebuilt)
  QStringList kept;          // read to the end
  QStringList partlyLost;    // read in part
  QStringList lost;          // nothing read
};

// The one database file of the box store: a table per box plus a table of box markers. Every
// change is one transaction, so a process killed mid-write loses nothing already committed and
// leaves no half-written value; a change that fails leaves the file as it was (and, on a full
// disk, gives back the room its log took). Failures throw BoxException with their fault. Not
// thread-safe: the box store calls it from its one storage thread only.
class BoxDatabase {
 public:
  explicit BoxDatabase(const QString& filePath);
  ~BoxDatabase();
  BoxDatabase(const BoxDatabase&) = delete;
  BoxDatabase& operator=(const BoxDatabase&) = delete;

  // Whether the box was created encrypted; none when no such box exists. Throws with the fault
  // `damaged` when its marker is there but its table is not.
  std::optional<bool> boxEncrypted(const QString& box);
  void createBox(const QString& box, bool encrypted);
  void dropBox(const QString& box);

  // Entries whose value cannot be decoded are left out, and so are sealed values that do not
  // open while others of the box do (changed on disk), whose keys go to `leftOut`. When no sealed
  // value opens (another key sealed them) this throws SealedValueException.
  std::vector<BoxEntry> readAll(const QString& box, const BoxCipher* cipher,
                                QStringList* leftOut = nullptr);
  QStringList readKeys(const QString& box);
  std::optional<BoxValue> readOne(const QString& box, const QString& key, const BoxCipher* cipher);

  void write(const QString& box, const std::vector<BoxEntry>& entries, const BoxCipher* cipher);
  void remove(const QString& box, const QStringList& keys);
  // Removes `keys`, then writes `entries`, in one transaction.
  void writeAndRemove(const QString& box, const std::vector<BoxEntry>& entries,
                      const QStringList& keys, const BoxCipher* cipher);
  void clear(const QString& box);
  // Seals every value of a plain box under the cipher, one row at a time, and marks it
  // encrypted, all in one transaction: a failure on the way leaves the plain box as it was.
  // Throws when the box is missing or already encrypted, and with the fault `damaged` when every
  // value of it is sealed already (its marker was changed): sealing again would lose them.
  void sealBox(const QString& box, const BoxCipher& cipher);

  // Copies every row of the damaged database file at `damagedPath` that still reads into this
  // one, as stored (sealed values stay sealed), and leaves that file as it was.
  BoxSalvage salvageFrom(const QString& damagedPath);
  // False when SQLite's quick check finds damage.
  bool quickCheck();
  // Closes the connection; every later call fails.
  void close();
  // The file whose presence asks the next start to check the database: a failure found damage.
  static QString checkMarkerOf(const QString& filePath);

  // True for a write-ahead log that holds something but does not read: SQLite would take it as
  // empty and start it afresh, losing the changes it held without a word.
  static bool isUnreadableLog(const QString& logPath);
  // What in the header of the database file makes SQLite refuse it, or leave it unwritable (a
  // schema format it does not know, a newer file format, a page size that is none); null when
  // the header is one it takes, or the file is shorter than its header.
  static const char* headerRefusal(const QString& filePath);

  // Makes committed changes durable on disk.
  void checkpoint();
  // Rebuilds the file without its free pages and empties the write-ahead log.
  void vacuum();

  // Box names become table names; only letters, digits and "_" are accepted.
  static bool isValidBoxName(const QString& box);

 private:
  // `opening`: one of the statements that open the file.
  void exec(const char* sql, bool opening = false);
  BoxValue readTextBlob(const QString& quotedTable, qint64 rowid, qint64 size);
  BoxValue readSealedTextBlob(const QString& box, const QString& key, qint64 rowid, qint64 size,
                              const BoxCipher& cipher);
  void writeRows(const QString& box, const std::vector<BoxEntry>& entries, const BoxCipher* cipher);
  void removeRows(const QString& box, const QStringList& keys);
  template <typename F>
  void inTransaction(F&& body);

  sqlite3* db_ = nullptr;
};

}  // namespace orvane
