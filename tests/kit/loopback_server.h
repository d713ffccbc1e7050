#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>

namespace orvane::testkit {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest {
  QByteArray method;
  QByteArray target;  // as sent: path and query
  QByteArray path;
  QByteArray query;  // raw, without "?"
  HeaderList headers;
  QByteArray body;

  QByteArray header(QByteArrayView name) const;
  // A query parameter, percent-decoded ("+" read as a blank); empty when absent.
  QString queryValue(const QString& key) const;
};

// What the server does with one request.
struct ScriptedResponse {
  int status = 200;
  HeaderList headers;
  QByteArray body;
  int delayMs = 0;             // before anything is sent
  int bodyDelayMs = 0;         // between the headers and the body
  qint64 cutAfter = -1;        // send only this many body bytes, then close (Content-Length full)
  bool noContentLength = false;  // body ends when the connection closes
  bool drop = false;           // close the connection without answering
  // A body sent piece by piece instead of `body`: piece n is `pieces(n)`, an empty piece ends
  // the answer. Pieces go out every `pieceIntervalMs`, or as fast as the client takes them (0).
  // The answer announces `announcedLength` when it is >= 0, else it ends when the connection
  // closes.
  std::function<QByteArray(qint64 index)> pieces;
  int pieceIntervalMs = 0;
  qint64 announcedLength = -1;

  static ScriptedResponse text(int status, QByteArray body,
                               QByteArray contentType = "text/plain; charset=utf-8");
  static ScriptedResponse json(QByteArray body, int status = 200);
  static ScriptedResponse redirect(int status, QByteArray location);
  static ScriptedResponse dropped();
  static ScriptedResponse hang(int ms = 60'000);
  // One byte of `body` every `intervalMs`, with the whole length announced.
  static ScriptedResponse trickle(QByteArray body, int intervalMs);
  // `piece` again and again, as fast as the client reads, for as long as it reads.
  static ScriptedResponse endless(QByteArray head, QByteArray piece);
  ScriptedResponse& header(QByteArray name, QByteArray value);
};

using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

// An HTTP/1.1 server on 127.0.0.1 (or on ::1; port chosen by the system), running in its own
// thread so it answers while a test blocks its own event loop. Every request is recorded.
class LoopbackServer {
 public:
  enum class Scheme { Http, Https };
  enum class Family { IPv4, IPv6 };

  // Https serves a certificate for 127.0.0.1 made for this test run (with the openssl program)
  // and adds it to the process's trusted certificates, so clients verify it the standard way.
  // IPv6 listens on ::1 only, over plain HTTP.
  explicit LoopbackServer(Scheme scheme = Scheme::Http, Family family = Family::IPv4);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  quint16 port() const { return port_; }
  // "http://127.0.0.1:PORT", "https://127.0.0.1:PORT" or "http://[::1]:PORT"
  QString base() const;
  QUrl url(const QString& pathAndQuery) const;

  // Routes match the request's path exactly (query ignored). Later routes replace earlier ones.
  void route(const QByteArray& path, ScriptedResponse response);
  void route(const QByteArray& path, Handler handler);
  // Answers in turn; the last answer repeats.
  void routeSequence(const QByteArray& path, QList<ScriptedResponse> responses);
  // from -> hops[0] -> ... -> hops.last(), which answers with `final`.
  void redirectChain(const QByteArray& from, const QList<QByteArray>& hops,
                     ScriptedResponse final, int status = 302);
  // For paths with no route; the default answers 404.
  void fallback(Handler handler);

  QList<RecordedRequest> requests() const;
  int hits(const QByteArray& path) const;
  void clearRequests();

  // A loopback port where nothing listens: connecting to it is refused.
  static quint16 closedPort();
  // `n` different loopback ports the system just gave out: free unless a test holds them.
  static QList<quint16> freePorts(int n);

  class Core;

 private:
  friend class Core;
  ScriptedResponse dispatch(const RecordedRequest& request);

  mutable QMutex mutex_;
  QList<QPair<QByteArray, Handler>> routes_;
  Handler fallback_;
  QList<RecordedRequest> requests_;
  QThread thread_;
  Core* core_ = nullptr;
  Scheme scheme_;
  Family family_;
  quint16 port_ = 0;
};

}  // namespace orvane::testkit
