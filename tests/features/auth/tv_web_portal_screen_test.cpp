#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <memory>

#include "features/auth/tv_web_portal_screen.h"
#include "loopback_server.h"
#include "state/catalog_controller.h"
#include "state/l10n_provider.h"
#include "state/playlists_controller.h"
#include "state/scope_fixture.h"
#include "storage/profile_store.h"
#include "ui/confirm_dialog.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focusable_tile.h"
#include "ui/qr_code_view.h"
#include "ui/routing/app_router.h"
#include "ui/transient_notice.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::LoopbackServer;
using testkit::spinUntil;

namespace {


// A loopback port where nothing listens, the same for the whole run.
quint16 deadPort() {
  static const quint16 port = LoopbackServer::closedPort();
  return port;
}

QByteArray xtreamBody(const char* name, const char* user) {
  return QStringLiteral(R"({"type":"xtream","name":"%1","host":"127.0.0.1:%2","username":"%3","password":"s3cret"})")
      .arg(QLatin1String(name))
      .arg(deadPort())
      .arg(QLatin1String(user))
      .toUtf8();
}

PlaylistProfile storedM3u(int i) {
  PlaylistProfile p;
  p.id = QStringLiteral("p%1").arg(i);
  p.name = QStringLiteral("List %1").arg(i);
  p.type = PlaylistType::m3uUrl;
  p.m3uUrl = QStringLiteral("http://127.0.0.1:%1/%2.m3u").arg(deadPort()).arg(i);
  return p;
}

class PortalScreenTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    // The app's own tables, in Turkish (the default language).
    makeScope(runTask(loadI18nMaps()));
    runTask(scope_->playlists().reload());
    for (const char* path : {"/home", "/playlists", "/login/tv-portal"})
      router.addRoute(QLatin1String(path), [](const RouteContext&) { return new QWidget; });
    router.go(QStringLiteral("/playlists"));
    router.push(QStringLiteral("/login/tv-portal"));
    ports = LoopbackServer::freePorts(5);
  }

  void TearDown() override {
    window.reset();
    ScopeTest::TearDown();
  }

  SignInDeps deps() {
    SignInDeps d;
    d.l10n = scope_->l10n().state();
    d.router = &router;
    d.sessionReady = [] { return false; };
    PlaylistConnector::Deps c;
    c.playlists = &scope_->playlists();
    c.catalog = &scope_->catalog();
    c.storage = storage_;
    c.clock = &clock_;
    d.connector = PlaylistConnector(c);
    d.copyText = [this](const QString& text) { copied = text; };
    d.passwordsKept = passwordsKept;
    return d;
  }

  TvWebPortalService::Options portal() {
    TvWebPortalService::Options o;
    o.ports = ports;
    o.bindAddress = QHostAddress::LocalHost;
    o.interfaces = [this] { return interfaces; };
    return o;
  }

  TvWebPortalScreen* open(int width = 900) {
    window = std::make_unique<QWidget>();
    window->resize(width, 720);
    auto* screen = new TvWebPortalScreen(deps(), portal(), window.get());
    screen->resize(width, 720);
    window->show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(spinUntil([&] { return screen->phase() != TvWebPortalScreen::Phase::starting; }));
    return screen;
  }

  // Posts a form to the screen's portal through loopback, as the page does.
  void send(TvWebPortalScreen& screen, const QByteArray& body, int* status = nullptr) {
    const QString token = screen.url()->section(QStringLiteral("?k="), 1);
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1/api/submit?k=%2").arg(*screen.service().port()).arg(token)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network.post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, status] {
      if (status) *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      reply->deleteLater();
    });
  }

  // The dialog now open (a closed one stays around until it is deleted later).
  QString t(const char* key) const { return scope_->l10n().t(QLatin1String(key)); }

  ConfirmDialog* dialog() const {
    for (ConfirmDialog* d : window->findChildren<ConfirmDialog*>())
      if (d->isVisible()) return d;
    return nullptr;
  }
  int dialogs() const {
    int open = 0;
    for (ConfirmDialog* d : window->findChildren<ConfirmDialog*>()) open += d->isVisible() ? 1 : 0;
    return open;
  }
  // Answers the open dialog; a rejection is waited for, an acceptance is the caller's to await.
  void answer(TvWebPortalScreen& screen, bool accept) {
    ConfirmDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    d->finish(accept);
    if (!accept) ASSERT_TRUE(spinUntil([&] { return !screen.isProcessing(); }));
  }
  QList<PlaylistProfile> stored() const {
    const auto* list = scope_->playlists().state().valueOrNull();
    return list ? *list : QList<PlaylistProfile>{};
  }

  AppRouter router;
  QNetworkAccessManager network;
  QList<quint16> ports;
  QList<PortalInterface> interfaces{
      {QStringLiteral("wlan0"), {{QHostAddress(QStringLiteral("192.168.1.20")), 24}}}};
  std::unique_ptr<QWidget> window;
  QString copied;
  bool passwordsKept = true;
};

