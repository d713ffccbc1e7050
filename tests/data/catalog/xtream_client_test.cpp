/*
 * Tests XtreamClient against a LoopbackServer. It covers query building, tolerant JSON decoding,
 * error mapping by status and body, retries and a single fallback to a relay callback, login
 * candidates and the server announcement that moves effectiveBase, the guide fallback and the
 * panel's time zone, stream URL building, and parseXtreamPanelExpiry. FakeRelay records each relay
 * call and answers as configured, and failureOf turns a task's AppException into its code, message
 * and kind so cases can be compared as data. The fixture makes clients that point at its own
 * server, optionally with the relay.
 */
#include "data/catalog/xtream_client.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <ctime>

#include <gtest/gtest.h>

#include "core/errors/app_exception.h"
#include "core/errors/auth_exception.h"
#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/errors/playback_exception.h"
#include "core/utils/http_client.h"
#include "loopback_server.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testkit;
using namespace std::chrono_literals;

namespace {

// The path that every API request in these tests is sent to.
const QByteArray kApi = "/player_api.php";

// Stands in for the backend relay: records each call and answers as told.
struct FakeRelay {
  // Calls are recorded before any throw, so a relay that fails still counts as asked.
  QList<XtreamRelayCall> calls;
  std::optional<boost::json::value> answer;
  bool fail = false;

  QCoro::Task<std::optional<boost::json::value>> call(XtreamRelayCall c) {
    calls.append(std::move(c));
    if (fail) throw std::runtime_error("relay down");
    co_return answer;
  }
  // The lambda captures this, so the FakeRelay must outlive every client given this callback.
  XtreamRelay callback() {
    return [this](XtreamRelayCall c) { return call(std::move(c)); };
  }
};

struct Failure {
  QString code;
  QString message;
  ErrorKind kind = ErrorKind::unknown;
};

// Runs the task with kLongWait so that retry delays fit. An exception that is not an AppException
// propagates, and success returns the code "none" so that the comparison shows it.
template <typename T>
Failure failureOf(QCoro::Task<T> task) {
  try {
    runTask(std::move(task), orvane::testkit::kLongWait);
  } catch (const AppException& e) {
    return {e.code(), e.message(), e.kind()};
  }
  return {QStringLiteral("none"), {}};
}

class XtreamClientTest : public ::testing::Test {
 protected:
  // The default password holds '+', '&' and '=', which must be percent-encoded in a query.
  std::unique_ptr<XtreamClient> client(XtreamRelay relay = {}, QString password = "p+&=1") {
    return std::make_unique<XtreamClient>(server.base(), "user", std::move(password),
                                          std::move(relay));
  }

