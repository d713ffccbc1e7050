/*
 * Runs the phone portal's HTTP server. start picks an IPv4 address to advertise, binds the first
 * free listed port and makes a fresh token for the URL. acceptPending turns away peers outside the
 * served network or over the connection caps. It wraps each remaining socket in a Connection,
 * which feeds bytes to a PortalRequestReader under two timers and hands a complete request to
 * handleRequest. handleRequest routes by method and path, checks the token, parses the submission
 * and emits the payload on a later event-loop turn. Each Connection adds to openConnections_ and
 * perPeer_ when it is made and gives both back exactly once through release.
 */
#include "services/auth/tv_web_portal_service.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <array>

#include "core/utils/json_rules.h"
#include "core/utils/log.h"
#include "services/auth/portal_request_reader.h"
#include "services/auth/portal_submission.h"
#include "services/auth/tv_portal_page.h"

namespace orvane {

namespace {

// The submission route, and the only path that accepts POST.
const QByteArray kSubmitPath = QByteArrayLiteral("/api/submit");
// The query key the token travels under, both in the portal URL and in the submit request, e.g.
// "/api/submit?k=<token>".
const QByteArray kTokenKey = QByteArrayLiteral("k");

// One HTTP answer before serialisation; an empty contentType leaves the Content-Type header out.
struct Reply {
  int status = 200;
  QByteArray contentType;
  QByteArray body;
};

// The reason phrase for the status line; any status not listed, e.g. 500, reads "Error".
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

// Builds the whole response: the status line, CORS headers that let a page from any origin call
// the portal, the body length, and Connection: close, because answer disconnects after one reply.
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

// Wraps the UTF-8 text that writeJsonText gives for the object as the body, typed as JSON.
Reply jsonReply(int status, const boost::json::object& body) {
  const std::string text = writeJsonText(body);
  return {status, "application/json; charset=utf-8", QByteArray(text.data(), qsizetype(text.size()))};
}

// `text` is in the phone's language, ready to show; `code` names the failure whatever the language.
Reply failure(int status, const QString& text, const QString& code) {
  boost::json::object body;
  // The body reads {"ok":false,"error":<text in the phone's language>,"code":<key>}.
  body["ok"] = false;
  body["error"] = toJsonString(text);
  body["code"] = toJsonString(code);
  return jsonReply(status, body);
}

Reply notFound() { return {404, "text/plain; charset=utf-8", "Not Found"}; }

// Makes 16 random bytes from the system generator, encoded as base64url without padding. That
// gives 22 characters that fit in a query string without percent-encoding.
QByteArray newToken() {
  std::array<quint32, 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words))
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Compares without stopping at the first difference, so timing tells nothing about the token.
bool sameToken(const QByteArray& given, const QByteArray& expected) {
  // Comparing lengths first reveals only the length. An empty expected token (before start or
  // after stop) never matches, so an empty k is refused as well.
  if (given.size() != expected.size() || expected.isEmpty()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < given.size(); ++i) diff |= uchar(given[i]) ^ uchar(expected[i]);
  return diff == 0;
}

// Gives the value of the first key=value pair whose key matches exactly, percent-decoded. Pairs
// without '=' or with an empty key are skipped, and a missing key gives an empty array. For
// "a=1&k=x%2Dy" and key "k", the result is "x-y".
QByteArray queryValue(const QByteArray& query, const QByteArray& key) {
  for (const QByteArray& pair : query.split('&')) {
    const qsizetype eq = pair.indexOf('=');
    if (eq > 0 && pair.left(eq) == key) return QByteArray::fromPercentEncoding(pair.mid(eq + 1));
  }
  return {};
}

// A substring test on the lowercased name, so "eth0", "wlan0", "en0", "Ethernet" and "Wi-Fi" all
// match, as does any name that merely contains "en".
bool nameLooksLikeLan(const QString& name) {
  const QString lower = name.toLower();
  for (const char* part : {"wlan", "eth", "en", "wi-fi", "wifi"})
    if (lower.contains(QLatin1String(part))) return true;
  return false;
}

// An address a phone on its network could reach, on a network that holds more than itself.
bool isUsable(const PortalAddress& a) {
  // Prefixes outside 8..31 are rejected, including the -1 used for an unknown prefix; a /32 would
  // hold this host alone.
  return a.ip.protocol() == QAbstractSocket::IPv4Protocol && !a.ip.isLoopback() &&
         !a.ip.isLinkLocal() && a.prefixLength >= 8 && a.prefixLength <= 31 &&
         !a.ip.toString().isEmpty();
}

// The same peer however its address is written (IPv4 and IPv4-mapped IPv6 alike).
QString peerKey(const QHostAddress& peer) {
  bool isV4 = false;
  const quint32 v4 = peer.toIPv4Address(&isV4);
  return isV4 ? QHostAddress(v4).toString() : peer.toString();
}

}  // namespace

