#pragma once

#include <QHash>
#include <QString>
#include <QThreadPool>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/storage/box.h"
#include "core/storage/box_database.h"

namespace orvane {

// The process-wide store of named boxes in one database file under one folder. Opening a box
// that is already open yields the open box; getting a box that is open in the other form (plain
// or lazy) fails. All disk work runs in order on one storage thread; the boxes themselves are
// used from the UI thread only.
class BoxStore {
 public:
  static constexpr const char* kFileName = "boxes.sqlite3";

  static BoxStore& instance();

  // Opens the database under `folder`, creating both when needed. Calling it again with the same
  // folder does nothing; another folder closes every open box first.
  QCoro::Task<void> initFolder(QString folder);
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
};

}  // namespace orvane
