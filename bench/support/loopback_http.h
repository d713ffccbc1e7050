#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <memory>

namespace orvane::bench {

// An HTTP/1.1 server on 127.0.0.1 in its own thread, as a remote server works beside the app:
// keep-alive, one answer per request from `respond` (called with the request target, path and
// query, on the server's thread).
class LoopbackHttp : public QObject {
 public:
  struct Answer {
    int status = 200;
    QByteArray contentType = "application/octet-stream";
    QByteArray body;
  };
  using Respond = std::function<Answer(const QByteArray& target)>;

  explicit LoopbackHttp(Respond respond) : respond_(std::move(respond)) {
    moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(this, &LoopbackHttp::listen, Qt::BlockingQueuedConnection);
  }
  ~LoopbackHttp() override {
    QMetaObject::invokeMethod(
        this, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  QString url(const char* path) const { return base() + QString::fromLatin1(path); }

 private:
  void listen() {
    server_ = std::make_unique<QTcpServer>();
    server_->listen(QHostAddress::LocalHost, 0);
    port_ = server_->serverPort();
    connect(server_.get(), &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  void serve(QTcpSocket* socket) {
    QByteArray& pending = buffers_[socket];
    pending += socket->readAll();
    qsizetype end;
    while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
      const QByteArray head = pending.left(end);
      pending.remove(0, end + 4);
      const Answer answer = respond_(head.split(' ').value(1));
      socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                    " X\r\nContent-Type: " + answer.contentType +
                    "\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n");
      socket->write(answer.body);
    }
  }

  Respond respond_;
  QHash<QTcpSocket*, QByteArray> buffers_;
  std::unique_ptr<QTcpServer> server_;
  quint16 port_ = 0;
  QThread thread_;
};

// Serves fixed bodies by path (query ignored); other paths answer 404.
inline std::unique_ptr<LoopbackHttp> serveFiles(QHash<QByteArray, QByteArray> bodies) {
  return std::make_unique<LoopbackHttp>([bodies](const QByteArray& target) {
    const auto it = bodies.constFind(target.split('?').value(0));
    if (it == bodies.cend()) return LoopbackHttp::Answer{404, "text/plain", {}};
    return LoopbackHttp::Answer{200, "video/mp2t", *it};
  });
}

}  // namespace orvane::bench