bool isPortalPeerAllowed(const QHostAddress& peer, const std::optional<PortalAddress>& served) {
  bool isV4 = false;
  const quint32 v4 = peer.toIPv4Address(&isV4);  // IPv4-mapped IPv6 reads as IPv4 too
  if (!isV4) return peer.isLoopback();
  const QHostAddress address(v4);
  if (address.isLoopback()) return true;
  return served && address.isInSubnet(served->ip, served->prefixLength);
}

// One client connection: collects the request, bounded in size and time, then hands it over.
class TvWebPortalService::Connection : public QObject {
 public:
  // Counts itself against both caps straight away. Being the socket's child, it is destroyed
  // together with the socket.
  Connection(QTcpSocket* socket, TvWebPortalService& service)
      : QObject(socket),
        socket_(socket),
        service_(service),
        peer_(socket->peerAddress()),
        reader_(service.options_.maxBodyBytes),
        deadline_(*service.options_.clock),
        lineDeadline_(*service.options_.clock) {
    ++service_.openConnections_;
    ++service_.perPeer_[peerKey(peer_)];
    connect(socket, &QTcpSocket::readyRead, this, &Connection::read);
    // The slot is freed as soon as the peer disconnects, not when the socket is later deleted, so
    // acceptPending sees the lower count at once.
    connect(socket, &QTcpSocket::disconnected, this, [this] {
      release();
      socket_->deleteLater();
    });
    connect(&deadline_, &ClockTimer::timeout, this, [this] { refuse(408, "phone_err_timeout"); });
    // A connection that says nothing gives its slot back soon.
    connect(&lineDeadline_, &ClockTimer::timeout, this, [this] {
      // Applies only to a connection that is still silent; one that has sent its request line is
      // left to the overall deadline.
      if (!reader_.hasRequestLine()) refuse(408, "phone_err_timeout");
    });
    deadline_.start(service.options_.readTimeout);
    lineDeadline_.start(service.options_.requestLineTimeout);
    // Bytes already buffered before the connect above raise no readyRead, so a read is queued;
    // queuing it rather than calling it lets construction finish first.
    if (socket->bytesAvailable() > 0) QTimer::singleShot(0, this, &Connection::read);
  }

  // Covers the case where the connection is destroyed without a disconnected signal; release is
  // guarded, so the counts drop once either way.
  ~Connection() override { release(); }

  const PortalRequest& request() const { return reader_.request(); }

  // Answers a failure in the phone's words, as far as its request told them.
  void refuse(int status, const QString& key) {
    // Uses the Accept-Language parsed so far, so a timed-out or oversized request is still refused
    // in the phone's language when its headers arrived.
    const L10n texts = service_.phoneTexts(reader_.partialRequest().acceptLanguage);
    answer(failure(status, texts.directed(texts.t(key)), key));
  }
  void refuse(int status, const char* key) { refuse(status, QString::fromLatin1(key)); }

  void answer(const Reply& reply) {
    // Only the first answer is sent; a timer firing after a refusal, or after the request was
    // handled, writes nothing more.
    if (answered_) return;
    answered_ = true;
    deadline_.stop();
    lineDeadline_.stop();
    socket_->write(serialize(reply));
    // Closes once the queued bytes are written, in line with the Connection: close header.
    socket_->disconnectFromHost();
  }

