#include "state/auth/playlist_connector.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/utils/guarded_task.h"
#include "core/utils/log.h"
#include "features/auth/loopback_panel.h"
#include "log_capture.h"
#include "loopback_server.h"
#include "state/auth/autofill_generations.h"
#include "state/catalog_controller.h"
#include "state/favorites_controller.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/playlists_controller.h"
#include "state/scope_fixture.h"
#include "state/watchlist_controller.h"
#include "storage/catalog_cache.h"
#include "storage/library_store.h"
#include "storage/profile_store.h"
#include "storage/small_disk.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using std::chrono::seconds;
using testkit::LoopbackServer;
using testkit::RecordedRequest;
using testkit::ScriptedResponse;

namespace {

// A clock whose timers fire on the next turn of the event loop: a bound of any length has
// passed by the time a loopback request could be answered.
class ElapsedClock : public Clock {
 public:
  DateTime now() const override { return DateTime::now(); }
  void callLater(std::chrono::milliseconds, QObject* context, std::function<void()> fn) override {
    QTimer::singleShot(0, context, std::move(fn));
  }
};

// The packaged English table.
L10n englishTexts() {
  QFile file(QStringLiteral(":/assets/i18n/en.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return L10n(parseTranslationTable(file.readAll()), QStringLiteral("en"));
}

class PlaylistConnectorTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    makeScope({}, BackendConfig{backend.base(), backend.base()});
  }

  PlaylistsController& playlists() { return scope_->playlists(); }
  CatalogController& catalog() { return scope_->catalog(); }

  PlaylistConnector connector(Clock* clock = nullptr,
                              std::function<void(PlaylistConnector::Deps&)> adjust = {}) {
    PlaylistConnector::Deps deps;
    deps.playlists = &playlists();
    deps.catalog = &catalog();
    deps.storage = storage_;
    deps.backend = scope_->sharedBackend();
    deps.clock = clock ? clock : &clock_;
    if (adjust) adjust(deps);
    return PlaylistConnector(deps);
  }

  XtreamLoginRequest login(const QString& name = {}) const {
    XtreamLoginRequest r;
    r.server = panel.server.base();
    r.name = name;
    r.username = QStringLiteral("u");
    r.password = QStringLiteral("p");
    return r;
  }

  template <typename Task>
  QString failureOf(Task task, const L10n& l10n = {}) {
    try {
      runTask(std::move(task), orvane::testkit::kLongWait);
    } catch (...) {
      return mapPlaylistConnectError(std::current_exception(), l10n);
    }
    return QStringLiteral("(no failure)");
  }

  QList<PlaylistProfile> stored() { return runTask(storage_->profiles().loadPlaylists()); }

  // A playlist file with one entry, at `name` in the temp folder.
  QString playlistFile(const QString& name) {
    QFile file(tempPath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(kPlaylist);
    return file.fileName();
  }

  Panel panel;
  LoopbackServer backend;
  QObject form;
  int wentHome = 0;
  ConnectTarget lastTarget;
  ConnectTarget target() {
    lastTarget = ConnectTarget{&form, [this] { ++wentHome; }, std::make_shared<HttpCancelToken>(), {}};
    return lastTarget;
  }
};

TEST(PlaylistConnectErrors, TheKindDecidesTheText) {
  const L10n l10n;  // an empty table: each key reads as itself
  const auto map = [&](std::exception_ptr e) { return mapPlaylistConnectError(e, l10n); };
  const auto net = [](const char* message, ErrorKind kind) {
    return std::make_exception_ptr(NetworkException(QString::fromUtf8(message), kind));
  };
  const struct {
    std::exception_ptr error;
    const char* expected;
  } cases[] = {
      {net("Could not resolve short URL", ErrorKind::shortUrlUnresolved), "short_url_unresolved"},
      {std::make_exception_ptr(AuthException(QStringLiteral("Invalid username or password"))),
       "auth_err_credentials"},
      {std::make_exception_ptr(AuthException(QStringLiteral("Server URL, username and password "
                                                            "are required"),
                                             ErrorKind::credentialsRequired)),
       "auth_err_required"},
      {std::make_exception_ptr(AppException(QString::fromLatin1(kMaxPlaylistsMessage),
                                            QString::fromLatin1(kMaxPlaylistsCode),
                                            ErrorKind::maxProfiles)),
       "max_profiles"},
      // Words that once chose the text no longer do.
      {net("Connection timed out. Check server URL and network.", ErrorKind::connectionRefused),
       "error_connection"},
      {net("Cloudflare 522 from IPTV panel.", ErrorKind::panelBlocked), "error_panel_cloudflare"},
      {net("Server error (404)", ErrorKind::panelUnavailable), "error_panel_unavailable"},
      {net("anything", ErrorKind::timeout), "error_timeout"},
      {std::make_exception_ptr(BackendApiException(QStringLiteral("Bad Gateway"), 502)),
       "error_generic"},
  };
  for (const auto& c : cases) EXPECT_EQ(map(c.error), QString::fromUtf8(c.expected)) << c.expected;
  EXPECT_EQ(mapPlaylistConnectError(
                net("x", ErrorKind::timeout),
                L10n({{QStringLiteral("error_timeout"), QStringLiteral("Too slow")}})),
            QStringLiteral("Too slow"));
}

TEST(PlaylistConnectErrors, HardAuthFailures) {
  EXPECT_TRUE(isHardXtreamAuthFailure(AuthException(QStringLiteral("Invalid username or password"))));
  EXPECT_FALSE(isHardXtreamAuthFailure(
      AuthException(QStringLiteral("Access denied by server"), ErrorKind::accessDenied)));
  EXPECT_FALSE(isHardXtreamAuthFailure(
      AuthException(QStringLiteral("Invalid username: required"), ErrorKind::credentialsRequired)));
}

TEST(AutofillGenerationsTest, OnlyTheNewestRunWritesFieldsNobodyEditedSince) {
  AutofillGenerations g;
  const auto first = g.begin();
  const auto second = g.begin();
  EXPECT_FALSE(g.mayWrite(first, AutofillGenerations::username));
  EXPECT_TRUE(g.mayWrite(second, AutofillGenerations::username));
  g.edited(AutofillGenerations::username);
  EXPECT_FALSE(g.mayWrite(second, AutofillGenerations::username));
  EXPECT_TRUE(g.mayWrite(second, AutofillGenerations::password));
  // A new server address makes the running autofill stale as a whole.
  g.edited(AutofillGenerations::host);
  EXPECT_FALSE(g.mayWrite(second, AutofillGenerations::password));
}

TEST_F(PlaylistConnectorTest, MissingInputsFailBeforeAnyRequest) {
  XtreamLoginRequest noServer = login();
  noServer.server = QString();
  XtreamLoginRequest noPassword = login();
  noPassword.password = QString();
  XtreamLoginRequest shortHost = login();
  shortHost.server = QStringLiteral("https://bit.ly");
  EXPECT_EQ(failureOf(xtreamProfileAfterLogin(noServer, clock_)), "auth_err_required");
  EXPECT_EQ(failureOf(xtreamProfileAfterLogin(noPassword, clock_)), "auth_err_required");
  EXPECT_EQ(failureOf(xtreamProfileAfterLogin(shortHost, clock_)), "short_url_unresolved");
  EXPECT_TRUE(panel.server.requests().isEmpty());
}

TEST_F(PlaylistConnectorTest, ALoginGivesAnXtreamProfileOnTheBaseThatAnswered) {
  const PlaylistProfile p = runTask(xtreamProfileAfterLogin(login(), clock_), orvane::testkit::kLongWait);
  EXPECT_EQ(p.type, PlaylistType::xtream);
  EXPECT_EQ(p.name, QStringLiteral("Xtream"));
  EXPECT_EQ(p.host, panel.server.base());
  EXPECT_EQ(p.username, QStringLiteral("u"));
  EXPECT_EQ(p.password, QStringLiteral("p"));
  EXPECT_EQ(p.m3uUrl, panel.server.base() + "/get.php?username=u&password=p&type=m3u_plus&output=ts");
  EXPECT_EQ(p.id.size(), 36);
  EXPECT_EQ(panel.hits(kExport), 0);
}

// A sign-in that fails, read as the viewer would send the log: every line carries its time, the
// panel's requests are filed under orvane.panel and the backend's relay under orvane.backend,
// each line names its endpoint, none holds the account, and the port nobody listens on reads as
// refused.
TEST_F(PlaylistConnectorTest, AFailingSignInsLogNamesEachEndpointUnderItsLayerWithoutTheAccount) {
  installLogFormat();
  testkit::LogCapture log;
  backend.fallback([](const RecordedRequest&) { return ScriptedResponse::text(503, "down"); });
  XtreamLoginRequest request;
  request.backend = scope_->sharedBackend();
  request.server = QStringLiteral("http://127.0.0.1:%1").arg(LoopbackServer::closedPort());
  request.username = QStringLiteral("viewer42");
  request.password = QStringLiteral("s3cret");
  EXPECT_NE(failureOf(xtreamProfileAfterLogin(request, clock_)), QStringLiteral("(no failure)"));

  const QString panelLogin = request.server + QStringLiteral("/player_api.php?… failed: ");
  const QString relay = backend.base() + QStringLiteral("/xtream/… failed: status 503");
  bool refusedLogin = false;
  bool relayed = false;
  ASSERT_FALSE(log.formattedLines().isEmpty());
  static const QRegularExpression timed(
      QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} warning orvane\.[a-z]+: )"));
  for (const QString& line : log.formattedLines()) {
    EXPECT_TRUE(timed.match(line).hasMatch()) << line.toStdString();
    for (const char* secret : {"viewer42", "s3cret", "status 0"})
      EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    if (line.contains(u"orvane.panel: GET " + panelLogin + u"connection refused"))
      refusedLogin = true;
    if (line.contains(u"orvane.backend: POST " + relay)) relayed = true;
  }
  EXPECT_TRUE(refusedLogin) << log.formattedLines().join(u'\n').toStdString();
  EXPECT_TRUE(relayed) << log.formattedLines().join(u'\n').toStdString();
}

TEST_F(PlaylistConnectorTest, RefusedCredentialsDownloadNoExport) {
  panel.setLogin(Panel::Login::refused);
  EXPECT_EQ(failureOf(xtreamProfileAfterLogin(login(), clock_)), "auth_err_credentials");
  EXPECT_EQ(panel.hits(kExport), 0);
}

TEST_F(PlaylistConnectorTest, AHangingLoginFallsBackToTheExportAndDropsTheLateAnswer) {
  panel.setLogin(Panel::Login::hangs);
  ElapsedClock elapsed;
  const PlaylistProfile p = runTask(xtreamProfileAfterLogin(login(), elapsed), orvane::testkit::kLongWait);
  EXPECT_EQ(p.type, PlaylistType::m3uUrl);
  EXPECT_EQ(p.name, QStringLiteral("M3U"));
  EXPECT_EQ(p.host, panel.server.base());
  EXPECT_EQ(p.username, QStringLiteral("u"));
  EXPECT_EQ(p.password, QStringLiteral("p"));
  EXPECT_EQ(p.m3uUrl, panel.server.base() + "/get.php?username=u&password=p&type=m3u_plus&output=ts");
  EXPECT_EQ(panel.hits(kExport), 1);

  // An export without entries leaves the time-out.
  panel.setExport("#EXTM3U\n");
  EXPECT_EQ(failureOf(xtreamProfileAfterLogin(login(QStringLiteral("Den")), elapsed)),
            "error_timeout");
}

TEST_F(PlaylistConnectorTest, ShortLinksAskTheBackendFirstAndFailWhenNothingResolves) {
  backend.route("/proxy/resolve-host", [this](const RecordedRequest&) {
    return ScriptedResponse::json(
        QStringLiteral(R"({"base":"%1","username":"","password":"pw"})").arg(panel.server.base()).toUtf8());
  });
  const ResolvedPlaylistUrl r = runTask(resolvePlaylistWithFallback(
      QStringLiteral("https://bit.ly/abc?username=uu"), scope_->sharedBackend()));
  EXPECT_EQ(r.host, panel.server.base());
  EXPECT_EQ(r.username, QStringLiteral("uu"));
  EXPECT_EQ(r.password, QStringLiteral("pw"));
  EXPECT_EQ(backend.hits("/proxy/resolve-host"), 1);

  // Credentials without a host: neither the device nor the backend finds a panel.
  backend.route("/proxy/resolve-host", ScriptedResponse::json(R"({"base":""})"));
  backend.clearRequests();
  EXPECT_EQ(failureOf(resolvePlaylistWithFallback(QStringLiteral("username=a&password=b"),
                                                  scope_->sharedBackend())),
            "short_url_unresolved");
  EXPECT_EQ(backend.hits("/proxy/resolve-host"), 1);
}

TEST_F(PlaylistConnectorTest, AnXtreamConnectStoresBindsGoesHomeAndRefreshes) {
  XtreamFormFields written;
  XtreamFormFields fields{panel.server.base() + "/get.php?username=u&password=p&type=m3u_plus",
                          QString(), QString(), QStringLiteral("Den")};
  runTask(connector().connectXtream(fields, [&](const XtreamFormFields& f) { written = f; }, target()),
          seconds(20));
  EXPECT_EQ(written, (XtreamFormFields{panel.server.base(), "u", "p", "Den"}));
  const QList<PlaylistProfile> saved = stored();
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0].name, QStringLiteral("Den"));
  EXPECT_EQ(saved[0].type, PlaylistType::xtream);
  EXPECT_EQ(storedActiveId(), saved[0].id);
  EXPECT_EQ(catalog().boundPlaylistId(), saved[0].id);
  EXPECT_EQ(wentHome, 1);
  ASSERT_TRUE(testkit::spinUntil([&] { return catalog().state().hasValue(); }, orvane::testkit::kLongWait));
  EXPECT_EQ(catalog().state().value().liveStreams.size(), 1);
}

