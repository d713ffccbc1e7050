/*
 * Keeps each box's entries in memory and hands every change to a thread pool that writes it to the
 * box database, then brings memory back in line with how the write ended. A change first goes
 * through noteChange, which records what each touched key held before any change of it was on its
 * way; then it is applied to memory at once and passed to writeEntries, removeKeys, replaceEntries
 * or removeAllEntries. settle awaits that write and calls finishChange, which, when the last
 * pending write of a key ends and any of them failed, puts back the value last known to be stored.
 * Box keeps full values, while LazyBox keeps only keys and marks a present key with a null value
 * in a Change.
 */
#include "storage/box.h"

#include <QSet>

#include "core/utils/background.h"
#include "storage/box_exception.h"
#include "storage/box_store.h"

namespace orvane {

BoxBase::BoxBase(QString name, std::shared_ptr<BoxDatabase> db, QThreadPool* pool,
                 std::optional<BoxCipher> cipher)
    : name_(std::move(name)), db_(std::move(db)), pool_(pool), cipher_(std::move(cipher)) {}

void BoxBase::ensureOpen() const {
  // Each public read and change of Box and LazyBox calls this first, so a closed box refuses them
  // with a BoxException that names it.
  if (!open_) throw BoxException("box " + name_.toStdString() + " is closed");
}

void BoxBase::close() {
  // A second close returns here, so the store is asked to forget this box only once.
  if (!open_) return;
  open_ = false;
  BoxStore::instance().forget(this);
}

namespace {

// These tasks are already done when they are awaited; they are used where a box without a database
// has nothing to write or read.
QCoro::Task<void> nothing() { co_return; }

QCoro::Task<std::optional<BoxValue>> noValue() { co_return std::nullopt; }

QCoro::Task<std::optional<BoxValue>> memoryCopy(BoxValue value) {
  co_return std::optional<BoxValue>(std::move(value));
}

}  // namespace

// The work goes to the storage thread at once, in the order of the changes; settle() then
// keeps memory in step with what the write did.
QCoro::Task<void> BoxBase::writeEntries(std::vector<BoxEntry> entries, Change change) {
  // The change is already complete in memory, and noteChange made no pending record for it,
  // because it also returns early without a database.
  if (!db_) return nothing();
  return settle(
      runInPool(pool_,
                [db = db_, box = name_, cipher = cipher_, entries = std::move(entries)]() {
                  // The lambda holds its own copies of the database pointer, the name and the
                  // cipher, so the pool task does not touch the box itself. A plain box passes
                  // nullptr, so its values are written unsealed.
                  db->write(box, entries, cipher ? &*cipher : nullptr);
                }),
      std::move(change));
}

QCoro::Task<void> BoxBase::removeKeys(QStringList keys, Change change) {
  if (!db_) return nothing();
  return settle(runInPool(pool_, [db = db_, box = name_,
                                  keys = std::move(keys)]() { db->remove(box, keys); }),
                std::move(change));
}

QCoro::Task<void> BoxBase::replaceEntries(std::vector<BoxEntry> entries, QStringList keys,
                                          Change change) {
  if (!db_) return nothing();
  return settle(runInPool(pool_,
                          [db = db_, box = name_, cipher = cipher_, entries = std::move(entries),
                           keys = std::move(keys)]() {
                            db->writeAndRemove(box, entries, keys, cipher ? &*cipher : nullptr);
                          }),
                std::move(change));
}

QCoro::Task<void> BoxBase::removeAllEntries(Change change) {
  if (!db_) return nothing();
  return settle(runInPool(pool_, [db = db_, box = name_]() { db->clear(box); }), std::move(change));
}

void BoxBase::noteChange(const Change& change) {
  if (!db_) return;
  for (const auto& entry : change) {
    // The first pending write of a key records the value memory held before it, and later
    // overlapping writes leave that value alone. For example, if "a" holds 0, a put of 1 gives
    // {writes 1, stored 0}; a put of 2 made before that write ends gives {writes 2, stored 0}.
    Pending& pending = pending_[entry.first];
    if (pending.writes++ == 0) pending.stored = memoryValue(entry.first);
  }
}

QCoro::Task<void> BoxBase::settle(QCoro::Task<void> write, Change change) {
  // The box may be destroyed while its write runs, and the weak pointer lets settle skip the
  // bookkeeping then. The name is copied so the failure can still be reported. If the box is not
  // owned by a shared_ptr, lock yields null and finishChange never runs.
  const std::weak_ptr<BoxBase> self = weak_from_this();
  const QString name = name_;
  std::exception_ptr failure;
  try {
    co_await std::move(write);
  } catch (...) {
    failure = std::current_exception();
  }
  // Memory is settled before the failure is reported and rethrown, so a caller that catches the
  // error already reads the restored values.
  if (const std::shared_ptr<BoxBase> box = self.lock()) box->finishChange(change, !failure);
  if (!failure) co_return;
  BoxStore::instance().reportWriteFailure(name, failure);
  std::rethrow_exception(failure);
}

void BoxBase::finishChange(const Change& change, bool stored) {
  for (const auto& [key, value] : change) {
    const auto it = pending_.find(key);
    if (it == pending_.end()) continue;
    if (stored) {
      // A successful write becomes the new stored value, so a later failed write of the same key
      // falls back to it. For example, with writes of 1 and then 2 to "a" ending in that order,
      // the 1 succeeds (stored 1) and the 2 fails, so "a" is restored to 1.
      it->stored = value;
    } else {
      it->failed = true;
    }
    // While another write of this key is still on its way, memory keeps showing the newest change.
    if (--it->writes > 0) continue;
    // The last change of the key on its way: memory shows what the disk holds.
    if (it->failed) restoreMemory(key, it->stored);
    pending_.erase(it);
  }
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
  // The copy follows the hash's order, which is unrelated to the order of insertion.
  return {values_.cbegin(), values_.cend()};
}

const QHash<QString, BoxValue>& Box::entries() const {
  ensureOpen();
  // The reference shows later changes as soon as they are made, because changes reach values_
  // before their write ends.
  return values_;
}

QCoro::Task<void> Box::put(QString key, BoxValue value) {
  std::vector<BoxEntry> entries;
  entries.emplace_back(std::move(key), std::move(value));
  return putAll(std::move(entries));
}

QCoro::Task<void> Box::putAll(std::vector<BoxEntry> entries) {
  ensureOpen();
  Change change;
  change.reserve(entries.size());
  for (const auto& [key, value] : entries) change.emplace_back(key, value);
  // noteChange reads memoryValue to capture the value from before the change, so it has to run
  // before values_ is updated.
  noteChange(change);
  // insert overwrites, so a key repeated in entries ends up with its last value, both in memory
  // and in the change.
  for (const auto& [key, value] : entries) values_.insert(key, value);
  return writeEntries(std::move(entries), std::move(change));
}

QCoro::Task<void> Box::remove(QString key) { return removeAll({std::move(key)}); }

namespace {

BoxBase::Change removalOf(const QStringList& keys) {
  BoxBase::Change change;
  change.reserve(size_t(keys.size()));
  // A nullopt value means the key is absent once the change is stored.
  for (const QString& key : keys) change.emplace_back(key, std::nullopt);
  return change;
}

}  // namespace

QCoro::Task<void> Box::removeAll(QStringList keys) {
  ensureOpen();
  Change change = removalOf(keys);
  noteChange(change);
  // Keys that memory does not hold are still noted, with nullopt as their stored value, so a
  // failed removal leaves them absent.
  for (const QString& key : keys) values_.remove(key);
  return removeKeys(std::move(keys), std::move(change));
}

QCoro::Task<void> Box::replace(std::vector<BoxEntry> entries, QStringList keys) {
  ensureOpen();
  QSet<QString> put;
  put.reserve(qsizetype(entries.size()));
  for (const auto& entry : entries) put.insert(entry.first);
  // A key that is both removed and put is dropped from the removals, so the change lists it once,
  // as put. For example, entries {a:1} with keys [a, b] become keys [b] and the change [(b, none),
  // (a, 1)].
  keys.removeIf([&put](const QString& key) { return put.contains(key); });
  Change change = removalOf(keys);
  for (const auto& [key, value] : entries) change.emplace_back(key, value);
  noteChange(change);
  for (const QString& key : keys) values_.remove(key);
  for (const auto& [key, value] : entries) values_.insert(key, value);
  return replaceEntries(std::move(entries), std::move(keys), std::move(change));
}

QCoro::Task<void> Box::clear() {
  ensureOpen();
  // Only the keys memory holds make up the change, so a failure restores exactly those keys.
  Change change = removalOf(values_.keys());
  noteChange(change);
  values_.clear();
  return removeAllEntries(std::move(change));
}

std::optional<BoxValue> Box::memoryValue(const QString& key) const {
  const auto it = values_.constFind(key);
  if (it == values_.constEnd()) return std::nullopt;
  return *it;
}

void Box::restoreMemory(const QString& key, const std::optional<BoxValue>& value) {
  if (value) {
    values_.insert(key, *value);
  } else {
    values_.remove(key);
  }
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
  if (!keys_.contains(key)) return noValue();
  // Without a database, memory_ holds every value; keys_ has already confirmed that the key is
  // there.
  if (!isPersistent()) return memoryCopy(memory_.value(key));
  // The value is read on the pool and opened with the box's cipher when the box is sealed.
  return readEntry(std::move(key));
}

QCoro::Task<void> LazyBox::put(QString key, BoxValue value) {
  std::vector<BoxEntry> entries;
  entries.emplace_back(std::move(key), std::move(value));
  return putAll(std::move(entries));
}

QCoro::Task<void> LazyBox::putAll(std::vector<BoxEntry> entries) {
  ensureOpen();
  // Only that the key is there: the values (a catalogue) are too large to keep a copy of.
  Change change;
  change.reserve(entries.size());
  // A null value records only that the key exists, which matches memoryValue. A failed write
  // therefore restores presence or absence, not the value.
  for (const auto& entry : entries) change.emplace_back(entry.first, BoxValue(nullptr));
  noteChange(change);
  for (const auto& entry : entries) {
    keys_.insert(entry.first);
    // Values are kept in memory only when no database holds them.
    if (!isPersistent()) memory_.insert(entry.first, entry.second);
  }
  return writeEntries(std::move(entries), std::move(change));
}

QCoro::Task<void> LazyBox::remove(QString key) { return removeAll({std::move(key)}); }

QCoro::Task<void> LazyBox::removeAll(QStringList keys) {
  ensureOpen();
  Change change = removalOf(keys);
  noteChange(change);
  for (const QString& key : keys) {
    keys_.remove(key);
    memory_.remove(key);
  }
  return removeKeys(std::move(keys), std::move(change));
}

QCoro::Task<void> LazyBox::clear() {
  ensureOpen();
  Change change = removalOf(QStringList(keys_.cbegin(), keys_.cend()));
  noteChange(change);
  keys_.clear();
  memory_.clear();
  return removeAllEntries(std::move(change));
}

std::optional<BoxValue> LazyBox::memoryValue(const QString& key) const {
  if (!keys_.contains(key)) return std::nullopt;
  return BoxValue(nullptr);
}

void LazyBox::restoreMemory(const QString& key, const std::optional<BoxValue>& value) {
  // Only the key set is restored. Pending records exist only for boxes with a database, and such a
  // box never uses memory_.
  if (value) {
    keys_.insert(key);
  } else {
    keys_.remove(key);
  }
}

}  // namespace orvane
