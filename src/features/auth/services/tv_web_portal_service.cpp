/*
 * Serves the phone portal over plain HTTP on the local network. start() picks a LAN IPv4 address,
 * binds the first free port from the options and creates a random token that goes into
 * portalUrl(). acceptPending admits local-network peers up to the connection cap and wraps each
 * socket in a Connection, which buffers one request under a deadline and size limits.
 * handleRequest then routes the request by method and path, checks the token on submissions and
 * parses the JSON body into a TvPortalPayload. A valid payload is emitted on the next event-loop
 * turn.
 */
#include "features/auth/services/tv_web_portal_service.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <array>

#include "core/errors/parse_exception.h"
#include "core/utils/json_rules.h"
#include "core/utils/playlist_url_resolver.h"
#include "core/utils/text_rules.h"
#include "features/auth/services/tv_portal_page.h"

namespace orvane {

namespace {

// Limits the buffered request line and headers while the blank line that ends them has not yet
// arrived.
constexpr qsizetype kMaxHeaderBytes = 8 * 1024;
const QByteArray kSubmitPath = QByteArrayLiteral("/api/submit");
const QByteArray kTokenKey = QByteArrayLiteral("k");

// Thrown while reading a submission; its text goes back in the 400 body.
struct SubmissionError {
  QString text;
};

struct Reply {
  int status = 200;
  QByteArray contentType;
  QByteArray body;
};

// Only the codes this service sends get their own phrases; any other code reads "Error".
QByteArray reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    default: return "Error";
  }
}

// Every reply carries the cross-origin headers, an exact Content-Length and "Connection: close",
// since each connection serves a single request.
QByteArray serialize(const Reply& reply) {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) +
                   "\r\n"
                   "Access-Control-Allow-Origin: *\r\n"
                   "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
                   "Access-Control-Allow-Headers: Content-Type\r\n";
  if (!reply.contentType.isEmpty()) out += "Content-Type: " + reply.contentType + "\r\n";
  out += "Content-Length: " + QByteArray::number(reply.body.size()) +
         "\r\n"
         "Connection: close\r\n\r\n";
  return out + reply.body;
}

Reply jsonReply(int status, const boost::json::object& body) {
  const std::string text = writeJsonText(body);
  return {status, "application/json; charset=utf-8", QByteArray(text.data(), qsizetype(text.size()))};
}

Reply failure(int status, const QString& text) {
  boost::json::object body;
  body["ok"] = false;
  body["error"] = toJsonString(text);
  return jsonReply(status, body);
}

Reply notFound() { return {404, "text/plain; charset=utf-8", "Not Found"}; }

// A field's text form, trimmed unless asked otherwise; null and absent are absent.
std::optional<QString> field(const boost::json::object& body, std::string_view key, bool trim = true) {
  const boost::json::value* v = jsonMember(body, key);
  if (!v || v->is_null()) return std::nullopt;
  const QString text = jsonTextForm(*v);
  return trim ? trimText(text) : text;
}

QString nameOr(const std::optional<QString>& name, const char* fallback) {
  // An empty name counts as absent: nameOr("", "M3U") gives "M3U".
  return name && !name->isEmpty() ? *name : QString::fromLatin1(fallback);
}

