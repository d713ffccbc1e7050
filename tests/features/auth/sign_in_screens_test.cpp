#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "features/auth/loopback_panel.h"
#include "features/auth/m3u_file_login_screen.h"
#include "features/auth/m3u_url_login_screen.h"
#include "features/auth/onboarding_screen.h"
#include "features/auth/playlist_switch_screen.h"
#include "features/auth/xtream_login_screen.h"
#include "loopback_server.h"
#include "services/auth/portal_submission.h"
#include "state/catalog_controller.h"
#include "state/playlists_controller.h"
#include "state/scope_fixture.h"
#include "state/session_ready_provider.h"
#include "ui/auth/auth_cta.h"
#include "ui/auth/auth_icon_field.h"
#include "ui/auth/auth_icons.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/auth/auth_profile_tile.h"
#include "ui/confirm_dialog.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focusable_tile.h"
#include "ui/routing/app_router.h"
#include "ui/text_controller.h"
#include "ui/transient_notice.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using std::chrono::seconds;
using testkit::LoopbackServer;
using testkit::RecordedRequest;
using testkit::ScriptedResponse;
using testkit::spinUntil;

namespace {

class SignInScreensTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    makeScope({}, BackendConfig{backend.base(), backend.base()});
    for (const char* path : {"/home", "/playlists", "/onboarding", "/login/xtream", "/login/m3u",
                             "/login/m3u-file", "/login/tv-portal", "/probe"}) {
      router.addRoute(QLatin1String(path), [this](const RouteContext& c) {
        lastExtra = c.extra;
        return new QWidget;
      });
    }
  }

  PlaylistsController& playlists() { return scope_->playlists(); }
  CatalogController& catalog() { return scope_->catalog(); }

  SignInDeps deps() {
    SignInDeps d;
    d.router = &router;
    d.sessionReady = [this] { return ready; };
    PlaylistConnector::Deps c;
    c.playlists = &playlists();
    c.catalog = &catalog();
    c.storage = storage_;
    c.backend = scope_->sharedBackend();
    c.clock = &clock_;
    d.connector = PlaylistConnector(c);
    d.openUrl = [this](const QUrl& url) {
      opened << url;
      return true;
    };
    d.clipboardText = [this] { return clipboard; };
    d.pickFile = [this](QWidget*) { return picked; };
    return d;
  }

  QString path() const { return router.currentRoutePath(); }

  AppRouter router;
  LoopbackServer backend;
  bool ready = false;
  QList<QUrl> opened;
  QString clipboard;
  std::optional<QString> picked;
  RouteExtra lastExtra;
};

TEST_F(SignInScreensTest, ChooserTitleCardsAndBack) {
  {
    OnboardingScreen screen(deps());
    EXPECT_EQ(screen.title(), QStringLiteral("get_started"));
    ASSERT_EQ(screen.cards().size(), 5);
    EXPECT_TRUE(screen.cards()[0]->options().autofocus);
    screen.back();
    EXPECT_EQ(path(), QStringLiteral("/playlists"));
  }
  ready = true;
  OnboardingScreen screen(deps());
  EXPECT_EQ(screen.title(), QStringLiteral("add_playlist"));
  // The cards' icons: the camera's QR scanner, the phone's QR code, a key, a link, an open folder.
  const AuthIcon icons[] = {AuthIcon::qrScanner, AuthIcon::qrCode, AuthIcon::key, AuthIcon::link,
                            AuthIcon::folderOpen};
  for (int i = 0; i < 5; ++i) {
    QWidget* badge = screen.cards()[i]->findChild<QWidget*>(QStringLiteral("methodIcon"));
    ASSERT_TRUE(badge) << i;
    EXPECT_EQ(badge->property("authIcon").toInt(), int(icons[i])) << i;
  }
  screen.back();
  EXPECT_EQ(path(), QStringLiteral("/home"));
  // With a page below, back pops to it.
  router.push(QStringLiteral("/onboarding"));
  screen.back();
  EXPECT_EQ(path(), QStringLiteral("/home"));

  XtreamLoginScreen form(deps(), {});
  form.back();
  EXPECT_EQ(path(), QStringLiteral("/playlists"));
}

TEST_F(SignInScreensTest, ScannedTextsLeadToTheirForms) {
  OnboardingScreen screen(deps());
  screen.handleQrText(QStringLiteral(R"({"host":"http://panel.example","username":"u","password":"p"})"));
  EXPECT_EQ(path(), QStringLiteral("/login/xtream"));
  const auto* args = std::get_if<RouteArguments>(&lastExtra);
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->value(QStringLiteral("password")), QStringLiteral("p"));
  EXPECT_EQ(args->value(QStringLiteral("host")), QStringLiteral("http://panel.example"));

  screen.handleQrText(QStringLiteral("https://lists.example/a.m3u"));
  EXPECT_EQ(path(), QStringLiteral("/login/m3u"));
  ASSERT_TRUE(std::holds_alternative<RouteArguments>(lastExtra));
  EXPECT_EQ(std::get<RouteArguments>(lastExtra).value(QStringLiteral("url")),
            QStringLiteral("https://lists.example/a.m3u"));

  // Local links open in the browser and the chooser stays; other schemes are dropped.
  router.go(QStringLiteral("/probe"));
  screen.handleQrText(QStringLiteral("http://192.168.1.20:8080/"));
  screen.handleQrText(QStringLiteral("file://192.168.1.20:8080/etc/passwd"));
  EXPECT_EQ(path(), QStringLiteral("/probe"));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toString(), QStringLiteral("http://192.168.1.20:8080/"));
}