  LoopbackServer server;
  FakeRelay relay;
};

TEST_F(XtreamClientTest, SendsCredentialsActionAndPanelHeaders) {
  server.route(kApi, ScriptedResponse::json("[]"));
  auto c = client();
  EXPECT_TRUE(runTask(c->getVodStreams()).isEmpty());
  const RecordedRequest seen = server.requests().last();
  // '+' becomes %2B, '&' becomes %26 and '=' becomes %3D, and the action comes after the
  // credentials.
  EXPECT_EQ(seen.query, "username=user&password=p%2B%26%3D1&action=get_vod_streams");
  EXPECT_EQ(seen.header("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");
  EXPECT_EQ(seen.header("accept"), "application/json, text/plain, */*");
}

TEST_F(XtreamClientTest, CredentialsWrittenIntoTheHostWin) {
  server.route(kApi, ScriptedResponse::json("[]"));
  // Credentials in the given URL's query replace the constructor's for API calls. Their "a+b" is
  // sent as "a%20b", with the plus read as a space. effectiveBase drops the path and query, while
  // stream URLs still use the constructor's account.
  XtreamClient c(server.base() + "/get.php?username=host%20user&password=a+b&type=m3u", "user",
                 "pw");
  EXPECT_EQ(c.effectiveBase(), server.base());
  runTask(c.getLiveStreams());
  EXPECT_EQ(server.requests().last().query,
            "username=host%20user&password=a%20b&action=get_live_streams");
  EXPECT_EQ(c.liveUrl("1", StreamFormat::ts), server.base() + "/live/user/pw/1.ts");
}

// Bodies as real panels send them, all with status 200.
TEST_F(XtreamClientTest, DecodesTolerantlyOrExplainsTheBody) {
  const QByteArray oneCategory = R"([{"category_id":"7","category_name":"News"}])";
  // 299,990 spaces and then an object cut off mid-key, so the reported size is about 0.3 MB.
  const QByteArray cut = "[" + QByteArray(299'990, ' ') + R"({"category_id":)";
  const QByteArray prose(100, 'x');
  // Bytes no server means as text: the message must not carry them.
  QByteArray noise;
  // Bytes from (i * 131 + 7) % 256. Brackets and braces are replaced so that no JSON start can be
  // found in them.
  for (int i = 0; i < 300; ++i) noise += char((i * 131 + 7) % 256);
  noise.replace('[', 'x').replace('{', 'x');
  struct Case {
    const char* name;
    QByteArray body;
    int categories;  // -1: fails
    QString code;
    QString message;
    ErrorKind kind = ErrorKind::unknown;
  };
  // Successful cases: a byte-order mark, null and an empty object read as no categories; a PHP
  // warning before the JSON and HTML after it are skipped; a list inside an object is found.
  const Case cases[] = {
      {"bom before empty list", "\xEF\xBB\xBF[]", 0, {}, {}},
      {"null", "null", 0, {}, {}},
      {"empty object", " {} ", 0, {}, {}},
      {"php warning before json",
       "<br />\n<b>Warning</b>: Undefined index in x.php\n" + oneCategory,
       1,
       {},
       {}},
      {"html after json", oneCategory + "<html><body>ad</body></html>", 1, {}, {}},
      {"list inside an object", R"({"status":"ok","data":)" + oneCategory + "}", 1, {}, {}},
      {"cut download", cut, -1, "network", "Catalog download incomplete (0.3 MB). Retry.",
       ErrorKind::cutShort},
      {"short list cut off", R"([{"category_id":"7","category_name":"Ne)", -1, "network",
       "The answer ended before its JSON did", ErrorKind::cutShort},
      {"web page", "<!DOCTYPE html><html><body>Welcome</body></html>", -1, "parse",
       "Server returned a web page, not API JSON. Use the panel base URL (host:port), not a "
       "website link.",
       ErrorKind::webPage},
      {"forbidden text", "Forbidden", -1, "auth", "Access denied by server",
       ErrorKind::accessDenied},
      {"prose", prose, -1, "parse", "Server returned invalid JSON", ErrorKind::unreadableAnswer},
      {"random bytes", noise, -1, "parse", "Server returned invalid JSON",
       ErrorKind::unreadableAnswer},
  };
  auto c = client();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto response = ScriptedResponse::text(200, k.body);
    // A panel that closes the connection early sends a cut body that looks complete to HTTP.
    response.noContentLength = k.body == cut;
    server.route(kApi, response);
    if (k.categories >= 0) {
      EXPECT_EQ(runTask(c->getLiveCategories()).size(), k.categories);
    } else {
      const Failure f = failureOf(c->getLiveCategories());
      EXPECT_EQ(f.code, k.code);
      EXPECT_EQ(f.message, k.message);
      EXPECT_EQ(f.kind, k.kind);
    }
  }
}

// Statuses that are not retried end at once; a JSON or text body is read first.
TEST_F(XtreamClientTest, MapsFailingStatusesWithoutRetry) {
  // The same status 401 maps differently by body: an auth 0 answer means wrong credentials, an
  // empty body means the panel is unavailable, and plain text means invalid JSON.
  struct Case {
    int status;
    QByteArray body;
    QString code;
    QString message;
    ErrorKind kind;
  };
  const Case cases[] = {
      {400, "", "network", "Server error (400)", ErrorKind::serverError},
      {401, R"({"user_info":{"auth":0}})", "auth", "Invalid username or password",
       ErrorKind::wrongCredentials},
      {401, "", "network", "Server error (401)", ErrorKind::panelUnavailable},
      {401, "Unauthorized", "parse", "Server returned invalid JSON", ErrorKind::unreadableAnswer},
      {403, "<html><body>403 Forbidden</body></html>", "parse",
       "Server returned a web page, not API JSON. Use the panel base URL (host:port), not a "
       "website link.",
       ErrorKind::webPage},
  };
  auto c = client(relay.callback());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.status);
    // Requests are cleared so that hits counts only this case.
    server.clearRequests();
    server.route(kApi, ScriptedResponse::text(k.status, k.body));
    const Failure f = failureOf(c->getLiveStreams());
    EXPECT_EQ(f.code, k.code);
    EXPECT_EQ(f.message, k.message);
    EXPECT_EQ(f.kind, k.kind);
    // Exactly one request, so none of these statuses is retried.
    EXPECT_EQ(server.hits(kApi), 1);
  }
  // The relay is never asked for statuses that are not retried.
  EXPECT_TRUE(relay.calls.isEmpty());
}