TEST_F(PortalScreenTest, ShowsTheAddressAsTextAndCodeAndCopiesIt) {
  TvWebPortalScreen* screen = open();
  ASSERT_EQ(screen->phase(), TvWebPortalScreen::Phase::waiting);
  const QString url = screen->url().value_or(QString());
  EXPECT_TRUE(url.startsWith(QStringLiteral("http://192.168.1.20:%1/?k=").arg(ports[0])));
  for (QrCodeView* code : screen->findChildren<QrCodeView*>()) {
    EXPECT_EQ(code->text(), url);
    EXPECT_GT(code->moduleCount(), 20);
  }
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("portalUrl"))->text(), url);
  EXPECT_EQ(screen->statusText(), QStringLiteral("Telefondan giriş bekleniyor…"));
  screen->copyUrl();
  EXPECT_EQ(copied, url);
  ASSERT_NE(TransientNotice::current(screen), nullptr);
  EXPECT_EQ(TransientNotice::current(screen)->text(), QStringLiteral("Bağlantı adresi kopyalandı"));

  // Leaving the page stops the portal at once.
  const quint16 port = *screen->service().port();
  delete screen;
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, port));
}

TEST_F(PortalScreenTest, BusyPortsSayTheyAreBusyAndRetryStartsAgain) {
  std::vector<std::unique_ptr<QTcpServer>> busy;
  for (quint16 p : ports) {
    busy.push_back(std::make_unique<QTcpServer>());
    ASSERT_TRUE(busy.back()->listen(QHostAddress::LocalHost, p));
  }
  TvWebPortalScreen* screen = open();
  EXPECT_EQ(screen->phase(), TvWebPortalScreen::Phase::failed);
  EXPECT_EQ(screen->url(), std::nullopt);
  // The ports are the trouble, not the network.
  const QLabel* title = screen->findChild<QLabel*>(QStringLiteral("portalFailedTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->isVisibleTo(window.get()));
  EXPECT_EQ(title->text(), QStringLiteral("Bağlantı noktaları kullanımda"));
  const QString range = QStringLiteral("%1–%2").arg(ports.first()).arg(ports.last());
  bool namesPorts = false;
  for (const QLabel* l :
       screen->findChild<QWidget*>(QStringLiteral("portalFailed"))->findChildren<QLabel*>())
    namesPorts = namesPorts || l->text().contains(range);
  EXPECT_TRUE(namesPorts);
  runTask(screen->startServer());
  EXPECT_EQ(screen->phase(), TvWebPortalScreen::Phase::failed);
  busy.clear();
  runTask(screen->startServer());
  EXPECT_EQ(screen->phase(), TvWebPortalScreen::Phase::waiting);
}

TEST_F(PortalScreenTest, WithoutANetworkThePortalServesThisComputerAndSaysSo) {
  interfaces = {{QStringLiteral("lo"), {{QHostAddress(QStringLiteral("127.0.0.1")), 8}}}};
  TvWebPortalScreen* screen = open();
  ASSERT_EQ(screen->phase(), TvWebPortalScreen::Phase::waiting);
  EXPECT_TRUE(screen->url()->startsWith(QStringLiteral("http://127.0.0.1:")));
  const QLabel* note = screen->findChild<QLabel*>(QStringLiteral("portalLocalOnly"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisibleTo(window.get()));
  EXPECT_TRUE(note->text().startsWith(QStringLiteral("Yerel ağ IP adresi bulunamadı")));
  // With a network again, the badge is back.
  interfaces = {{QStringLiteral("wlan0"), {{QHostAddress(QStringLiteral("192.168.1.20")), 24}}}};
  runTask(screen->startServer());
  EXPECT_FALSE(note->isVisibleTo(window.get()));
}

TEST_F(PortalScreenTest, OnlyTheFirstOfTwoSubmissionsIsOfferedAndARejectionStoresNothing) {
  TvWebPortalScreen* screen = open();
  int first = 0, second = 0;
  send(*screen, xtreamBody("Den", "alice"), &first);
  send(*screen, xtreamBody("Hall", "bob"), &second);
  ASSERT_TRUE(spinUntil([&] { return first && second; }));
  EXPECT_EQ(first, 200);
  EXPECT_EQ(second, 200);
  ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }));
  testkit::spin(20);
  EXPECT_EQ(dialogs(), 1);
  EXPECT_TRUE(screen->isProcessing());
  EXPECT_EQ(screen->statusText(), QStringLiteral("Bilgiler alındı, giriş yapılıyor…"));
  const QString message = dialog()->findChild<QLabel*>(QStringLiteral("confirmDialogMessage"))->text();
  EXPECT_FALSE(message.contains(QStringLiteral("s3cret")));
  // Where the password will be kept, in the one sentence the forms use too.
  EXPECT_TRUE(message.contains(t("password_kept_encrypted")));
  // Anyone on the network can send a form: one press of select must not store it.
  EXPECT_TRUE(dialog()->cancelButton()->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return !screen->isProcessing(); }));
  EXPECT_TRUE(stored().isEmpty());
  send(*screen, xtreamBody("Den", "alice"));
  ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }));
  answer(*screen, false);
  EXPECT_FALSE(screen->isProcessing());
  EXPECT_EQ(screen->statusText(), QStringLiteral("Telefondan giriş bekleniyor…"));
  EXPECT_TRUE(stored().isEmpty());
  EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/login/tv-portal"));
}