// A link-local IPv6 host with a zone, in every spelling (bracketed or bare, with or without scheme
// or user info, a "@" inside the brackets, a control character), is read alike by every form that
// takes an address: the Xtream form (a whole link or the server field), the playlist link form, a
// scanned code that leads to one of them (also at a port the chooser would open in the browser),
// and the phone portal. Each refuses it with the text that says this form of address is not
// supported (never "address required", "not a web address" or "short link"), and nobody is asked:
// neither the panel on that port, nor the backend, nor any host a request might name instead
// (through the proxy, which every request to a host off this machine goes to).
TEST_F(SignInScreensTest, AZonedIpv6HostIsRefusedAlikeOnEveryForm) {
  Panel panel(LoopbackServer::Family::IPv6);
  const QString port = QString::number(panel.server.port());
  const auto xtream = [this](const RouteArguments& args, const QString& host, const QString& user,
                             const QString& pass) {
    XtreamLoginScreen form(deps(), args);
    if (!host.isNull()) form.hostField()->setText(host);
    if (!user.isNull()) form.userField()->setText(user);
    if (!pass.isNull()) form.passwordField()->setText(pass);
    runTask(form.connectProfile(), orvane::testkit::kLongWait);
    return form.error().value_or(QStringLiteral("(signed in)"));
  };
  const auto m3u = [this](const RouteArguments& args, const QString& url) {
    M3uUrlLoginScreen form(deps(), args);
    if (!url.isNull()) form.urlField()->setText(url);
    runTask(form.connectProfile(), orvane::testkit::kLongWait);
    return form.error().value_or(QStringLiteral("(signed in)"));
  };
  // A scanned text goes where the chooser sends it, and is connected there as it was filled in.
  const auto scanned = [&](const QString& text) {
    OnboardingScreen chooser(deps());
    router.go(QStringLiteral("/probe"));
    chooser.handleQrText(text);
    const auto* routed = std::get_if<RouteArguments>(&lastExtra);
    if (!routed) return QStringLiteral("(no form)");
    const RouteArguments args = *routed;
    if (path() == u"/login/xtream") return xtream(args, {}, {}, {});
    if (path() == u"/login/m3u") return m3u(args, {});
    return QStringLiteral("(no form)");
  };
  const auto portal = [](const QByteArray& body) {
    const PortalSubmission read = readPortalSubmission(body);
    return read.payload ? QStringLiteral("(accepted)") : read.error;
  };

  // A JSON string of the text, control characters escaped.
  const auto quoted = [](const QString& text) -> QByteArray {
    QByteArray out = "\"";
    for (const QChar c : text) {
      if (c.unicode() < 0x20 || c == u'"' || c == u'\\')
        out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
      else
        out += QString(c).toUtf8();
    }
    return out + '"';
  };
  LoopbackServer proxy;
  QNetworkProxy::setApplicationProxy(
      QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));

  const char* spellings[] = {
      "[fe80::1%25lo]:PORT",     "[fe80::1%lo]:PORT",       "fe80::1%25lo",
      "fe80::1%lo:PORT",         "u@[fe80::1%25lo@]:PORT",  "u@fe80::1%lo:PORT",
      "u:p@[fe80::1%25lo]:PORT", "[fe80::1%25l\x01o]:PORT", "[fe80::1%25lo]\x01:PORT",
  };
  for (const char* spelling : spellings) {
    const QString server = QString::fromUtf8(spelling).replace(QStringLiteral("PORT"), port);
    const QString link = QStringLiteral("http://") + server + QStringLiteral("/get.php?username=u&password=p");
    const QString opened8080 =
        QString::fromUtf8(spelling).replace(QStringLiteral("PORT"), QStringLiteral("8080"));
    const struct {
      const char* form;
      std::function<QString()> outcome;
    } forms[] = {
        {"Xtream form, whole link", [&] { return xtream({}, link, {}, {}); }},
        {"Xtream form, server field",
         [&] { return xtream({}, server, QStringLiteral("u"), QStringLiteral("p")); }},
        {"Xtream form, server with scheme",
         [&] {
           return xtream({}, QStringLiteral("http://") + server, QStringLiteral("u"),
                         QStringLiteral("p"));
         }},
        {"link form", [&] { return m3u({}, link); }},
        {"link form, playlist",
         [&] { return m3u({}, QStringLiteral("http://") + server + QStringLiteral("/list.m3u")); }},
        {"link form, playlist without scheme",
         [&] { return m3u({}, server + QStringLiteral("/list.m3u")); }},
        {"scanned link", [&] { return scanned(link); }},
        {"scanned link at a port opened in the browser",
         [&] { return scanned(QStringLiteral("http://") + opened8080 + QStringLiteral("/")); }},
        {"scanned account",
         [&] {
           return scanned(QStringLiteral(R"({"host":%1,"username":"u","password":"p"})")
                              .arg(QString::fromUtf8(quoted(server))));
         }},
        {"phone portal, quick link",
         [&] { return portal(R"({"quickLink":)" + quoted(link) + "}"); }},
        {"phone portal, quick playlist",
         [&] {
           return portal(R"({"quickLink":)" + quoted(server + QStringLiteral("/list.m3u")) + "}");
         }},
        {"phone portal, Xtream",
         [&] {
           return portal(R"({"type":"xtream","host":)" + quoted(server) +
                         R"(,"username":"u","password":"p"})");
         }},
        {"phone portal, playlist",
         [&] { return portal(R"({"type":"m3u","m3uUrl":)" + quoted(link) + "}"); }},
        {"phone portal, playlist without scheme",
         [&] {
           return portal(R"({"type":"m3u","m3uUrl":)" +
                         quoted(server + QStringLiteral("/list.m3u")) + "}");
         }},
    };
    for (const auto& f : forms) {
      SCOPED_TRACE(server.toStdString() + " on the " + f.form);
      EXPECT_EQ(f.outcome(), QStringLiteral("error_zoned_address"));
    }
  }
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(proxy.requests().isEmpty());
  EXPECT_TRUE(panel.server.requests().isEmpty());
  EXPECT_TRUE(backend.requests().isEmpty());
  EXPECT_TRUE(runTask(storage_->profiles().loadPlaylists()).isEmpty());

  // The same panel by its loopback address without a zone signs in: only the zone is refused.
  EXPECT_EQ(xtream({}, QStringLiteral("[::1]:") + port, QStringLiteral("u"), QStringLiteral("p")),
            QStringLiteral("(signed in)"));
}

