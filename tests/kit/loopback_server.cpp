/*
 * Serves scripted HTTP or HTTPS answers on the loopback interface for tests. LoopbackServer starts
 * a worker thread where Core listens on a port the system picks, buffers each connection until its
 * headers and Content-Length body have arrived, and asks dispatch for a response. Routes, the
 * fallback and the request log sit behind a mutex, because dispatch runs on the worker thread
 * while tests add routes and read requests from their own. A ScriptedResponse can delay, drop,
 * cut, trickle or stream its answer, and every connection gets one answer followed by Connection:
 * close.
 */
#include "loopback_server.h"

#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <memory>
#include <vector>

namespace orvane::testkit {

namespace {

// Codes not listed here still get a reason phrase, the generic word Status.
QByteArray reasonFor(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

struct TlsIdentity {
  QSslCertificate certificate;
  QSslKey key;
};

// One self-signed certificate for 127.0.0.1 per test process, trusted by every client in it.
const TlsIdentity& tlsIdentity() {
  // A function-local static, so the certificate is made once per process on first use. The
  // temporary directory and its files disappear when the lambda returns, after both files have
  // been read into memory.
  static const TlsIdentity identity = [] {
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    // qFatal ends the test process when openssl cannot start, runs past 30 seconds or exits
    // non-zero.
    if (!openssl.waitForFinished(30'000) || openssl.exitCode() != 0)
      qFatal("openssl could not make the loopback certificate: %s",
             openssl.readAllStandardError().constData());
    QFile certFile(cert);
    QFile keyFile(key);
    certFile.open(QIODevice::ReadOnly);
    keyFile.open(QIODevice::ReadOnly);
    TlsIdentity made{QSslCertificate(certFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Ec)};
    // Adding the certificate to the process-wide default configuration is what lets clients built
    // on the default configuration accept this server; clients that copied the default earlier do
    // not see it.
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    trusted.addCaCertificate(made.certificate);
    QSslConfiguration::setDefaultConfiguration(trusted);
    return made;
  }();
  return identity;
}

}  // namespace

class LoopbackServer::Core : public QObject {
 public:
  explicit Core(LoopbackServer* owner) : owner_(owner) {}

  // Returns 0 when listening fails; the constructor asserts on that value.
  quint16 listen(Scheme scheme, Family family) {
    if (scheme == Scheme::Https) {
      auto* tls = new QSslServer(this);
      // Built from the default configuration, which by now already trusts the certificate, then
      // given the certificate and key to present.
      QSslConfiguration config = QSslConfiguration::defaultConfiguration();
      config.setLocalCertificate(tlsIdentity().certificate);
      config.setPrivateKey(tlsIdentity().key);
      tls->setSslConfiguration(config);
      server_ = tls;
    } else {
      server_ = new QTcpServer(this);
    }
    const QHostAddress address =
        family == Family::IPv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost;
    // Port 0 lets the system choose a free port, which serverPort then reports.
    if (!server_->listen(address, 0)) return 0;
    // A TLS server queues a connection only once its handshake is done.
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
      while (QTcpSocket* socket = server_->nextPendingConnection()) accept(socket);
    });
    return server_->serverPort();
  }

 private:
  // The buffer and the handled flag are shared by every run of the readyRead handler for this
  // socket. The socket deletes itself once the client disconnects.
  void accept(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    auto handled = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, handled] {
      buffer->append(socket->readAll());
      // After the first request is answered, later bytes are still read but never parsed, so each
      // connection answers exactly one request.
      if (*handled) return;
      const qsizetype end = buffer->indexOf("\r\n\r\n");
      if (end < 0) return;
      RecordedRequest request;
      // Splitting on the newline and trimming each line also removes the carriage return. For a
      // request line GET /a?b=1 HTTP/1.1, the method is GET, the path is /a and the query is b=1.
      const QList<QByteArray> lines = buffer->left(end).split('\n');
      const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
      request.method = first.value(0);
      request.target = first.value(1);
      const qsizetype q = request.target.indexOf('?');
      request.path = q < 0 ? request.target : request.target.left(q);
      request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
      qsizetype length = 0;
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines with no colon or with an empty header name.
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // The header name is matched without regard to case, and a value that cannot be parsed
        // leaves the length at 0.
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
      }
      // Waits for the whole body. For example, with the blank line at offset 40 and a
      // Content-Length of 10, it needs 54 buffered bytes.
      if (buffer->size() < end + 4 + length) return;
      request.body = buffer->mid(end + 4, length);
      *handled = true;
      // dispatch runs here on the worker thread, and the socket is answered from the same thread.
      respond(socket, owner_->dispatch(request));
    });
  }

  void respond(QTcpSocket* socket, ScriptedResponse r) {
    // The guard lets delayed callbacks notice a socket that was deleted after the client
    // disconnected.
    QPointer<QTcpSocket> guard(socket);
    auto send = [guard, r] {
      if (!guard) return;
      // Aborting sends no status line at all, so the client sees the connection reset.
      if (r.drop) {
        guard->abort();
        return;
      }
      QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonFor(r.status) + "\r\n";
      bool hasType = false;
      for (const auto& [n, v] : r.headers) {
        head += n + ": " + v + "\r\n";
        if (n.compare("content-type", Qt::CaseInsensitive) == 0) hasType = true;
      }
      // A default content type is added only when the body is non-empty and no Content-Type header
      // was scripted.
      if (!hasType && !r.body.isEmpty()) head += "Content-Type: application/octet-stream\r\n";
      // A streamed response states a length only when announcedLength is set; a plain one states
      // the real body size unless noContentLength asks for none.
      if (r.pieces) {
        if (r.announcedLength >= 0)
          head += "Content-Length: " + QByteArray::number(r.announcedLength) + "\r\n";
      } else if (!r.noContentLength) {
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
      }
      head += "Connection: close\r\n\r\n";
      guard->write(head);
      if (r.pieces) {
        sendPieces(guard, r);
        return;
      }
      auto sendBody = [guard, r] {
        if (!guard) return;
        // With a 100-byte body and cutAfter 40, the header still says 100 but only 40 bytes are
        // sent before the close.
        const QByteArray part = r.cutAfter >= 0 ? r.body.left(r.cutAfter) : r.body;
        guard->write(part);
        guard->flush();
        guard->disconnectFromHost();
      };
      // The head goes out at once and the body follows after bodyDelayMs, so a client can see the
      // headers and then stall.
      if (r.bodyDelayMs > 0) {
        guard->flush();
        QTimer::singleShot(r.bodyDelayMs, guard.data(), sendBody);
      } else {
        sendBody();
      }
    };
    // delayMs holds back the whole answer, head included; the socket is the timer's context, so a
    // socket that is gone never runs send.
    if (r.delayMs > 0) {
      QTimer::singleShot(r.delayMs, socket, send);
    } else {
      send();
    }
  }

  // Writes the pieces of `r` on a timer, or whenever the socket has room; a closed socket or an
  // empty piece ends it.
  static void sendPieces(QPointer<QTcpSocket> socket, const ScriptedResponse& r) {
    // Caps the unsent backlog at 1 MiB, so an endless stream waits for the client instead of
    // growing memory.
    constexpr qint64 kRoom = 1 << 20;
    auto index = std::make_shared<qint64>(0);
    auto next = [socket, r, index]() -> bool {
      // Stops once the socket is deleted or no longer connected.
      if (!socket || socket->state() != QAbstractSocket::ConnectedState) return false;
      // The index counts up from 0, one step for each piece written.
      const QByteArray piece = r.pieces((*index)++);
      if (piece.isEmpty()) {
        socket->flush();
        socket->disconnectFromHost();
        return false;
      }
      socket->write(piece);
      return true;
    };
    if (r.pieceIntervalMs > 0) {
      // In timer mode one piece is written per tick. The timer is a child of the socket, so it is
      // deleted along with it.
      auto* timer = new QTimer(socket.data());
      QObject::connect(timer, &QTimer::timeout, timer, [timer, next] {
        if (!next()) timer->stop();
      });
      timer->start(r.pieceIntervalMs);
      return;
    }
    // Writes until the backlog reaches kRoom and runs again on every bytesWritten, so it only
    // stops at an empty piece or a closed socket.
    auto fill = [socket, next] {
      while (socket && socket->bytesToWrite() < kRoom)
        if (!next()) return;
    };
    QObject::connect(socket.data(), &QTcpSocket::bytesWritten, socket.data(), fill);
    fill();
  }

  LoopbackServer* owner_;
  QTcpServer* server_ = nullptr;
};