TEST_F(XtreamClientTest, RetryableStatusTriedThreeTimesThenRelayedOnce) {
  server.route(kApi, ScriptedResponse::text(404, "not here"));
  auto c = client(relay.callback());
  QElapsedTimer clock;
  clock.start();
  const Failure f = failureOf(c->getLiveStreams());
  EXPECT_EQ(f.message, "Server error (404)");
  EXPECT_EQ(server.hits(kApi), 3);
  // A lower bound only: the waits between the three tries add up to at least 1350 ms.
  EXPECT_GE(clock.elapsed(), 450 + 900);
  ASSERT_EQ(relay.calls.size(), 1);
  // The relay receives the raw, unencoded password and the action name, with no extra parameter.
  EXPECT_EQ(relay.calls[0].host, server.base());
  EXPECT_EQ(relay.calls[0].username, "user");
  EXPECT_EQ(relay.calls[0].password, "p+&=1");
  EXPECT_EQ(relay.calls[0].action, "get_live_streams");
  EXPECT_FALSE(relay.calls[0].extra.has_value());

  // A relay that answers replaces the panel's failure; one that throws does not.
  relay.answer = boost::json::parse(R"([{"stream_id":5,"name":"Relayed"}])");
  // A relay answer replaces the panel's failure, and stream_id 5 becomes the id "live_5".
  const QList<MediaItem> items = runTask(c->getLiveStreams());
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0].id, "live_5");
  relay.fail = true;
  // A throwing relay lets the panel's own error surface.
  EXPECT_EQ(failureOf(c->getLiveStreams()).message, "Server error (404)");
}

TEST_F(XtreamClientTest, PanelOutagesNameTheirCause) {
  struct Case {
    int status;
    QString message;
  };
  // 503 and 522 each get their own outage text instead of the generic server error.
  const Case cases[] = {
      {503, "IPTV panel is temporarily unavailable (503)."},
      {522, "Cloudflare 522 from IPTV panel. The panel is down or blocking player_api.php."},
  };
  auto c = client();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.status);
    server.route(kApi, ScriptedResponse::text(k.status, "{}"));
    EXPECT_EQ(failureOf(c->getSeries()).message, k.message);
  }
}

TEST_F(XtreamClientTest, RecoversWhenARetrySucceeds) {
  // An HTTP 500 and a dropped connection are both retried, and the third try succeeds.
  server.routeSequence(kApi, {ScriptedResponse::text(500, ""), ScriptedResponse::dropped(),
                              ScriptedResponse::json(R"([{"series_id":"9","name":"S"}])")});
  auto c = client();
  EXPECT_EQ(runTask(c->getSeries()).size(), 1);
  EXPECT_EQ(server.hits(kApi), 3);
}

TEST_F(XtreamClientTest, DetailsAreAskedOnceWithoutRelay) {
  // A 404 that list requests would retry is asked only once for details, and the relay is not
  // used.
  server.route(kApi, ScriptedResponse::text(404, ""));
  auto c = client(relay.callback());
  MediaItem movie;
  movie.id = "vod_3";
  movie.type = ContentType::vod;
  movie.streamId = "3";
  EXPECT_EQ(failureOf(c->getVodInfo(movie)).message, "Server error (404)");
  EXPECT_EQ(server.hits(kApi), 1);
  // The vod_id parameter comes from the item's streamId, not its id.
  EXPECT_EQ(server.requests().last().queryValue("vod_id"), "3");
  EXPECT_TRUE(relay.calls.isEmpty());
}

TEST_F(XtreamClientTest, LoginStopsAtTheFirstCandidateThatRefuses) {
  // An explicit auth 0 ends the login at once: one request without an action parameter, no relay
  // call, and the base unchanged.
  server.route(kApi, ScriptedResponse::json(R"({"user_info":{"auth":0}})"));
  auto c = client(relay.callback());
  const Failure f = failureOf(c->login());
  EXPECT_EQ(f.code, "auth");
  EXPECT_EQ(f.message, "Invalid username or password");
  EXPECT_EQ(server.hits(kApi), 1);
  EXPECT_FALSE(server.requests().last().query.contains("action"));
  EXPECT_TRUE(relay.calls.isEmpty());
  EXPECT_EQ(c->effectiveBase(), server.base());
}