TEST_F(SignInScreensTest, APastedPanelLinkFillsTheFieldsAfterTheDelay) {
  XtreamLoginScreen form(deps(), {});
  EXPECT_EQ(form.nameField()->text(), QStringLiteral("Xtream"));
  form.hostField()->setText(
      QStringLiteral("http://panel.example:8080/get.php?username=alice&password=s%2Bcret&type=m3u_plus"));
  EXPECT_TRUE(form.userField()->text().isEmpty());
  ASSERT_TRUE(spinUntil([&] { return !form.userField()->text().isEmpty(); }, orvane::testkit::kLongWait));
  EXPECT_EQ(form.hostField()->text(), QStringLiteral("http://panel.example:8080"));
  EXPECT_EQ(form.hostField()->cursorPosition(), 0);
  EXPECT_EQ(form.userField()->text(), QStringLiteral("alice"));
  EXPECT_EQ(form.passwordField()->text(), QStringLiteral("s+cret"));

  // A plain host changes nothing else; paste fills at once.
  XtreamLoginScreen plain(deps(), {});
  plain.hostField()->setText(QStringLiteral("panel.example"));
  clipboard = QStringLiteral("  http://other.example/get.php?username=bob&password=pw ");
  XtreamLoginScreen pasted(deps(), {});
  pasted.pasteIntoHost();
  EXPECT_EQ(pasted.userField()->text(), QStringLiteral("bob"));
  EXPECT_EQ(pasted.hostField()->text(), QStringLiteral("http://other.example"));
  testkit::spin(400);
  EXPECT_EQ(plain.hostField()->text(), QStringLiteral("panel.example"));
  EXPECT_TRUE(plain.userField()->text().isEmpty());

  pasted.toggleObscure();
  EXPECT_FALSE(pasted.passwordBox()->isObscure());
  pasted.toggleObscure();
  EXPECT_TRUE(pasted.passwordBox()->isObscure());
}

TEST_F(SignInScreensTest, AnOlderShortLinkResolutionDoesNotOverwriteANewerOne) {
  backend.route("/proxy/resolve-host", [](const RecordedRequest& r) {
    const bool old = r.body.contains("bit.ly/old");
    ScriptedResponse answer = ScriptedResponse::json(
        old ? R"({"base":"http://old.example","username":"olduser","password":"oldpw"})"
            : R"({"base":"http://new.example","username":"newuser","password":"newpw"})");
    answer.delayMs = old ? 700 : 0;
    return answer;
  });
  XtreamLoginScreen form(deps(), {});
  form.hostField()->setText(QStringLiteral("https://bit.ly/old"));
  form.autofillFromHost();
  form.hostField()->setText(QStringLiteral("https://bit.ly/new"));
  form.autofillFromHost();
  ASSERT_TRUE(spinUntil([&] { return form.userField()->text() == QLatin1String("newuser"); }));
  // The viewer edits the password while the old answer is still on its way.
  form.passwordField()->setText(QStringLiteral("typed"));
  ASSERT_TRUE(spinUntil([&] { return backend.requests().size() >= 2; }));
  testkit::spin(1200);
  EXPECT_EQ(form.userField()->text(), QStringLiteral("newuser"));
  EXPECT_EQ(form.passwordField()->text(), QStringLiteral("typed"));
  EXPECT_EQ(form.hostField()->text(), QStringLiteral("http://new.example"));
}

TEST_F(SignInScreensTest, FormsSayInOneSentenceWhereThePasswordIsKept) {
  // Every label of a form, to find the sentences in.
  const auto texts = [](const QWidget& form) {
    QStringList out;
    for (const QLabel* label : form.findChildren<QLabel*>()) out.append(label->text());
    return out.join(u'\n');
  };
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept);
    SignInDeps d = deps();
    d.passwordsKept = kept;
    d.l10n = L10n({{QStringLiteral("password_kept_encrypted"), QStringLiteral("KEPT")},
                   {QStringLiteral("password_not_kept"), QStringLiteral("NOT KEPT")},
                   {QStringLiteral("xtream_details_encrypted"), QStringLiteral("DETAILS SEALED")}});
    XtreamLoginScreen xtream(d, {});
    M3uUrlLoginScreen m3u(d, {});
    const QString m3uShown = texts(m3u);
    EXPECT_EQ(m3uShown.count(QStringLiteral("KEPT")), 1) << m3uShown.toStdString();
    EXPECT_EQ(m3uShown.contains(QStringLiteral("NOT KEPT")), !kept);
    EXPECT_FALSE(m3uShown.contains(QStringLiteral("DETAILS SEALED")));
    // The Xtream form keeps its own line while it is true, and only then.
    const QString xtreamShown = texts(xtream);
    EXPECT_EQ(xtreamShown.count(QStringLiteral("KEPT")), kept ? 0 : 1) << xtreamShown.toStdString();
    EXPECT_EQ(xtreamShown.contains(QStringLiteral("DETAILS SEALED")), kept);
    EXPECT_EQ(xtream.findChild<QLabel*>(QStringLiteral("passwordNotKept")) != nullptr, !kept);
  }
}

