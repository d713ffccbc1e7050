#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QLocalServer;

namespace orvane {

class DataFolderLock;

// One run of the app per data folder. The run that holds the folders' lock listens on a local
// socket in a place only its user can make files in (the user's runtime folder, else the data
// folder); a later start on the same folders finds the lock held, opens none of the stores, and
// asks the holder through the socket to bring its window to the front. UI thread only.
class InstanceClaim : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kCallWait{2000};

  // Claims the folders (the first is the data folder, which names the socket). Refused, the
  // claim holds nothing and has written nothing.
  static std::unique_ptr<InstanceClaim> claim(const QStringList& folders);
  ~InstanceClaim() override;

  bool held() const { return lock_ != nullptr; }
  // Refused because the folders could not be locked at all, not because another run has them.
  bool cannotLock() const { return cannotLock_; }

  // Refused: asks the run that holds the folders to bring its window to the front, then calls
  // `done` with whether it answered, within `wait` all told. What the call uses belongs to
  // `context`: gone with it, the call ends without calling `done`.
  void askHolderToFront(QObject* context, std::function<void(bool)> done,
                        std::chrono::milliseconds wait = kCallWait);

  // The socket's full name for a data folder.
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
  bool cannotLock_ = false;
  QLocalServer* server_ = nullptr;
};

}  // namespace orvane
