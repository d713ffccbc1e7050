#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "storage/box.h"
#include "storage/box_database.h"

namespace orvane {

// The process-wide store of named boxes in one database file under one folder. Opening a box
// that is already open yields the open box; getting a box that is open in the other form (plain
// or lazy) fails. All disk work runs in order on one storage thread; the boxes themselves are
// used from the UI thread only.
class BoxStore {
 public:
  static constexpr const char* kFileName = "boxes.sqlite3";

  static BoxStore& instance();

  // Opens the database under `folder`, creating both when needed (readable by their owner only).
  // Calling it again with the same folder does nothing; another folder closes every open box
  // first. A database that an earlier run found damaged is checked first; when it does not
  // pass, this throws BoxException with the fault `damaged`. A write-ahead log that does not
  // read is renamed aside first (the database opens without the changes it held).
  QCoro::Task<void> initFolder(QString folder);
  // The logs initFolder set aside since the last call, by path; each is handed out once.
  QStringList takeLogsSetAside();
  // For a database that is damaged: closes every box and the file, sets the file aside (with its
  // log) under a name of its own, starts a fresh one and copies into it whatever still reads.
  // Gives the path of the file set aside and what was copied.
  QCoro::Task<std::pair<QString, BoxSalvage>> replaceDamagedDatabase(QString folder);
  bool isInitialized() const { return db_ != nullptr; }
  QString folder() const { return folder_; }

  bool isBoxOpen(const QString& name) const;
  // The open box of that name; throws BoxException when it is not open in that form.
  std::shared_ptr<Box> box(const QString& name) const;
  std::shared_ptr<LazyBox> lazyBox(const QString& name) const;

  // With a cipher the values are sealed on disk. A box created encrypted never opens without its
  // cipher, and a plain one never opens with one (so ciphertext is never read as plain text).
  QCoro::Task<std::shared_ptr<Box>> openBox(QString name, std::optional<BoxCipher> cipher = {});
  QCoro::Task<std::shared_ptr<LazyBox>> openLazyBox(QString name,
                                                    std::optional<BoxCipher> cipher = {});
  // Whether the box on disk is encrypted; none when there is no such box.
  QCoro::Task<std::optional<bool>> isEncryptedOnDisk(QString name);
  // Seals a plain box on disk under the cipher, in one transaction (a failure leaves the plain
  // box as it was); its entries are kept. Throws when the box is open or not a plain box.
  QCoro::Task<void> sealBox(QString name, BoxCipher cipher);
  // sealBox, then opens the box.
  QCoro::Task<std::shared_ptr<Box>> encryptBox(QString name, BoxCipher cipher);
  // Closes the box when it is open and removes it from disk.
  QCoro::Task<void> deleteBoxFromDisk(QString name);
  // Closes every open box and the database (the next initFolder opens it again).
  QCoro::Task<void> closeAll();

  // The boxes opened since the last call whose sealed values did not all open (changed on
  // disk): what did open is kept, the rest was left out and removed from the file.
  QStringList takeBoxesReadInPart() { return std::exchange(readInPart_, {}); }

  // Hears every change of a box that could not be written, with the box's name, on the UI
  // thread (the caller of the change gets the failure too).
  using WriteFailureSink = std::function<void(const QString& box, const std::exception_ptr&)>;
  void setWriteFailureSink(WriteFailureSink sink) { writeFailed_ = std::move(sink); }
  void reportWriteFailure(const QString& box, const std::exception_ptr& failure) const;

  // A box that lives in memory only, outside the registry; nothing of it reaches the disk.
  static std::shared_ptr<Box> memoryBox(QString name);
  static std::shared_ptr<LazyBox> memoryLazyBox(QString name);

 private:
  friend class BoxBase;
  BoxStore();
  ~BoxStore();

  void forget(const BoxBase* box);
  std::shared_ptr<BoxDatabase> database() const;

  QThreadPool pool_;
  QString folder_;
  std::shared_ptr<BoxDatabase> db_;
  QHash<QString, std::shared_ptr<BoxBase>> open_;
  QStringList logsSetAside_;
  WriteFailureSink writeFailed_;
  QStringList readInPart_;
};

}  // namespace orvane