// A link whose password nothing tells apart is stored as typed, and the M3U form says so; a link
// whose password is told apart (and withheld) or that has no room for one gets no such sentence.
TEST_F(SignInScreensTest, TheM3uFormSaysWhenALinkIsKeptAsTyped) {
  const struct {
    const char* link;
    bool asTyped;
  } cases[] = {
      {"http://lists.example:8080/alice/s3cret/m3u_plus", true},
      {"lists.example/playlist/alice/s3cret", true},
      {"http://lists.example/tv.m3u", false},
      {"http://lists.example/get.php?username=alice&password=s3cret", false},
      {"http://bob:pw@lists.example/tv/all.m3u", false},
      {"http://lists.example/live/alice/s3cret/list.m3u8", false},
      {"http://lists.example/alice/s3cret/1234", false},
      {"", false},
  };
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept);
    SignInDeps d = deps();
    d.passwordsKept = kept;
    d.l10n = L10n({{QStringLiteral("m3u_link_kept_as_typed"), QStringLiteral("AS TYPED")},
                   {QStringLiteral("password_not_kept"), QStringLiteral("NOT KEPT")}});
    QWidget window;
    auto* form = new M3uUrlLoginScreen(d, {}, &window);
    window.show();
    QLabel* note = form->keptAsTypedNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("AS TYPED"));
    // The sentences the viewer reads at once: never both of two that disagree.
    const auto shown = [form] {
      QStringList out;
      for (const QLabel* label : form->findChildren<QLabel*>())
        if (label->isVisible()) out.append(label->text());
      return out;
    };
    for (const auto& c : cases) {
      form->urlField()->setText(QString::fromLatin1(c.link));
      EXPECT_EQ(M3uUrlLoginScreen::keepsLinkAsTyped(QString::fromLatin1(c.link)), c.asTyped)
          << c.link;
      EXPECT_EQ(note->isVisible(), c.asTyped) << c.link;
      // Without a key store the not-kept sentence shows only while the link is not kept whole.
      EXPECT_EQ(shown().contains(QStringLiteral("NOT KEPT")), !kept && !c.asTyped) << c.link;
    }
  }
}

// At 1280 × 800 the error of a refused sign-in sits below the fields, where the pinned connect
// button covers the list: it is brought into view above the button and takes the focus.
TEST_F(SignInScreensTest, ARefusedSignInShowsItsErrorWhereTheViewerLooks) {
  Panel panel;
  panel.setLogin(Panel::Login::refused);
  QWidget window;
  window.resize(1280, 800);
  auto* form = new XtreamLoginScreen(deps(), {}, &window);
  form->resize(window.size());
  window.show();
  QApplication::setActiveWindow(&window);
  form->hostField()->setText(panel.server.base());
  form->userField()->setText(QStringLiteral("alice"));
  form->passwordField()->setText(QStringLiteral("wrong"));
  testkit::spin(20);
  runTask(form->connectProfile(), orvane::testkit::kLongWait);
  ASSERT_EQ(form->error(), QStringLiteral("auth_err_credentials"));

  auto* error = form->findChild<QLabel*>(QStringLiteral("signInError"));
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->isVisible());
  // The keys go to the button that tries again, with its ring; the text never takes them.
  EXPECT_EQ(error->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(showsOneFocusRing(&window, form->cta()->tile()));
  // Whole inside the part of the page that the connect button leaves in view.
  const QRect onWindow(error->mapTo(&window, QPoint(0, 0)), error->size());
  const QWidget* cta = form->findChild<QWidget*>(QStringLiteral("authCtaPanel"));
  ASSERT_NE(cta, nullptr);
  const QRect ctaOnWindow(cta->mapTo(&window, QPoint(0, 0)), cta->size());
  EXPECT_GE(onWindow.top(), 0);
  EXPECT_LE(onWindow.bottom(), ctaOnWindow.top())
      << "error at " << onWindow.bottom() << ", button from " << ctaOnWindow.top();
  // A new connect hides the error and it no longer takes the keys.
  panel.setLogin(Panel::Login::ok);
  runTask(form->connectProfile(), orvane::testkit::kLongWait);
  EXPECT_FALSE(error->isVisible());
}

// The Xtream form walks its rows in order with Up and Down (name, server, user, password, then
// the buttons), landing on the field of a row and never on the buttons beside it, with one ring
// at every step; Right reaches those buttons. Opened to ask for a stored account's password, it
// starts on the password. Neither the page's scroll area nor a text takes the keys.
TEST_F(SignInScreensTest, TheXtreamFormWalksItsRowsInOrderAtBothSizes) {
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    for (const bool asksPassword : {false, true}) {
      QWidget window;
      window.resize(size);
      QHash<QString, QString> args;
      if (asksPassword) {
        args.insert(QStringLiteral("host"), QStringLiteral("http://127.0.0.1:9"));
        args.insert(QStringLiteral("username"), QStringLiteral("alice"));
      }
      auto* form = new XtreamLoginScreen(deps(), args, &window);
      form->resize(size);
      window.show();
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      testkit::spin(20);
      const QList<AuthIconField*> fields = form->findChildren<AuthIconField*>();
      ASSERT_EQ(fields.size(), 4);  // name, server, user, password
      const auto edit = [&](int i) -> QWidget* { return fields[i]->field()->lineEdit(); };
      EXPECT_TRUE(showsOneFocusRing(&window, edit(asksPassword ? 3 : 1)));
      if (asksPassword) continue;

      const QList<QWidget*> rows = {form->findChild<QWidget*>(QStringLiteral("authBackTile")),
                                    form->findChild<QWidget*>(QStringLiteral("signInPortalHint")),
                                    edit(0),
                                    edit(1),
                                    edit(2),
                                    edit(3),
                                    form->findChild<QWidget*>(QStringLiteral("qrButton")),
                                    form->cta()->tile()};
      rows.first()->setFocus(Qt::TabFocusReason);
      const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        testkit::spin(0);
        return QApplication::focusWidget();
      };
      for (qsizetype i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(press(Qt::Key_Down), rows[i]) << "down to row " << i;
        EXPECT_TRUE(showsOneFocusRing(&window, rows[i]));
      }
      EXPECT_EQ(press(Qt::Key_Down), rows.last());
      for (qsizetype i = rows.size() - 2; i >= 0; --i)
        EXPECT_EQ(press(Qt::Key_Up), rows[i]) << "up to row " << i;
      // The buttons of a row are beside its field.
      edit(3)->setFocus(Qt::TabFocusReason);
      EXPECT_EQ(press(Qt::Key_Right), form->findChild<QWidget*>(QStringLiteral("eyeButton")));
      EXPECT_EQ(press(Qt::Key_Up), edit(2));
      edit(1)->setFocus(Qt::TabFocusReason);
      EXPECT_EQ(press(Qt::Key_Right), form->findChild<QWidget*>(QStringLiteral("pasteButton")));
      EXPECT_EQ(press(Qt::Key_Down), edit(2));
    }
  }
}

