#pragma once
// A server on 127.0.0.1 that answers each request with raw bytes given by the harness (status
// line, headers and body as they are) and then closes the connection. It runs on the harness's
// own thread: it answers while the harness waits in an event loop for its request to end.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace orvane::fuzz {

class LoopbackAnswers {
 public:
  // Listens on each port (inside the harness's private network, see private_network.h).
  explicit LoopbackAnswers(std::initializer_list<quint16> ports) {
    for (const quint16 port : ports) {
      auto server = std::make_unique<QTcpServer>();
      if (!server->listen(QHostAddress::LocalHost, port)) std::abort();
      QObject::connect(server.get(), &QTcpServer::newConnection, server.get(),
                       [this, s = server.get()] { accept(*s); });
      servers_.push_back(std::move(server));
    }
  }

  quint16 port() const { return servers_.front()->serverPort(); }
  QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(port()); }

  // The answers for the next requests, in order; the last one answers every request after it.
  // "{here}" in an answer becomes base().
  void script(QList<QByteArray> answers) {
    answers_ = std::move(answers);
    for (QByteArray& a : answers_) a.replace("{here}", base());
    served_ = 0;
  }
  int served() const { return served_; }

 private:
  void accept(QTcpServer& server) {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
    }
  }

  // The request's head is read whole (its body, if any, is not waited for), then answered.
  void serve(QTcpSocket* socket) {
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n") || socket->property("answered").toBool()) return;
    socket->setProperty("answered", true);
    const qsizetype at = std::min<qsizetype>(served_, answers_.size() - 1);
    const QByteArray answer = answers_.isEmpty() ? QByteArray() : answers_.value(at);
    ++served_;
    socket->write(answer);
    socket->disconnectFromHost();
  }

  std::vector<std::unique_ptr<QTcpServer>> servers_;
  QList<QByteArray> answers_;
  int served_ = 0;
};

}  // namespace orvane::fuzz