TEST_F(XtreamClientTest, LoginAppliesTheServerAnnouncement) {
  struct Case {
    const char* serverInfo;
    QString base;  // empty: stays on the panel
  };
  // The new base combines the announced protocol, host and port. Host case is lowered, surrounding
  // spaces are trimmed, and a scheme, port or path written inside url is overridden or dropped. A
  // default port (80 for http, 443 for https) is left out.
  const Case cases[] = {
      {R"({"url":"panel.example","port":8080,"server_protocol":"http"})",
       "http://panel.example:8080"},
      {R"({"url":"panel.example","port":"80","server_protocol":"http"})", "http://panel.example"},
      {R"({"url":" https://Other.example:9000/x ","port":443,"server_protocol":"HTTPS"})",
       "https://other.example"},
      {R"({"url":"","port":8080,"server_protocol":"http"})", ""},
      // IPv6 in every form a panel reports it: always bracketed, never read as host "1".
      {R"({"url":"::1","port":8080,"server_protocol":"http"})", "http://[::1]:8080"},
      {R"({"url":"[::1]","port":"8080"})", "http://[::1]:8080"},
      {R"({"url":"http://[::1]:9000/x","port":8080})", "http://[::1]:8080"},
      {R"({"url":"[2001:db8::7]:9000","port":8080})", "http://[2001:db8::7]:8080"},
      {R"({"url":"2001:DB8::7","port":8080})", "http://[2001:db8::7]:8080"},
      // Nothing a request could reach as written: the typed address stays.
      {R"({"url":"1","port":8080})", ""},
      {R"({"url":"[::1]x","port":8080})", ""},
      {R"({"url":"[nope]","port":8080})", ""},
      // No web address comes of it: the client stays where it was answered.
      {R"({"url":"panel.example","port":"99999","server_protocol":"http"})", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.serverInfo);
    server.route(kApi, ScriptedResponse::json(
                           QByteArray(R"({"user_info":{"auth":1,"exp_date":"1735689600"},)") +
                           R"("server_info":)" + k.serverInfo + "}"));
    auto c = client();
    const boost::json::object answer = runTask(c->login());
    EXPECT_TRUE(answer.contains("server_info"));
    // An empty expected base means the client stays on the server it reached.
    EXPECT_EQ(c->effectiveBase(), k.base.isEmpty() ? server.base() : k.base);
  }
}

TEST_F(XtreamClientTest, LoginWithNothingReachableRestoresTheAddress) {
  const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(LoopbackServer::closedPort());
  XtreamClient c(dead, "user", "pw", relay.callback());
  // No candidate answers, so the relay is asked once with an empty action, and the failure is
  // still the connection error.
  const Failure f = failureOf(c.login());
  EXPECT_EQ(f.message, "Cannot reach server. Check URL/port and internet connection.");
  // The address given before login is restored after the candidates fail.
  EXPECT_EQ(c.effectiveBase(), dead);
  ASSERT_EQ(relay.calls.size(), 1);
  EXPECT_EQ(relay.calls[0].action, "");
  EXPECT_FALSE(relay.calls[0].extra.has_value());
}

// A panel that takes the connection and never answers: the guessed port-8080 candidate fails
// differently (refused), but the viewer is told what happened at the address they gave.
TEST_F(XtreamClientTest, LoginThatFailsEverywhereReportsTheGivenAddress) {
  LoopbackServer silent;
  silent.route(kApi, ScriptedResponse::hang());
  XtreamClient c(silent.base(), "user", "pw");
  // A 150 ms receive timeout keeps the three waits on the hanging server short.
  c.httpOptions().receiveTimeout = 150ms;
  const Failure f = failureOf(c.login());
  EXPECT_EQ(f.code, "network");
  EXPECT_EQ(f.message, "Connection timed out. Check server URL and network.");
  EXPECT_EQ(silent.hits(kApi), 3);  // every try of the given address waited for its time-out
  EXPECT_EQ(c.effectiveBase(), silent.base());
}

// Provider links often start on https and send the player on to the panel's plain port.
TEST_F(XtreamClientTest, FollowsRedirectsFromHttpsToHttp) {
  LoopbackServer tls(LoopbackServer::Scheme::Https);
  tls.route(kApi, [this](const RecordedRequest& r) {
    // The redirect keeps the query, so the credentials reach the plain-HTTP server.
    return ScriptedResponse::redirect(302, server.base().toUtf8() + kApi + '?' + r.query);
  });
  server.route(kApi, ScriptedResponse::json(R"({"user_info":{"auth":1}})"));
  XtreamClient c(tls.base(), "user", "pw");
  EXPECT_TRUE(runTask(c.login()).contains("user_info"));
  EXPECT_EQ(server.requests().last().queryValue("password"), "pw");
  // effectiveBase stays the address that was given, not the redirect's target.
  EXPECT_EQ(c.effectiveBase(), tls.base());
}

// The relayed answer logs in, and the client does not stay on a candidate that failed.
TEST_F(XtreamClientTest, RelayedLoginKeepsTheAddressUnlessAnnounced) {
  const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(LoopbackServer::closedPort());
  // auth given as the string "1" is accepted.
  relay.answer = boost::json::parse(R"({"user_info":{"auth":"1"}})");
  XtreamClient c(dead, "user", "pw", relay.callback());
  const boost::json::object answer = runTask(c.login(), orvane::testkit::kLongWait);
  EXPECT_TRUE(answer.contains("user_info"));
  // The relayed answer announces no server, so the dead address is kept.
  EXPECT_EQ(c.effectiveBase(), dead);

  relay.answer = boost::json::parse(R"({"user_info":{"auth":"0"}})");
  // The relay's auth "0" means wrong credentials, and the address still does not move.
  EXPECT_EQ(failureOf(c.login()).message, "Invalid username or password");
  EXPECT_EQ(c.effectiveBase(), dead);
}

TEST_F(XtreamClientTest, GuideNeverFailsAndFallsBackToTheShortGuide) {
  XtreamClient dead(QStringLiteral("http://127.0.0.1:%1").arg(LoopbackServer::closedPort()), "u",
                    "p");
  // An unreachable panel gives an empty guide rather than an exception.
  EXPECT_TRUE(runTask(dead.getShortEpg("1")).isEmpty());

  server.route(kApi, [](const RecordedRequest& r) {
    // An empty answer to get_simple_data_table makes the client fall back to get_short_epg with
    // limit 80.
    if (r.queryValue("action") == "get_simple_data_table") return ScriptedResponse::json("");
    return ScriptedResponse::json(R"({"epg_listings":[{"title":"TmV3cw==","start":"1700000000",
        "end":"1700003600","description":"R8O8bmRlbQ=="}]})");
  });
  auto c = client();
  const QList<EpgProgram> programs = runTask(c->getSimpleDataTable("42"));
  ASSERT_EQ(programs.size(), 1);
  // The encoded title and description come back decoded as "News" and "Gündem".
  EXPECT_EQ(programs[0].title, "News");
  EXPECT_EQ(programs[0].description, QStringLiteral("Gündem"));
  EXPECT_EQ(programs[0].channelId, "42");
  // A start of 1,700,000,000 seconds becomes 1,700,000,000,000 milliseconds.
  EXPECT_EQ(programs[0].start.millisecondsSinceEpoch(), 1'700'000'000'000);
  const RecordedRequest last = server.requests().last();
  EXPECT_EQ(last.queryValue("action"), "get_short_epg");
  EXPECT_EQ(last.queryValue("stream_id"), "42");
  EXPECT_EQ(last.queryValue("limit"), "80");
}