// The password's eye shows an open eye while the password is hidden and a crossed one while it
// shows, switching with each press.
TEST_F(SignInScreensTest, ThePasswordsEyeFollowsTheFieldsState) {
  QWidget window;
  window.resize(1280, 720);
  auto* form = new XtreamLoginScreen(deps(), {}, &window);
  form->resize(window.size());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const QList<AuthIconField*> fields = form->findChildren<AuthIconField*>();
  ASSERT_EQ(fields.size(), 4);
  QLineEdit* password = fields[3]->field()->lineEdit();
  auto* eye = form->findChild<FocusableTile*>(QStringLiteral("eyeButton"));
  ASSERT_TRUE(eye);
  auto* glyph = qobject_cast<QLabel*>(eye->child());
  ASSERT_TRUE(glyph);
  const auto drawn = [&] { return glyph->pixmap().toImage(); };
  const auto icon = [&](AuthIcon i) {
    return paintAuthIcon(i, 20, authMuted(), 2.0).toImage().convertToFormat(drawn().format());
  };
  ASSERT_NE(icon(AuthIcon::eye), icon(AuthIcon::eyeOff));
  for (const bool shown : {false, true, false}) {
    SCOPED_TRACE(shown);
    EXPECT_EQ(password->echoMode(), shown ? QLineEdit::Normal : QLineEdit::Password);
    EXPECT_EQ(drawn(), icon(shown ? AuthIcon::eyeOff : AuthIcon::eye));
    eye->setFocus(Qt::TabFocusReason);
    QTest::keyClick(eye, Qt::Key_Return);
  }
}

// The add-playlist page walks from its back button down every method card and back, each with
// its ring; the page's scroll area never holds the keys.
TEST_F(SignInScreensTest, TheAddPlaylistPageWalksFromItsBackButtonThroughEveryCard) {
  QWidget window;
  window.resize(1280, 720);
  auto* screen = new OnboardingScreen(deps(), &window);
  screen->resize(window.size());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  testkit::spin(20);
  EXPECT_TRUE(showsOneFocusRing(&window, screen->cards().first()));
  QList<QWidget*> walk = {screen->findChild<QWidget*>(QStringLiteral("authBackTile"))};
  for (FocusableTile* card : screen->cards()) walk.append(card);
  walk.first()->setFocus(Qt::TabFocusReason);
  for (qsizetype i = 1; i < walk.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    testkit::spin(0);
    EXPECT_EQ(QApplication::focusWidget(), walk[i]) << "card " << i;
  }
  testkit::spin(int(FocusableTile::kScrollDuration.count()) + 40);
  EXPECT_TRUE(showsOneFocusRing(&window, walk.last()));
  for (qsizetype i = walk.size() - 2; i >= 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    testkit::spin(0);
    EXPECT_EQ(QApplication::focusWidget(), walk[i]) << "back up to " << i;
  }
}

// The M3U link of a stored panel account, sent through the M3U form with its name left as it
// came, keeps the account's kind and name.
TEST_F(SignInScreensTest, TheM3uFormKeepsTheNameOfTheAccountItsLinkMergesInto) {
  Panel panel;
  PlaylistProfile account;
  account.id = QStringLiteral("acc");
  account.name = QStringLiteral("Living room");
  account.type = PlaylistType::xtream;
  account.host = panel.server.base();
  account.username = QStringLiteral("u");
  account.password = QStringLiteral("p");
  runTask(playlists().add(account));
  M3uUrlLoginScreen form(deps(), {});
  form.urlField()->setText(panel.server.base() + "/get.php?username=u&password=p&type=m3u_plus");
  runTask(form.connectProfile(), orvane::testkit::kLongWait);
  ASSERT_EQ(path(), QStringLiteral("/home"));
  const QList<PlaylistProfile> saved = *playlists().state().valueOrNull();
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0].id, QStringLiteral("acc"));
  EXPECT_EQ(saved[0].name, QStringLiteral("Living room"));
  EXPECT_EQ(saved[0].type, PlaylistType::xtream);
}

