#include "app/instance_claim.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <QCoroLocalSocket>

#include "core/utils/log.h"
#include "storage/data_folder_lock.h"

namespace orvane {

namespace {

constexpr char kAskFront[] = "front\n";
constexpr char kAnswer[] = "ok\n";

}  // namespace

QString InstanceClaim::socketNameFor(const QString& dataFolder) {
  const QByteArray folder = QDir::cleanPath(QDir(dataFolder).absolutePath()).toUtf8();
  const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha256);
  return QStringLiteral("orvane-") + QString::fromLatin1(digest.toHex().left(24));
}

InstanceClaim::InstanceClaim(QString socketName) : socketName_(std::move(socketName)) {}

InstanceClaim::~InstanceClaim() = default;

std::unique_ptr<InstanceClaim> InstanceClaim::claim(const QStringList& folders) {
  std::unique_ptr<InstanceClaim> claim(
      new InstanceClaim(socketNameFor(folders.isEmpty() ? QString() : folders.first())));
  claim->lock_ = DataFolderLock::take(folders);
  if (claim->lock_) claim->listen();
  return claim;
}

void InstanceClaim::listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left by a run that was killed: no one listens there, for the lock is ours.
  QLocalServer::removeServer(socketName_);
  if (!server_->listen(socketName_)) {
    // Later starts still find the lock held; only their window call goes unheard.
    qCWarning(lcApp, "later starts cannot reach this run: %s",
              qUtf8Printable(server_->errorString()));
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, &InstanceClaim::answer);
}

void InstanceClaim::answer() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        // A caller that sends more than the one short line is no later start of this app.
        if (socket->bytesAvailable() > 64) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(64);
      if (line == kAskFront) {
        socket->write(kAnswer);
        Q_EMIT frontAsked();
      }
      socket->disconnectFromServer();
    });
  }
}

QCoro::Task<bool> InstanceClaim::askHolderToFront(std::chrono::milliseconds wait) {
  if (held()) co_return false;
  QLocalSocket socket;
  auto io = qCoro(socket);
  const bool connected = co_await io.connectToServer(socketName_, QIODevice::ReadWrite, wait);
  if (!connected) co_return false;
  socket.write(kAskFront);
  while (!socket.canReadLine()) {
    const bool more = co_await io.waitForReadyRead(wait);
    if (!more) co_return false;
  }
  co_return socket.readLine(64) == kAnswer;
}

}  // namespace orvane