 private:
  // A connection counts against the caps until its peer is gone.
  void release() {
    if (released_) return;
    released_ = true;
    service_.released(peer_);
  }

  void read() {
    const QByteArray bytes = socket_->readAll();
    // Reads before checking, so bytes arriving after the answer are drained and dropped instead of
    // piling up.
    if (answered_) return;
    switch (reader_.feed(bytes)) {
      case PortalRequestReader::State::reading:
        return;
      case PortalRequestReader::State::refused:
        return refuse(reader_.refusalStatus(), reader_.refusalKey());
      case PortalRequestReader::State::complete:
        // The request is whole, so neither time limit applies any more.
        deadline_.stop();
        lineDeadline_.stop();
        service_.handleRequest(*this);
        return;
    }
  }

  QTcpSocket* socket_;
  TvWebPortalService& service_;
  QHostAddress peer_;
  PortalRequestReader reader_;
  ClockTimer deadline_;
  ClockTimer lineDeadline_;
  bool answered_ = false;
  bool released_ = false;
};

TvWebPortalService::TvWebPortalService(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

TvWebPortalService::~TvWebPortalService() { stop(); }

QCoro::Task<std::optional<QString>> TvWebPortalService::start() {
  // A restart drops any running server along with its token, so a previously shown URL stops
  // working. It also clears port_, which the bind check below relies on.
  stop();
  portsBusy_ = false;
  const QList<PortalInterface> interfaces =
      options_.interfaces ? options_.interfaces() : systemInterfaces();
  served_ = getDeviceIp(interfaces);
  // Without a network to serve, the portal is for this computer alone.
  localOnly_ = !served_;
  ip_ = served_ ? served_->ip.toString() : QStringLiteral("127.0.0.1");
  const QHostAddress bind =
      localOnly_ && options_.bindAddress == QHostAddress(QHostAddress::AnyIPv4)
          ? QHostAddress(QHostAddress::LocalHost)
          : options_.bindAddress;
  auto* server = new QTcpServer(this);
  // Bounds the sockets waiting to be taken; acceptPending takes them all and applies the real
  // caps.
  server->setMaxPendingConnections(options_.maxConnections);
  for (const quint16 port : options_.ports) {
    if (server->listen(bind, port)) {
      // Reads the bound port back from the server rather than using the list entry, so a 0 in the
      // list yields the port the system chose.
      port_ = server->serverPort();
      break;
    }
  }
  if (!port_) {
    delete server;
    portsBusy_ = true;
    co_return std::nullopt;
  }
  // The token is made only after a successful bind, so a failed start leaves token_ empty and no
  // submission can match it.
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
  // With port_ and token_ cleared, portalUrl gives nothing and every later submission fails the
  // token check.
  port_.reset();
  token_.clear();
}

void TvWebPortalService::dispose() {
  // Emits streamClosed at most once; disposed_ also stops payloads still queued by handleRequest.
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
  // One newConnection signal can stand for several queued sockets, so all of them are taken in one
  // pass.
  while (server_ && server_->hasPendingConnections()) {
    QTcpSocket* socket = server_->nextPendingConnection();
    const QHostAddress peer = socket->peerAddress();
    // The caps are checked before the new Connection counts itself. With maxConnectionsPerPeer at
    // 4, a fifth socket from the same phone is aborted while four are open.
    const bool full = openConnections() >= options_.maxConnections ||
                      perPeer_.value(peerKey(peer)) >= options_.maxConnectionsPerPeer;
    if (!isPortalPeerAllowed(peer, served_) || full) {
      // abort drops the socket without sending anything back.
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Owned by the socket, not by this loop, and freed together with it.
    new Connection(socket, *this);
  }
}

void TvWebPortalService::released(const QHostAddress& peer) {
  --openConnections_;
  const QString key = peerKey(peer);
  // Entries that reach zero are removed, so perPeer_ holds only peers with open connections.
  if (--perPeer_[key] <= 0) perPeer_.remove(key);
}

void TvWebPortalService::handleRequest(Connection& c) {
  const PortalRequest& r = c.request();
  // A CORS preflight gets the headers only, with an empty body.
  if (r.method == "OPTIONS") return c.answer({200, {}, {}});
  if (r.method == "GET" && (r.path == "/" || r.path.isEmpty()))
    return c.answer({200, "text/html; charset=utf-8", pageFor(r.acceptLanguage)});
  // Every other method or path gets 404, including GET on the submit path.
  if (r.method != "POST" || r.path != kSubmitPath) return c.answer(notFound());
  // The token is checked before the body is parsed, so a caller without the URL gets no feedback
  // on the form's contents.
  if (!sameToken(queryValue(r.query, kTokenKey), token_))
    return c.refuse(403, "phone_err_wrong_address");
  const PortalSubmission submission = readPortalSubmission(r.body);
  // submission.error is a text key, refused in the phone's language like the other failures.
  if (!submission.payload) return c.refuse(400, submission.error);
  // Emitted on a later turn, so listeners cannot act on this connection while it is still
  // answering. The payload is captured by value, and a dispose in between drops it.
  QTimer::singleShot(0, this, [this, payload = *submission.payload] {
    if (!disposed_) Q_EMIT payloadReceived(payload);
  });
  boost::json::object ok;
  ok["ok"] = true;
  ok["message"] = "Submitted to TV";
  c.answer(jsonReply(200, ok));
}

const I18nMaps& TvWebPortalService::texts() {
  // The texts are loaded on first need. A failed read leaves texts_ empty, so the next call tries
  // again.
  if (texts_.isEmpty()) {
    if (!options_.texts.isEmpty()) {
      texts_ = options_.texts;
    } else {
      try {
        texts_ = readI18nMaps();
      } catch (const std::exception& e) {
        // The page then shows its keys; the portal still works.
        qCWarning(lcPortal, "the phone page's texts could not be read: %s",
                  qUtf8Printable(logSafe(QString::fromUtf8(e.what()))));
      }
    }
  }
  return texts_;
}

L10n TvWebPortalService::phoneTexts(QByteArrayView acceptLanguage) {
  return L10n::forLanguage(texts(), portalLanguageOf(acceptLanguage));
}

const QByteArray& TvWebPortalService::pageFor(QByteArrayView acceptLanguage) {
  // Pages are cached per resolved language, not per header, so "de-AT" and "de" share one page and
  // there is at most one page per language in kPortalLanguages.
  const QString language = portalLanguageOf(acceptLanguage);
  auto it = pages_.find(language);
  if (it == pages_.end()) it = pages_.insert(language, tvPortalPage(phoneTexts(acceptLanguage)));
  return *it;
}

std::optional<PortalAddress> TvWebPortalService::getDeviceIp(
    const QList<PortalInterface>& interfaces) {
  // Two passes: first interfaces named like wired or wireless ones, then all interfaces. So an
  // earlier-listed adapter with another name is passed over whenever a named LAN interface has a
  // usable address.
  const auto firstOf = [&](bool byName) -> std::optional<PortalAddress> {
    for (const PortalInterface& i : interfaces) {
      if (byName && !nameLooksLikeLan(i.name)) continue;
      for (const PortalAddress& a : i.addresses)
        if (isUsable(a)) return a;
    }
    return std::nullopt;
  };
  if (std::optional<PortalAddress> named = firstOf(true)) return named;
  return firstOf(false);
}

QList<PortalInterface> TvWebPortalService::systemInterfaces() {
  QList<PortalInterface> out;
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    // Down interfaces are left out, but addresses are kept unfiltered, because getDeviceIp applies
    // isUsable to them.
    if (!(i.flags() & QNetworkInterface::IsUp)) continue;
    PortalInterface entry{i.name(), {}};
    for (const QNetworkAddressEntry& e : i.addressEntries())
      entry.addresses << PortalAddress{e.ip(), e.prefixLength()};
    out << entry;
  }
  return out;
}

}  // namespace orvane
