/*
 * Keeps typed preferences as one JSON object in memory and mirrors each change to a file. load
 * reads the file or, when it does not parse, sets it aside and falls back to the last good copy.
 * Getters read memory synchronously. Each setter edits values_ and then calls save, which
 * serializes a snapshot and writes it on a one-thread pool. stored_ tracks what was last written
 * successfully, and a failed write rolls memory back to it only when no newer change is still
 * pending.
 */
#include "storage/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QStandardPaths>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "storage/durable_file.h"
#include "core/utils/background.h"
#include "core/utils/json_rules.h"

namespace orvane {

namespace {

// toStdString converts through UTF-8, so a given QString always maps to the same JSON key.
std::string keyOf(const QString& key) { return key.toStdString(); }

QString textOf(const boost::json::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The file's values; none when it does not read as a JSON object.
std::optional<boost::json::object> readValues(const QString& path) {
  QFile file(path);
  // A missing or unopenable file gives none, just like unparsable text, so callers treat both the
  // same way and try the copy.
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray text = file.readAll();
  boost::system::error_code ec;
  boost::json::value parsed =
      boost::json::parse(std::string_view(text.constData(), size_t(text.size())), ec);
  // Valid JSON that is not an object, such as [1,2], counts as damaged too.
  if (ec || !parsed.is_object()) return std::nullopt;
  return std::move(parsed.get_object());
}

// Keeps a damaged file where nothing will write over it; empty when it cannot be moved.
QString setAside(const QString& path) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = path + QStringLiteral(".damaged-") + stamp;
  // Counts up from 2 until a name is free, so a second damaged file set aside within the same
  // second gets the suffix -2 and a third gets -3.
  for (int n = 2; QFile::exists(aside); ++n)
    aside = path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
  // When the rename fails, a copy is kept instead and the damaged file stays under its name; load
  // detects this through QFile::exists.
  if (QFile::rename(path, aside) || QFile::copy(path, aside)) return aside;
  return QString();
}

}  // namespace

QString PreferenceStore::defaultFilePath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
      .filePath(QStringLiteral("preferences.json"));
}

std::optional<QString> PreferenceStore::peekString(const QString& key, const QString& filePath) {
  std::optional<boost::json::object> values = readValues(filePath);
  if (!values) values = readValues(previousCopyOf(filePath));
  if (!values) return std::nullopt;
  const auto* found = values->if_contains(keyOf(key));
  if (!found || !found->is_string()) return std::nullopt;
  return textOf(found->get_string());
}

std::shared_ptr<PreferenceStore> PreferenceStore::load(const QString& filePath) {
  // The folder itself is the owner's only, not just the files in it (writes keep it so too).
  const QString folder = QFileInfo(filePath).absolutePath();
  // Skipped when the folder does not exist yet; nothing here creates it.
  if (QFileInfo(folder).isDir())
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  std::optional<boost::json::object> values;
  std::optional<Recovery> recovery;
  bool fileIsGood = true;
  if (QFile::exists(filePath)) {
    values = readValues(filePath);
    if (!values) {
      // Never written over: the viewer may want it back.
      recovery = Recovery{setAside(filePath), false};
      // The file is still present only when the rename failed. Later saves must then not keep it
      // as the last good copy.
      fileIsGood = !QFile::exists(filePath);
      values = readValues(previousCopyOf(filePath));
      recovery->fromCopy = values.has_value();
    } else {
      // Only a file that parsed is narrowed to owner read and write.
      QFile::setPermissions(filePath, QFile::ReadOwner | QFile::WriteOwner);
    }
  } else {
    // A crash between the two renames of a write leaves only the last good copy.
    values = readValues(previousCopyOf(filePath));
  }
  std::shared_ptr<PreferenceStore> store(
      new PreferenceStore(filePath, values ? std::move(*values) : boost::json::object()));
  store->recovery_ = std::move(recovery);
  store->fileIsGood_ = fileIsGood;
  return store;
}

// stored_ starts as the loaded values, the baseline that a failed first write rolls back to.
PreferenceStore::PreferenceStore(QString filePath, boost::json::object values)
    : filePath_(std::move(filePath)), values_(std::move(values)), stored_(values_) {
  // One writer thread keeps the file writes in the order of the changes.
  writer_.setMaxThreadCount(1);
}