// The panel reads a catch-up address in its own zone and writes guide times without a stamp in
// it too; with the computer in another zone, both follow the zone the panel announced.
TEST_F(XtreamClientTest, CatchUpAndGuideTextsFollowThePanelsAnnouncedZone) {
  const QByteArray loginWithZone =
      R"({"user_info":{"auth":1},"server_info":{"timezone":"Europe/Istanbul"}})";
  const QByteArray textGuide =
      R"({"epg_listings":[{"title":"News","start":"2024-05-01 20:29:00","end":"2024-05-01 21:29:00"}]})";
  const QByteArray stampedGuide =
      R"({"epg_listings":[{"title":"News","start":"2024-05-01 20:29:00","start_timestamp":"1714584540",)"
      R"("end":"2024-05-01 21:29:00","stop_timestamp":"1714588140"}]})";
  const qint64 programmeStart = 1'714'584'540'000;  // 17:29 UTC, 20:29 in Istanbul
  const auto answering = [&](QByteArray guide) {
    server.route(kApi, [loginWithZone, guide](const RecordedRequest& r) {
      return ScriptedResponse::json(r.queryValue("action").isEmpty() ? loginWithZone : guide);
    });
  };
  // TZ is forced to UTC so the computer's zone differs from the panel's. The scope guard restores
  // TZ and calls tzset even when an assertion ends the test early.
  const QByteArray oldTz = qgetenv("TZ");
  qputenv("TZ", "UTC");
  tzset();
  const auto restoreTz = qScopeGuard([oldTz] {
    if (oldTz.isEmpty()) {
      qunsetenv("TZ");
    } else {
      qputenv("TZ", oldTz);
    }
    tzset();
  });

  // A guide with stamps needs no zone: nobody is asked.
  answering(stampedGuide);
  auto fresh = client();
  ASSERT_EQ(runTask(fresh->getShortEpg("5")).size(), 1);
  // The guide with stamps needs one request only, with no login to learn the zone.
  EXPECT_EQ(server.requests().size(), 1);
  // Times as texts only: the panel is asked once for its zone, then they are read in it.
  answering(textGuide);
  server.clearRequests();
  auto unaware = client();
  QList<EpgProgram> programs = runTask(unaware->getShortEpg("5"));
  ASSERT_EQ(programs.size(), 1);
  EXPECT_EQ(programs[0].start.millisecondsSinceEpoch(), programmeStart);
  runTask(unaware->getShortEpg("5"));
  // The zone is learned once per client: the second guide asks no zone question.
  EXPECT_EQ(server.requests().size(), 3);  // one zone question, two guides
  // The catch-up address of that programme asks for 20:29, not the computer's 17:29.
  const DateTime start = DateTime::fromMillisecondsSinceEpoch(programmeStart);
  // The catch-up path writes the start as year, month and day, then hour-minute, in the panel's
  // zone.
  EXPECT_TRUE(unaware->catchUpUrl(60, start, "5").contains(QLatin1String("/20240501:20-29/5.ts")));

  // A login tells the zone as well.
  auto loggedIn = client();
  runTask(loggedIn->login());
  ASSERT_TRUE(loggedIn->panelZone());
  EXPECT_EQ(loggedIn->panelZone()->id(), QByteArray("Europe/Istanbul"));
  EXPECT_TRUE(loggedIn->catchUpUrl(60, start, "5").contains(QLatin1String("/20240501:20-29/")));
  // A panel that names no zone (or one nobody knows) leaves the computer's local time.
  server.route(kApi, ScriptedResponse::json(
                         R"({"user_info":{"auth":1},"server_info":{"timezone":"Mars/Olympus"}})"));
  auto zoneless = client();
  runTask(zoneless->login());
  // An unknown zone name leaves panelZone empty, so the catch-up path uses local time, which is
  // UTC here.
  EXPECT_FALSE(zoneless->panelZone());
  EXPECT_TRUE(zoneless->catchUpUrl(60, start, "5").contains(QLatin1String("/20240501:17-29/")));
}