TEST_F(SignInScreensTest, M3uFormsFillFromScansAndTheFileFormWaitsForAFile) {
  M3uUrlLoginScreen url(deps(), {});
  EXPECT_EQ(url.nameField()->text(), QStringLiteral("M3U"));
  const QString json = QStringLiteral(R"({"host":"http://p.example","username":"u"})");
  url.applyQrText(json);
  EXPECT_EQ(url.urlField()->text(), json);
  url.applyQrText(QStringLiteral(" https://lists.example/b.m3u8 "));
  EXPECT_EQ(url.urlField()->text(), QStringLiteral("https://lists.example/b.m3u8"));

  M3uFileLoginScreen file(deps());
  EXPECT_FALSE(file.canConnect());
  EXPECT_FALSE(file.connectButton()->isActive());
  file.pick();  // cancelled
  EXPECT_FALSE(file.canConnect());
  // A file without entries is no playlist: the form says so and nothing is stored.
  QFile list(tempPath(QStringLiteral("list.m3u")));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("#EXTM3U\n");
  list.flush();
  picked = list.fileName();
  file.pick();
  EXPECT_TRUE(file.canConnect());
  EXPECT_TRUE(file.connectButton()->isActive());
  runTask(file.connectProfile());
  EXPECT_EQ(file.error(), QStringLiteral("error_not_playlist"));
  EXPECT_NE(path(), QStringLiteral("/home"));
  EXPECT_TRUE(runTask(storage_->profiles().loadPlaylists()).isEmpty());
  list.write("#EXTINF:-1 group-title=\"News\",One\nhttp://127.0.0.1:9/live/1.ts\n");
  list.close();
  runTask(file.connectProfile());
  EXPECT_FALSE(file.error());
  EXPECT_EQ(path(), QStringLiteral("/home"));
  const QList<PlaylistProfile> saved = runTask(storage_->profiles().loadPlaylists());
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0].name, QStringLiteral("M3U File"));
  EXPECT_EQ(saved[0].m3uPath, picked);
}

// Connecting shows a cancel button: it ends the connect at once, with no error and nothing stored.
TEST_F(SignInScreensTest, TheConnectingViewCancelsAtOnce) {
  LoopbackServer panel;
  panel.route("/player_api.php", ScriptedResponse::hang(30'000));
  panel.route("/get.php", ScriptedResponse::hang(30'000));
  XtreamLoginScreen form(deps(), {});
  form.hostField()->setText(panel.base());
  form.userField()->setText(QStringLiteral("u"));
  form.passwordField()->setText(QStringLiteral("p"));
  auto running = form.connectProfile();
  ASSERT_TRUE(spinUntil([&] { return panel.hits("/player_api.php") > 0; }));
  EXPECT_TRUE(form.isBusy());
  auto* cancel = form.findChild<FocusableTile*>(QStringLiteral("signInCancel"));
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->isVisibleTo(&form));
  cancel->options().onTap();
  runTask(std::move(running), orvane::testkit::kLongWait);
  EXPECT_FALSE(form.isBusy());
  EXPECT_FALSE(form.error());
  spinUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(runTask(storage_->profiles().loadPlaylists()).isEmpty());
  EXPECT_NE(path(), QStringLiteral("/home"));
}

// A failure shows its translated headline, with the technical detail as a second, smaller line.
// A failure shows its kind's text; the line below it holds only facts that need no language
// (the host, the status), never the panel client's English.
TEST_F(SignInScreensTest, AFailureShowsItsTextAndOnlyFactsBelow) {
  LoopbackServer panel;
  const struct {
    ScriptedResponse answer;
    const char* headline;
    QStringList facts;  // what the second line names; none: there is no second line
  } cases[] = {
      {ScriptedResponse::json(R"({"user_info":{"auth":0}})"), "auth_err_credentials", {}},
      {ScriptedResponse::text(502, "Bad Gateway"),
       "error_panel_unavailable",
       {QStringLiteral("127.0.0.1"), QStringLiteral("HTTP 502")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headline);
    panel.route("/player_api.php", c.answer);
    XtreamLoginScreen form(deps(), {});
    form.hostField()->setText(panel.base());
    form.userField()->setText(QStringLiteral("u"));
    form.passwordField()->setText(QStringLiteral("p"));
    runTask(form.connectProfile(), orvane::testkit::kLongWait);
    EXPECT_EQ(form.error(), QLatin1String(c.headline));
    auto* shown = form.findChild<QLabel*>(QStringLiteral("signInError"));
    ASSERT_NE(shown, nullptr);
    const QString text = shown->text();
    EXPECT_TRUE(text.startsWith(QLatin1String(c.headline)));
    EXPECT_EQ(text.contains(QStringLiteral("<br>")), !c.facts.isEmpty()) << text.toStdString();
    for (const QString& fact : c.facts) EXPECT_TRUE(text.contains(fact)) << text.toStdString();
    for (const char* english : {"Invalid", "Server error", "IPTV", "temporarily"})
      EXPECT_FALSE(text.contains(QLatin1String(english))) << text.toStdString();
  }
}

// A failed connect hands the keys to the connect button, its retry, with its ring; the error
// text below the fields never takes them, neither then nor on the way down from the scan button.
TEST_F(SignInScreensTest, AFailedConnectLeavesTheKeysOnTheConnectButton) {
  LoopbackServer panel;
  panel.route("/player_api.php", ScriptedResponse::json(R"({"user_info":{"auth":0}})"));
  panel.route("/list.m3u", ScriptedResponse::text(404, "gone"));
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    for (const bool xtream : {true, false}) {
      SCOPED_TRACE(::testing::Message() << size.width() << (xtream ? " xtream" : " m3u"));
      QWidget window;
      window.resize(size);
      XtreamLoginScreen* panelForm = nullptr;
      M3uUrlLoginScreen* linkForm = nullptr;
      QWidget* form = nullptr;
      if (xtream) {
        form = panelForm = new XtreamLoginScreen(deps(), {}, &window);
        panelForm->hostField()->setText(panel.base());
        panelForm->userField()->setText(QStringLiteral("u"));
        panelForm->passwordField()->setText(QStringLiteral("p"));
      } else {
        form = linkForm = new M3uUrlLoginScreen(deps(), {}, &window);
        linkForm->urlField()->setText(panel.base() + QStringLiteral("/list.m3u"));
      }
      form->resize(size);
      window.show();
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      testkit::spin(20);
      runTask(xtream ? panelForm->connectProfile() : linkForm->connectProfile(), orvane::testkit::kLongWait);
      ASSERT_TRUE(xtream ? panelForm->error().has_value() : linkForm->error().has_value());
      auto* error = form->findChild<QLabel*>(QStringLiteral("signInError"));
      ASSERT_TRUE(error && error->isVisible());
      EXPECT_EQ(error->focusPolicy(), Qt::NoFocus);
      QWidget* retry = form->findChild<AuthCta*>()->tile();
      testkit::spin(int(FocusableTile::kScrollDuration.count()) + 40);
      EXPECT_TRUE(showsOneFocusRing(&window, retry));
      QTest::keyClick(retry, Qt::Key_Up);
      testkit::spin(0);
      QWidget* above = QApplication::focusWidget();
      EXPECT_NE(above, retry);
      EXPECT_TRUE(form->isAncestorOf(above));
      QTest::keyClick(above, Qt::Key_Down);
      testkit::spin(0);
      EXPECT_EQ(QApplication::focusWidget(), retry);
    }
  }
}

// A panel sign-in that had to store the panel's export instead says so once it is home.
TEST_F(SignInScreensTest, ASignInStoredAsTheExportSaysSo) {
  LoopbackServer panel;
  ScriptedResponse cut = ScriptedResponse::json(R"({"user_info":{"auth":1,"sta)");
  cut.noContentLength = true;
  panel.route("/player_api.php", cut);
  panel.route("/get.php",
              ScriptedResponse::text(200, "#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/1.ts\n"));
  XtreamLoginScreen form(deps(), {});
  form.resize(1280, 720);
  form.show();
  form.hostField()->setText(panel.base());
  form.userField()->setText(QStringLiteral("u"));
  form.passwordField()->setText(QStringLiteral("p"));
  runTask(form.connectProfile(), seconds(30));
  EXPECT_EQ(path(), QStringLiteral("/home"));
  TransientNotice* notice = TransientNotice::current(&form);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), QStringLiteral("signin_stored_as_export"));
  EXPECT_FALSE(notice->closesByItself());
  const QList<PlaylistProfile> saved = runTask(storage_->profiles().loadPlaylists());
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0].type, PlaylistType::m3uUrl);
}

