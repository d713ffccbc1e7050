#include "core/utils/http_client.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "core/utils/guarded_task.h"
#include "loopback_server.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testkit;
using namespace std::chrono_literals;

namespace {

class HttpClientTest : public ::testing::Test {
 protected:
  HttpResponse get(const QString& path, HttpRequest request = {}) {
    request.url = server.url(path);
    return runTask(client.send(std::move(request)));
  }
  HttpException failure(const QString& path, HttpRequest request = {}) {
    try {
      get(path, std::move(request));
    } catch (const HttpException& e) {
      return e;
    }
    ADD_FAILURE() << "request to " << path.toStdString() << " did not fail";
    return HttpException(HttpFailureKind::Unknown, {});
  }

  LoopbackServer server;
  HttpClient client;
};

TEST_F(HttpClientTest, ReturnsStatusHeadersBodyAndFinalUrl) {
  server.route("/hello", ScriptedResponse::text(200, "héllo").header("X-Multi", "a").header("X-Multi", "b"));
  const HttpResponse r = get("/hello");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.text(), QStringLiteral("héllo"));
  EXPECT_EQ(r.headerValues("x-multi"), (QList<QByteArray>{"a", "b"}));
  EXPECT_EQ(r.header("content-type"), "text/plain; charset=utf-8");
  EXPECT_EQ(r.url, server.url("/hello"));
}