// A panel on an IPv6 address keeps its bracketed host and port from the form to the stored
// profile, and its catalogue loads from there.
TEST_F(PlaylistConnectorTest, APanelOnAnIpv6AddressSignsIn) {
  Panel six(LoopbackServer::Family::IPv6);
  const QString base = six.server.base();
  ASSERT_TRUE(base.startsWith(QLatin1String("http://[::1]:")));
  XtreamFormFields written;
  const QString typed = base.mid(7) + "/get.php?username=u&password=p&type=m3u_plus";
  runTask(connector().connectXtream(
              {typed, QString(), QString(), QStringLiteral("Six")},
              [&](const XtreamFormFields& f) { written = f; }, target()),
          seconds(20));
  EXPECT_EQ(written, (XtreamFormFields{base, "u", "p", "Six"}));
  const QList<PlaylistProfile> saved = stored();
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0].type, PlaylistType::xtream);
  EXPECT_EQ(saved[0].host, base);
  EXPECT_EQ(saved[0].m3uUrl, base + "/get.php?username=u&password=p&type=m3u_plus&output=ts");
  ASSERT_TRUE(testkit::spinUntil([&] { return catalog().state().hasValue(); }, orvane::testkit::kLongWait));
  EXPECT_EQ(catalog().state().value().liveStreams.size(), 1);
  EXPECT_GT(six.catalogueCalls(), 0);
  EXPECT_EQ(panel.hits(kApi), 0);
}