// Compares names without regard to case and returns the first match, or an empty value when the
// header is absent.
QByteArray RecordedRequest::header(QByteArrayView name) const {
  for (const auto& [n, v] : headers)
    if (QByteArrayView(n).compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

// Decodes plus signs and percent escapes in both key and value, then returns the first match. For
// q=a+b%21, key q gives "a b!". A key without an equals sign gives an empty value, and a missing
// key gives an empty string.
QString RecordedRequest::queryValue(const QString& key) const {
  for (const QByteArray& pair : query.split('&')) {
    const qsizetype eq = pair.indexOf('=');
    QByteArray k = eq < 0 ? pair : pair.left(eq);
    QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
    k.replace('+', ' ');
    v.replace('+', ' ');
    if (QString::fromUtf8(QByteArray::fromPercentEncoding(k)) == key)
      return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
  }
  return {};
}

ScriptedResponse ScriptedResponse::text(int status, QByteArray body, QByteArray contentType) {
  ScriptedResponse r;
  r.status = status;
  r.body = std::move(body);
  r.headers.append({"Content-Type", std::move(contentType)});
  return r;
}

ScriptedResponse ScriptedResponse::json(QByteArray body, int status) {
  return text(status, std::move(body), "application/json");
}

// A redirect has no body, so respond adds no content type and sends Content-Length 0.
ScriptedResponse ScriptedResponse::redirect(int status, QByteArray location) {
  ScriptedResponse r;
  r.status = status;
  r.headers.append({"Location", std::move(location)});
  return r;
}

ScriptedResponse ScriptedResponse::dropped() {
  ScriptedResponse r;
  r.drop = true;
  return r;
}

// Only the delay is set, so the client waits ms before the default answer arrives.
ScriptedResponse ScriptedResponse::hang(int ms) {
  ScriptedResponse r;
  r.delayMs = ms;
  return r;
}

// One byte per tick, with the full size announced up front. For "abc" at 50 ms, three ticks send
// a, b and c, and the fourth piece is empty and closes the connection.
ScriptedResponse ScriptedResponse::trickle(QByteArray body, int intervalMs) {
  ScriptedResponse r;
  r.announcedLength = body.size();
  r.pieceIntervalMs = intervalMs;
  r.pieces = [body](qint64 i) { return i < body.size() ? body.mid(i, 1) : QByteArray(); };
  return r;
}

// Piece 0 is the head and every later index returns the same piece, so the stream never ends while
// the client keeps reading.
ScriptedResponse ScriptedResponse::endless(QByteArray head, QByteArray piece) {
  ScriptedResponse r;
  r.pieces = [head, piece](qint64 i) { return i == 0 ? head : piece; };
  return r;
}

// Returns the response itself, so calls can be chained onto a factory such as text or json.
ScriptedResponse& ScriptedResponse::header(QByteArray name, QByteArray value) {
  headers.append({std::move(name), std::move(value)});
  return *this;
}

// IPv6 is only allowed for plain HTTP, which matches the address that base builds.
LoopbackServer::LoopbackServer(Scheme scheme, Family family) : scheme_(scheme), family_(family) {
  Q_ASSERT(family == Family::IPv4 || scheme == Scheme::Http);
  // Made and trusted here, on the test's thread, before any client asks for it.
  if (scheme == Scheme::Https) tlsIdentity();
  thread_.setObjectName(QStringLiteral("loopback-server"));
  thread_.start();
  // Core is created without a parent so that it can be moved to the worker thread. The blocking
  // invoke makes port_ valid before the constructor returns.
  core_ = new Core(this);
  core_->moveToThread(&thread_);
  QMetaObject::invokeMethod(
      core_, [this, scheme, family] { port_ = core_->listen(scheme, family); },
      Qt::BlockingQueuedConnection);
  Q_ASSERT(port_ != 0);
}

LoopbackServer::~LoopbackServer() {
  // Core is deleted on its own thread, blocking until that is done, and only then is the thread
  // stopped and joined.
  QMetaObject::invokeMethod(core_, [this] { delete core_; }, Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

QString LoopbackServer::base() const {
  if (family_ == Family::IPv6) return QStringLiteral("http://[::1]:%1").arg(port_);
  return (scheme_ == Scheme::Https ? QStringLiteral("https://127.0.0.1:%1")
                                   : QStringLiteral("http://127.0.0.1:%1"))
      .arg(port_);
}

QUrl LoopbackServer::url(const QString& pathAndQuery) const {
  // Strict mode parses the URL as written, without the lenient fix-ups of the default mode.
  return QUrl(base() + pathAndQuery, QUrl::StrictMode);
}

// Every request on this path gets a copy of the same response.
void LoopbackServer::route(const QByteArray& path, ScriptedResponse response) {
  route(path, [response](const RecordedRequest&) { return response; });
}

void LoopbackServer::route(const QByteArray& path, Handler handler) {
  QMutexLocker lock(&mutex_);
  // Prepending lets a later route for the same path win, since dispatch takes the first match.
  routes_.prepend({path, std::move(handler)});
}

// The nth request gets the nth response and any later request repeats the last one, so two
// responses give r0, r1, r1 for three hits.
void LoopbackServer::routeSequence(const QByteArray& path, QList<ScriptedResponse> responses) {
  auto index = std::make_shared<int>(0);
  route(path, [responses, index](const RecordedRequest&) {
    const int i = std::min<int>(*index, responses.size() - 1);
    ++*index;
    return responses.value(i);
  });
}

// Each hop is both the next Location and the path routed next. From /a with hops /b and /c, /a
// redirects to /b, /b redirects to /c, and /c serves final.
void LoopbackServer::redirectChain(const QByteArray& from, const QList<QByteArray>& hops,
                                   ScriptedResponse final, int status) {
  QByteArray current = from;
  for (const QByteArray& hop : hops) {
    route(current, ScriptedResponse::redirect(status, hop));
    current = hop;
  }
  route(current, std::move(final));
}

// Used only when no route matches the path; without a fallback, dispatch answers 404.
void LoopbackServer::fallback(Handler handler) {
  QMutexLocker lock(&mutex_);
  fallback_ = std::move(handler);
}

// Every request is logged, including those that end in 404. The handler is copied under the lock
// but called after the lock is released.
ScriptedResponse LoopbackServer::dispatch(const RecordedRequest& request) {
  Handler handler;
  {
    QMutexLocker lock(&mutex_);
    requests_.append(request);
    for (const auto& [path, h] : routes_) {
      if (path == request.path) {
        handler = h;
        break;
      }
    }
    if (!handler) handler = fallback_;
  }
  // Reached only when no route matched and no fallback was set.
  if (!handler) return ScriptedResponse::text(404, "no route");
  return handler(request);
}

QList<RecordedRequest> LoopbackServer::requests() const {
  QMutexLocker lock(&mutex_);
  return requests_;
}

// Matches the path only, so requests that differ just in their query count together.
int LoopbackServer::hits(const QByteArray& path) const {
  QMutexLocker lock(&mutex_);
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                        [&](const RecordedRequest& r) { return r.path == path; }));
}

void LoopbackServer::clearRequests() {
  QMutexLocker lock(&mutex_);
  requests_.clear();
}

QList<quint16> LoopbackServer::freePorts(int n) {
  QList<quint16> ports;
  // The listeners close when held goes out of scope, so the returned ports are distinct but no
  // longer bound.
  std::vector<std::unique_ptr<QTcpServer>> held;  // held together, so that each port differs
  for (int i = 0; i < n; ++i) {
    held.push_back(std::make_unique<QTcpServer>());
    held.back()->listen(QHostAddress::LocalHost, 0);
    ports << held.back()->serverPort();
  }
  return ports;
}

// Returns a port that was bound and then closed, so nothing listens on it when this returns.
quint16 LoopbackServer::closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace orvane::testkit