TEST_F(XtreamClientTest, RequestsOutliveTheClient) {
  auto slow = ScriptedResponse::json("[]");
  // The 300 ms delay keeps the request open after the client is destroyed, and the task must then
  // fail with a network error instead of crashing.
  slow.delayMs = 300;
  server.route(kApi, slow);
  auto c = client();
  QCoro::Task<QList<MediaItem>> task = c->getLiveStreams();
  c.reset();
  const Failure f = failureOf(std::move(task));
  EXPECT_EQ(f.code, "network");
}

TEST(XtreamStreamUrlTest, BuildsPathsWithTheAccountInThem) {
  XtreamClient c("http://panel.example:8080/", "a.b*c d", "pa/ss");
  // encSeg escapes '.', '*' and space in a path segment. The base's trailing slash is dropped when
  // paths are joined.
  EXPECT_EQ(XtreamClient::encSeg("a.b*c d"), "a%2Eb%2Ac%20d");
  EXPECT_EQ(c.liveUrl("7", StreamFormat::ts),
            "http://panel.example:8080/live/a%2Eb%2Ac%20d/pa/ss/7.ts");
  EXPECT_EQ(c.liveUrl("7", StreamFormat::m3u8),
            "http://panel.example:8080/live/a%2Eb%2Ac%20d/pa/ss/7.m3u8");
  EXPECT_EQ(c.vodUrl("8", ".mkv"), "http://panel.example:8080/movie/a%2Eb%2Ac%20d/pa/ss/8.mkv");
  // ".mkv" loses its dot, an empty extension gives "mp4", and "m-p4" comes out as "mp4".
  EXPECT_EQ(c.vodUrl("8", ""), "http://panel.example:8080/movie/a%2Eb%2Ac%20d/pa/ss/8.mp4");
  EXPECT_EQ(c.seriesUrl("9", "m-p4"), "http://panel.example:8080/series/a%2Eb%2Ac%20d/pa/ss/9.mp4");
  // 90 is placed before the start time in the timeshift path, and the stream id takes a ".ts"
  // extension.
  EXPECT_EQ(c.catchUpUrl(90, DateTime::local(2024, 3, 5, 7, 4), "12"),
            "http://panel.example:8080/timeshift/a%2Eb%2Ac%20d/pa/ss/90/20240305:07-04/12.ts");
}

