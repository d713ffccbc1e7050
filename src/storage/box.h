#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "storage/box_cipher.h"
#include "storage/box_database.h"

class QThreadPool;

namespace orvane {

class BoxStore;

// What the boxes share: their place in the database and the storage thread that writes it.
// A box without a database lives in memory only. A change shows in memory at once; when its
// write fails, the keys it touched read again as they are stored (unless a later change of the
// same key is still on its way), the failure is reported to the box store's sink and reaches
// the caller.
class BoxBase : public std::enable_shared_from_this<BoxBase> {
 public:
  virtual ~BoxBase() = default;
  BoxBase(const BoxBase&) = delete;
  BoxBase& operator=(const BoxBase&) = delete;

  const QString& name() const { return name_; }
  bool isOpen() const { return open_; }
  bool isEncrypted() const { return cipher_.has_value(); }
  bool isPersistent() const { return db_ != nullptr; }
  const std::optional<BoxCipher>& cipher() const { return cipher_; }

  // The keys a change touches, each with what it holds once the change is stored (none:
  // removed; a lazy box notes only that the key is there).
  using Change = std::vector<std::pair<QString, std::optional<BoxValue>>>;

  // Waits for every earlier change and makes them durable on disk.
  QCoro::Task<void> flush();
  // Gives the file's free pages back to the file system; what changes replaced is gone from it.
  QCoro::Task<void> compact();
  // Leaves the box; the store forgets it, its entries stay on disk.
  void close();

 protected:
  BoxBase(QString name, std::shared_ptr<BoxDatabase> db, QThreadPool* pool,
          std::optional<BoxCipher> cipher);

  void ensureOpen() const;
  // A change is noted (noteChange), applied in memory, then handed to one of these.
  QCoro::Task<void> writeEntries(std::vector<BoxEntry> entries, Change change);
  QCoro::Task<void> removeKeys(QStringList keys, Change change);
  QCoro::Task<void> replaceEntries(std::vector<BoxEntry> entries, QStringList keys, Change change);
  QCoro::Task<void> removeAllEntries(Change change);
  QCoro::Task<std::optional<BoxValue>> readEntry(QString key);
  // Remembers, for keys with no change on its way yet, what they hold as stored.
  void noteChange(const Change& change);

  // What memory holds under the key, in the form of a Change; and putting it back.
  virtual std::optional<BoxValue> memoryValue(const QString& key) const = 0;
  virtual void restoreMemory(const QString& key, const std::optional<BoxValue>& value) = 0;

 private:
  friend class BoxStore;
  struct Pending {
    int writes = 0;
    bool failed = false;
    std::optional<BoxValue> stored;
  };
  QCoro::Task<void> settle(QCoro::Task<void> write, Change change);
  void finishChange(const Change& change, bool stored);

  QString name_;
  std::shared_ptr<BoxDatabase> db_;
  QThreadPool* pool_;
  std::optional<BoxCipher> cipher_;
  bool open_ = true;
  QHash<QString, Pending> pending_;
};

// A box that holds every value in memory and answers reads at once; changes are written
// through to disk, each as one transaction, in the order they were made.
class Box : public BoxBase {
 public:
  std::optional<BoxValue> get(const QString& key) const;
  bool containsKey(const QString& key) const;
  QStringList keys() const;
  std::vector<BoxValue> values() const;
  const QHash<QString, BoxValue>& entries() const;
  qsizetype size() const { return values_.size(); }

  QCoro::Task<void> put(QString key, BoxValue value);
  QCoro::Task<void> putAll(std::vector<BoxEntry> entries);
  QCoro::Task<void> remove(QString key);
  QCoro::Task<void> removeAll(QStringList keys);
  // Removes `keys` and puts `entries` (a key in both ends up put) as one change: on disk both or
  // neither.
  QCoro::Task<void> replace(std::vector<BoxEntry> entries, QStringList keys);
  QCoro::Task<void> clear();

 protected:
  std::optional<BoxValue> memoryValue(const QString& key) const override;
  void restoreMemory(const QString& key, const std::optional<BoxValue>& value) override;

 private:
  friend class BoxStore;
  using BoxBase::BoxBase;
  QHash<QString, BoxValue> values_;
};

// A box that keeps only its keys in memory and reads each value from disk when asked (a box
// without a database keeps its values in memory).
class LazyBox : public BoxBase {
 public:
  bool containsKey(const QString& key) const;
  QStringList keys() const;
  qsizetype size() const { return keys_.size(); }

  QCoro::Task<std::optional<BoxValue>> get(QString key);
  QCoro::Task<void> put(QString key, BoxValue value);
  QCoro::Task<void> putAll(std::vector<BoxEntry> entries);
  QCoro::Task<void> remove(QString key);
  QCoro::Task<void> removeAll(QStringList keys);
  QCoro::Task<void> clear();

 protected:
  std::optional<BoxValue> memoryValue(const QString& key) const override;
  void restoreMemory(const QString& key, const std::optional<BoxValue>& value) override;

 private:
  friend class BoxStore;
  using BoxBase::BoxBase;
  QSet<QString> keys_;
  QHash<QString, BoxValue> memory_;
};

}  // namespace orvane
