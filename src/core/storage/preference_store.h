#pragma once

#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <QCoroTask>

#include <boost/json/object.hpp>

#include <memory>
#include <optional>

namespace orvane {

// The app's small typed preferences: strings, integers, booleans and string lists in one JSON
// file, loaded once and read synchronously. Each change updates memory at once and rewrites the
// whole file atomically (a reader never sees a half-written file); the returned task ends when
// the file is written. A value read as another type than it was stored with reads as none.
class PreferenceStore {
 public:
  // The preferences file under the app's configuration folder.
  static QString defaultFilePath();

  // Reads the file; a missing or unreadable file gives an empty store (written on first change).
  static std::shared_ptr<PreferenceStore> load(const QString& filePath = defaultFilePath());

  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  const QString& filePath() const { return filePath_; }
  bool containsKey(const QString& key) const;
  QStringList keys() const;

  std::optional<QString> getString(const QString& key) const;
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  std::optional<QStringList> getStringList(const QString& key) const;

  QCoro::Task<void> setString(QString key, QString value);
  QCoro::Task<void> setInt(QString key, qint64 value);
  QCoro::Task<void> setBool(QString key, bool value);
  QCoro::Task<void> setStringList(QString key, QStringList value);
  QCoro::Task<void> remove(QString key);

 private:
  explicit PreferenceStore(QString filePath, boost::json::object values);
  const boost::json::value* find(const QString& key) const;
  QCoro::Task<void> setValue(const QString& key, boost::json::value value);
  QCoro::Task<void> save();

  QString filePath_;
  boost::json::object values_;
  QThreadPool writer_;
};

}  // namespace orvane
