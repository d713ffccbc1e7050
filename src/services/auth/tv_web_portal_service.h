#pragma once

#include <QByteArray>
#include <QHash>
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
#include "core/utils/l10n.h"
#include "services/auth/tv_portal_payload.h"

class QTcpServer;
class QTcpSocket;

namespace orvane {

// One address of a network interface with the length of its network prefix (-1 when unknown).
struct PortalAddress {
  QHostAddress ip;
  int prefixLength = -1;
  bool operator==(const PortalAddress&) const = default;
};

// One network interface as the portal sees it: its name and its addresses.
struct PortalInterface {
  QString name;
  QList<PortalAddress> addresses;
};

// Whether a peer may use the portal: loopback always, and the IPv4 peers of the network of the
// advertised address (`served`, none when the portal serves this computer only). A phone that
// can open the shown address is on that network; nothing beyond it is answered.
bool isPortalPeerAllowed(const QHostAddress& peer, const std::optional<PortalAddress>& served);

// Where and how the portal listens; tests give loopback and their own ports and interfaces.
struct TvWebPortalOptions {
  // Tried in order; the first that binds wins.
  QList<quint16> ports{8080, 8081, 8082, 8083, 8084};
  // Where the server listens: every IPv4 interface (loopback only when no network was found).
  QHostAddress bindAddress{QHostAddress::AnyIPv4};
  // The interfaces to advertise an address from; the system's list when empty.
  std::function<QList<PortalInterface>()> interfaces;
  Clock* clock = &Clock::system();
  // A request must arrive whole within this time (408 otherwise).
  std::chrono::milliseconds readTimeout{10'000};
  // A connection that has not sent its request line by then gives its slot back.
  std::chrono::milliseconds requestLineTimeout{3'000};
  qint64 maxBodyBytes = 16 * 1024;
  int maxConnections = 16;
  // Connections one peer may hold at once, so that one phone cannot keep the others out.
  int maxConnectionsPerPeer = 4;
  // The texts of the phone's page and of the portal's refusals, in each language; the packaged
  // tables when empty. Each answer is in the language the phone's Accept-Language asks for.
  I18nMaps texts;
};

// A short-lived HTTP/1.1 server that lets a phone on the local network send a playlist's details:
// GET "/" serves the form page, POST "/api/submit" takes the form as JSON and publishes it as a
// TvPortalPayload. It keeps nothing on disk and knows nothing of profiles.
//
// The credentials arrive in plain HTTP, so the server guards the door: each start makes a random
// token that the portal URL carries and a submission must send back (403 otherwise); only peers
// of the advertised address's own network are served; a request must send its request line
// within a few seconds and arrive whole within the read time-out, its head may not exceed 8 KiB
// and its body the cap (413); so many connections are served at once, and one peer may hold only
// a few of them.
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
  // the portal URL, or nothing when no port could be bound (`portsBusy` then). Without a usable
  // network address the portal serves this computer alone on 127.0.0.1 (`localOnly`).
  QCoro::Task<std::optional<QString>> start();
  // Closes the server at once, dropping open connections; the address stays.
  void stop();
  // Stops, then ends the payload stream (`streamClosed`); the service is not used again.
  void dispose();

  // "http://<ip>:<port>/?k=<token>" while running.
  std::optional<QString> portalUrl() const;
  std::optional<QString> ip() const { return ip_; }
  std::optional<quint16> port() const { return port_; }
  // The last start found no usable network address: only this computer can open the portal.
  bool localOnly() const { return localOnly_; }
  // The last start found every port in use.
  bool portsBusy() const { return portsBusy_; }
  bool isDisposed() const { return disposed_; }
  // Client connections being served now.
  int openConnections() const { return openConnections_; }

  // The local IPv4 address to advertise, with its network: the first usable address of a wired
  // or wireless interface by name, else of any interface; nothing when there is none. Usable:
  // IPv4, not loopback or link-local, on a network that can hold another device (prefix 8..31).
  static std::optional<PortalAddress> getDeviceIp(const QList<PortalInterface>& interfaces);
  static QList<PortalInterface> systemInterfaces();

 Q_SIGNALS:
  void payloadReceived(const orvane::TvPortalPayload& payload);
  void streamClosed();

 private:
  class Connection;
  friend class Connection;

  void acceptPending();
  void handleRequest(Connection& connection);
  void released(const QHostAddress& peer);
  const I18nMaps& texts();
  L10n phoneTexts(QByteArrayView acceptLanguage);
  const QByteArray& pageFor(QByteArrayView acceptLanguage);

  Options options_;
  QPointer<QTcpServer> server_;
  std::optional<QString> ip_;
  std::optional<quint16> port_;
  std::optional<PortalAddress> served_;
  bool localOnly_ = false;
  bool portsBusy_ = false;
  QByteArray token_;
  bool disposed_ = false;
  int openConnections_ = 0;
  QHash<QString, int> perPeer_;
  I18nMaps texts_;
  QHash<QString, QByteArray> pages_;  // by language, made on first request
};

}  // namespace orvane