TEST_F(PortalScreenTest, WithoutAKeyStoreTheAcceptanceSaysThePasswordIsNotKept) {
  passwordsKept = false;
  TvWebPortalScreen* screen = open();
  send(*screen, xtreamBody("Den", "alice"));
  ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }));
  const QString message = dialog()->findChild<QLabel*>(QStringLiteral("confirmDialogMessage"))->text();
  EXPECT_TRUE(message.contains(t("password_not_kept")));
  EXPECT_FALSE(message.contains(t("password_kept_encrypted")));
  answer(*screen, false);
}

TEST_F(PortalScreenTest, AnAcceptedSubmissionBecomesTheActiveProfileAndTheSameSourceMerges) {
  for (const char* name : {"Den", "Den again"}) {
    router.push(QStringLiteral("/login/tv-portal"));
    TvWebPortalScreen* screen = open();
    send(*screen, xtreamBody(name, "alice"));
    ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }));
    answer(*screen, true);
    ASSERT_TRUE(spinUntil([&] { return router.currentRoutePath() == QLatin1String("/home"); })) << name;
    ASSERT_EQ(stored().size(), 1);
    const PlaylistProfile p = stored()[0];
    EXPECT_EQ(p.type, PlaylistType::xtream);
    EXPECT_EQ(p.host, QStringLiteral("http://127.0.0.1:%1").arg(deadPort()));
    EXPECT_EQ(p.username, QStringLiteral("alice"));
    EXPECT_EQ(p.password, QStringLiteral("s3cret"));
    EXPECT_EQ(storedActiveId(), p.id);
    EXPECT_EQ(p.createdAt.has_value(), true);
  }
}

TEST_F(PortalScreenTest, AFifthSourceFailsOnTheStatusLineAndThePortalKeepsWaiting) {
  runTask(
      storage_->profiles().savePlaylists({storedM3u(1), storedM3u(2), storedM3u(3), storedM3u(4)}));
  runTask(scope_->playlists().reload());
  TvWebPortalScreen* screen = open();
  send(*screen, xtreamBody("Fifth", "eve"));
  ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }));
  answer(*screen, true);
  ASSERT_TRUE(spinUntil([&] { return !screen->isProcessing(); }));
  // The reason in the app's words, never the exception's English.
  EXPECT_EQ(screen->statusText(), QStringLiteral("Giriş hatası: ") + t("max_profiles"));
  EXPECT_EQ(stored().size(), 4);
  EXPECT_EQ(screen->phase(), TvWebPortalScreen::Phase::waiting);
  // The next submission is handled normally.
  send(*screen, xtreamBody("Again", "eve"));
  ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }));
  answer(*screen, false);
  EXPECT_EQ(screen->statusText(), QStringLiteral("Telefondan giriş bekleniyor…"));
}

