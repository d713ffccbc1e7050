#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

#include "services/auth/tv_web_portal_service.h"
#include "run_task.h"

using namespace orvane;
using testkit::runTask;
using testkit::spinUntil;

namespace {

// The status of a GET of the page from `source` to `to`, 0 when the portal dropped it.
int statusFrom(const QHostAddress& source, const QHostAddress& to, quint16 port) {
  QTcpSocket socket;
  if (!socket.bind(source)) return -1;
  QByteArray got;
  bool closed = false;
  QObject::connect(&socket, &QTcpSocket::connected,
                   [&] { socket.write("GET / HTTP/1.1\r\n\r\n"); });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { got += socket.readAll(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
  QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { closed = true; });
  socket.connectToHost(to, port);
  spinUntil([&] { return closed; }, orvane::testkit::kLongWait);
  got += socket.readAll();
  const QList<QByteArray> first = got.left(got.indexOf("\r\n")).split(' ');
  return first.size() > 1 ? first[1].toInt() : 0;
}

// The system's own entry of one address, network prefix and all.
QList<PortalInterface> systemInterfaceOf(const QHostAddress& ip) {
  for (const PortalInterface& i : TvWebPortalService::systemInterfaces())
    for (const PortalAddress& a : i.addresses)
      if (a.ip == ip) return {{i.name, {a}}};
  return {};
}

quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::AnyIPv4, 0);
  return probe.serverPort();
}

// Runs where the loopback device also carries 100.64.0.1/10, 100.64.0.9/10, 198.51.100.7/24,
// 198.51.100.20/24 and 192.168.77.5/24 (see in_network_namespace.sh): a carrier-grade network, a
// public range used on a LAN, and a private network the portal does not show.
TEST(PortalSubnet, ServesTheNetworkOfTheShownAddressWhateverItsRange) {
  if (qEnvironmentVariable("ORVANE_TEST_NETNS") != QLatin1String("1"))
    GTEST_SKIP() << "needs addresses of other networks; runs in a network namespace of its own as "
                    "PortalSubnet.InANetworkNamespace";
  const struct {
    const char* shown;
    const char* sameNetwork;
    const char* otherNetwork;
  } cases[] = {
      {"100.64.0.1", "100.64.0.9", "192.168.77.5"},
      {"198.51.100.7", "198.51.100.20", "100.64.0.9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const QHostAddress shown(QString::fromLatin1(c.shown));
    const QList<PortalInterface> interfaces = systemInterfaceOf(shown);
    ASSERT_FALSE(interfaces.isEmpty());
    TvWebPortalService::Options o;
    o.ports = {freePort()};
    o.interfaces = [interfaces] { return interfaces; };
    TvWebPortalService portal(o);
    const std::optional<QString> url = runTask(portal.start());
    ASSERT_TRUE(url.has_value());
    EXPECT_TRUE(url->startsWith(QStringLiteral("http://%1:").arg(shown.toString())));
    const quint16 port = *portal.port();
    // A phone of the shown network opens the shown address; one of another network is refused,
    // private range or not; this computer is served on loopback.
    EXPECT_EQ(statusFrom(QHostAddress(QString::fromLatin1(c.sameNetwork)), shown, port), 200);
    EXPECT_EQ(statusFrom(QHostAddress(QString::fromLatin1(c.otherNetwork)), shown, port), 0);
    EXPECT_EQ(statusFrom(QHostAddress::LocalHost, QHostAddress::LocalHost, port), 200);
  }
}

}  // namespace