TEST_F(HttpClientTest, SendsDefaultAndRequestHeadersAndBody) {
  client.options().headers = {{"User-Agent", "VLC/3.0.20 LibVLC/3.0.20"}, {"Accept", "*/*"}};
  server.route("/echo", ScriptedResponse::text(200, "ok"));
  HttpRequest request;
  request.method = "PUT";
  request.body = R"({"a":1})";
  request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
  get("/echo", request);
  const RecordedRequest seen = server.requests().last();
  EXPECT_EQ(seen.method, "PUT");
  EXPECT_EQ(seen.header("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");
  EXPECT_EQ(seen.header("accept"), "application/json");
  EXPECT_EQ(seen.body, R"({"a":1})");
}

TEST_F(HttpClientTest, QueryIsSentAsEncoded) {
  server.route("/q", ScriptedResponse::text(200, "ok"));
  get("/q?username=a%2Bb&password=p%26%3D%20x");
  EXPECT_EQ(server.requests().last().query, "username=a%2Bb&password=p%26%3D%20x");
  EXPECT_EQ(server.requests().last().queryValue("password"), "p&= x");
}

TEST_F(HttpClientTest, StatusValidation) {
  server.route("/missing", ScriptedResponse::text(404, "nope"));
  const HttpException e = failure("/missing");
  EXPECT_EQ(e.kind(), HttpFailureKind::BadResponse);
  ASSERT_TRUE(e.response().has_value());
  EXPECT_EQ(e.status(), 404);
  EXPECT_EQ(e.response()->body, "nope");

  HttpRequest below500;
  below500.validateStatus = [](int s) { return s < 500; };
  EXPECT_EQ(get("/missing", below500).status, 404);
}

TEST_F(HttpClientTest, RedirectsFollowedUpToTheLimit) {
  server.redirectChain("/r0", {"/r1", "/r2", "/done"}, ScriptedResponse::text(200, "end"));
  const HttpResponse r = get("/r0");
  EXPECT_EQ(r.body, "end");
  EXPECT_EQ(r.url, server.url("/done"));

  HttpRequest tight;
  tight.maxRedirects = 2;
  EXPECT_EQ(failure("/r0", tight).kind(), HttpFailureKind::TooManyRedirects);

  // A loop is a redirect that never ends, however the client follows it: never a status.
  server.route("/loop", ScriptedResponse::redirect(302, "/loop"));
  HttpClient panel;
  panel.options().followDowngradeRedirects = true;
  for (HttpClient* c : {&client, &panel}) {
    try {
      runTask(c->get(server.url("/loop")));
      ADD_FAILURE() << "a redirect loop answered";
    } catch (const HttpException& e) {
      EXPECT_EQ(e.kind(), HttpFailureKind::TooManyRedirects) << e.message().toStdString();
      EXPECT_EQ(e.errorKind(), ErrorKind::tooManyRedirects);
    }
  }
}

// What each redirect asks for next: 307 and 308 repeat the request with its body; 301, 302 and
// 303 ask with GET and drop the body and the headers that told it (a HEAD stays a HEAD). Relative
// and scheme-relative targets are read against the address that sent them.
TEST_F(HttpClientTest, RedirectsRepeatOrTurnIntoGetAsTheirStatusSays) {
  server.route("/to/end", ScriptedResponse::text(200, "end"));
  struct Case {
    int status;
    QByteArray method;
    QByteArray location;
    QByteArray seenMethod;
    QByteArray seenBody;
  };
  const QByteArray schemeRelative = "//" + server.url("/to/end").authority().toUtf8() + "/to/end";
  const Case cases[] = {
      {301, "POST", "/to/end", "GET", ""},       {302, "PUT", "end", "GET", ""},
      {303, "POST", "../to/end?x=1", "GET", ""}, {307, "POST", schemeRelative, "POST", "payload"},
      {308, "PUT", "/to/end", "PUT", "payload"}, {302, "HEAD", "/to/end", "HEAD", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    SCOPED_TRACE(c.method.constData());
    server.route("/to/start", ScriptedResponse::redirect(c.status, c.location));
    server.clearRequests();
    HttpRequest request;
    request.method = c.method;
    if (c.method != "HEAD") request.body = "payload";
    request.headers = {{"Content-Type", "text/plain"}, {"X-Kept", "yes"}};
    const HttpResponse r = get("/to/start", request);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.url.path(), QStringLiteral("/to/end"));
    ASSERT_EQ(server.requests().size(), 2);
    const RecordedRequest seen = server.requests().last();
    EXPECT_EQ(seen.path, "/to/end");
    EXPECT_EQ(seen.method, c.seenMethod);
    EXPECT_EQ(seen.body, c.seenBody);
    EXPECT_EQ(seen.header("x-kept"), "yes");
    EXPECT_EQ(seen.header("content-type").isEmpty(), c.seenBody.isEmpty());
  }
}

// A hop goes nowhere but to a web address, and a single hop elsewhere is told for what it is, not
// as too many hops; its own body is never read (however large it says it is), and the overall
// bound and the cancel cover the hops together.
TEST_F(HttpClientTest, HopsAreCheckedAndShareTheBoundAndTheCancel) {
  const struct {
    QByteArray target;
    ErrorKind told;
  } odd[] = {
      {"ftp://127.0.0.1/x", ErrorKind::redirectNotWeb},
      {"file:///etc/passwd", ErrorKind::redirectNotWeb},
      {"FTP://127.0.0.1:21/list.m3u", ErrorKind::redirectNotWeb},
      {"http:///no-host", ErrorKind::redirectNotWeb},
      {"http://[fe80::1%25lo]:" + QByteArray::number(server.port()) + "/done",
       ErrorKind::zonedAddress},
      {"http://u@[fe80::1%25lo@]:" + QByteArray::number(server.port()) + "/done",
       ErrorKind::zonedAddress},
  };
  for (const auto& c : odd) {
    SCOPED_TRACE(c.target.constData());
    server.route("/odd", ScriptedResponse::redirect(302, c.target));
    const HttpException e = failure("/odd");
    EXPECT_EQ(e.kind(), HttpFailureKind::BadRedirect);
    EXPECT_EQ(e.errorKind(), c.told);
    ASSERT_TRUE(e.response().has_value());
    EXPECT_EQ(e.status(), 302);
  }
  EXPECT_EQ(server.hits("/done"), 0);

  server.route("/done", ScriptedResponse::text(200, "done"));
  server.route("/big-hop",
               ScriptedResponse::text(302, QByteArray(64 * 1024, 'x')).header("Location", "/done"));
  HttpRequest capped;
  capped.maxAnswerBytes = 1024;
  EXPECT_EQ(get("/big-hop", capped).body, "done");

  // Each hop takes a while; together they pass the bound.
  ScriptedResponse slowHop = ScriptedResponse::redirect(302, "/slow");
  slowHop.delayMs = 150;
  server.route("/slow", slowHop);
  HttpRequest bounded;
  bounded.totalTimeout = 1000ms;
  bounded.maxRedirects = 100;
  const int before = server.hits("/slow");
  const HttpException late = failure("/slow", bounded);
  EXPECT_EQ(late.kind(), HttpFailureKind::TotalTimeout);
  EXPECT_LT(server.hits("/slow") - before, 10);

  auto token = std::make_shared<HttpCancelToken>();
  HttpRequest cancelled;
  cancelled.cancelToken = token;
  cancelled.maxRedirects = 100;
  QTimer::singleShot(400, token.get(), [token] { token->cancel(QStringLiteral("user")); });
  const HttpException stopped = failure("/slow", cancelled);
  EXPECT_EQ(stopped.kind(), HttpFailureKind::Cancelled);
  EXPECT_EQ(stopped.reason(), QStringLiteral("user"));
}

// Providers send https links on to plain http ports; only clients that allow it follow such a hop,
// and they still count it against the limit.
TEST_F(HttpClientTest, HopsFromHttpsToHttpOnlyWhereTheClientAllowsThem) {
  LoopbackServer tls(LoopbackServer::Scheme::Https);
  server.route("/plain", ScriptedResponse::text(200, "plain"));
  tls.route("/secure", ScriptedResponse::text(200, "secure"));
  tls.route("/start", ScriptedResponse::redirect(302, (server.base() + "/plain").toUtf8()));
  const auto fetch = [&](HttpClient& c, const char* path) {
    return runTask(c.get(tls.url(path))).body;
  };
  EXPECT_EQ(fetch(client, "/secure"), "secure");  // the loopback certificate is verified
  try {
    fetch(client, "/start");
    ADD_FAILURE() << "a hop to http was followed by default";
  } catch (const HttpException& e) {
    EXPECT_EQ(e.kind(), HttpFailureKind::TooManyRedirects);
  }
  EXPECT_EQ(server.hits("/plain"), 0);

  HttpClient panel;
  panel.options().followDowngradeRedirects = true;
  EXPECT_EQ(fetch(panel, "/start"), "plain");
  panel.options().maxRedirects = 0;
  try {
    fetch(panel, "/start");
    ADD_FAILURE() << "the hop went beyond the limit";
  } catch (const HttpException& e) {
    EXPECT_EQ(e.kind(), HttpFailureKind::TooManyRedirects);
  }
}

// An IPv6 host with a zone is asked nothing, in either spelling: the request fails at once as an
// address of a form the app does not use.
TEST_F(HttpClientTest, AZonedHostIsNeverAsked) {
  server.route("/list.m3u", ScriptedResponse::text(200, "#EXTM3U\n"));
  const struct {
    const char* authority;
    ErrorKind told;
  } cases[] = {
      {"[fe80::1%25lo]", ErrorKind::zonedAddress},
      {"[fe80::1%lo]", ErrorKind::zonedAddress},
      // A "@" in the zone: the host is what the URL reads after the first "@".
      {"u@[fe80::1%25lo@]", ErrorKind::zonedAddress},
      {"[fe80::1%25l\x01o]", ErrorKind::zonedAddress},
      // Bare, the URL takes no host at all.
      {"fe80::1%25lo", ErrorKind::invalidAddress},
      {"fe80::1%lo", ErrorKind::invalidAddress},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.authority);
    const QUrl url(QStringLiteral("http://%1:%2/list.m3u")
                       .arg(QString::fromUtf8(c.authority))
                       .arg(server.port()),
                   QUrl::TolerantMode);
    try {
      runTask(client.get(url));
      ADD_FAILURE() << "the request went out";
    } catch (const HttpException& e) {
      EXPECT_EQ(e.errorKind(), c.told);
    }
  }
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpClientTest, RedirectsNotFollowedGiveTheRedirectItself) {
  server.route("/short", ScriptedResponse::redirect(301, "http://127.0.0.1:1/target?x=1"));
  HttpRequest manual;
  manual.followRedirects = false;
  manual.validateStatus = [](int s) { return s < 500; };
  const HttpResponse r = get("/short", manual);
  EXPECT_EQ(r.status, 301);
  EXPECT_EQ(r.header("location"), "http://127.0.0.1:1/target?x=1");
  EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(HttpClientTest, TimeoutsByPhase) {
  server.route("/slow-head", ScriptedResponse::hang(3000));
  HttpRequest request;
  request.receiveTimeout = 300ms;
  const HttpException e = failure("/slow-head", request);
  EXPECT_EQ(e.kind(), HttpFailureKind::ReceiveTimeout);
  EXPECT_TRUE(e.isTimeout());
  EXPECT_EQ(e.errorKind(), ErrorKind::timeout);

  // A pause in the middle of the body counts against the receive time-out too.
  ScriptedResponse stall = ScriptedResponse::text(200, "body");
  stall.bodyDelayMs = 3000;
  server.route("/slow-body", stall);
  EXPECT_EQ(failure("/slow-body", request).kind(), HttpFailureKind::ReceiveTimeout);

  // The connect time-out does not cover waiting for the answer.
  ScriptedResponse late = ScriptedResponse::text(200, "late");
  late.delayMs = 400;
  server.route("/late", late);
  HttpRequest connectOnly;
  connectOnly.connectTimeout = 200ms;
  EXPECT_EQ(get("/late", connectOnly).body, "late");
}

TEST_F(HttpClientTest, TruncatedAndDroppedAnswersAreConnectionErrors) {
  ScriptedResponse cut = ScriptedResponse::text(200, QByteArray(10000, 'x'));
  cut.cutAfter = 1000;
  server.route("/cut", cut);
  const HttpException e = failure("/cut");
  EXPECT_EQ(e.kind(), HttpFailureKind::ConnectionError);
  EXPECT_EQ(e.errorKind(), ErrorKind::cutShort);
  ASSERT_TRUE(e.response().has_value());
  EXPECT_EQ(e.status(), 200);

  // Closed before a status: nothing was cut, the server just did not answer.
  server.route("/drop", ScriptedResponse::dropped());
  const HttpException dropped = failure("/drop");
  EXPECT_EQ(dropped.kind(), HttpFailureKind::ConnectionError);
  EXPECT_EQ(dropped.errorKind(), ErrorKind::network);

  // Without a length, the body ends with the connection and is complete.
  ScriptedResponse closeDelimited = ScriptedResponse::text(200, "all of it");
  closeDelimited.noContentLength = true;
  server.route("/close", closeDelimited);
  EXPECT_EQ(get("/close").body, "all of it");
}

TEST_F(HttpClientTest, RefusedConnectionIsConnectionError) {
  HttpRequest request;
  request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x?password=secret").arg(LoopbackServer::closedPort()));
  try {
    runTask(client.send(request));
    FAIL() << "expected a failure";
  } catch (const HttpException& e) {
    EXPECT_EQ(e.kind(), HttpFailureKind::ConnectionError);
    EXPECT_EQ(e.errorKind(), ErrorKind::connectionRefused);
    EXPECT_FALSE(e.message().contains(QStringLiteral("secret")));
  }
}

TEST_F(HttpClientTest, CancelBeforeAndDuring) {
  server.route("/hang", ScriptedResponse::hang(5000));
  auto token = std::make_shared<HttpCancelToken>();
  HttpRequest request;
  request.cancelToken = token;
  QTimer::singleShot(100, token.get(), [token] {
    token->cancel(QStringLiteral("user"));
    token->cancel(QStringLiteral("later"));  // only the first cancel counts
  });
  const HttpException during = failure("/hang", request);
  EXPECT_EQ(during.kind(), HttpFailureKind::Cancelled);
  EXPECT_EQ(during.reason(), QStringLiteral("user"));
  const HttpException before = failure("/hang", request);  // already cancelled
  EXPECT_EQ(before.kind(), HttpFailureKind::Cancelled);
  EXPECT_EQ(before.reason(), QStringLiteral("user"));
}

// A client destroyed with its owner takes its replies along: a request still waiting ends with
// OwnerGone instead of waiting for ever, and its frame (with all it holds) is freed.
TEST_F(HttpClientTest, ARequestWhoseClientIsDestroyedEndsWithOwnerGone) {
  server.route("/hang", ScriptedResponse::hang(5000));
  auto doomed = std::make_unique<HttpClient>();
  HttpRequest request;
  request.url = server.url(QStringLiteral("/hang"));
  QCoro::Task<HttpResponse> waiting = doomed->send(request);
  QTimer::singleShot(100, [&doomed] { doomed.reset(); });
  EXPECT_THROW(runTask(std::move(waiting), orvane::testkit::kLongWait), OwnerGone);
}

TEST_F(HttpClientTest, ByteLimitStopsReadingAndReportsProgress) {
  server.route("/big", ScriptedResponse::text(200, QByteArray(1 << 20, 'a')));
  HttpRequest request;
  request.maxBodyBytes = 4096;
  const HttpResponse limited = get("/big", request);
  EXPECT_EQ(limited.body.size(), 4096);
  EXPECT_TRUE(limited.bodyLimitReached);

  qint64 lastReceived = 0;
  HttpRequest watched;
  watched.onReceiveProgress = [&](qint64 received, qint64) { lastReceived = received; };
  const HttpResponse whole = get("/big", watched);
  EXPECT_EQ(whole.body.size(), 1 << 20);
  EXPECT_EQ(whole.bodyLength, 1 << 20);
  EXPECT_EQ(lastReceived, 1 << 20);

  // A discarded body is read to its end and counted, but not kept.
  lastReceived = 0;
  watched.discardBody = true;
  const HttpResponse discarded = get("/big", watched);
  EXPECT_EQ(discarded.status, 200);
  EXPECT_TRUE(discarded.body.isEmpty());
  EXPECT_EQ(discarded.bodyLength, 1 << 20);
  EXPECT_EQ(lastReceived, 1 << 20);
}

// Large bodies are read into room taken ahead (all the announced length at once, or in growing
// steps without one); every byte must land where it belongs, whichever way the room grew.
TEST_F(HttpClientTest, LargeAnswersArriveWholeWithOrWithoutAnAnnouncedLength) {
  constexpr qsizetype kMiB = 1 << 20;
  QByteArray pattern(67 * kMiB, Qt::Uninitialized);
  for (qsizetype i = 0; i < pattern.size(); ++i) pattern[i] = char((i * 7 + i / 4093) & 0xff);
  struct Case {
    const char* name;
    qsizetype size;
    bool announced;
    qint64 cap;
  };
  const Case cases[] = {
      {"past the first large room, no length", 67 * kMiB, false, qint64(256) * kMiB},
      {"past the first large room, announced", 67 * kMiB, true, qint64(256) * kMiB},
      {"announced but no cap to trust it", 6 * kMiB, true, -1},
      {"a few megabytes, no length", 3 * kMiB + 17, false, -1},
      {"announced and exactly at the cap", 5 * kMiB, true, 5 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedResponse answer = ScriptedResponse::text(200, pattern.first(c.size));
    answer.noContentLength = !c.announced;
    server.route("/large", answer);
    HttpRequest request;
    request.maxAnswerBytes = c.cap;
    const HttpResponse response = get("/large", request);
    ASSERT_EQ(response.body.size(), c.size);
    EXPECT_EQ(response.bodyLength, c.size);
    EXPECT_TRUE(response.body == pattern.first(c.size));
  }
}

TEST_F(HttpClientTest, AnswersPastTheSizeCapOrTheOverallBoundFailWithNothingKept) {
  HttpRequest capped;
  capped.maxAnswerBytes = 16 * 1024;
  const auto nothingKept = [](const HttpException& e) {
    return !e.response() || e.response()->body.isEmpty();
  };
  // A length announced over the cap fails before the body is read.
  server.route("/announced", ScriptedResponse::text(200, QByteArray(64 * 1024, 'a')));
  const HttpException announced = failure("/announced", capped);
  EXPECT_EQ(announced.kind(), HttpFailureKind::TooLarge);
  EXPECT_EQ(announced.errorKind(), ErrorKind::tooLarge);
  EXPECT_TRUE(nothingKept(announced));
  // Without a length the answer is stopped as it passes the cap, however long it would run.
  server.route("/endless", ScriptedResponse::endless("[", QByteArray(8192, ' ')));
  const HttpException endless = failure("/endless", capped);
  EXPECT_EQ(endless.kind(), HttpFailureKind::TooLarge);
  EXPECT_TRUE(nothingKept(endless));
  // Under the cap, an answer that keeps coming still ends at the overall bound.
  HttpRequest bounded;
  bounded.totalTimeout = 300ms;
  bounded.receiveTimeout = 5s;
  server.route("/trickle", ScriptedResponse::trickle(QByteArray(200, 'x'), 20));
  QElapsedTimer clock;
  clock.start();
  const HttpException slow = failure("/trickle", bounded);
  EXPECT_EQ(slow.kind(), HttpFailureKind::TotalTimeout);
  EXPECT_EQ(slow.errorKind(), ErrorKind::downloadTooLong);
  EXPECT_FALSE(slow.isTimeout());  // not one of the pauses a retry may help
  EXPECT_TRUE(nothingKept(slow));
  EXPECT_LT(clock.elapsed(), 3000);
  // Within both, the answer arrives whole, and at once: the endless answer stopped above left no
  // flood of unread data queued ahead of it (that took the same client up to 30 s).
  server.route("/small", ScriptedResponse::text(200, QByteArray(1000, 'b')));
  clock.restart();
  EXPECT_EQ(get("/small", capped).body.size(), 1000);
  EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(HttpClientTest, FailureTextsNeverCarryTheQuery) {
  server.route("/player_api.php", ScriptedResponse::text(500, "boom"));
  const HttpException e = failure("/player_api.php?username=u&password=hunter2");
  EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("hunter2")));
  EXPECT_EQ(HttpClient::redactedUrl(QUrl(QStringLiteral("http://u:p@h:8080/a/b?password=x#f"))),
            QStringLiteral("http://h:8080/a/b"));
}

TEST_F(HttpClientTest, InvalidAddressFailsWithoutRequest) {
  HttpRequest request;
  request.url = QUrl(QStringLiteral("file:///etc/passwd"));
  EXPECT_THROW(runTask(client.send(request)), HttpException);
}

}  // namespace