// Blocks until queued writes finish, so the last changes reach the file before the pool is
// destroyed.
PreferenceStore::~PreferenceStore() { writer_.waitForDone(); }

const boost::json::value* PreferenceStore::find(const QString& key) const {
  return values_.if_contains(keyOf(key));
}

bool PreferenceStore::containsKey(const QString& key) const { return find(key) != nullptr; }

QStringList PreferenceStore::keys() const {
  QStringList out;
  for (const auto& entry : values_)
    out.append(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())));
  return out;
}

std::optional<QString> PreferenceStore::getString(const QString& key) const {
  const auto* v = find(key);
  if (!v || !v->is_string()) return std::nullopt;
  return textOf(v->get_string());
}

std::optional<qint64> PreferenceStore::getInt(const QString& key) const {
  const auto* v = find(key);
  if (v && v->is_int64()) return v->get_int64();
  // An unsigned value above INT64_MAX reads as none instead of wrapping to a negative number.
  if (v && v->is_uint64() && v->get_uint64() <= uint64_t(INT64_MAX)) return qint64(v->get_uint64());
  return std::nullopt;
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const {
  const auto* v = find(key);
  if (!v || !v->is_bool()) return std::nullopt;
  return v->get_bool();
}

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const {
  const auto* v = find(key);
  if (!v || !v->is_array()) return std::nullopt;
  QStringList out;
  for (const auto& item : v->get_array()) {
    // A single non-string item makes the whole list read as none, not as a partial list.
    if (!item.is_string()) return std::nullopt;
    out.append(textOf(item.get_string()));
  }
  return out;
}

QCoro::Task<void> PreferenceStore::setString(QString key, QString value) {
  return setValue(key, toJsonString(value));
}

QCoro::Task<void> PreferenceStore::setInt(QString key, qint64 value) {
  return setValue(key, boost::json::value(std::int64_t(value)));
}

QCoro::Task<void> PreferenceStore::setBool(QString key, bool value) {
  return setValue(key, boost::json::value(value));
}

QCoro::Task<void> PreferenceStore::setStringList(QString key, QStringList value) {
  boost::json::array list;
  list.reserve(size_t(value.size()));
  for (const QString& item : value) list.emplace_back(toJsonString(item));
  return setValue(key, std::move(list));
}

QCoro::Task<void> PreferenceStore::setValue(const QString& key, boost::json::value value) {
  // Memory changes before the write starts, so getters see the new value at once, even if the
  // write later fails.
  values_[keyOf(key)] = std::move(value);
  return save();
}

QCoro::Task<void> PreferenceStore::remove(QString key) {
  values_.erase(keyOf(key));
  return save();
}

QCoro::Task<void> PreferenceStore::save() {
  // Numbers this change. Comparing the number after the await tells whether a newer change was
  // made in the meantime.
  const quint64 change = ++changes_;
  // A copy, so later edits to values_ cannot alter what this write records as stored.
  boost::json::object snapshot = values_;
  const QByteArray text = QByteArray::fromStdString(boost::json::serialize(snapshot));
  // Weak, so a pending write does not keep the store alive; the store may be gone by the time the
  // write ends.
  const std::weak_ptr<PreferenceStore> self = weak_from_this();
  // A file that is still the damaged one never becomes the last good copy.
  auto job = [path = filePath_, text, keepPrevious = fileIsGood_]() {
    writeFileDurably(path, text, keepPrevious);
  };
  std::exception_ptr failure;
  try {
    co_await runInPool(&writer_, std::move(job));
  } catch (...) {
    failure = std::current_exception();
  }
  // Example: changes 1 and 2 are queued and 1 fails; changes_ is then 2, so values_ keeps change
  // 2. If 2 then fails as well, values_ returns to stored_.
  const std::shared_ptr<PreferenceStore> store = self.lock();
  if (store && !failure) {
    store->stored_ = std::move(snapshot);
    store->fileIsGood_ = true;
  } else if (store && change == store->changes_) {
    // No later change is on its way: memory reads as the file does.
    store->values_ = store->stored_;
  }
  if (!failure) co_return;
  // The sink hears the failure before the awaiting caller does, and is skipped once the store is
  // gone.
  if (store && store->writeFailed_) store->writeFailed_(failure);
  std::rethrow_exception(failure);
}

}  // namespace orvane