// The page holds the keys on its copy button with a ring, the arrows move between it and the
// back button (never onto the address text), a layout switch hands them to the copy button of
// the layout shown, and a refused submission gives them back where they were.
TEST_F(PortalScreenTest, TheKeysMoveBetweenBackAndCopyWithTheirRings) {
  TvWebPortalScreen* screen = open(1280);
  ASSERT_EQ(screen->phase(), TvWebPortalScreen::Phase::waiting);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const auto shownCopy = [&]() -> QWidget* {
    for (QWidget* copy : screen->findChildren<QWidget*>(QStringLiteral("portalCopy")))
      if (copy->isVisible()) return copy;
    return nullptr;
  };
  QWidget* back = screen->findChild<QWidget*>(QStringLiteral("authBackTile"));
  const auto press = [](Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    testkit::spin(0);
    return QApplication::focusWidget();
  };
  EXPECT_TRUE(showsOneFocusRing(window.get(), shownCopy()));
  EXPECT_EQ(press(Qt::Key_Up), back);
  EXPECT_TRUE(showsOneFocusRing(window.get(), back));
  EXPECT_EQ(press(Qt::Key_Down), shownCopy());
  EXPECT_EQ(press(Qt::Key_Down), shownCopy());
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("portalUrl"))->focusPolicy(), Qt::NoFocus);

  QWidget* wideCopy = shownCopy();
  window->resize(560, 720);
  screen->resize(560, 720);
  ASSERT_TRUE(screen->isNarrowLayout());
  EXPECT_NE(shownCopy(), wideCopy);
  EXPECT_TRUE(showsOneFocusRing(window.get(), shownCopy()));

  send(*screen, xtreamBody("Den", "alice"));
  ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }));
  answer(*screen, false);
  EXPECT_TRUE(spinUntil([&] { return QApplication::focusWidget() == shownCopy(); }));
}

// A quick link (or playlist address) from the phone whose playlist holds no entry is refused on
// the status line, in the viewer's words, and nothing is stored.
TEST_F(PortalScreenTest, AQuickLinkToAPlaylistWithNoEntryIsRefused) {
  LoopbackServer lists;
  lists.route("/empty.m3u", testkit::ScriptedResponse::text(200, "#EXTM3U\n", "audio/x-mpegurl"));
  TvWebPortalScreen* screen = open();
  const QByteArray link = (lists.base() + QStringLiteral("/empty.m3u")).toUtf8();
  const QList<QByteArray> bodies{R"({"quickLink":")" + link + R"("})",
                                 R"({"type":"m3u","m3uUrl":")" + link + R"("})"};
  for (const QByteArray& body : bodies) {
    send(*screen, body);
    ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }));
    answer(*screen, true);
    ASSERT_TRUE(spinUntil([&] { return !screen->isProcessing(); }));
    EXPECT_EQ(screen->statusText(), QStringLiteral("Giriş hatası: ") + t("error_not_playlist"));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(router.currentRoutePath(), QStringLiteral("/login/tv-portal"));
  }
  EXPECT_EQ(lists.hits("/empty.m3u"), 2);
}

TEST_F(PortalScreenTest, NarrowPagesStackTheSmallerCode) {
  TvWebPortalScreen* screen = open();
  const auto shownCode = [&] {
    for (QrCodeView* code : screen->findChildren<QrCodeView*>())
      if (code->isVisibleTo(window.get())) return code->codeSize();
    return 0;
  };
  for (const auto& [width, narrow, size] : {std::tuple{619, true, 190}, std::tuple{620, false, 220},
                                            std::tuple{400, true, 190}, std::tuple{1280, false, 220}}) {
    window->resize(width, 720);
    screen->resize(width, 720);
    EXPECT_EQ(screen->isNarrowLayout(), narrow) << width;
    EXPECT_EQ(screen->shownCodeSize(), size) << width;
    EXPECT_EQ(shownCode(), size) << width;
  }
}

