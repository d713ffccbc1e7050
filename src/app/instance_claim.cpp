#include "app/instance_claim.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "core/utils/log.h"
#include "storage/data_folder_lock.h"

namespace orvane {

namespace {

constexpr char kAskFront[] = "front\n";
constexpr char kAnswer[] = "ok\n";

#ifdef Q_OS_UNIX
// The user's runtime folder when it is really theirs alone (their own, no one else's rights);
// empty otherwise.
QString ownRuntimeFolder() {
  const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return {};
  struct stat info {};
  if (::stat(QFile::encodeName(folder).constData(), &info) != 0) return {};
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) return {};
  return QDir::cleanPath(folder);
}

bool fitsASocket(const QString& path) {
  return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}
#endif

// One call of a later start to the run that holds the folders. Every wait is bounded by one
// timer; nothing of it outlives its parent.
class FrontCall : public QObject {
 public:
  FrontCall(QObject* parent, std::function<void(bool)> done)
      : QObject(parent), socket_(new QLocalSocket(this)), done_(std::move(done)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { finish(false); });
    connect(socket_, &QLocalSocket::connected, this, [this] { socket_->write(kAskFront); });
    connect(socket_, &QLocalSocket::readyRead, this, [this] {
      if (socket_->canReadLine() || socket_->bytesAvailable() > 64) finish(answered());
    });
    // The holder hangs up once it has answered: what it said may still wait to be read.
    connect(socket_, &QLocalSocket::errorOccurred, this, [this] { finish(answered()); });
    connect(socket_, &QLocalSocket::disconnected, this, [this] { finish(answered()); });
  }

  ~FrontCall() override {
    // Ended with its parent: nothing of the call is heard any more.
    finished_ = true;
    socket_->disconnect(this);
  }

  void start(const QString& name, std::chrono::milliseconds wait) {
    timer_.start(wait);
    socket_->connectToServer(name, QIODevice::ReadWrite);
  }

 private:
  bool answered() { return socket_->canReadLine() && socket_->readLine(64) == kAnswer; }

  void finish(bool answered) {
    if (finished_) return;
    finished_ = true;
    timer_.stop();
    socket_->disconnect(this);
    socket_->abort();
    deleteLater();
    // Last: it may end the event loop.
    const auto done = std::move(done_);
    if (done) done(answered);
  }

  QLocalSocket* socket_;
  QTimer timer_;
  std::function<void(bool)> done_;
  bool finished_ = false;
};

}  // namespace

QString InstanceClaim::socketNameFor(const QString& dataFolder) {
  const QString folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
  const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256);
  const QString name = QStringLiteral("orvane-") + QString::fromLatin1(digest.toHex().left(24));
#ifdef Q_OS_UNIX
  // Never a name in a folder others can make files in: one of theirs there would take the call.
  const QString runtime = ownRuntimeFolder();
  if (!runtime.isEmpty() && fitsASocket(runtime + u'/' + name)) return runtime + u'/' + name;
  return folder + QStringLiteral("/orvane.socket");
#else
  return name;
#endif
}

InstanceClaim::InstanceClaim(QString socketName) : socketName_(std::move(socketName)) {}

InstanceClaim::~InstanceClaim() = default;

std::unique_ptr<InstanceClaim> InstanceClaim::claim(const QStringList& folders) {
  std::unique_ptr<InstanceClaim> claim(
      new InstanceClaim(socketNameFor(folders.isEmpty() ? QString() : folders.first())));
  DataFolderLock::Refusal refusal = DataFolderLock::Refusal::none;
  claim->lock_ = DataFolderLock::take(folders, &refusal);
  claim->cannotLock_ = refusal == DataFolderLock::Refusal::cannotLock;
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

void InstanceClaim::askHolderToFront(QObject* context, std::function<void(bool)> done,
                                     std::chrono::milliseconds wait) {
  if (held()) {
    if (done) done(false);
    return;
  }
  auto* call = new FrontCall(context, std::move(done));
  call->start(socketName_, wait);
}

}  // namespace orvane
