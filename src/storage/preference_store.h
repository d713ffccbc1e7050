#pragma once

#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <QCoroTask>

#include <boost/json/object.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvane {

// The app's small typed preferences: strings, integers, booleans and string lists in one JSON
// file, loaded once and read synchronously. Each change updates memory at once and rewrites the
// whole file: a new file is written and made durable beside it, the file it replaces is kept as
// the last good copy ("<file>.bak"), and only then does the new one take its name, so the file
// is always whole. The returned task ends when the file is written. A write that fails
// (a full disk, say) leaves the file as it was, throws BoxException with its fault and is
// reported to the sink; memory then reads as the file does again, unless a later change is
// still on its way. A value read as another type than it was stored with reads as none. The
// file and its folder are readable by their owner only.
class PreferenceStore : public std::enable_shared_from_this<PreferenceStore> {
 public:
  // What load found, when the file did not read.
  struct Recovery {
    QString setAside;        // where the damaged file is kept, untouched
    bool fromCopy = false;   // the last good copy was read instead; else the store starts empty
  };

  // The preferences file under the app's configuration folder.
  static QString defaultFilePath();

  // Reads the file. A missing file gives an empty store (written on first change); a file that
  // does not read as a JSON object is set aside and the last good copy is read instead, if any.
  static std::shared_ptr<PreferenceStore> load(const QString& filePath = defaultFilePath());
  // A text value as the file (or, where it does not read, its last good copy) holds it, read
  // without writing or moving anything: for a run that must not open the store.
  static std::optional<QString> peekString(const QString& key,
                                           const QString& filePath = defaultFilePath());

  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  const QString& filePath() const { return filePath_; }
  // Set when load found the file damaged.
  const std::optional<Recovery>& recovery() const { return recovery_; }
  // Takes over what an earlier load of the same file found (a start tried again reads the file
  // it set aside no more, and must still tell the viewer).
  void carryRecovery(const std::optional<Recovery>& earlier) {
    if (!recovery_) recovery_ = earlier;
  }
  // Hears every change that could not be written, on the thread that made it.
  void setWriteFailureSink(std::function<void(const std::exception_ptr&)> sink) {
    writeFailed_ = std::move(sink);
  }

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
  // Writes the file again as it stands, so that the last good copy kept beside it no longer
  // holds a value just taken out (a password, say).
  QCoro::Task<void> rewrite() { return save(); }

 private:
  PreferenceStore(QString filePath, boost::json::object values);
  const boost::json::value* find(const QString& key) const;
  QCoro::Task<void> setValue(const QString& key, boost::json::value value);
  QCoro::Task<void> save();

  QString filePath_;
  boost::json::object values_;
  // The values as the file holds them, and the number of the latest change.
  boost::json::object stored_;
  quint64 changes_ = 0;
  // False while the file under the name is a damaged one that could not be moved.
  bool fileIsGood_ = true;
  std::optional<Recovery> recovery_;
  std::function<void(const std::exception_ptr&)> writeFailed_;
  QThreadPool writer_;
};

}  // namespace orvane
