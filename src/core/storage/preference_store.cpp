/*
 * Keeps preferences as a Boost.JSON object in memory, mirrored to one JSON file. load parses the
 * file once, and getters look the key up and give none when the stored value has another JSON
 * type. Every setter and remove changes the object at once and serializes the whole object on the
 * calling thread. It then queues the write on a single-thread pool, so writes land in order and
 * the latest change ends up on disk. The destructor waits for queued writes.
 */
#include "core/storage/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <stdexcept>

#include "core/utils/background.h"
#include "core/utils/json_rules.h"

namespace orvane {

namespace {

std::string keyOf(const QString& key) { return key.toStdString(); }

QString textOf(const boost::json::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves the previous file in place. The folder is created first because it may not exist yet.
void writeFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    throw std::runtime_error("writing the preferences failed: " + file.errorString().toStdString());
  }
}

}  // namespace

QString PreferenceStore::defaultFilePath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
      .filePath(QStringLiteral("preferences.json"));
}

// A file that is missing, does not parse or holds something other than a JSON object gives an
// empty store; the next change overwrites that file.
std::shared_ptr<PreferenceStore> PreferenceStore::load(const QString& filePath) {
  boost::json::object values;
  QFile file(filePath);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray text = file.readAll();
    boost::system::error_code ec;
    boost::json::value parsed =
        boost::json::parse(std::string_view(text.constData(), size_t(text.size())), ec);
    if (!ec && parsed.is_object()) values = std::move(parsed.get_object());
  }
  return std::shared_ptr<PreferenceStore>(new PreferenceStore(filePath, std::move(values)));
}

PreferenceStore::PreferenceStore(QString filePath, boost::json::object values)
    : filePath_(std::move(filePath)), values_(std::move(values)) {
  // One writer thread keeps the file writes in the order of the changes.
  writer_.setMaxThreadCount(1);
}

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
  // A uint64 value is returned only when it fits in qint64; larger ones read as none rather than
  // wrapping.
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
    // A single non-string element makes the whole list read as none.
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
  // Inserts or replaces, so setting an existing key with another type changes its stored type.
  values_[keyOf(key)] = std::move(value);
  return save();
}

QCoro::Task<void> PreferenceStore::remove(QString key) {
  values_.erase(keyOf(key));
  return save();
}

QCoro::Task<void> PreferenceStore::save() {
  // Serialized before the write is queued, so each queued write carries the state as of its own
  // change, and later changes cannot alter it.
  const std::string text = boost::json::serialize(values_);
  return runInPool(&writer_, [path = filePath_, text = QByteArray::fromStdString(text)]() {
    writeFile(path, text);
  });
}

}  // namespace orvane