// The file picker is a modal window that takes the focus; the form must have it back afterwards
// so that Down reaches "Connect" instead of starting over at the top of the page.
TEST_F(SignInScreensTest, TheFileFormHasTheKeysBackAfterThePicker) {
  M3uFileLoginScreen file(deps());
  file.resize(1280, 720);
  file.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&file));
  auto* pickButton = file.findChild<QWidget*>(QStringLiteral("pickButton"));
  ASSERT_NE(pickButton, nullptr);
  for (const bool choose : {false, true}) {
    SCOPED_TRACE(choose);
    picked = choose ? std::optional<QString>(tempPath(QStringLiteral("list.m3u"))) : std::nullopt;
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // as the picker
    file.pick();
    EXPECT_EQ(QApplication::focusWidget(), pickButton);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_TRUE(file.connectButton()->isAncestorOf(QApplication::focusWidget()));
}

// The file dialog runs an event loop of its own, in which the form may be closed and freed.
TEST_F(SignInScreensTest, AFormFreedWhileTheFilePickerIsOpenIsLeftAlone) {
  SignInDeps d = deps();
  QPointer<M3uFileLoginScreen> form;
  const QString path = tempPath(QStringLiteral("list.m3u"));
  d.pickFile = [&form, path](QWidget*) {
    delete form.data();
    return std::optional<QString>(path);
  };
  form = new M3uFileLoginScreen(std::move(d));
  form->pick();
  EXPECT_TRUE(form.isNull());
}

PlaylistProfile profileOf(const char* id, PlaylistType type, const char* name, const char* user) {
  PlaylistProfile p;
  p.id = QString::fromLatin1(id);
  p.type = type;
  p.name = QString::fromUtf8(name);
  if (user) p.username = QString::fromUtf8(user);
  if (type == PlaylistType::xtream) {
    p.host = QStringLiteral("http://127.0.0.1:%1").arg(LoopbackServer::closedPort());
    p.password = QStringLiteral("pw");
  } else if (type == PlaylistType::m3uUrl) {
    p.m3uUrl = QStringLiteral("http://127.0.0.1:%1/%2.m3u").arg(LoopbackServer::closedPort()).arg(p.id);
  } else {
    p.m3uPath = QStringLiteral("/nowhere/%1.m3u").arg(p.id);
  }
  return p;
}

TEST_F(SignInScreensTest, TheChooserShowsUpToFourCardsAndTheAddCard) {
  const QList<PlaylistProfile> all = {
      profileOf("a", PlaylistType::xtream, "Den", "  alice "),
      profileOf("b", PlaylistType::xtream, "Salon", " "),
      profileOf("c", PlaylistType::m3uUrl, " ", nullptr),
      profileOf("d", PlaylistType::m3uFile, "File list", nullptr),
      profileOf("e", PlaylistType::m3uUrl, "Fifth", nullptr),
  };
  const struct {
    int stored;
    QStringList titles;
  } cases[] = {
      {0, {"add_profile"}},
      {3, {"alice", "Salon", "M3U", "add_profile"}},
      {4, {"alice", "Salon", "M3U", "File list"}},
      {5, {"alice", "Salon", "M3U", "File list"}},
  };
  for (const auto& c : cases) {
    runTask(storage_->profiles().savePlaylists(all.mid(0, c.stored)));
    runTask(storage_->profiles().setActivePlaylistId(
        c.stored ? std::optional<QString>(QStringLiteral("b")) : std::nullopt));
    runTask(playlists().reload());
    PlaylistSwitchScreen screen(deps(), &playlists(), storage_);
    QStringList titles;
    for (AuthProfileTile* t : screen.tiles()) titles << t->options().title;
    EXPECT_EQ(titles, c.titles) << c.stored;
    EXPECT_EQ(screen.tiles().last()->options().isAdd, c.stored < 4);
    if (c.stored >= 3) {
      EXPECT_TRUE(screen.tiles()[1]->options().active);
      EXPECT_EQ(screen.tiles()[1]->options().subtitle, QStringLiteral("profile_ready"));
      EXPECT_EQ(screen.tiles()[0]->options().subtitle, QStringLiteral("xtream_login"));
      EXPECT_EQ(screen.tiles()[2]->options().subtitle, QStringLiteral("m3u_url"));
    }
    if (c.stored == 4) {
      screen.addProfile();
      EXPECT_EQ(screen.error(), QStringLiteral("max_profiles"));
    }
  }
  // Without a ready playlist and nothing to pop there is no back button.
  runTask(storage_->profiles().savePlaylists({}));
  runTask(playlists().reload());
  PlaylistSwitchScreen empty(deps(), &playlists(), storage_);
  EXPECT_FALSE(empty.hasBackButton());
  empty.addProfile();
  EXPECT_EQ(path(), QStringLiteral("/onboarding"));
}