// A scheme the text names before its first ":" (not a port), lower-cased; empty when none.
QString explicitScheme(const QString& text) {
  static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(?![0-9])"));
  const QRegularExpressionMatch m = scheme.match(text);
  return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// Profile addresses reach the HTTP client and the player: only web links are taken.
void requireWebLink(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return;
  const QString scheme = explicitScheme(*text);
  // Text with no scheme passes, so a bare "server.lan/list.m3u" is accepted.
  if (!scheme.isEmpty() && scheme != u"http" && scheme != u"https")
    throw SubmissionError{QStringLiteral("Only http and https links are accepted")};
}

TvPortalPayload payloadFrom(const QByteArray& raw) {
  QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)QString(strict.decode(raw));
  if (strict.hasError()) throw SubmissionError{QStringLiteral("Body is not UTF-8")};
  boost::json::value json;
  try {
    json = parseJsonText(std::string_view(raw.constData(), size_t(raw.size())));
  } catch (const ParseException&) {
    throw SubmissionError{QStringLiteral("Body is not JSON")};
  }
  if (!json.is_object()) throw SubmissionError{QStringLiteral("Body is not a JSON object")};
  const boost::json::object& body = json.as_object();

  // "type" is not trimmed, so " m3u" does not match "m3u"; an absent type and any value other than
  // "m3u" lead to the Xtream branch.
  const QString type = field(body, "type", false).value_or(QStringLiteral("xtream"));
  const std::optional<QString> name = field(body, "name");
  const QString quickLink = field(body, "quickLink").value_or(QString());

  TvPortalPayload p;
  // A quick link overrides "type". If it parses to credentials with a host, it becomes an Xtream
  // profile; otherwise the whole link is kept as the M3U address.
  if (!quickLink.isEmpty()) {
    const std::optional<ResolvedPlaylistUrl> parsed = PlaylistUrlResolver::tryParseCredentials(quickLink);
    if (parsed && !parsed->host.isEmpty()) {
      p.type = PlaylistType::xtream;
      p.name = nameOr(name, "Xtream");
      p.host = parsed->host;
      p.username = parsed->username;
      p.password = parsed->password;
    } else {
      p.type = PlaylistType::m3uUrl;
      p.name = nameOr(name, "M3U");
      p.m3uUrl = quickLink;
    }
  } else if (type == u"m3u") {
    p.type = PlaylistType::m3uUrl;
    p.name = nameOr(name, "M3U");
    p.m3uUrl = field(body, "m3uUrl");
  } else {
    QString host = field(body, "host").value_or(QString());
    // A bare address gets a scheme; "httpserver.lan" is a bare address too.
    if (!host.isEmpty() && !host.startsWith(u"http://") && !host.startsWith(u"https://"))
      host.prepend(QStringLiteral("http://"));
    p.type = PlaylistType::xtream;
    p.name = nameOr(name, "Xtream");
    p.host = host;
    p.username = field(body, "username");
    p.password = field(body, "password");
  }
  // Both checks run after the branches, so a link with a non-web scheme is rejected whichever
  // branch produced it.
  requireWebLink(p.host);
  requireWebLink(p.m3uUrl);
  return p;
}

QByteArray newToken() {
  std::array<quint32, 4> words{};
  // 16 random bytes from the system generator, encoded as URL-safe Base64 without padding, give a
  // 22-character token.
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words))
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Compares without stopping at the first difference, so timing tells nothing about the token.
bool sameToken(const QByteArray& given, const QByteArray& expected) {
  // A length mismatch returns at once. An empty expected token, as after stop(), never matches,
  // even an empty given one.
  if (given.size() != expected.size() || expected.isEmpty()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < given.size(); ++i) diff |= uchar(given[i]) ^ uchar(expected[i]);
  return diff == 0;
}

QByteArray queryValue(const QByteArray& query, const QByteArray& key) {
  for (const QByteArray& pair : query.split('&')) {
    const qsizetype eq = pair.indexOf('=');
    // Only the first pair with the key counts. A missing key, or one with no "=", gives an empty
    // value, which sameToken rejects.
    if (eq > 0 && pair.left(eq) == key) return QByteArray::fromPercentEncoding(pair.mid(eq + 1));
  }
  return {};
}

bool nameLooksLikeLan(const QString& name) {
  const QString lower = name.toLower();
  // These are substring tests, so any name containing "en" counts, for example "en0" or "eth0".
  for (const char* part : {"wlan", "eth", "en", "wi-fi", "wifi"})
    if (lower.contains(QLatin1String(part))) return true;
  return false;
}

bool inRange(quint32 address, quint32 network, int bits) {
  // Zero bits is handled on its own because shifting a 32-bit value by 32 is undefined in C++. For
  // example, 12 bits gives the mask 0xFFF00000.
  const quint32 mask = bits == 0 ? 0 : ~quint32(0) << (32 - bits);
  return (address & mask) == (network & mask);
}

}  // namespace

bool isPortalPeerAllowed(const QHostAddress& peer) {
  bool isV4 = false;
  const quint32 v4 = peer.toIPv4Address(&isV4);  // IPv4-mapped IPv6 reads as IPv4 too
  if (isV4) {
    return inRange(v4, 0x7F000000, 8) ||   // 127/8
           inRange(v4, 0x0A000000, 8) ||   // 10/8
           inRange(v4, 0xAC100000, 12) ||  // 172.16/12
           inRange(v4, 0xC0A80000, 16) ||  // 192.168/16
           inRange(v4, 0xA9FE0000, 16);    // 169.254/16
  }
  // For IPv6, only loopback, link-local and unique-local addresses are allowed.
  return peer.isLoopback() || peer.isLinkLocal() || peer.isUniqueLocalUnicast();
}

