#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

#include <QCoroTask>

class QLocalServer;

namespace orvane {

class DataFolderLock;

// One run of the app per data folder. The run that holds the folders' lock listens on a local
// socket named from the data folder (its user's only); a later start on the same folders finds
// the lock held, opens none of the stores, and asks the holder through the socket to bring its
// window to the front. UI thread only.
class InstanceClaim : public QObject {
  Q_OBJECT
 public:
  // Claims the folders (the first is the data folder, which names the socket). Refused, the
  // claim holds nothing and has written nothing.
  static std::unique_ptr<InstanceClaim> claim(const QStringList& folders);
  ~InstanceClaim() override;

  bool held() const { return lock_ != nullptr; }

  // Refused: asks the run that holds the folders to bring its window to the front; true when it
  // answered within `wait` at each step. The claim outlives the task.
  QCoro::Task<bool> askHolderToFront(std::chrono::milliseconds wait = std::chrono::seconds(2));

  // The socket's name for a data folder.
  static QString socketNameFor(const QString& dataFolder);

 Q_SIGNALS:
  // Held: a later start on the same folders asked for the window.
  void frontAsked();

 private:
  explicit InstanceClaim(QString socketName);
  void listen();
  void answer();

  QString socketName_;
  std::unique_ptr<DataFolderLock> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace orvane