// A panel bound to ::1 reports its own address bare, as such servers do: the profile keeps the
// bracketed host, every request goes there, and the relay is never asked.
TEST_F(PlaylistConnectorTest, APanelReportingItsBareIpv6AddressKeepsItBracketed) {
  Panel six(LoopbackServer::Family::IPv6);
  const QString base = six.server.base();
  ASSERT_TRUE(base.startsWith(QLatin1String("http://[::1]:")));
  const QByteArray login = QByteArray(R"({"user_info":{"auth":1,"status":"Active"},)") +
                           R"("server_info":{"url":"::1","port":")" +
                           QByteArray::number(six.server.port()) +
                           R"(","server_protocol":"http"}})";
  six.server.route(kApi, [login](const RecordedRequest& r) {
    const QString action = r.queryValue(QStringLiteral("action"));
    if (action.isEmpty()) return ScriptedResponse::json(login);
    if (action == QLatin1String("get_live_streams"))
      return ScriptedResponse::json(R"([{"stream_id":1,"name":"Test Channel One"}])");
    if (action == QLatin1String("get_series"))
      return ScriptedResponse::json(R"([{"series_id":5,"name":"Series Five"}])");
    return ScriptedResponse::json("[]");
  });
  runTask(connector().connectXtream({base, "u", "p", "Six"}, {}, target()), seconds(30));
  const QList<PlaylistProfile> saved = stored();
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0].type, PlaylistType::xtream);
  EXPECT_EQ(saved[0].host, base);
  // The whole catalogue, series included, comes from the panel (partial ones show first).
  ASSERT_TRUE(testkit::spinUntil(
      [&] {
        const CatalogSnapshot* shown = catalog().state().valueOrNull();
        return shown && !shown->seriesList.isEmpty();
      },
      seconds(30)));
  EXPECT_EQ(catalog().state().value().liveStreams.size(), 1);
  EXPECT_EQ(catalog().state().value().seriesList.size(), 1);
  EXPECT_GT(six.catalogueCalls(), 0);
  EXPECT_EQ(panel.server.requests().size(), 0);
  EXPECT_EQ(backend.hits("/xtream/action"), 0);
  EXPECT_EQ(six.hits(kExport), 0);
}

