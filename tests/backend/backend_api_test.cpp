/*
 * Exercises BackendApi against a LoopbackServer that answers scripted responses per route and
 * records every request it gets. The fixture points both addresses of BackendConfig at that
 * server. Each test runs the coroutine endpoints through runTask and then inspects the last
 * recorded request or the value returned. The tests cover session headers that are sent only while
 * a session is held, each endpoint's request body and answer reading, and the full playlist round
 * trip. They also cover mapping failures into BackendApiException with a message and optional
 * status, unreadable answers surfacing as ParseException, the 15 s limit on an empty action, and
 * building proxied playback URLs.
 */
#include "backend/backend_api.h"

#include "core/errors/parse_exception.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "loopback_server.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testkit;
using namespace std::chrono_literals;

namespace {

// Compares JSON as values, so key order and spacing in the server's bytes do not matter.
boost::json::value parsed(const QByteArray& body) {
  return boost::json::parse(boost::json::string_view(body.constData(), body.size()));
}

// Header names are matched without regard to case, as HTTP treats them.
bool hasHeader(const RecordedRequest& request, QByteArrayView name) {
  for (const auto& header : request.headers)
    if (QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

class BackendApiTest : public ::testing::Test {
 protected:
  // Returns the BackendApiException the task throws. If nothing is thrown, it records a non-fatal
  // failure and returns one built from an empty value so later checks still run. Other exception
  // types propagate out of the test.
  template <typename T>
  BackendApiException failureOf(QCoro::Task<T> task) {
    try {
      runTask(std::move(task));
    } catch (const BackendApiException& e) {
      return e;
    }
    ADD_FAILURE() << "the call did not fail";
    return BackendApiException({});
  }

  // Unreadable answers fail on their own, not as a mapped BackendApiException.
  template <typename T>
  void expectUnmapped(QCoro::Task<T> task) {
    try {
      runTask(std::move(task));
      ADD_FAILURE() << "the call did not fail";
    } catch (const ParseException&) {
    }
  }

  // The token holds a space and a plus, and the label holds a non-ASCII dot, so the test can see
  // both sent unaltered; the label goes as UTF-8.
  void holdSession() {
    api.setAccessToken(QStringLiteral("tok en+1"));
    api.setDeviceInfo(QStringLiteral("dev-1234"), QStringLiteral("Windows · Salon"),
                      QStringLiteral("fcm-9"));
  }

  LoopbackServer server;
  // Declared after server, so the server is constructed first and its base() is ready when the
  // config is built.
  BackendApi api{BackendConfig{server.base(), server.base()}};
};

// The first call runs before any session is set, so only the fixed headers may appear.
TEST_F(BackendApiTest, SessionHeadersOnlyWhileHeld) {
  server.route("/playlist-alerts", ScriptedResponse::json(R"({"alerts":[]})"));
  server.route("/license/app-config", ScriptedResponse::json(R"({"supportUrl":"x"})"));

  runTask(api.fetchPlaylistAlerts(QStringLiteral("fp")));
  RecordedRequest seen = server.requests().last();
  EXPECT_EQ(seen.header("user-agent"), "Orvane/1.0");
  EXPECT_EQ(seen.header("content-type"), "application/json");
  EXPECT_EQ(seen.header("bypass-tunnel-reminder"), "true");
  for (const char* name : {"authorization", "x-device-id", "x-device-label", "x-fcm-token"})
    EXPECT_FALSE(hasHeader(seen, name)) << name;

  holdSession();
  runTask(api.fetchPlaylistAlerts(QStringLiteral("fp")));
  seen = server.requests().last();
  EXPECT_EQ(seen.header("authorization"), "Bearer tok en+1");
  EXPECT_EQ(seen.header("x-device-id"), "dev-1234");
  EXPECT_EQ(seen.header("x-device-label"), QStringLiteral("Windows · Salon").toUtf8());
  EXPECT_EQ(seen.header("x-fcm-token"), "fcm-9");

  // The app configuration never carries the session, and an empty token counts as none.
  runTask(api.appConfig());
  EXPECT_FALSE(hasHeader(server.requests().last(), "authorization"));
  EXPECT_FALSE(hasHeader(server.requests().last(), "x-device-id"));
  // An empty token drops Authorization, while the device id still goes out. The two-argument
  // setDeviceInfo leaves the earlier fcm token in place.
  api.setAccessToken(QString());
  api.setDeviceInfo(QStringLiteral("dev-2"), QStringLiteral("pc"));
  runTask(api.fetchPlaylistAlerts(QStringLiteral("fp")));
  seen = server.requests().last();
  EXPECT_FALSE(hasHeader(seen, "authorization"));
  EXPECT_EQ(seen.header("x-device-id"), "dev-2");
  EXPECT_EQ(seen.header("x-fcm-token"), "fcm-9");  // kept when no new one is given
}

TEST_F(BackendApiTest, EndpointsSendTheirRequestsAndReadTheirAnswers) {
  // The route answers by method: GET gets the alert summary and POST gets a bare acknowledgement.
  server.route("/playlist-alerts", [](const RecordedRequest& r) {
    return ScriptedResponse::json(r.method == "GET" ? R"({"count":2,"kind":"down"})"
                                                    : R"({"ok":true})");
  });
  server.route("/proxy/resolve-host",
               ScriptedResponse::json(R"({"base":" http://panel.example:8080 ","username":null})"));
  server.route("/xtream/action", ScriptedResponse::json(R"({"data":[{"a":1}],"other":1})"));
  server.route("/proxy/m3u", ScriptedResponse::json(R"({"text":"\n#EXTM3U\n"})"));

  // The fingerprint holds +, &, =, a space and é, so reading it back from the query shows it was
  // percent-encoded rather than split.
  const auto alerts = runTask(api.fetchPlaylistAlerts(QStringLiteral("a+b&c=d é")));
  EXPECT_EQ(alerts.at("count").as_int64(), 2);
  RecordedRequest seen = server.requests().last();
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.queryValue(QStringLiteral("fp")), QStringLiteral("a+b&c=d é"));

  runTask(api.postPlaylistAlert(QStringLiteral("fp1"), QStringLiteral("works_elsewhere")));
  EXPECT_EQ(server.requests().last().method, "POST");
  EXPECT_EQ(server.requests().last().body, R"({"fp":"fp1","kind":"works_elsewhere"})");

  // The base comes back trimmed of spaces, and a null username becomes an empty value.
  const ResolvedHost host = runTask(api.resolveHost(QStringLiteral("tiny.example/x")));
  EXPECT_EQ(host, (ResolvedHost{QStringLiteral("http://panel.example:8080"), {}, {}}));
  EXPECT_EQ(server.requests().last().body, R"({"host":"tiny.example/x"})");

  // The body shows the field mapping: action, extra, server, password, then username. Only the
  // answer's data member is returned; "other" is dropped.
  XtreamActionArgs args{QStringLiteral("get_series_info"), boost::json::object{{"series_id", "7"}},
                        QStringLiteral("http://panel"), QStringLiteral("p&w"), QStringLiteral("u")};
  EXPECT_EQ(runTask(api.xtreamAction(args)), parsed(R"([{"a":1}])"));
  EXPECT_EQ(server.requests().last().body,
            R"({"server":"http://panel","username":"u","password":"p&w",)"
            R"("action":"get_series_info","extra":{"series_id":"7"}})");
  // With an empty action and empty extra, "action" is still sent as "" while "extra" is left out.
  args.action.clear();
  args.extra = boost::json::object{};
  runTask(api.xtreamAction(args));
  EXPECT_EQ(server.requests().last().body,
            R"({"server":"http://panel","username":"u","password":"p&w","action":""})");

  EXPECT_EQ(runTask(api.fetchPlaylistViaProxy(QStringLiteral("http://x/get.php"))),
            QStringLiteral("\n#EXTM3U\n"));
  EXPECT_EQ(server.requests().last().body, R"({"url":"http://x/get.php"})");
}

TEST_F(BackendApiTest, PlaylistsTravelWholeInTheirJsonForm) {
  // Of five entries only two survive: the number 7 is not an object, and an empty id or a missing
  // id drops its entry. A numeric id 42 is read as the string "42".
  server.route("/auth/playlists", [](const RecordedRequest& r) {
    if (r.method == "PUT") return ScriptedResponse::text(204, "");
    return ScriptedResponse::json(R"({"playlists":[
        {"id":"a","name":"Home","type":"xtream","host":"http://h","username":"u","password":"p"},
        7, {"id":"","name":"no id"}, {"name":"missing id"},
        {"id":42,"type":"m3uUrl","m3uUrl":"http://x/list.m3u"}]})");
  });
  const QList<PlaylistProfile> cloud = runTask(api.fetchPlaylists());
  ASSERT_EQ(cloud.size(), 2);
  EXPECT_EQ(cloud[0].id, QStringLiteral("a"));
  EXPECT_EQ(cloud[0].password, QStringLiteral("p"));
  EXPECT_EQ(cloud[1].id, QStringLiteral("42"));
  EXPECT_EQ(cloud[1].type, PlaylistType::m3uUrl);

  // The PUT sends each profile's toJson, password included. The 204 answer with an empty body
  // counts as success.
  runTask(api.savePlaylists(cloud));
  const RecordedRequest put = server.requests().last();
  EXPECT_EQ(put.method, "PUT");
  boost::json::array sent;
  for (const PlaylistProfile& p : cloud) sent.push_back(p.toJson());
  EXPECT_EQ(parsed(put.body), (boost::json::object{{"playlists", sent}}));
  EXPECT_TRUE(put.body.contains(R"("password":"p")"));

  // A missing or null list reads as no playlists, but an object where the list should be is a
  // parse failure.
  for (const char* body : {R"({})", R"({"playlists":null})"}) {
    server.route("/auth/playlists", ScriptedResponse::json(body));
    EXPECT_TRUE(runTask(api.fetchPlaylists()).isEmpty()) << body;
  }
  server.route("/auth/playlists", ScriptedResponse::json(R"({"playlists":{"id":"a"}})"));
  expectUnmapped(api.fetchPlaylists());
}

TEST_F(BackendApiTest, ErrorMapping) {
  struct Case {
    const char* name;
    ScriptedResponse response;
    QString message;
    std::optional<int> status;
  };
  // 400 "Invalid body" and 422 "Invalid input" both become kInvalidInputMessage. Any other string
  // error passes through, and a non-string error is rendered as text. A null error, a non-JSON
  // body or a 302 give the generic status message, so the redirect is not followed.
  const QString turkish = QString::fromUtf8(BackendApi::kInvalidInputMessage);
  const Case cases[] = {
      {"invalid body", ScriptedResponse::json(R"({"error":"Invalid body"})", 400), turkish, 400},
      {"invalid input", ScriptedResponse::json(R"({"error":"Invalid input"})", 422), turkish, 422},
      {"own text", ScriptedResponse::json(R"({"error":"Panel offline"})", 502),
       QStringLiteral("Panel offline"), 502},
      {"non-text error", ScriptedResponse::json(R"({"error":{"code":7}})", 500),
       QStringLiteral("{code: 7}"), 500},
      {"null error", ScriptedResponse::json(R"({"error":null})", 403),
       QStringLiteral("The server answered with status 403"), 403},
      {"no JSON", ScriptedResponse::text(404, "<html>nope</html>"),
       QStringLiteral("The server answered with status 404"), 404},
      {"redirect", ScriptedResponse::redirect(302, "http://elsewhere.example/x"),
       QStringLiteral("The server answered with status 302"), 302},
  };
  for (const Case& c : cases) {
    server.route("/license/app-config", c.response);
    const BackendApiException e = failureOf(api.appConfig());
    EXPECT_EQ(e.message(), c.message) << c.name;
    EXPECT_EQ(e.statusCode(), c.status) << c.name;
  }

  // A closed port refuses the connection, giving no status and a message beginning "Could not
  // connect".
  BackendApi unreachable{
      BackendConfig{QStringLiteral("http://127.0.0.1:%1").arg(LoopbackServer::closedPort()), {}}};
  const BackendApiException refused = failureOf(unreachable.appConfig());
  EXPECT_FALSE(refused.statusCode().has_value());
  EXPECT_TRUE(refused.message().startsWith(QLatin1String("Could not connect")));
}

// A 200 answer of the wrong shape throws ParseException. In contrast, blank or null playlist text
// maps to a BackendApiException "Empty playlist" without status.
TEST_F(BackendApiTest, UnreadableAnswersAreNotMapped) {
  server.route("/license/app-config", ScriptedResponse::json("[1,2]"));
  expectUnmapped(api.appConfig());
  server.route("/license/app-config", ScriptedResponse::text(200, "<html></html>"));
  expectUnmapped(api.appConfig());
  server.route("/proxy/resolve-host", ScriptedResponse::json(R"({"base":5})"));
  expectUnmapped(api.resolveHost(QStringLiteral("h")));

  server.route("/proxy/m3u", ScriptedResponse::json(R"({"text":" \n\t "})"));
  BackendApiException empty = failureOf(api.fetchPlaylistViaProxy(QStringLiteral("http://x")));
  EXPECT_EQ(empty.message(), QStringLiteral("Empty playlist"));
  EXPECT_FALSE(empty.statusCode().has_value());
  server.route("/proxy/m3u", ScriptedResponse::json(R"({"text":null})"));
  empty = failureOf(api.fetchPlaylistViaProxy(QStringLiteral("http://x")));
  EXPECT_EQ(empty.message(), QStringLiteral("Empty playlist"));
}

// The catalogue action's task is made first and awaited only after the empty-action login
// finishes. That way the login's time-out can be timed while the other request is still pending.
QCoro::Task<void> raceLoginAndAction(BackendApi& api, std::optional<BackendApiException>& login,
                                     bool& actionDone, qint64& loginMs) {
  QElapsedTimer clock;
  clock.start();
  auto action = api.xtreamAction({QStringLiteral("get_live_streams"),
                                  {},
                                  QStringLiteral("h"),
                                  QStringLiteral("p"),
                                  QStringLiteral("u")});
  try {
    co_await api.xtreamAction(
        {{}, {}, QStringLiteral("h"), QStringLiteral("p"), QStringLiteral("u")});
  } catch (const BackendApiException& e) {
    login = e;
  }
  loginMs = clock.elapsed();
  co_await std::move(action);
  actionDone = true;
}

// A login gives up after 15 s without an answer while a catalogue action waits longer; the
// time-out surfaces with the client's description and no status.
TEST_F(BackendApiTest, EmptyActionTimesOutAfterFifteenSeconds) {
  // The 16.5 s delay is past the login's limit; the login is expected to fail between 14.5 and
  // 16.4 s. The action still completes, and kLongWait lets runTask wait that long.
  ScriptedResponse slow = ScriptedResponse::json(R"({"data":{"ok":1}})");
  slow.delayMs = 16'500;
  server.route("/xtream/action", slow);

  std::optional<BackendApiException> login;
  bool actionDone = false;
  qint64 loginMs = 0;
  runTask(raceLoginAndAction(api, login, actionDone, loginMs), orvane::testkit::kLongWait);
  ASSERT_TRUE(login.has_value());
  EXPECT_GE(loginMs, 14'500);
  EXPECT_LT(loginMs, 16'400);
  EXPECT_TRUE(login->message().contains(QLatin1String("timed out")));
  EXPECT_FALSE(login->statusCode().has_value());
  EXPECT_TRUE(actionDone);
}

// The spaces and the non-ASCII ÿ check trimming and UTF-8 before encoding. A proxied URL needs a
// token and a device id of at least four characters: "abc" is refused and "abcd" is accepted.
TEST_F(BackendApiTest, ProxiedPlaybackUrl) {
  const QString stream = QStringLiteral(" http://panel.example/live/u/p/1.ts?x=ÿ ");
  EXPECT_EQ(api.proxiedPlaybackUrl(stream), std::nullopt);  // no session

  api.setAccessToken(QStringLiteral("t/k+n"));
  api.setDeviceInfo(QStringLiteral("abc"), {});
  EXPECT_EQ(api.proxiedPlaybackUrl(stream), std::nullopt);  // device id too short

  api.setDeviceInfo(QStringLiteral("abcd"), {});
  const std::optional<QString> proxied = api.proxiedPlaybackUrl(stream);
  ASSERT_TRUE(proxied.has_value());
  // The stream goes as URL-safe base64 without padding after "b64.". The token is percent-encoded,
  // so "t/k+n" becomes t%2Fk%2Bn.
  const QByteArray b64 =
      QStringLiteral("http://panel.example/live/u/p/1.ts?x=ÿ")
          .toUtf8()
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  EXPECT_FALSE(b64.contains('='));
  EXPECT_EQ(*proxied, server.base() + QStringLiteral("/proxy/stream?u=b64.") +
                          QString::fromLatin1(b64) +
                          QStringLiteral("&access_token=t%2Fk%2Bn&device_id=abcd"));
  EXPECT_TRUE(BackendApi::isProxiedStreamUrl(*proxied));
  EXPECT_FALSE(BackendApi::isProxiedStreamUrl(stream));

  // Input that already has /proxy/stream, in any case, gives no new URL, and so does blank input.
  // isProxiedStreamUrl ignores case too.
  for (const char* already : {"https://x/PROXY/stream?u=1", "http://x/Proxy/Stream", "  "})
    EXPECT_EQ(api.proxiedPlaybackUrl(QString::fromUtf8(already)), std::nullopt) << already;
  EXPECT_TRUE(BackendApi::isProxiedStreamUrl(u"https://x/PROXY/stream?u=1"));
}

}  // namespace