// A headless browser on loopback, driven through its debugging socket (also on loopback).
class Browser {
 public:
  explicit Browser(const QString& executable, const QString& url) {
    process_.start(
        executable,
        {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
         QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
         // Nothing but the page: no update checks or other traffic.
         QStringLiteral("--disable-background-networking"),
         QStringLiteral("--disable-component-update"), QStringLiteral("--disable-extensions"),
         QStringLiteral("--disable-sync"), QStringLiteral("--remote-debugging-address=127.0.0.1"),
         QStringLiteral("--remote-debugging-port=0"), QStringLiteral("--remote-allow-origins=*"),
         // The phone's language picks the page's: Turkish here.
         QStringLiteral("--accept-lang=tr-TR,tr"),
         QStringLiteral("--user-data-dir=") + profile_.path(), url});
  }
  ~Browser() {
    socket_.close();
    process_.kill();
    process_.waitForFinished(5000);
    // The browser leaves read-only files in its profile; make them removable for the temp dir.
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), profile_.path()});
  }

  // Connects to the page's debugging socket once the browser has written its port.
  bool connectToPage(QNetworkAccessManager& network) {
    QString port;
    if (!spinUntil([&] {
          QFile f(profile_.filePath(QStringLiteral("DevToolsActivePort")));
          if (!f.open(QIODevice::ReadOnly)) return false;
          port = QString::fromLatin1(f.readLine()).trimmed();
          return !port.isEmpty();
        }, std::chrono::seconds(30)))
      return false;
    QString target;
    spinUntil([&] {
      QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port))));
      spinUntil([&] { return reply->isFinished(); }, orvane::testkit::kLongWait);
      for (const QJsonValue& v : QJsonDocument::fromJson(reply->readAll()).array())
        if (v[QStringLiteral("type")].toString() == u"page" &&
            v[QStringLiteral("url")].toString().startsWith(u"http://127.0.0.1"))
          target = v[QStringLiteral("webSocketDebuggerUrl")].toString();
      reply->deleteLater();
      return !target.isEmpty();
    }, std::chrono::seconds(20));
    if (target.isEmpty()) return false;
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
      const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
      if (m.contains(QStringLiteral("id"))) answers_[m[QStringLiteral("id")].toInt()] = m;
    });
    socket_.open(QUrl(target));
    return spinUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, orvane::testkit::kLongWait);
  }

  // Evaluates a script in the page, waiting for a promise it returns; the value as text. A page
  // still replacing its first blank document destroys the context: that evaluation is repeated.
  QString evaluate(const QString& script) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const QJsonObject answer = evaluateOnce(script);
      if (!answer.contains(QStringLiteral("error")))
        return answer[QStringLiteral("result")][QStringLiteral("result")][QStringLiteral("value")].toString();
      testkit::spin(200);
    }
    return {};
  }

 private:
  QJsonObject evaluateOnce(const QString& script) {
    const int id = ++lastId_;
    const QJsonObject params{{QStringLiteral("expression"), script},
                             {QStringLiteral("awaitPromise"), true},
                             {QStringLiteral("returnByValue"), true}};
    const QJsonObject call{{QStringLiteral("id"), id}, {QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
                           {QStringLiteral("params"), params}};
    socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
    spinUntil([&] { return answers_.contains(id); }, orvane::testkit::kLongWait);
    return answers_.value(id);
  }

  QTemporaryDir profile_;
  QProcess process_;
  QWebSocket socket_;
  QHash<int, QJsonObject> answers_;
  int lastId_ = 0;
};

// Runs `body` once the page has loaded with its button ready; `body` calls done(value).
QString onPage(const QString& body) {
  return QStringLiteral(R"JS(
    new Promise(done => {
      const ready = setInterval(() => {
        const send = document.getElementById('send');
        if (document.readyState !== 'complete' || !send || send.disabled) return;
        clearInterval(ready);
        %1
      }, 50);
    }))JS")
      .arg(body);
}

// The status line and the button once the status line says something.
const char* const kStatusOnce = R"JS(
  const t = setInterval(() => {
    const s = document.getElementById('status');
    if (!s.textContent) return;
    clearInterval(t);
    const send = document.getElementById('send');
    done(s.className + ' | ' + s.textContent + ' | ' + send.textContent + ' | ' + send.disabled);
  }, 50);)JS";

