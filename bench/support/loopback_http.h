#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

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
    // When set, the body is this piece sent again and again in chunks, as fast as the client
    // reads, until it hangs up: an answer that never ends.
    QByteArray endlessPiece;
  };
  using Respond = std::function<Answer(const QByteArray& target)>;

  // With `ranges` a request for a byte range of a 200 answer gets that range (206), as file
  // servers answer; without, every answer is whole, as a live stream's server answers.
  explicit LoopbackHttp(Respond respond, bool ranges = false)
      : respond_(std::move(respond)), ranges_(ranges) {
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
      Answer answer = respond_(head.split(' ').value(1));
      QByteArray extra;
      if (ranges_ && answer.status == 200) {
        extra = "Accept-Ranges: bytes\r\n";
        const std::optional<qsizetype> from = rangeStart(head);
        if (from && *from < answer.body.size()) {
          extra += "Content-Range: bytes " + QByteArray::number(*from) + '-' +
                   QByteArray::number(answer.body.size() - 1) + '/' +
                   QByteArray::number(answer.body.size()) + "\r\n";
          answer.status = 206;
          answer.body = answer.body.mid(*from);
        }
      }
      if (!answer.endlessPiece.isEmpty()) {
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                      " X\r\nContent-Type: " + answer.contentType +
                      "\r\nTransfer-Encoding: chunked\r\n\r\n");
        if (!answer.body.isEmpty()) socket->write(chunkOf(answer.body));
        sendEndless(socket, answer.endlessPiece);
        return;
      }
      socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                    " X\r\nContent-Type: " + answer.contentType + "\r\n" + extra +
                    "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n");
      socket->write(answer.body);
    }
  }

  static QByteArray chunkOf(const QByteArray& bytes) {
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
  }

  // Keeps a few chunks queued until the client hangs up (`body`, if any, went first).
  static void sendEndless(QTcpSocket* socket, const QByteArray& piece) {
    const QByteArray chunk = chunkOf(piece);
    const auto topUp = [socket, chunk] {
      while (socket->state() == QAbstractSocket::ConnectedState &&
             socket->bytesToWrite() < 4 * chunk.size())
        socket->write(chunk);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
  }

  // The first byte of a "Range: bytes=<from>-" request (the end, if any, is not read).
  static std::optional<qsizetype> rangeStart(const QByteArray& head) {
    for (const QByteArray& line : head.split('\n')) {
      const QByteArray l = line.trimmed().toLower();
      if (!l.startsWith("range: bytes=")) continue;
      bool ok = false;
      const qsizetype from = l.mid(13).split('-').value(0).toLongLong(&ok);
      if (ok) return from;
    }
    return std::nullopt;
  }

  Respond respond_;
  bool ranges_;
  QHash<QTcpSocket*, QByteArray> buffers_;
  std::unique_ptr<QTcpServer> server_;
  quint16 port_ = 0;
  QThread thread_;
};

// Serves fixed bodies by path (query ignored); other paths answer 404. `ranges` as above.
inline std::unique_ptr<LoopbackHttp> serveFiles(QHash<QByteArray, QByteArray> bodies,
                                                bool ranges = false) {
  return std::make_unique<LoopbackHttp>(
      [bodies](const QByteArray& target) {
        const auto it = bodies.constFind(target.split('?').value(0));
        if (it == bodies.cend()) return LoopbackHttp::Answer{404, "text/plain", {}};
        return LoopbackHttp::Answer{200, "video/mp2t", *it};
      },
      ranges);
}

}  // namespace orvane::bench