// A panel sign-in that stores the panel's export instead of the account says so, and why.
TEST_F(PlaylistConnectorTest, ASignInThatFellBackToTheExportSaysWhy) {
  // The login answer stops halfway: the account cannot be read, the export can.
  ScriptedResponse cut = ScriptedResponse::json(R"({"user_info":{"auth":1,"status":"Ac)");
  cut.noContentLength = true;
  panel.server.route(kApi, cut);
  std::exception_ptr why;
  ConnectTarget t = target();
  t.fellBack = [&why](std::exception_ptr e) { why = std::move(e); };
  runTask(connector().connectXtream({panel.server.base(), "u", "p", "Den"}, {}, t), seconds(30));
  ASSERT_EQ(stored().size(), 1);
  EXPECT_EQ(stored()[0].type, PlaylistType::m3uUrl);
  ASSERT_TRUE(why);
  EXPECT_EQ(errorKindOf(why), ErrorKind::cutShort);
}

// A playlist link's download at sign-in is bounded by its progress: one that keeps arriving is
// waited for past the silence bound, up to the download bound, where it ends as a download that
// took too long; one that sends nothing is named as not answering once the silence bound has
// passed. The bounds are scaled down from 120 s and 300 s; the server
// paces its pieces, so the trickle surely outlasts the silence bound.
TEST_F(PlaylistConnectorTest, ALinksDownloadGoesOnWhileBytesArriveAndStopsAtSilenceOrItsBound) {
  using std::chrono::milliseconds;
  const milliseconds silence(3000);
  const milliseconds cap(8000);
  QList<QByteArray> lines{"#EXTM3U\n"};
  for (int i = 1; i <= 20; ++i)
    lines << "#EXTINF:-1,Channel " + QByteArray::number(i) + "\nhttp://127.0.0.1:9/live/" +
                 QByteArray::number(i) + ".ts\n";
  qint64 length = 0;
  for (const QByteArray& line : lines) length += line.size();

  LoopbackServer lists;
  ScriptedResponse trickle;
  trickle.headers = {{"Content-Type", "audio/x-mpegurl"}};
  trickle.pieces = [lines](qint64 n) { return n < lines.size() ? lines[n] : QByteArray(); };
  trickle.pieceIntervalMs = 200;
  trickle.announcedLength = length;
  lists.route("/trickle.m3u", trickle);
  lists.route("/silent.m3u", ScriptedResponse::hang(30'000));
  ScriptedResponse endless = trickle;
  endless.pieces = [lines](qint64 n) { return n == 0 ? lines[0] : QByteArray("#\n"); };
  endless.announcedLength = -1;
  lists.route("/endless.m3u", endless);

  const struct {
    const char* path;
    bool stored;
    ErrorKind told;    // when it fails
    int boundSeconds;  // the bound named when it fails
  } cases[] = {{"/trickle.m3u", true, ErrorKind::unknown, 0},
               {"/silent.m3u", false, ErrorKind::panelNotAnswering, 3},
               {"/endless.m3u", false, ErrorKind::downloadPastBound, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const QString url = lists.base() + QString::fromLatin1(c.path);
    PlaylistConnector bounded = connector(&Clock::system(), [&](PlaylistConnector::Deps& d) {
      d.connectBound = silence;
      d.downloadBound = cap;
    });
    QElapsedTimer elapsed;
    elapsed.start();
    std::exception_ptr failure;
    try {
      runTask(bounded.connectM3uUrl({url, QStringLiteral("Slow")}, {}, target()), seconds(60));
    } catch (...) {
      failure = std::current_exception();
    }
    bool stored = false;
    for (const PlaylistProfile& p : this->stored()) stored = stored || p.m3uUrl == url;
    EXPECT_EQ(stored, c.stored);
    if (c.stored) {
      EXPECT_FALSE(failure);
      EXPECT_GT(elapsed.elapsed(), silence.count());
      continue;
    }
    ASSERT_TRUE(failure);
    try {
      std::rethrow_exception(failure);
    } catch (const AppException& e) {
      EXPECT_EQ(e.kind(), c.told);
      EXPECT_EQ(e.facts().host, QStringLiteral("127.0.0.1"));
      EXPECT_EQ(e.facts().seconds, c.boundSeconds);
    }
  }
}

// A playlist link that a server sends on to an address that is not http or https, in a single
// hop, is told as such: never as too many redirects, and nothing is stored.
TEST_F(PlaylistConnectorTest, ALinkRedirectedOffTheWebIsToldSo) {
  LoopbackServer lists;
  lists.route("/to-ftp.m3u", ScriptedResponse::redirect(302, "ftp://127.0.0.1/list.m3u"));
  lists.route("/to-file.m3u", ScriptedResponse::redirect(301, "file:///etc/passwd"));
  for (const char* path : {"/to-ftp.m3u", "/to-file.m3u"}) {
    SCOPED_TRACE(path);
    const QString url = lists.base() + QLatin1String(path);
    EXPECT_EQ(failureOf(connector().connectM3uUrl({url, QStringLiteral("Odd")}, {}, target())),
              QStringLiteral("error_redirect_not_web"));
  }
  EXPECT_TRUE(stored().isEmpty());
}

// At the real bounds (120 s of silence, 300 s in all), moved by the test's clock: a link still
// sending at 300 s is told as a download that took longer than 5 minutes, never as a server
// that is not answering; one silent from the start is told as not answering after 120 s.
TEST_F(PlaylistConnectorTest, ALinkStillSendingAtTheBoundIsToldAsTooLongNotAsSilent) {
  LoopbackServer lists;
  ScriptedResponse endless;
  endless.headers = {{"Content-Type", "audio/x-mpegurl"}};
  endless.pieces = [](qint64 n) { return n == 0 ? QByteArray("#EXTM3U\n") : QByteArray("#\n"); };
  endless.pieceIntervalMs = 10;
  lists.route("/endless.m3u", endless);
  lists.route("/silent.m3u", ScriptedResponse::hang(30'000));
  const L10n en = englishTexts();

  const struct {
    const char* path;
    ErrorKind told;
    int seconds;
    const char* says;  // in the English table
  } cases[] = {
      {"/endless.m3u", ErrorKind::downloadPastBound, 300, "longer than 5 minutes"},
      {"/silent.m3u", ErrorKind::panelNotAnswering, 120, "is not answering"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    testkit::ManualClock clock;
    const QString url = lists.base() + QString::fromLatin1(c.path);
    auto running = connector(&clock).connectM3uUrl({url, QStringLiteral("Slow")}, {}, target());
    ASSERT_TRUE(testkit::spinUntil([&] { return lists.hits(c.path) > 0; }));
    // To 119 s, 238 s and 300 s, with pieces arriving in between (the client tells of them at
    // most every 100 ms): the link is never silent for 120 s, and still sending at 300 s.
    using std::chrono::seconds;
    clock.advance(seconds(119));
    testkit::spin(200);
    clock.advance(seconds(119));
    testkit::spin(200);
    clock.advance(seconds(62));
    QElapsedTimer elapsed;
    elapsed.start();
    try {
      runTask(std::move(running), orvane::testkit::kLongWait);
      ADD_FAILURE() << "the connect succeeded";
    } catch (const AppException& e) {
      EXPECT_EQ(e.kind(), c.told);
      EXPECT_EQ(e.facts().seconds, c.seconds);
      const ErrorText text = describeError(std::current_exception(), en);
      EXPECT_TRUE(text.headline.contains(QLatin1String(c.says))) << text.headline.toStdString();
    }
    EXPECT_LT(elapsed.elapsed(), 1000);
    EXPECT_TRUE(stored().isEmpty());
  }
}

// The connect is bounded as a whole and can be cancelled at any step; either way nothing is
// stored, and a late answer changes nothing.
TEST_F(PlaylistConnectorTest, AConnectEndsAtItsBoundOrOnCancelAndStoresNothing) {
  panel.setLogin(Panel::Login::hangs);
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "bound");
    ConnectTarget t = target();
    auto running =
        connector().connectXtream({panel.server.base(), "u", "p", "Den"}, {}, std::move(t));
    ASSERT_TRUE(testkit::spinUntil([&] { return panel.hits(kApi) > 0; }));
    QElapsedTimer elapsed;
    elapsed.start();
    if (cancel) {
      // The token the form holds; cancelling it is what the form's cancel button does.
      QTimer::singleShot(0, [this] { lastTarget.cancel->cancel(QStringLiteral("viewer")); });
    } else {
      clock_.advance(PlaylistConnector::Deps{}.connectBound);
    }
    try {
      runTask(std::move(running), orvane::testkit::kLongWait);
      ADD_FAILURE() << "the connect succeeded";
    } catch (const AppException& e) {
      EXPECT_EQ(e.kind(), cancel ? ErrorKind::cancelled : ErrorKind::panelNotAnswering);
      if (!cancel) EXPECT_EQ(e.facts().host, QStringLiteral("127.0.0.1"));
    }
    EXPECT_LT(elapsed.elapsed(), 2000);
    testkit::spin(200);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(wentHome, 0);
    panel.server.clearRequests();
  }
}

// A playlist file with no entry holds no playlist: the viewer is told, and nothing is stored.
TEST_F(PlaylistConnectorTest, AnEmptyPlaylistFileIsRefused) {
  QFile file(tempPath(QStringLiteral("empty.m3u")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#EXTM3U\n\n");
  file.close();
  EXPECT_EQ(failureOf(connector().connectM3uFile(file.fileName(), target())), "error_not_playlist");
  EXPECT_EQ(
      failureOf(connector().connectM3uFile(tempPath(QStringLiteral("missing.m3u")), target())),
      "error_file_unreadable");
  EXPECT_TRUE(stored().isEmpty());
  EXPECT_EQ(wentHome, 0);
}

// Every way in refuses a playlist with no entry (an empty answer, a header alone): the M3U URL
// form, the file form, and the profiles the phone portal and its quick links hand over. The
// viewer reads why; nothing is stored or made active.
TEST_F(PlaylistConnectorTest, APlaylistWithNoEntryIsRefusedOnEveryWayIn) {
  LoopbackServer lists;
  const struct {
    const char* name;
    QByteArray body;
  } playlists[] = {{"empty", ""}, {"header", "#EXTM3U\n"}, {"blank", "#EXTM3U\r\n\r\n  \n"}};
  for (const auto& list : playlists) {
    const QByteArray path = "/" + QByteArray(list.name) + ".m3u";
    lists.route(path, ScriptedResponse::text(200, list.body, "audio/x-mpegurl"));
    const QString url = lists.base() + QString::fromLatin1(path);
    QFile file(tempPath(QString::fromLatin1(list.name) + ".m3u"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(list.body);
    file.close();
    PlaylistProfile fromPhone;
    fromPhone.id = QStringLiteral("phone");
    fromPhone.name = QStringLiteral("M3U");
    fromPhone.type = PlaylistType::m3uUrl;
    fromPhone.m3uUrl = url;

    SCOPED_TRACE(list.name);
    EXPECT_EQ(failureOf(connector().connectM3uUrl({url, QString()}, {}, target())),
              "error_not_playlist");
    EXPECT_EQ(failureOf(connector().connectM3uFile(file.fileName(), target())),
              "error_not_playlist");
    EXPECT_EQ(failureOf(connector().storeAndOpen(fromPhone, target())), "error_not_playlist");
  }
  EXPECT_TRUE(stored().isEmpty());
  EXPECT_EQ(storedActiveId(), std::nullopt);
  EXPECT_EQ(wentHome, 0);

  // A playlist with an entry is taken, and what was fetched is shown without a second download.
  lists.route("/one.m3u", ScriptedResponse::text(200, kPlaylist, "audio/x-mpegurl"));
  runTask(connector().connectM3uUrl({lists.base() + "/one.m3u", QString()}, {}, target()),
          seconds(20));
  ASSERT_EQ(stored().size(), 1);
  EXPECT_EQ(catalog().boundPlaylistId(), stored()[0].id);
  ASSERT_TRUE(catalog().state().hasValue());
  EXPECT_EQ(catalog().state().value().liveStreams.size(), 1);
  testkit::spin(100);
  EXPECT_EQ(lists.hits("/one.m3u"), 1);
}

TEST_F(PlaylistConnectorTest, AFormClosedDuringTheConnectGetsNoNavigationNorRefresh) {
  auto* closing = new QObject;
  QTimer::singleShot(0, closing, [closing] { delete closing; });
  EXPECT_THROW(runTask(connector().connectXtream({panel.server.base(), "u", "p", "Den"}, {},
                                                 ConnectTarget{closing, [this] { ++wentHome; }}),
                       seconds(20)),
               OwnerGone);
  testkit::spin(100);
  EXPECT_EQ(wentHome, 0);
  EXPECT_EQ(panel.catalogueCalls(), 0);
  EXPECT_EQ(stored().size(), 1);  // the profile itself was stored before the form went
}

TEST_F(PlaylistConnectorTest, M3uLinksThatArePanelAccountsBecomeXtreamProfiles) {
  // Without credentials the link stays an M3U URL, written back as resolved.
  M3uUrlFormFields written;
  const QString plain = panel.server.base() + "/get.php?type=m3u_plus";
  runTask(connector().connectM3uUrl({plain, QString()},
                                    [&](const M3uUrlFormFields& f) { written = f; }, target()),
          seconds(20));
  ASSERT_EQ(stored().size(), 1);
  EXPECT_EQ(stored()[0].type, PlaylistType::m3uUrl);
  EXPECT_EQ(stored()[0].name, QStringLiteral("M3U"));
  EXPECT_EQ(stored()[0].m3uUrl, written.url);
  EXPECT_FALSE(written.url.isEmpty());

  const QString link = panel.server.base() + "/get.php?username=u&password=p&type=m3u_plus";
  runTask(connector().connectM3uUrl({link, QStringLiteral("M3U")},
                                    [&](const M3uUrlFormFields& f) { written = f; }, target()),
          seconds(20));
  ASSERT_EQ(stored().size(), 2);
  EXPECT_EQ(stored()[1].type, PlaylistType::xtream);
  EXPECT_EQ(stored()[1].name, QStringLiteral("M3U"));
  EXPECT_EQ(wentHome, 2);
}

// A profile's kind and name change only when the viewer changes them: the M3U link of a stored
// panel account merges into that account under the name it has.
TEST_F(PlaylistConnectorTest, AnM3uLinkOfAStoredPanelAccountKeepsItsKindAndName) {
  runTask(connector().connectXtream({panel.server.base(), "u", "p", "Living room"}, {}, target()),
          seconds(20));
  const QString link = panel.server.base() + "/get.php?username=u&password=p&type=m3u_plus";
  runTask(connector().connectM3uUrl({link, QStringLiteral("M3U")}, {}, target()), orvane::testkit::kLongWait);
  ASSERT_EQ(stored().size(), 1);
  EXPECT_EQ(stored()[0].type, PlaylistType::xtream);
  EXPECT_EQ(stored()[0].name, QStringLiteral("Living room"));
  // The file form's name is never the viewer's either.
  {
    QFile file(tempPath(QStringLiteral("a.m3u")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kPlaylist);
  }
  runTask(connector().connectM3uFile(tempPath(QStringLiteral("a.m3u")), target()));
  PlaylistProfile renamed = stored()[1];
  renamed.name = QStringLiteral("Films");
  runTask(playlists().add(renamed));
  runTask(connector().connectM3uFile(tempPath(QStringLiteral("a.m3u")), target()));
  EXPECT_EQ(stored()[1].name, QStringLiteral("Films"));
  // A name the viewer typed does rename the account.
  runTask(connector().connectM3uUrl({link, QStringLiteral("Kitchen")}, {}, target()), orvane::testkit::kLongWait);
  ASSERT_EQ(stored().size(), 2);
  EXPECT_EQ(stored()[0].name, QStringLiteral("Kitchen"));
  EXPECT_EQ(stored()[0].type, PlaylistType::xtream);
}

TEST_F(PlaylistConnectorTest, AFifthProfileIsRefusedAndAKnownSourceMerges) {
  for (int i = 1; i <= 5; ++i) {
    QFile file(tempPath(QStringLiteral("list%1.m3u").arg(i)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kPlaylist);
  }
  for (int i = 1; i <= 4; ++i)
    runTask(connector().connectM3uFile(tempPath(QStringLiteral("list%1.m3u").arg(i)), target()));
  EXPECT_EQ(failureOf(connector().connectM3uFile(tempPath(QStringLiteral("list5.m3u")), target())),
            "max_profiles");
  runTask(connector().connectM3uFile(tempPath(QStringLiteral("list2.m3u")), target()));
  const QList<PlaylistProfile> saved = stored();
  ASSERT_EQ(saved.size(), 4);
  EXPECT_EQ(saved[1].name, QStringLiteral("M3U File"));
  EXPECT_EQ(storedActiveId(), saved[1].id);
  EXPECT_EQ(catalog().boundPlaylistId(), saved[1].id);
}

TEST_F(PlaylistConnectorTest, RemovingTheActiveProfileBindsTheNextOne) {
  runTask(connector().connectM3uFile(playlistFile(QStringLiteral("a.m3u")), target()));
  runTask(connector().connectM3uFile(playlistFile(QStringLiteral("b.m3u")), target()));
  const QList<PlaylistProfile> saved = stored();
  ASSERT_EQ(catalog().boundPlaylistId(), saved[1].id);

  runTask(connector().removeProfile(saved[0].id));  // not the active one: nothing to follow
  EXPECT_EQ(catalog().boundPlaylistId(), saved[1].id);
  runTask(connector().connectM3uFile(playlistFile(QStringLiteral("c.m3u")), target()));
  const QString c = stored().last().id;
  runTask(connector().removeProfile(c));
  EXPECT_EQ(storedActiveId(), saved[1].id);
  EXPECT_EQ(catalog().boundPlaylistId(), saved[1].id);

  // With no profile left nothing is bound anew.
  runTask(connector().removeProfile(saved[1].id));
  EXPECT_EQ(storedActiveId(), std::nullopt);
  EXPECT_EQ(catalog().boundPlaylistId(), saved[1].id);
}

TEST_F(PlaylistConnectorTest, SelectingACachedProfileGoesHomeAtOnceAndRefreshesBehind) {
  PlaylistProfile cached = xtreamProfile(QStringLiteral("x1"), panel.server.base(), QStringLiteral("u"));
  runTask(storage_->profiles().savePlaylists(
      {cached, xtreamProfile(QStringLiteral("x2"), panel.server.base(), QStringLiteral("other"))}));
  CatalogSnapshot snapshot;
  snapshot.liveStreams = {mediaItem(QStringLiteral("live_1"), ContentType::live)};
  snapshot.fetchedAt = DateTime::now();
  snapshot.playlistId = QStringLiteral("x1");
  runTask(storage_->catalogCache().saveCatalog(snapshot));
  // The panel now takes long to answer: going home must not wait for it.
  panel.server.route(kApi, ScriptedResponse::hang(3'000));
  runTask(connector().selectProfile(QStringLiteral("x1"), target()), orvane::testkit::kLongWait);
  EXPECT_EQ(wentHome, 1);
  EXPECT_EQ(storedActiveId(), QStringLiteral("x1"));
  EXPECT_EQ(catalog().boundPlaylistId(), QStringLiteral("x1"));
  EXPECT_EQ(catalog().state().value().liveStreams.size(), 1);
  ASSERT_TRUE(testkit::spinUntil([&] { return panel.server.hits(kApi) > 0; }));
}

TEST_F(PlaylistConnectorTest, SwitchingProfilesAndBackKeepsEveryList) {
  // An Xtream account and an M3U playlist whose channels are others.
  const PlaylistProfile xtream =
      xtreamProfile(QStringLiteral("x1"), panel.server.base(), QStringLiteral("u"));
  PlaylistProfile m3u;
  m3u.id = QStringLiteral("m1");
  m3u.name = QStringLiteral("M3U");
  m3u.type = PlaylistType::m3uUrl;
  m3u.m3uUrl = panel.server.base() + QString::fromLatin1(kExport);
  runTask(storage_->profiles().savePlaylists({xtream, m3u}));
  runTask(connector().selectProfile(xtream.id, target()), orvane::testkit::kLongWait);
  ASSERT_TRUE(testkit::spinUntil([&] {
    const CatalogSnapshot* shown = catalog().state().valueOrNull();
    return shown && shown->playlistId == xtream.id && !shown->liveStreams.isEmpty();
  }));
  const MediaItem channel = catalog().state().value().liveStreams.first();

  FavoritesController& favorites = scope_->favorites();
  WatchlistController& watchlist = scope_->watchlist();
  HistoryController& history = scope_->history();
  runTask(favorites.toggle(channel, QStringLiteral("Sport")));
  runTask(watchlist.toggle(channel));
  WatchProgress watched;
  watched.id = channel.id;
  watched.title = channel.name;
  watched.updatedAt = DateTime::now();
  runTask(history.save(watched));

  const auto everyListKept = [&](const char* when) {
    SCOPED_TRACE(when);
    const QList<FavoriteEntry> favs = storage_->library().getFavorites();
    ASSERT_EQ(favs.size(), 1);
    EXPECT_EQ(favs[0].id, channel.id);
    EXPECT_EQ(favs[0].folder, QStringLiteral("Sport"));
    ASSERT_EQ(storage_->library().getWatchlist().size(), 1);
    ASSERT_EQ(storage_->library().getHistory().size(), 1);
    EXPECT_EQ(storage_->library().getHistory()[0].id, channel.id);
  };

  // To the M3U profile: its refresh (and the prune after it) has run once its channels show.
  runTask(connector().selectProfile(m3u.id, target()), orvane::testkit::kLongWait);
  ASSERT_TRUE(testkit::spinUntil([&] {
    const CatalogSnapshot* shown = catalog().state().valueOrNull();
    return shown && shown->playlistId == m3u.id && !shown->liveStreams.isEmpty() &&
           !scope_->catalogExtrasLoading().state();
  }));
  testkit::spin(200);
  everyListKept("on the other profile");

  // And back, which refreshes the first one behind its cached catalogue.
  const int calls = panel.catalogueCalls();
  runTask(connector().selectProfile(xtream.id, target()), orvane::testkit::kLongWait);
  ASSERT_TRUE(testkit::spinUntil([&] {
    return panel.catalogueCalls() > calls && !scope_->catalogExtrasLoading().state();
  }));
  testkit::spin(200);
  everyListKept("back on the first");
  EXPECT_EQ(favorites.state().size(), 1);
  EXPECT_EQ(watchlist.state().size(), 1);

  scope_.reset();
  restart();
  everyListKept("after a restart");
}

}  // namespace

namespace {

// Each failure is named by its own kind: a redirect loop is no server error, a nesting past any
// panel's is not a cut download, and a full disk is said as such.
TEST_F(PlaylistConnectorTest, EachFailureIsNamedByItsOwnKind) {
  LoopbackServer loop;
  loop.route(kApi, ScriptedResponse::redirect(302, kApi));
  LoopbackServer deep;
  deep.route(kApi, ScriptedResponse::json(QByteArray(5000, '[') + QByteArray(5000, ']')));
  LoopbackServer deepAndLarge;
  deepAndLarge.route(kApi,
                     ScriptedResponse::json(QByteArray(300'000, '[') + QByteArray(300'000, ']')));
  const struct {
    LoopbackServer* server;
    const char* expected;
  } cases[] = {
      {&loop, "error_redirects"},
      {&deep, "error_malformed_answer"},
      {&deepAndLarge, "error_malformed_answer"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        failureOf(connector().connectXtream({c.server->base(), "u", "p", "Den"}, {}, target())),
        QLatin1String(c.expected));
  }
  EXPECT_TRUE(stored().isEmpty());

  // Adding a profile on a full disk.
  SmallDisk::countGrowthFromNow();
  restart();
  makeScope({}, BackendConfig{backend.base(), backend.base()});
  {
    SmallDisk full(0);
    EXPECT_EQ(
        failureOf(connector().connectXtream({panel.server.base(), "u", "p", "Den"}, {}, target())),
        QStringLiteral("error_disk_full"));
  }
  EXPECT_EQ(wentHome, 0);
}

}  // namespace