// The page's own script in a real browser: tabs, the form as JSON, and the answers shown.
TEST_F(PortalScreenTest, ThePageScriptInABrowserSendsTheFormAndShowsTheAnswer) {
  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  if (chromium.isEmpty())
    GTEST_SKIP()
        << "SKIPPED LOUDLY: chromium is not installed, so the portal page's script was not run; "
           "`./dev test` installs it (Debian package chromium)";
  TvWebPortalScreen* screen = open();
  QString url = *screen->url();
  url.replace(QStringLiteral("192.168.1.20"), QStringLiteral("127.0.0.1"));
  Browser browser(chromium, url);
  ASSERT_TRUE(browser.connectToPage(network));

  // The page opens on the Xtream tab; a tab shows its own fields and the name field stays.
  const QString shown = QStringLiteral(R"JS(
    const visible = id => document.getElementById(id).offsetParent !== null;
    const show = () => ['name', 'host', 'm3uUrl', 'quickLink'].map(id => id + '=' + visible(id)).join(' ') +
        ' active=' + document.querySelector('.tab.active').getAttribute('data-type');
    const before = show();
    document.querySelector('[data-type="m3u"]').click();
    done(before + ' / ' + show() + ' / ' + document.getElementById('name').value + ' / ' +
         document.getElementById('status').offsetParent);)JS");
  EXPECT_EQ(
      browser.evaluate(onPage(shown)),
      QStringLiteral("name=true host=true m3uUrl=false quickLink=false active=xtream / "
                     "name=true host=false m3uUrl=true quickLink=false active=m3u / IPTV / null"));

  // A refused form: the server's reason on the status line, the button back for another try.
  const QString refused = browser.evaluate(onPage(QStringLiteral(R"JS(
    document.getElementById('m3uUrl').value = 'file:0/etc/passwd';
    document.getElementById('send').click();
    %1)JS")
                                                      .arg(QLatin1String(kStatusOnce))));
  EXPECT_EQ(refused, QStringLiteral("error | ❌ Hata: Yalnızca http ve https bağlantıları kabul "
                                    "edilir | TV'ye Gönder 🚀 | false"));
  testkit::spin(50);
  EXPECT_EQ(dialog(), nullptr);

  // A list link on the quick tab is a list, not a panel.
  const QString listSent = browser.evaluate(onPage(QStringLiteral(R"JS(
    document.querySelector('[data-type="quick"]').click();
    document.getElementById('name').value = 'Phone list';
    document.getElementById('quickLink').value = 'http://127.0.0.1:%1/tv.m3u';
    document.getElementById('send').click();
    done(document.getElementById('send').textContent + ' ' + document.getElementById('send').disabled);)JS")
                                                       .arg(deadPort())));
  EXPECT_EQ(listSent, QStringLiteral("Gönderiliyor... true"));
  ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }, orvane::testkit::kLongWait));
  QString message = dialog()->findChild<QLabel*>(QStringLiteral("confirmDialogMessage"))->text();
  EXPECT_TRUE(message.contains(QStringLiteral("Tür: M3U"))) << message.toStdString();
  EXPECT_EQ(
      browser.evaluate(
          QStringLiteral("new Promise(done => { %1 })").arg(QLatin1String(kStatusOnce))),
      QStringLiteral(
          "ok | ✅ Bilgiler TV'nize başarıyla aktarıldı! TV giriş yapıyor... | Başarılı! | true"));
  answer(*screen, false);

  // A panel link with its credentials, after a reload.
  browser.evaluate(QStringLiteral("location.reload(); 'reloading'"));
  browser.evaluate(onPage(QStringLiteral(R"JS(
    document.querySelector('[data-type="quick"]').click();
    document.getElementById('name').value = 'Phone panel';
    document.getElementById('quickLink').value =
        'http://127.0.0.1:%1/get.php?username=alice&password=s3cret&type=m3u_plus';
    document.getElementById('send').click();
    done('sent');)JS")
                              .arg(deadPort())));
  ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }, orvane::testkit::kLongWait));
  message = dialog()->findChild<QLabel*>(QStringLiteral("confirmDialogMessage"))->text();
  EXPECT_TRUE(message.contains(QStringLiteral("Profil: \u2068Phone panel\u2069")))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("Tür: Xtream"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("Kullanıcı: \u2068alice\u2069")))
      << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral("s3cret")));
  answer(*screen, false);

  // No server any more: the page says it could not send, and the button comes back.
  browser.evaluate(QStringLiteral("location.reload(); 'reloading'"));
  EXPECT_EQ(browser.evaluate(onPage(QStringLiteral("done('ready');"))), QStringLiteral("ready"));
  screen->service().stop();
  const QString unreachable = browser.evaluate(QStringLiteral(R"JS(
    new Promise(done => {
      document.getElementById('send').click();
      %1
    }))JS")
                                                   .arg(QLatin1String(kStatusOnce)));
  EXPECT_TRUE(unreachable.startsWith(QStringLiteral("error | ❌ Hata: ")))
      << unreachable.toStdString();
  EXPECT_TRUE(unreachable.endsWith(QStringLiteral("| TV'ye Gönder 🚀 | false")))
      << unreachable.toStdString();
  EXPECT_TRUE(stored().isEmpty());
}

