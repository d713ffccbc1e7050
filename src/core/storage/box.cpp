/*
 * Keeps named boxes of values. A Box holds every value in a hash in memory, while a LazyBox holds
 * only its keys and reads values from the database on demand. Each change updates memory first and
 * then returns a task that repeats it on the database through the thread pool. A box with no
 * database lives in memory only, and its disk steps finish at once.
 */
#include "core/storage/box.h"

#include <QSet>

#include "core/storage/box_exception.h"
#include "core/storage/box_store.h"
#include "core/utils/background.h"

namespace orvane {

BoxBase::BoxBase(QString name, std::shared_ptr<BoxDatabase> db, QThreadPool* pool,
                 std::optional<BoxCipher> cipher)
    : name_(std::move(name)), db_(std::move(db)), pool_(pool), cipher_(std::move(cipher)) {}

// Every read and change of Box and LazyBox, and flush and compact, call this first, so using a
// closed box throws a BoxException that names it.
void BoxBase::ensureOpen() const {
  if (!open_) throw BoxException("box " + name_.toStdString() + " is closed");
}

void BoxBase::close() {
  // A second close returns here, so the store forgets the box only once.
  if (!open_) return;
  open_ = false;
  BoxStore::instance().forget(this);
}

namespace {

// Already-finished tasks for memory-only boxes, so callers can await the same way with or without
// a database.
QCoro::Task<void> nothing() { co_return; }

QCoro::Task<std::optional<BoxValue>> noValue() { co_return std::nullopt; }

QCoro::Task<std::optional<BoxValue>> memoryValue(BoxValue value) {
  co_return std::optional<BoxValue>(std::move(value));
}

}  // namespace

// These hand their work to the storage thread from plain functions (no coroutine frame holds
// the jobs), and a memory-only box skips the disk.
QCoro::Task<void> BoxBase::writeEntries(std::vector<BoxEntry> entries) {
  if (!db_) return nothing();
  // The job captures copies of the database pointer, the name and the cipher, so it does not read
  // this object's members while it runs on the pool.
  return runInPool(pool_,
                   [db = db_, box = name_, cipher = cipher_, entries = std::move(entries)]() {
                     // Without a cipher, a null pointer is passed and the entries are written
                     // unsealed.
                     db->write(box, entries, cipher ? &*cipher : nullptr);
                   });
}

QCoro::Task<void> BoxBase::removeKeys(QStringList keys) {
  if (!db_) return nothing();
  return runInPool(pool_,
                   [db = db_, box = name_, keys = std::move(keys)]() { db->remove(box, keys); });
}

QCoro::Task<void> BoxBase::removeAllEntries() {
  if (!db_) return nothing();
  return runInPool(pool_, [db = db_, box = name_]() { db->clear(box); });
}

QCoro::Task<std::optional<BoxValue>> BoxBase::readEntry(QString key) {
  if (!db_) return noValue();
  return runInPool(pool_, [db = db_, box = name_, cipher = cipher_, key = std::move(key)]() {
    return db->readOne(box, key, cipher ? &*cipher : nullptr);
  });
}

QCoro::Task<void> BoxBase::flush() {
  ensureOpen();
  if (!db_) return nothing();
  return runInPool(pool_, [db = db_]() { db->checkpoint(); });
}

QCoro::Task<void> BoxBase::compact() {
  ensureOpen();
  if (!db_) return nothing();
  return runInPool(pool_, [db = db_]() { db->vacuum(); });
}

// ---- Box

std::optional<BoxValue> Box::get(const QString& key) const {
  ensureOpen();
  const auto it = values_.constFind(key);
  if (it == values_.constEnd()) return std::nullopt;
  return *it;
}

bool Box::containsKey(const QString& key) const {
  ensureOpen();
  return values_.contains(key);
}

QStringList Box::keys() const {
  ensureOpen();
  return values_.keys();
}

std::vector<BoxValue> Box::values() const {
  ensureOpen();
  // The values come in hash order, which is not a fixed order.
  return {values_.cbegin(), values_.cend()};
}

const QHash<QString, BoxValue>& Box::entries() const {
  ensureOpen();
  return values_;
}

QCoro::Task<void> Box::put(QString key, BoxValue value) {
  std::vector<BoxEntry> entries;
  entries.emplace_back(std::move(key), std::move(value));
  return putAll(std::move(entries));
}

QCoro::Task<void> Box::putAll(std::vector<BoxEntry> entries) {
  ensureOpen();
  // The hash is updated before the write task is returned, so get sees the new value at once. If a
  // key appears twice in the list, the later value wins.
  for (const auto& [key, value] : entries) values_.insert(key, value);
  return writeEntries(std::move(entries));
}

QCoro::Task<void> Box::remove(QString key) { return removeAll({std::move(key)}); }

QCoro::Task<void> Box::removeAll(QStringList keys) {
  ensureOpen();
  // A key that is not present is skipped in memory, but it is still passed on to the database
  // removal.
  for (const QString& key : keys) values_.remove(key);
  return removeKeys(std::move(keys));
}

QCoro::Task<void> Box::clear() {
  ensureOpen();
  values_.clear();
  return removeAllEntries();
}

// ---- LazyBox

bool LazyBox::containsKey(const QString& key) const {
  ensureOpen();
  return keys_.contains(key);
}

QStringList LazyBox::keys() const {
  ensureOpen();
  return {keys_.cbegin(), keys_.cend()};
}

QCoro::Task<std::optional<BoxValue>> LazyBox::get(QString key) {
  ensureOpen();
  // A key this box never got returns none without touching the disk.
  if (!keys_.contains(key)) return noValue();
  // A box that is not persistent answers from its memory copy.
  if (!isPersistent()) return memoryValue(memory_.value(key));
  return readEntry(std::move(key));
}

QCoro::Task<void> LazyBox::put(QString key, BoxValue value) {
  std::vector<BoxEntry> entries;
  entries.emplace_back(std::move(key), std::move(value));
  return putAll(std::move(entries));
}

QCoro::Task<void> LazyBox::putAll(std::vector<BoxEntry> entries) {
  ensureOpen();
  for (const auto& entry : entries) {
    keys_.insert(entry.first);
    // A persistent lazy box keeps only the key, and get later reads the value back through
    // readEntry.
    if (!isPersistent()) memory_.insert(entry.first, entry.second);
  }
  return writeEntries(std::move(entries));
}

QCoro::Task<void> LazyBox::remove(QString key) { return removeAll({std::move(key)}); }

QCoro::Task<void> LazyBox::removeAll(QStringList keys) {
  ensureOpen();
  for (const QString& key : keys) {
    keys_.remove(key);
    // The memory copy is removed in either form. For a persistent box it is empty, so this does
    // nothing.
    memory_.remove(key);
  }
  return removeKeys(std::move(keys));
}

QCoro::Task<void> LazyBox::clear() {
  ensureOpen();
  keys_.clear();
  memory_.clear();
  return removeAllEntries();
}

}  // namespace orvane