TEST_F(SignInScreensTest, RemovingTheActiveProfileAsksByNameAndKeepsTheChooser) {
  runTask(storage_->profiles().savePlaylists(
      {profileOf("a", PlaylistType::xtream, "Den", "alice"),
       // A name with a right-to-left override in it.
       profileOf("b", PlaylistType::m3uFile, "Ha\u202Ell", nullptr)}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("a")));
  runTask(playlists().reload());
  QWidget window;
  window.resize(900, 700);
  SignInDeps d = deps();
  d.l10n = L10n({{QStringLiteral("remove_account_confirm"), QStringLiteral("Remove {user}?")}});
  auto* screen = new PlaylistSwitchScreen(d, &playlists(), storage_, &window);
  screen->resize(900, 700);
  window.show();
  QApplication::setActiveWindow(&window);
  router.go(QStringLiteral("/playlists"));

  screen->tiles()[0]->options().onRemove();
  auto* dialog = window.findChild<ConfirmDialog*>();
  ASSERT_NE(dialog, nullptr);
  const QLabel* message = dialog->findChild<QLabel*>(QStringLiteral("confirmDialogMessage"));
  // The name sits in an isolate: whatever its direction, the question reads as it should.
  EXPECT_EQ(message->text(), QStringLiteral("Remove \u2068Den\u2069?"));
  EXPECT_EQ(QApplication::focusWidget(), dialog->cancelButton());
  dialog->finish(true);
  ASSERT_TRUE(spinUntil([&] { return screen->tiles().size() == 2; }));
  EXPECT_EQ(storedActiveId(), QStringLiteral("b"));
  EXPECT_TRUE(screen->tiles()[0]->options().active);
  EXPECT_EQ(screen->tiles()[0]->options().title, QStringLiteral("Hall"));
  EXPECT_EQ(catalog().boundPlaylistId(), QStringLiteral("b"));
  EXPECT_EQ(path(), QStringLiteral("/playlists"));
}

TEST_F(SignInScreensTest, OnceTheLastProfileIsRemovedNoBackButtonLeadsHome) {
  runTask(
      storage_->profiles().savePlaylists({profileOf("a", PlaylistType::xtream, "Den", "alice")}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("a")));
  runTask(playlists().reload());
  QWidget window;
  window.resize(900, 700);
  SignInDeps d = deps();
  SessionReadyProvider* session = &scope_->sessionReady();
  d.sessionReady = [session] { return session->state(); };
  // Opened from the hub: the hub lies below.
  router.go(QStringLiteral("/home"));
  router.push(QStringLiteral("/playlists"));
  auto* screen = new PlaylistSwitchScreen(d, &playlists(), storage_, &window);
  screen->resize(900, 700);
  window.show();
  QApplication::setActiveWindow(&window);
  EXPECT_TRUE(screen->hasBackButton());

  screen->tiles()[0]->options().onRemove();
  auto* dialog = window.findChild<ConfirmDialog*>();
  ASSERT_NE(dialog, nullptr);
  dialog->finish(true);
  ASSERT_TRUE(spinUntil([&] { return screen->tiles().size() == 1; }));
  EXPECT_TRUE(screen->tiles()[0]->options().isAdd);
  EXPECT_FALSE(screen->hasBackButton());
  EXPECT_EQ(path(), QStringLiteral("/playlists"));
}

TEST_F(SignInScreensTest, SelectingACachedProfileOpensHomeAtOnce) {
  runTask(
      storage_->profiles().savePlaylists({profileOf("a", PlaylistType::xtream, "Den", "alice"),
                                          profileOf("b", PlaylistType::m3uUrl, "Hall", nullptr)}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("a")));
  CatalogSnapshot cached;
  cached.liveStreams = {mediaItem(QStringLiteral("live_1"), ContentType::live)};
  cached.fetchedAt = DateTime::now();
  cached.playlistId = QStringLiteral("b");
  runTask(storage_->catalogCache().saveCatalog(cached));
  runTask(playlists().reload());
  PlaylistSwitchScreen screen(deps(), &playlists(), storage_);
  runTask(screen.selectProfile(runTask(storage_->profiles().loadPlaylists())[1]), orvane::testkit::kLongWait);
  EXPECT_EQ(path(), QStringLiteral("/home"));
  EXPECT_EQ(storedActiveId(), QStringLiteral("b"));
  EXPECT_EQ(catalog().boundPlaylistId(), QStringLiteral("b"));
  EXPECT_EQ(catalog().state().value().liveStreams.size(), 1);
  EXPECT_EQ(screen.busyId(), std::nullopt);
}

}  // namespace