// One client connection: collects the request, bounded in size and time, then hands it over.
class TvWebPortalService::Connection : public QObject {
 public:
  Connection(QTcpSocket* socket, TvWebPortalService& service)
      : QObject(socket), socket_(socket), service_(service), deadline_(*service.options_.clock) {
    // Counted here and given back once in release(), from whichever comes first: the disconnect or
    // destruction.
    ++service_.openConnections_;
    connect(socket, &QTcpSocket::readyRead, this, &Connection::read);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
      release();
      socket_->deleteLater();
    });
    connect(&deadline_, &ClockTimer::timeout, this, [this] { answer(failure(408, QStringLiteral("Request timed out"))); });
    deadline_.start(service.options_.readTimeout);
    // Bytes that arrived before readyRead was connected would not raise that signal, so a read is
    // queued for them.
    if (socket->bytesAvailable() > 0) QTimer::singleShot(0, this, &Connection::read);
  }

  ~Connection() override { release(); }

  QByteArray method;
  QByteArray path;
  QByteArray query;
  QByteArray body;

  void answer(const Reply& reply) {
    // The first reply wins; later calls, such as a timeout after an error reply, do nothing.
    if (answered_) return;
    answered_ = true;
    deadline_.stop();
    socket_->write(serialize(reply));
    socket_->disconnectFromHost();
  }

 private:
  // A connection counts against the cap until its peer is gone.
  void release() {
    if (released_) return;
    released_ = true;
    --service_.openConnections_;
  }

  void read() {
    if (answered_) {
      // After the answer, any further input is read and dropped.
      socket_->readAll();
      return;
    }
    buffer_ += socket_->readAll();
    // contentLength_ stays negative until the head is parsed. The first return covers an error
    // already answered; the second covers a head that is still incomplete.
    if (contentLength_ < 0 && !readHead()) return;
    if (contentLength_ < 0) return;
    if (buffer_.size() < contentLength_) return;
    // Bytes past Content-Length are ignored: "Content-Length: 5" with 8 bytes buffered uses the
    // first 5.
    body = buffer_.left(contentLength_);
    // The deadline stops before handling, so the timeout cannot answer a connection that
    // handleRequest is answering.
    deadline_.stop();
    service_.handleRequest(*this);
  }

  // Reads the request line and headers once they are complete; false after answering.
  bool readHead() {
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0) {
      // With no blank line yet, more than 8 KiB buffered is rejected; less simply waits for more
      // data.
      if (buffer_.size() > kMaxHeaderBytes) answer(failure(400, QStringLiteral("Bad request")));
      return !answered_;
    }
    // Lines are split on "\n" and trimmed later, so CRLF endings are accepted.
    const QList<QByteArray> lines = buffer_.left(end).split('\n');
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    // The request line must have exactly three space-separated parts and an HTTP/1.x version.
    if (request.size() != 3 || !request[2].startsWith("HTTP/1.")) {
      answer(failure(400, QStringLiteral("Bad request")));
      return false;
    }
    method = request[0];
    const qsizetype q = request[1].indexOf('?');
    path = q < 0 ? request[1] : request[1].left(q);
    query = q < 0 ? QByteArray() : request[1].mid(q + 1);
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      // Any Transfer-Encoding header is refused, so bodies are read by Content-Length only.
      if (name == "transfer-encoding") {
        answer(failure(400, QStringLiteral("Chunked bodies are not accepted")));
        return false;
      }
      // A later Content-Length header replaces an earlier one; with none, the body is empty.
      if (name == "content-length") {
        bool ok = false;
        length = value.toLongLong(&ok);
        if (!ok || length < 0) {
          answer(failure(400, QStringLiteral("Bad Content-Length")));
          return false;
        }
      }
    }
    // The size cap is checked before any body byte is waited for.
    if (length > service_.options_.maxBodyBytes) {
      answer(failure(413, QStringLiteral("Body too large")));
      return false;
    }
    // The head and its blank line are removed, leaving only body bytes in the buffer.
    buffer_.remove(0, end + 4);
    contentLength_ = length;
    return true;
  }

  QTcpSocket* socket_;
  TvWebPortalService& service_;
  ClockTimer deadline_;
  QByteArray buffer_;
  qint64 contentLength_ = -1;
  bool answered_ = false;
  bool released_ = false;
};

