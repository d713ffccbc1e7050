#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

#include "core/utils/clock.h"
#include "features/auth/services/tv_portal_payload.h"

class QTcpServer;
class QTcpSocket;

namespace orvane {

// One network interface as the portal sees it: its name and its addresses.
struct PortalInterface {
  QString name;
  QList<QHostAddress> addresses;
};

// Whether a peer may use the portal: loopback, private (10/8, 172.16/12, 192.168/16) and
// link-local addresses only, so the form never answers beyond the local network.
bool isPortalPeerAllowed(const QHostAddress& peer);

// Where and how the portal listens; tests give loopback and their own ports and interfaces.
struct TvWebPortalOptions {
  // Tried in order; the first that binds wins.
  QList<quint16> ports{8080, 8081, 8082, 8083, 8084};
  // Where the server listens: every IPv4 interface.
  QHostAddress bindAddress{QHostAddress::AnyIPv4};
  // The interfaces to advertise an address from; the system's list when empty.
  std::function<QList<PortalInterface>()> interfaces;
  Clock* clock = &Clock::system();
  std::chrono::milliseconds readTimeout{10'000};
  qint64 maxBodyBytes = 16 * 1024;
  int maxConnections = 16;
};

// A short-lived HTTP/1.1 server that lets a phone on the local network send a playlist's details:
// GET "/" serves the form page, POST "/api/submit" takes the form as JSON and publishes it as a
// TvPortalPayload. It keeps nothing on disk and knows nothing of profiles.
//
// The credentials arrive in plain HTTP, so the server guards the door: each start makes a random
// token that the portal URL carries and a submission must send back (403 otherwise); peers
// outside the local ranges are dropped; a request must arrive whole within the read time-out and
// its body may not exceed the cap (413); only so many connections are served at once.
//
// Runs on the UI thread's event loop; requests are handled interleaved. Payloads reach
// `payloadReceived` in a later step of the event loop, never inside the request's own handling.
class TvWebPortalService : public QObject {
  Q_OBJECT
 public:
  using Options = TvWebPortalOptions;


  explicit TvWebPortalService(Options options = {}, QObject* parent = nullptr);
  ~TvWebPortalService() override;

  // Stops a running server, finds the address to advertise and binds the first free port. Gives
  // the portal URL, or nothing when no local network address was found or no port could be bound.
  QCoro::Task<std::optional<QString>> start();
  // Closes the server at once, dropping open connections; the address stays.
  void stop();
  // Stops, then ends the payload stream (`streamClosed`); the service is not used again.
  void dispose();

  // "http://<ip>:<port>/?k=<token>" while running.
  std::optional<QString> portalUrl() const;
  std::optional<QString> ip() const { return ip_; }
  std::optional<quint16> port() const { return port_; }
  bool isDisposed() const { return disposed_; }
  // Client connections being served now.
  int openConnections() const { return openConnections_; }

  // The local IPv4 address to advertise: the first usable address of a wired or wireless
  // interface by name, else of any interface; nothing when there is none.
  static std::optional<QHostAddress> getDeviceIp(const QList<PortalInterface>& interfaces);
  static QList<PortalInterface> systemInterfaces();

 Q_SIGNALS:
  void payloadReceived(const orvane::TvPortalPayload& payload);
  void streamClosed();

 private:
  class Connection;
  friend class Connection;

  void acceptPending();
  void handleRequest(Connection& connection);

  Options options_;
  QPointer<QTcpServer> server_;
  std::optional<QString> ip_;
  std::optional<quint16> port_;
  QByteArray token_;
  bool disposed_ = false;
  int openConnections_ = 0;
};

}  // namespace orvane
