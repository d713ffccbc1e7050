#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <boost/json.hpp>

#include "core/utils/text_rules.h"
#include "services/auth/portal_submission.h"
#include "services/auth/tv_web_portal_service.h"
#include "loopback_server.h"
#include "manual_clock.h"
#include "run_task.h"

using namespace orvane;
using std::chrono::seconds;
using testkit::LoopbackServer;
using testkit::ManualClock;
using testkit::runTask;
using testkit::spinUntil;

namespace {

// status stays 0 when no complete head arrived or the status line has no second field, which is
// how a dropped connection shows up.
struct RawReply {
  int status = 0;
  QByteArray head;
  QByteArray body;
  bool closed = false;

  // Matches header names case-insensitively and returns the first hit. Splitting on a bare newline
  // leaves a trailing carriage return that trimmed() removes, and a colon at position 0 does not
  // count as a header.
  QByteArray header(const QByteArray& name) const {
    for (const QByteArray& line : head.split('\n')) {
      const qsizetype colon = line.indexOf(':');
      if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
        return line.mid(colon + 1).trimmed();
    }
    return {};
  }
};

// Sends raw bytes to the portal and reads until the server closes; from `source` when given
// (another loopback address stands for another device).
RawReply exchange(quint16 port, const QByteArray& request, const QHostAddress& source = {},
                  const QHostAddress& to = QHostAddress(QHostAddress::LocalHost)) {
  QTcpSocket socket;
  // Binding first makes the server see this loopback address as the peer, standing in for another
  // device.
  if (!source.isNull()) socket.bind(source);
  RawReply reply;
  QByteArray got;
  // The request is written only once connected; writing earlier could race the connection.
  QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { got += socket.readAll(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, [&] { reply.closed = true; });
  QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { reply.closed = true; });
  socket.connectToHost(to, port);
  // Waits for the server to close or fail the socket, up to kLongWait, because the portal answers
  // with Connection: close and the body has no other end marker.
  spinUntil([&] { return reply.closed; }, orvane::testkit::kLongWait);
  // Reads once more after the close, since bytes that arrive with the disconnect might not have
  // raised readyRead yet.
  got += socket.readAll();
  const qsizetype end = got.indexOf("\r\n\r\n");
  // Without the blank line that ends the head, the reply is returned with an empty head and body
  // and status 0.
  if (end < 0) return reply;
  reply.head = got.left(end);
  reply.body = got.mid(end + 4);
  // The status is the second space-separated field of the first line: "HTTP/1.1 404 Not Found"
  // gives 404.
  const QList<QByteArray> first = reply.head.left(reply.head.indexOf("\r\n")).split(' ');
  if (first.size() > 1) reply.status = first[1].toInt();
  return reply;
}

// extra is spliced in before Content-Length, so each header it adds must end in CRLF. The length
// counts bytes of the body as given.
QByteArray post(const QByteArray& target, const QByteArray& body, const QByteArray& extra = {}) {
  return "POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + extra +
         "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The reason of a refusal as the phone's page shows it.
QString errorOf(const RawReply& r) {
  // A body that is not a JSON object, or has no error field, gives an empty string.
  return QJsonDocument::fromJson(r.body).object().value(QStringLiteral("error")).toString();
}

// A text of the phone's page in one language, from the packaged tables.
QString phoneText(const char* language, const char* key) {
  // Read once per process and shared by every later call.
  static const I18nMaps maps = readI18nMaps();
  return L10n::forLanguage(maps, QLatin1String(language)).t(QLatin1String(key));
}


const QHostAddress kLan(QStringLiteral("192.168.1.20"));
const PortalAddress kLanAddress{kLan, 24};

class PortalServiceTest : public ::testing::Test {
 protected:
  // The server listens only on loopback, yet start() advertises the reported LAN address. The
  // clock pointer ties time-outs to the fixture's ManualClock, so tests advance it by hand.
  TvWebPortalService::Options options(QList<quint16> ports) {
    TvWebPortalService::Options o;
    o.ports = std::move(ports);
    o.bindAddress = QHostAddress::LocalHost;
    o.interfaces = [] { return QList<PortalInterface>{{QStringLiteral("eth0"), {kLanAddress}}}; };
    o.clock = &clock;
    return o;
  }

  // A running portal on loopback; its token as the submission needs it.
  void startPortal(std::optional<TvWebPortalService::Options> o = std::nullopt) {
    // Five free ports by default; the service binds the first one that is free.
    service = std::make_unique<TvWebPortalService>(o ? *o : options(LoopbackServer::freePorts(5)));
    const std::optional<QString> url = runTask(service->start());
    ASSERT_TRUE(url.has_value());
    // The token is whatever follows ?k= in the advertised URL.
    token = url->section(QStringLiteral("?k="), 1).toLatin1();
    port = *service->port();
  }

  QByteArray submitTarget() const { return "/api/submit?k=" + token; }

  ManualClock clock;
  std::unique_ptr<TvWebPortalService> service;
  QByteArray token;
  quint16 port = 0;
};

// The first two ports are taken, so the portal binds the third, and the URL carries that port.
TEST_F(PortalServiceTest, BindsTheFirstFreePortAndYieldsNothingWhenAllAreBusy) {
  const QList<quint16> ports = LoopbackServer::freePorts(5);
  QTcpServer busy1, busy2;
  ASSERT_TRUE(busy1.listen(QHostAddress::LocalHost, ports[0]));
  ASSERT_TRUE(busy2.listen(QHostAddress::LocalHost, ports[1]));
  TvWebPortalService portal(options(ports));
  const std::optional<QString> url = runTask(portal.start());
  ASSERT_TRUE(url.has_value());
  EXPECT_TRUE(url->startsWith(QStringLiteral("http://192.168.1.20:%1/?k=").arg(ports[2])));
  // 128 random bits, base64url without padding.
  EXPECT_EQ(url->section(QStringLiteral("?k="), 1).size(), 22);
  EXPECT_EQ(portal.portalUrl(), url);

  // A restart binds again with a fresh token.
  const std::optional<QString> again = runTask(portal.start());
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(*again, *url);

  // The first portal already holds one of the five ports; the other free ones are occupied here,
  // so the second service finds all five busy.
  std::vector<std::unique_ptr<QTcpServer>> holders;
  TvWebPortalService other(options(ports));
  for (int i = 2; i < 5; ++i) {
    if (portal.port() == ports[i]) continue;
    holders.push_back(std::make_unique<QTcpServer>());
    ASSERT_TRUE(holders.back()->listen(QHostAddress::LocalHost, ports[i]));
  }
  // portsBusy reflects only this instance's own failed start, not the state of the ports.
  EXPECT_FALSE(portal.portsBusy());
  EXPECT_EQ(runTask(other.start()), std::nullopt);
  EXPECT_EQ(other.portalUrl(), std::nullopt);
  EXPECT_EQ(other.port(), std::nullopt);
  // The page says why: the ports, not the network.
  EXPECT_TRUE(other.portsBusy());
  EXPECT_FALSE(other.localOnly());
}

// getDeviceIp makes a first pass that takes only addresses on recognised interface names, then a
// second pass over any name. Loopback, link-local, IPv6, /32 networks and a prefix of -1 are never
// taken.
TEST_F(PortalServiceTest, AdvertisesAnAddressWhoseNetworkCanHoldAPhone) {
  const PortalAddress loop{QHostAddress(QStringLiteral("127.0.0.1")), 8};
  const PortalAddress linkLocal{QHostAddress(QStringLiteral("169.254.9.9")), 16};
  const PortalAddress v6{QHostAddress(QStringLiteral("fd00::5")), 64};
  const PortalAddress docker{QHostAddress(QStringLiteral("172.17.0.1")), 16};
  const PortalAddress wifi{QHostAddress(QStringLiteral("192.168.1.20")), 24};
  const PortalAddress wired{QHostAddress(QStringLiteral("10.0.0.7")), 8};
  const PortalAddress carrier{QHostAddress(QStringLiteral("100.64.3.9")), 10};
  const PortalAddress tunnel{QHostAddress(QStringLiteral("10.8.0.2")), 32};
  const PortalAddress unknown{QHostAddress(QStringLiteral("192.168.5.5")), -1};
  struct Case {
    const char* what;
    QList<PortalInterface> interfaces;
    std::optional<PortalAddress> expected;
  } cases[] = {
      {"a named interface wins over an earlier unnamed one",
       {{QStringLiteral("docker0"), {docker}}, {QStringLiteral("wlan0"), {wifi}}},
       wifi},
      {"names are matched in lower case", {{QStringLiteral("Wi-Fi"), {wifi}}}, wifi},
      {"loopback, link-local and IPv6 are left out",
       {{QStringLiteral("eth0"), {loop, linkLocal, v6, wired}}},
       wired},
      {"the second pass ignores names", {{QStringLiteral("docker0"), {docker}}}, docker},
      {"any network range serves", {{QStringLiteral("eth0"), {carrier}}}, carrier},
      {"a network of one address holds no phone",
       {{QStringLiteral("tun0"), {tunnel}}, {QStringLiteral("usb0"), {wifi}}},
       wifi},
      {"an address without its network is not served",
       {{QStringLiteral("eth0"), {unknown}}},
       std::nullopt},
      {"nothing usable",
       {{QStringLiteral("lo"), {loop}}, {QStringLiteral("eth0"), {linkLocal}}},
       std::nullopt},
      {"no interfaces", {}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TvWebPortalService::getDeviceIp(c.interfaces), c.expected) << c.what;
}

TEST_F(PortalServiceTest, WithoutANetworkItServesThisComputerAlone) {
  TvWebPortalService::Options o = options(LoopbackServer::freePorts(5));
  o.bindAddress = QHostAddress::AnyIPv4;
  o.interfaces = [] {
    return QList<PortalInterface>{
        {QStringLiteral("lo"), {{QHostAddress(QStringLiteral("127.0.0.1")), 8}}}};
  };
  TvWebPortalService portal(o);
  const std::optional<QString> url = runTask(portal.start());
  ASSERT_TRUE(url.has_value());
  EXPECT_TRUE(url->startsWith(QStringLiteral("http://127.0.0.1:%1/?k=").arg(*portal.port())));
  EXPECT_TRUE(portal.localOnly());
  EXPECT_FALSE(portal.portsBusy());
  EXPECT_EQ(exchange(*portal.port(), "GET / HTTP/1.1\r\n\r\n").status, 200);
  // Only loopback listens: the port is free on every other address.
  QTcpServer other;
  EXPECT_TRUE(other.listen(QHostAddress(QStringLiteral("127.0.0.2")), *portal.port()));
}

// The query string on / is ignored. The page contains textContent and no innerHTML. OPTIONS on any
// path returns 200 with an empty body and CORS headers. Every other path or method, including GET
// on the submit path, gets 404 "Not Found" with the same open origin.
TEST_F(PortalServiceTest, ServesThePageAnswersPreflightAndRefusesTheRest) {
  startPortal();
  const RawReply page = exchange(port, "GET /?x=1 HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_TRUE(page.body.contains("<title>Orvane TV Giriş Portalı</title>"));
  EXPECT_TRUE(page.body.contains("textContent"));
  EXPECT_FALSE(page.body.contains("innerHTML"));
  EXPECT_EQ(page.header("Connection"), "close");

  const RawReply preflight = exchange(port, "OPTIONS /anything HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(preflight.status, 200);
  EXPECT_TRUE(preflight.body.isEmpty());
  EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(preflight.header("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
  EXPECT_EQ(preflight.header("Access-Control-Allow-Headers"), "Content-Type");

  for (const QByteArray& request : {QByteArray("GET /index.html HTTP/1.1\r\n\r\n"),
                                   QByteArray("PUT / HTTP/1.1\r\nContent-Length: 0\r\n\r\n"),
                                   QByteArray("GET /api/submit HTTP/1.1\r\n\r\n")}) {
    const RawReply r = exchange(port, request);
    EXPECT_EQ(r.status, 404) << request.constData();
    EXPECT_EQ(r.body, "Not Found");
    EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "*");
  }
}

// A missing token, a wrong one and the right one cut to 21 characters are each refused with 403
// and "ok":false.
TEST_F(PortalServiceTest, ASubmissionNeedsTheTokenOfThisStart) {
  startPortal();
  QSignalSpy payloads(service.get(), &TvWebPortalService::payloadReceived);
  const QByteArray body = R"({"host":"panel.example","username":"u","password":"p"})";
  for (const QByteArray& target : {QByteArray("/api/submit"), QByteArray("/api/submit?k=wrong"),
                                  QByteArray("/api/submit?k=" + token.left(21))}) {
    const RawReply r = exchange(port, post(target, body));
    EXPECT_EQ(r.status, 403) << target.constData();
    EXPECT_TRUE(r.body.contains("\"ok\":false"));
  }
  EXPECT_EQ(exchange(port, post(submitTarget(), body)).status, 200);
  ASSERT_TRUE(spinUntil([&] { return payloads.size() == 1; }));
  // The token of an earlier start is worthless after a restart.
  const QByteArray old = submitTarget();
  // Restarting on the same port makes the old token fail on the very socket address where it used
  // to work.
  startPortal(options({port}));
  EXPECT_EQ(exchange(port, post(old, body)).status, 403);
}

TEST_F(PortalServiceTest, SubmissionsBecomePayloads) {
  startPortal();
  QSignalSpy payloads(service.get(), &TvWebPortalService::payloadReceived);
  using P = TvPortalPayload;
  const auto xtream = [](QString name, std::optional<QString> host, std::optional<QString> user,
                         std::optional<QString> pass) {
    return P{PlaylistType::xtream, name, host, user, pass, std::nullopt};
  };
  const auto m3u = [](QString name, std::optional<QString> url) {
    return P{PlaylistType::m3uUrl, name, std::nullopt, std::nullopt, std::nullopt, url};
  };
  struct Case {
    QByteArray body;
    P expected;
  } cases[] = {
      {R"({"type":"m3u","m3uUrl":"http://lists.example/a.m3u","quickLink":"  http://panel.example:8080/get.php?username=alice&password=s3cret&type=m3u_plus  "})",
       xtream(QStringLiteral("Xtream"), QStringLiteral("http://panel.example:8080"),
              QStringLiteral("alice"), QStringLiteral("s3cret"))},
      {R"({"name":" Den ","quickLink":" plainword "})",
       m3u(QStringLiteral("Den"), QStringLiteral("plainword"))},
      {R"({"type":"m3u","m3uUrl":" https://lists.example/b.m3u8 "})",
       m3u(QStringLiteral("M3U"), QStringLiteral("https://lists.example/b.m3u8"))},
      {R"({"host":"1.2.3.4:8080","username":"u","password":"p"})",
       xtream(QStringLiteral("Xtream"), QStringLiteral("http://1.2.3.4:8080"), QStringLiteral("u"),
              QStringLiteral("p"))},
      {R"({"type":"quick","host":"https://secure.example","username":null})",
       xtream(QStringLiteral("Xtream"), QStringLiteral("https://secure.example"), std::nullopt,
              std::nullopt)},
      {R"({"host":"httpserver.lan","username":1234,"password":" pw "})",
       xtream(QStringLiteral("Xtream"), QStringLiteral("http://httpserver.lan"),
              QStringLiteral("1234"), QStringLiteral("pw"))},
      // A server named without dots, and one on an IPv6 address, are still hosts and ports.
      {R"({"host":"panel:8080","username":"u","password":"p"})",
       xtream(QStringLiteral("Xtream"), QStringLiteral("http://panel:8080"), QStringLiteral("u"),
              QStringLiteral("p"))},
      {R"({"host":"[::1]:25461","username":"u","password":"p"})",
       xtream(QStringLiteral("Xtream"), QStringLiteral("http://[::1]:25461"), QStringLiteral("u"),
              QStringLiteral("p"))},
      // A name from the phone loses its direction controls and its length past the bound.
      {"{\"name\":\"\u202Egnp.exe\",\"host\":\"panel.example\"}",
       xtream(QStringLiteral("gnp.exe"), QStringLiteral("http://panel.example"), std::nullopt,
              std::nullopt)},
      {"{\"name\":\"" + QByteArray(5000, 'n') + "\",\"host\":\"panel.example\"}",
       xtream(QString(kNameLength - 1, u'n') + QChar(0x2026),
              QStringLiteral("http://panel.example"), std::nullopt, std::nullopt)},
      // A quick link is a panel only when it carries both credentials: a plain list with a
      // host stays a list.
      {R"({"type":"quick","name":"List","quickLink":"http://lists.example:8000/tv.m3u"})",
       m3u(QStringLiteral("List"), QStringLiteral("http://lists.example:8000/tv.m3u"))},
      {R"({"type":"quick","quickLink":"http://panel.example/get.php?username=alice"})",
       m3u(QStringLiteral("M3U"), QStringLiteral("http://panel.example/get.php?username=alice"))},
      // The user name and password the viewer typed make the link's host a panel.
      {R"({"type":"quick","quickLink":"http://panel.example:8080","username":" bob ","password":"pw"})",
       xtream(QStringLiteral("Xtream"), QStringLiteral("http://panel.example:8080"),
              QStringLiteral("bob"), QStringLiteral("pw"))},
      {R"({"type":"quick","quickLink":"http://panel.example/get.php?username=alice","password":"pw"})",
       xtream(QStringLiteral("Xtream"), QStringLiteral("http://panel.example"),
              QStringLiteral("alice"), QStringLiteral("pw"))},
      {R"({"type":"quick","quickLink":"http://lists.example/tv.m3u","username":"bob","password":""})",
       m3u(QStringLiteral("M3U"), QStringLiteral("http://lists.example/tv.m3u"))},
      {R"({"type":"quick","quickLink":"panel.example:2095/get.php?username=alice&password=s3cret"})",
       xtream(QStringLiteral("Xtream"), QStringLiteral("http://panel.example:2095"),
              QStringLiteral("alice"), QStringLiteral("s3cret"))},
      // An address without a scheme reads as a web address.
      {R"({"type":"m3u","m3uUrl":"lists.example:8000/tv.m3u"})",
       m3u(QStringLiteral("M3U"), QStringLiteral("http://lists.example:8000/tv.m3u"))},
      {R"({"type":"quick","quickLink":"lists.example/tv.m3u"})",
       m3u(QStringLiteral("M3U"), QStringLiteral("http://lists.example/tv.m3u"))},
      {R"({"host":"HTTPS://Secure.example"})",
       xtream(QStringLiteral("Xtream"), QStringLiteral("HTTPS://Secure.example"), std::nullopt,
              std::nullopt)},
  };
  // Clearing the spy each round makes index 0 this case's payload. Argument 0 carries the
  // TvPortalPayload inside a QVariant.
  for (const Case& c : cases) {
    payloads.clear();
    const RawReply r = exchange(port, post(submitTarget(), c.body));
    EXPECT_EQ(r.status, 200) << c.body.constData();
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.body, R"({"ok":true,"message":"Submitted to TV"})");
    ASSERT_TRUE(spinUntil([&] { return payloads.size() == 1; })) << c.body.constData();
    EXPECT_EQ(payloads[0][0].value<TvPortalPayload>(), c.expected) << c.body.constData();
  }
}

// The phone's page and the portal's refusals speak the phone's language, as its Accept-Language
// asks, Turkish when it asks for none of the four; Arabic reads right to left.
TEST_F(PortalServiceTest, ThePageAndItsAnswersFollowThePhonesLanguage) {
  startPortal();
  const struct {
    const char* acceptLanguage;  // none when empty
    const char* language;
  } cases[] = {
      {"", "tr"},
      {"en-US,en;q=0.9", "en"},
      {"fr-FR,fr;q=0.9,de-AT;q=0.8", "de"},
      {"en;q=0.2, ar-EG;q=0.7", "ar"},
      {"ja, fr;q=0.5", "tr"},
      {"de;q=0, EN", "en"},
      {"tr-TR", "tr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.acceptLanguage);
    // An empty entry sends no Accept-Language line at all.
    const QByteArray header = *c.acceptLanguage
                                  ? "Accept-Language: " + QByteArray(c.acceptLanguage) + "\r\n"
                                  : QByteArray();
    const RawReply page = exchange(port, "GET / HTTP/1.1\r\nHost: x\r\n" + header + "\r\n");
    ASSERT_EQ(page.status, 200);
    const QString html = QString::fromUtf8(page.body);
    const bool rtl = QLatin1String(c.language) == QLatin1String("ar");
    EXPECT_TRUE(html.contains(QStringLiteral("<html lang=\"%1\" dir=\"%2\">")
                                  .arg(QLatin1String(c.language), rtl ? "rtl" : "ltr")));
    for (const char* key : {"phone_page_title", "phone_intro", "phone_send", "phone_quick_hint"})
      EXPECT_TRUE(html.contains(phoneText(c.language, key).toHtmlEscaped())) << key;
    // No Turkish left on a page in another language.
    if (QLatin1String(c.language) != QLatin1String("tr"))
      for (const char* key : {"phone_intro", "phone_name_label", "phone_m3u_hint"})
        EXPECT_FALSE(html.contains(phoneText("tr", key).toHtmlEscaped())) << key;

    // The server's reasons are in the same language.
    const RawReply refused = exchange(
        port, post(submitTarget(), R"({"type":"m3u","m3uUrl":"file:0/etc/passwd"})", header));
    EXPECT_EQ(refused.status, 400);
    QString reason = errorOf(refused);
    // An Arabic reason is wrapped in U+200F at both ends; the marks are stripped before comparing
    // with the table text.
    if (rtl) {
      // Marked right to left, so that its full stop sits at its left end.
      ASSERT_GE(reason.size(), 2);
      EXPECT_EQ(reason.front(), QChar(0x200F));
      EXPECT_EQ(reason.back(), QChar(0x200F));
      reason = reason.mid(1).chopped(1);
    }
    EXPECT_EQ(reason, phoneText(c.language, "portal_error_not_web_address"));
    // Named the same in every language.
    EXPECT_EQ(QJsonDocument::fromJson(refused.body).object().value(QStringLiteral("code")),
              QStringLiteral("portal_error_not_web_address"));
    // The 403 reason is checked with contains rather than equality, so it need only include the
    // localized text.
    const RawReply wrongToken = exchange(port, post("/api/submit?k=x", "{}", header));
    EXPECT_EQ(wrongToken.status, 403);
    EXPECT_TRUE(errorOf(wrongToken).contains(phoneText(c.language, "phone_err_wrong_address")));
  }
  EXPECT_EQ(phoneText("en", "portal_error_not_web_address"),
            QStringLiteral("Only http and https links are accepted"));
}

// Each refusal in the first table carries a code that stays the same in every language. The second
// list checks only that the reply is JSON with ok false and an error: broken JSON, non-object
// bodies, invalid UTF-8, schemes other than http and https, ports past 65535 and host names with
// illegal characters.
TEST_F(PortalServiceTest, BadSubmissionsAre400AndPublishNothing) {
  startPortal();
  QSignalSpy payloads(service.get(), &TvWebPortalService::payloadReceived);
  // Refusals the phone tells in its own language carry a stable code beside the text.
  const struct {
    QByteArray body;
    QByteArray code;
  } named[] = {
      {R"({"host":"file:///etc/passwd","username":"u","password":"p"})",
       PortalSubmission::kNotWebAddress},
      {R"({"host":"ftp://panel.example:21","username":"u","password":"p"})",
       PortalSubmission::kNotWebAddress},
      {R"J({"type":"xtream","host":"javascript:alert(1)"})J", PortalSubmission::kNotWebAddress},
      {R"({"type":"m3u","m3uUrl":"ftp://lists.example/tv.m3u"})", PortalSubmission::kNotWebAddress},
      // Texts that name no host a URL takes read, as the TV downloads them, with the scheme
      // before their colon: on every form.
      {R"({"type":"m3u","m3uUrl":"panel.exa+ple:2095/get.php?username=u&password=p"})",
       PortalSubmission::kNotWebAddress},
      {R"({"type":"m3u","m3uUrl":"panel.example:99999/get.php?username=u&password=p"})",
       PortalSubmission::kNotWebAddress},
      {R"({"type":"quick","quickLink":"panel.exa+ple:2095/get.php?username=u&password=p"})",
       PortalSubmission::kNotWebAddress},
      {R"({"type":"quick","quickLink":"panel.example:99999/get.php?username=u&password=p"})",
       PortalSubmission::kNotWebAddress},
      {R"({"type":"quick","quickLink":"lists.exa+ple:8080/tv.m3u"})",
       PortalSubmission::kNotWebAddress},
      // Nothing to sign in to.
      {"{}", PortalSubmission::kNoAddress},
      {R"({"type":"xtream","name":"IPTV","username":"u","password":"p"})",
       PortalSubmission::kNoAddress},
      {R"({"type":"m3u","name":"   "})", PortalSubmission::kNoAddress},
      {R"({"type":"quick","quickLink":"   ","host":""})", PortalSubmission::kNoAddress},
  };
  for (const auto& c : named) {
    const RawReply r = exchange(port, post(submitTarget(), c.body));
    EXPECT_EQ(r.status, 400) << c.body.constData();
    // boost::json::parse throws on a body that is not JSON, which would fail the test outright.
    const boost::json::value reply = boost::json::parse(r.body.toStdString());
    EXPECT_EQ(reply.at("ok"), false) << r.body.constData();
    EXPECT_FALSE(reply.at("error").as_string().empty()) << r.body.constData();
    EXPECT_EQ(reply.at("code"), c.code.constData()) << r.body.constData();
  }
  for (const QByteArray& body :
       {QByteArray(), QByteArray("[1,2]"), QByteArray("{\"name\":"), QByteArray("\"text\""),
        QByteArray("{\"name\":\"\xff\xfe\"}"),
        QByteArray(R"({"type":"m3u","m3uUrl":"file:///etc/passwd"})"),
        QByteArray(R"J({"quickLink":"javascript:alert(1)"})J"),
        // Schemes a URL parse names, however they look.
        QByteArray(R"({"type":"m3u","m3uUrl":"file:0/etc/passwd"})"),
        QByteArray(R"({"quickLink":"file:0/etc/passwd"})"),
        QByteArray(R"({"quickLink":"hpt:4//panel.example/get.php?username=u&password=p"})"),
        QByteArray(R"({"type":"m3u","m3uUrl":"ht://pan80/get.php"})"),
        QByteArray(R"({"type":"m3u","m3uUrl":"http:lists.example/tv.m3u"})"),
        // The server form refuses the same texts.
        QByteArray(R"({"host":"panel.exa+ple:2095","username":"u","password":"p"})"),
        QByteArray(R"({"host":"panel.example:99999","username":"u","password":"p"})")}) {
    const RawReply r = exchange(port, post(submitTarget(), body));
    EXPECT_EQ(r.status, 400) << body.constData();
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_TRUE(r.body.startsWith(R"({"ok":false,"error":")")) << r.body.constData();
  }
  // The server keeps serving after failures.
  EXPECT_EQ(exchange(port, "GET / HTTP/1.1\r\n\r\n").status, 200);
  // Lets any late signal arrive before asserting that nothing was published.
  testkit::spin(10);
  EXPECT_EQ(payloads.size(), 0);
}

// A body of about 20 KiB is refused with 413 before it is handled.
TEST_F(PortalServiceTest, BodiesAreCappedAndMustArriveInTime) {
  startPortal();
  QSignalSpy payloads(service.get(), &TvWebPortalService::payloadReceived);
  const QByteArray big = "{\"name\":\"" + QByteArray(20 * 1024, 'a') + "\"}";
  EXPECT_EQ(exchange(port, post(submitTarget(), big)).status, 413);

  // Half a request: the server gives up after the read time-out.
  QTcpSocket slow;
  QByteArray got;
  bool closed = false;
  QObject::connect(&slow, &QTcpSocket::readyRead, [&] { got += slow.readAll(); });
  QObject::connect(&slow, &QTcpSocket::disconnected, [&] { closed = true; });
  slow.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(slow.waitForConnected(2000));
  // Dropping the last three bytes leaves the body short of its Content-Length, so the server keeps
  // waiting for more.
  slow.write(post(submitTarget(), R"({"name":"x"})").chopped(3));
  // Waits until the server has accepted the connection, so its read timer is running before the
  // clock moves.
  ASSERT_TRUE(spinUntil([&] { return service->openConnections() == 1; }));
  testkit::spin(20);
  // At 9 s the connection is still open; the extra second, 10 s in all, brings the 408 and the
  // close.
  clock.advance(seconds(9));
  testkit::spin(20);
  EXPECT_FALSE(closed);
  clock.advance(seconds(1));
  ASSERT_TRUE(spinUntil([&] { return closed; }));
  EXPECT_TRUE(got.startsWith("HTTP/1.1 408"));
  EXPECT_EQ(payloads.size(), 0);
}

// The head is capped at 8 KiB whether it arrives at 9 KiB or 60 KiB.
TEST_F(PortalServiceTest, TheHeadCapHoldsHoweverTheHeadArrivesAndOneLengthFramesTheBody) {
  startPortal();
  QSignalSpy payloads(service.get(), &TvWebPortalService::payloadReceived);
  const QByteArray body = "{}";
  for (const int size : {9 * 1024, 60 * 1024}) {
    // A whole head over 8 KiB in one write.
    const QByteArray request = "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(size, 'a') + "\r\n\r\n";
    const RawReply r = exchange(port, request);
    EXPECT_EQ(r.status, 400) << size;
    // Refused before any Accept-Language was read: in Turkish.
    EXPECT_EQ(errorOf(r), phoneText("tr", "phone_err_bad_request")) << r.body.constData();
  }
  // Just under the cap is read.
  const QByteArray fits = "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(8 * 1024 - 40, 'a') + "\r\n\r\n";
  ASSERT_LE(fits.size(), 8 * 1024);
  EXPECT_EQ(exchange(port, fits).status, 200);
  // Two Content-Length lines, even equal ones or ones that differ only in case, a signed value and
  // a list are all refused with 400 rather than choosing one length.
  for (const QByteArray& lengths :
       {QByteArray("Content-Length: 2\r\nContent-Length: 2\r\n"),
        QByteArray("Content-Length: 2\r\ncontent-length: 40\r\n"),
        QByteArray("Content-Length: +2\r\n"), QByteArray("Content-Length: 2, 2\r\n")}) {
    const RawReply r =
        exchange(port, "POST " + submitTarget() + " HTTP/1.1\r\n" + lengths + "\r\n" + body);
    EXPECT_EQ(r.status, 400) << lengths.constData();
  }
  testkit::spin(10);
  EXPECT_EQ(payloads.size(), 0);
}

// One device may hold only a few connections, and one that says nothing gives its slot back
// soon: a phone keeping many connections open cannot keep another phone out.
TEST_F(PortalServiceTest, OnePeerCannotHoldEverySlot) {
  TvWebPortalService::Options o = options(LoopbackServer::freePorts(5));
  o.bindAddress = QHostAddress::AnyIPv4;
  startPortal(o);
  const QHostAddress hog(QStringLiteral("127.0.0.2"));
  const QHostAddress other(QStringLiteral("127.0.0.3"));
  std::vector<bool> closed(16, false);  // before the sockets: they report into it as they go
  std::vector<std::unique_ptr<QTcpSocket>> silent;
  for (int i = 0; i < 16; ++i) {
    silent.push_back(std::make_unique<QTcpSocket>());
    silent.back()->bind(hog);
    QObject::connect(silent.back().get(), &QTcpSocket::disconnected,
                     [&closed, i] { closed[i] = true; });
    silent.back()->connectToHost(QHostAddress::LocalHost, port);
  }
  const auto count = [&](bool value) {
    return int(std::count(closed.begin(), closed.end(), value));
  };
  ASSERT_TRUE(spinUntil([&] { return service->openConnections() == 4 && count(true) == 12; }));
  testkit::spin(20);
  EXPECT_EQ(service->openConnections(), 4);
  // The other device is served at once.
  EXPECT_EQ(exchange(port, "GET / HTTP/1.1\r\n\r\n", other).status, 200);
  // A connection that sent its request line keeps its slot until the read time-out.
  const auto kept = std::find(closed.begin(), closed.end(), false) - closed.begin();
  silent[kept]->write("POST " + submitTarget() + " HTTP/1.1\r\n");
  ASSERT_TRUE(spinUntil([&] { return silent[kept]->bytesToWrite() == 0; }));
  testkit::spin(20);
  // Three seconds of silence close the three remaining silent sockets, while the one that sent a
  // request line stays open because its longer read time-out has not run out. That leaves 1 open
  // connection and 15 closed.
  clock.advance(seconds(3));
  ASSERT_TRUE(spinUntil([&] { return service->openConnections() == 1 && count(true) == 15; }));
  EXPECT_FALSE(closed[kept]);
  // The silent ones were answered 408 and their slots are free for the same device again.
  EXPECT_EQ(exchange(port, "GET / HTTP/1.1\r\n\r\n", hog).status, 200);
}

// With maxConnections at 2, a third connection is closed without any reply, so its status is 0.
// Once both are aborted and the count drops to 0, requests are served again.
TEST_F(PortalServiceTest, ConnectionsBeyondTheCapAreDropped) {
  TvWebPortalService::Options o = options(LoopbackServer::freePorts(5));
  o.maxConnections = 2;
  startPortal(o);
  QTcpSocket a, b;
  a.connectToHost(QHostAddress::LocalHost, port);
  b.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(spinUntil([&] { return service->openConnections() == 2; }));
  const RawReply third = exchange(port, "GET / HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(third.closed);
  EXPECT_EQ(third.status, 0);
  a.abort();
  b.abort();
  ASSERT_TRUE(spinUntil([&] { return service->openConnections() == 0; }));
  EXPECT_EQ(exchange(port, "GET / HTTP/1.1\r\n\r\n").status, 200);
}

TEST(PortalPeerCheck, OnlyTheNetworkOfTheShownAddressAndLoopbackAreServed) {
  const auto served = [](const char* ip, int prefix) {
    return std::optional<PortalAddress>(
        PortalAddress{QHostAddress(QString::fromLatin1(ip)), prefix});
  };
  const std::optional<PortalAddress> home = served("192.168.1.20", 24);
  const std::optional<PortalAddress> carrier = served("100.64.0.1", 10);
  const std::optional<PortalAddress> publicLan = served("198.51.100.7", 24);
  const struct {
    const char* peer;
    std::optional<PortalAddress> served;
    bool allowed;
  } cases[] = {
      {"192.168.1.5", home, true},
      {"::ffff:192.168.1.9", home, true},
      {"192.168.2.5", home, false},
      {"10.0.0.1", home, false},
      {"172.16.0.1", home, false},
      {"169.254.10.1", home, false},
      {"100.64.0.9", home, false},
      {"8.8.8.8", home, false},
      {"127.0.0.1", home, true},
      {"127.5.6.7", home, true},
      {"::1", home, true},
      {"fe80::1", home, false},
      {"fd00::1", home, false},
      {"100.100.7.7", carrier, true},
      {"100.128.0.1", carrier, false},
      {"192.168.1.5", carrier, false},
      {"198.51.100.20", publicLan, true},
      {"198.51.101.20", publicLan, false},
      {"127.0.0.1", std::nullopt, true},
      {"192.168.1.5", std::nullopt, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isPortalPeerAllowed(QHostAddress(QString::fromLatin1(c.peer)), c.served), c.allowed)
        << c.peer << " served " << (c.served ? c.served->ip.toString().toStdString() : "none");
}

// dispose emits streamClosed once, clears the port and URL but keeps the IP, and stops listening,
// so a later request gets no reply.
TEST_F(PortalServiceTest, DisposeStopsAndEndsTheStream) {
  startPortal();
  QSignalSpy payloads(service.get(), &TvWebPortalService::payloadReceived);
  QSignalSpy closedSpy(service.get(), &TvWebPortalService::streamClosed);
  EXPECT_EQ(exchange(port, post(submitTarget(), R"({"host":"panel.example"})")).status, 200);
  ASSERT_TRUE(spinUntil([&] { return payloads.size() == 1; }));
  service->dispose();
  EXPECT_EQ(closedSpy.size(), 1);
  EXPECT_EQ(service->port(), std::nullopt);
  EXPECT_EQ(service->portalUrl(), std::nullopt);
  EXPECT_EQ(service->ip(), QStringLiteral("192.168.1.20"));
  const RawReply gone = exchange(port, "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(gone.status, 0);
}

}  // namespace