TvWebPortalService::TvWebPortalService(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

TvWebPortalService::~TvWebPortalService() { stop(); }

QCoro::Task<std::optional<QString>> TvWebPortalService::start() {
  // Any earlier server is closed first, so start() can be called again.
  stop();
  const QList<PortalInterface> interfaces =
      options_.interfaces ? options_.interfaces() : systemInterfaces();
  const std::optional<QHostAddress> address = getDeviceIp(interfaces);
  // A loopback address in the QR code would only mislead the phone: no address, no portal.
  if (!address) co_return std::nullopt;
  // ip_ is set before listening. If no port binds, port_ stays empty, so portalUrl() still returns
  // none.
  ip_ = address->toString();
  auto* server = new QTcpServer(this);
  server->setMaxPendingConnections(options_.maxConnections);
  // Ports are tried in the options' order; the first that binds is kept, read back through
  // serverPort().
  for (const quint16 port : options_.ports) {
    if (server->listen(options_.bindAddress, port)) {
      port_ = server->serverPort();
      break;
    }
  }
  if (!port_) {
    delete server;
    co_return std::nullopt;
  }
  // Each start makes a new token, so a URL from an earlier start fails the token check.
  token_ = newToken();
  server_ = server;
  connect(server, &QTcpServer::newConnection, this, &TvWebPortalService::acceptPending);
  co_return portalUrl();
}

void TvWebPortalService::stop() {
  if (server_) {
    server_->close();
    // Open connections are the server's children: they go with it.
    delete server_.data();
  }
  // With the token cleared, sameToken rejects every submission until the next start.
  port_.reset();
  token_.clear();
}

void TvWebPortalService::dispose() {
  // Runs once only. Payloads already queued by handleRequest check disposed_ and are then dropped.
  if (disposed_) return;
  stop();
  disposed_ = true;
  Q_EMIT streamClosed();
}

std::optional<QString> TvWebPortalService::portalUrl() const {
  if (!ip_ || !port_) return std::nullopt;
  return QStringLiteral("http://%1:%2/?%3=%4")
      .arg(*ip_, QString::number(*port_), QString::fromLatin1(kTokenKey), QString::fromLatin1(token_));
}

void TvWebPortalService::acceptPending() {
  while (server_ && server_->hasPendingConnections()) {
    QTcpSocket* socket = server_->nextPendingConnection();
    const int open = openConnections();
    // Peers outside the local ranges, and connections beyond the cap, are aborted at once without
    // a reply.
    if (!isPortalPeerAllowed(socket->peerAddress()) || open >= options_.maxConnections) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    new Connection(socket, *this);
  }
}

void TvWebPortalService::handleRequest(Connection& c) {
  // OPTIONS gets an empty 200 that carries the cross-origin headers added by serialize, which
  // answers browser preflight requests.
  if (c.method == "OPTIONS") return c.answer({200, {}, {}});
  if (c.method == "GET" && (c.path == "/" || c.path.isEmpty()))
    return c.answer({200, "text/html; charset=utf-8", tvPortalPage()});
  if (c.method != "POST" || c.path != kSubmitPath) return c.answer(notFound());
  // Only the submit path needs the token; the page itself is served to any allowed peer.
  if (!sameToken(queryValue(c.query, kTokenKey), token_))
    return c.answer(failure(403, QStringLiteral("Open the address shown on the TV")));
  TvPortalPayload payload;
  try {
    payload = payloadFrom(c.body);
  } catch (const SubmissionError& e) {
    return c.answer(failure(400, e.text));
  }
  // The payload is emitted on a later event-loop turn, after the reply has been written, so
  // receivers never run inside the connection's read.
  QTimer::singleShot(0, this, [this, payload] {
    if (!disposed_) Q_EMIT payloadReceived(payload);
  });
  boost::json::object ok;
  ok["ok"] = true;
  ok["message"] = "Submitted to TV";
  c.answer(jsonReply(200, ok));
}

std::optional<QHostAddress> TvWebPortalService::getDeviceIp(const QList<PortalInterface>& interfaces) {
  const auto firstOf = [&](bool byName) -> std::optional<QHostAddress> {
    for (const PortalInterface& i : interfaces) {
      // The first pass looks only at interfaces whose names look like LAN adapters, the second at
      // all of them. Both skip non-IPv4, loopback and link-local addresses.
      if (byName && !nameLooksLikeLan(i.name)) continue;
      for (const QHostAddress& a : i.addresses) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback() || a.isLinkLocal())
          continue;
        if (!a.toString().isEmpty()) return a;
      }
    }
    return std::nullopt;
  };
  if (std::optional<QHostAddress> named = firstOf(true)) return named;
  return firstOf(false);
}

QList<PortalInterface> TvWebPortalService::systemInterfaces() {
  QList<PortalInterface> out;
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    PortalInterface entry{i.name(), {}};
    // Each interface keeps all of its addresses; getDeviceIp does the filtering.
    for (const QNetworkAddressEntry& e : i.addressEntries()) entry.addresses << e.ip();
    out << entry;
  }
  return out;
}

}  // namespace orvane