TEST(XtreamStreamUrlTest, PasswordsThatWouldBreakTheUrlAreEscaped) {
  XtreamClient c("http://panel.example", "u", "a?b#c%d e");
  // '?', '#', '%' and space in the password are percent-escaped in the path.
  EXPECT_EQ(c.liveUrl("1", StreamFormat::ts), "http://panel.example/live/u/a%3Fb%23c%25d%20e/1.ts");
}

TEST(XtreamStreamUrlTest, NoPasswordNoUrl) {
  // With an empty password, each of the four builders throws a PlaybackException instead of
  // returning a URL.
  XtreamClient c("http://panel.example", "u", "");
  for (const auto& build : std::initializer_list<std::function<QString()>>{
           [&] { return c.liveUrl("1", StreamFormat::ts); }, [&] { return c.vodUrl("1", "mp4"); },
           [&] { return c.seriesUrl("1", "mp4"); },
           [&] { return c.catchUpUrl(30, DateTime::now(), "1"); }}) {
    try {
      build();
      ADD_FAILURE() << "built a URL without a password";
    } catch (const PlaybackException& e) {
      EXPECT_EQ(e.message(), "No stream URL");
    }
  }
}

TEST(XtreamPanelExpiryTest, ReadsTheFormsPanelsUse) {
  const auto status = [](const char* userInfo) {
    const std::string json = std::string(R"({"user_info":)") + userInfo + "}";
    return parseXtreamPanelExpiry(boost::json::parse(json).as_object());
  };
  // The expected instant, reached from each accepted form: seconds as a string, milliseconds as a
  // number, a padded expire_date, and ISO text.
  const DateTime instant = DateTime::fromMillisecondsSinceEpoch(1'735'689'600'000, true);
  EXPECT_EQ(status(R"({"exp_date":"1735689600"})"), (XtreamPanelStatus{instant, false}));
  EXPECT_EQ(status(R"({"exp_date":1735689600000})"), (XtreamPanelStatus{instant, false}));
  EXPECT_EQ(status(R"({"expire_date":" 1735689600 "})"), (XtreamPanelStatus{instant, false}));
  EXPECT_EQ(status(R"({"exp_date":"2025-01-01T00:00:00Z"})"), (XtreamPanelStatus{instant, false}));
  // An eight-digit compact date is read as local midnight and then converted to UTC.
  EXPECT_EQ(status(R"({"exp_date":"20250101"})"),
            (XtreamPanelStatus{DateTime::local(2025, 1, 1).toUtc(), false}));
  // Each of these markers means the account never expires.
  for (const char* unlimited : {R"({"exp_date":"Unlimited"})", R"({"exp_date":"null"})",
                                R"({"exp_date":0})", R"({"exp_date":"-1"})"}) {
    EXPECT_EQ(status(unlimited), (XtreamPanelStatus{std::nullopt, true})) << unlimited;
  }
  // Unknown cases: an empty text; a null exp_date, which does not fall back to expire_date; a
  // word; and a user_info that is not an object.
  for (const char* unknown :
       {R"({"exp_date":""})", R"({"exp_date":null,"expire_date":"1735689600"})",
        R"({"exp_date":"soon"})", R"("x")"}) {
    EXPECT_EQ(status(unknown), XtreamPanelStatus{}) << unknown;
  }
  // An object without user_info gives the default status.
  EXPECT_EQ(parseXtreamPanelExpiry(boost::json::object{}), XtreamPanelStatus{});
}

}  // namespace