TEST(PortalSubmissionSummary, NeverShowsAPasswordAndIsolatesWhatThePhoneSent) {
  const L10n turkish = L10n::forLanguage(runTask(loadI18nMaps()), QStringLiteral("tr"));
  const auto xtream = [](QString host) {
    return TvPortalPayload{PlaylistType::xtream, QStringLiteral("<b>Den</b>"), host, QStringLiteral("alice"),
                           QStringLiteral("s3cret"), std::nullopt};
  };
  const auto m3u = [](QString url) {
    return TvPortalPayload{PlaylistType::m3uUrl, QStringLiteral("List"), std::nullopt, std::nullopt,
                           std::nullopt, url};
  };
  const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
  const struct {
    TvPortalPayload payload;
    QString shows;
  } cases[] = {
      {xtream(QStringLiteral("http://panel.example:8080")),
       QStringLiteral("Sunucu: %1http://panel.example:8080%2")},
      {xtream(QStringLiteral("http://alice:s3cret@panel.example")),
       QStringLiteral("Sunucu: %1http://alice:••••@panel.example%2")},
      // A password holding "@": the user part runs to the last "@" of the address.
      {xtream(QStringLiteral("http://alice:p@ss@s3cret@panel.example:8080/")),
       QStringLiteral("Sunucu: %1http://alice:••••@panel.example:8080/%2")},
      // Credentials in the path.
      {xtream(QStringLiteral("http://panel.example:8080/alice/s3cret/")),
       QStringLiteral("Sunucu: %1http://panel.example:8080/••••/••••/%2")},
      {m3u(QStringLiteral("http://p.example/live/alice/s3cret/1.ts")),
       QStringLiteral("Liste adresi: %1http://p.example/••••/••••/••••/••••%2")},
      {m3u(QStringLiteral("http://p.example/get.php?username=alice&password=s3cret&type=m3u")),
       QStringLiteral(
           "Liste adresi: %1http://p.example/get.php?username=alice&password=••••&type=m3u%2")},
      {m3u(QStringLiteral("http://p.example/list.m3u?PASS=s3cret")),
       QStringLiteral("Liste adresi: %1http://p.example/list.m3u?PASS=••••%2")},
  };
  for (const auto& c : cases) {
    const QString summary = portalSubmissionSummary(c.payload, turkish);
    EXPECT_TRUE(summary.contains(c.shows.arg(fsi, pdi))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("s3cret"))) << summary.toStdString();
  }
  EXPECT_TRUE(portalSubmissionSummary(xtream(QStringLiteral("http://x")), turkish)
                  .contains(QStringLiteral("Profil: %1<b>Den</b>%2").arg(fsi, pdi)));
  EXPECT_TRUE(portalSubmissionSummary(xtream(QStringLiteral("http://x")), turkish)
                  .contains(QStringLiteral("Tür: Xtream")));

  // A user name with a right-to-left override cannot turn the question around: the override is
  // gone and the name sits in an isolate.
  TvPortalPayload reversed = xtream(QStringLiteral("http://x"));
  reversed.username = QStringLiteral("ali\u202E?niş mi\u202C");
  const QString summary = portalSubmissionSummary(reversed, turkish);
  EXPECT_FALSE(summary.contains(QChar(0x202E)));
  EXPECT_FALSE(summary.contains(QChar(0x202C)));
  EXPECT_TRUE(summary.contains(QStringLiteral("Kullanıcı: %1ali?niş mi%2").arg(fsi, pdi)));
}

}  // namespace
