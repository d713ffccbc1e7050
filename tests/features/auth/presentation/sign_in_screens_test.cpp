/*
 * Widget tests for the sign-in flow: the onboarding chooser, the Xtream and M3U forms, and the
 * playlist switcher. Every screen is built from deps(), which wires the real playlists and catalog
 * providers, storage and clock to fake routes, clipboard, file picker and URL opener. Each
 * registered route records its RouteContext extra, so a test can check both where a screen
 * navigated and what arguments it passed. Profiles point at a closed loopback port or a path that
 * does not exist, so any result has to come from storage or cache rather than from the network.
 */
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "core/storage/catalog_cache.h"
#include "core/storage/profile_store.h"
#include "features/auth/presentation/m3u_file_login_screen.h"
#include "features/auth/presentation/m3u_url_login_screen.h"
#include "features/auth/presentation/onboarding_screen.h"
#include "features/auth/presentation/playlist_switch_screen.h"
#include "features/auth/presentation/xtream_login_screen.h"
#include "loopback_server.h"
#include "shared/providers/catalog_controller.h"
#include "shared/providers/playlists_controller.h"
#include "shared/providers/scope_fixture.h"
#include "shared/providers/session_ready_provider.h"
#include "shared/widgets/auth/auth_cta.h"
#include "shared/widgets/auth/auth_icon_field.h"
#include "shared/widgets/auth/auth_profile_tile.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/focus/focusable_tile.h"
#include "shared/widgets/routing/app_router.h"
#include "shared/widgets/text_controller.h"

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
    // The loopback backend serves as both base addresses, so any backend call a screen makes, such
    // as short-link resolution, lands on this server.
    makeScope({}, BackendConfig{backend.base(), backend.base()});
    for (const char* path : {"/home", "/playlists", "/onboarding", "/login/xtream", "/login/m3u",
                             "/login/m3u-file", "/login/tv-portal", "/probe"}) {
      // Each route builds an empty widget and keeps the extra it was given; a later navigation
      // overwrites lastExtra.
      router.addRoute(QLatin1String(path), [this](const RouteContext& c) {
        lastExtra = c.extra;
        return new QWidget;
      });
    }
  }

  PlaylistsController& playlists() { return scope_->playlistsProvider(); }
  CatalogController& catalog() { return scope_->catalogProvider(); }

  SignInDeps deps() {
    SignInDeps d;
    d.router = &router;
    // ready is read at each call rather than copied, so a test can flip it between building
    // screens.
    d.sessionReady = [this] { return ready; };
    PlaylistConnector::Deps c;
    c.playlists = &playlists();
    c.catalog = &catalog();
    c.storage = storage_;
    c.backend = scope_->sharedBackend();
    c.clock = &clock_;
    d.connector = PlaylistConnector(c);
    // Every URL is recorded, and the function reports success, so the opener itself never fails in
    // these tests.
    d.openUrl = [this](const QUrl& url) {
      opened << url;
      return true;
    };
    d.clipboardText = [this] { return clipboard; };
    // A nullopt value for picked stands for a cancelled picker.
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
  // Once a session is ready, the title changes and back leads home instead of to the playlist
  // chooser.
  EXPECT_EQ(screen.title(), QStringLiteral("add_playlist"));
  screen.back();
  EXPECT_EQ(path(), QStringLiteral("/home"));
  // With a page below, back pops to it.
  router.push(QStringLiteral("/onboarding"));
  screen.back();
  EXPECT_EQ(path(), QStringLiteral("/home"));

  // The Xtream form's back goes to the chooser whatever the session state is.
  XtreamLoginScreen form(deps(), {});
  form.back();
  EXPECT_EQ(path(), QStringLiteral("/playlists"));
}

TEST_F(SignInScreensTest, ScannedTextsLeadToTheirForms) {
  OnboardingScreen screen(deps());
  // A JSON scan with host, username and password opens the Xtream form and passes its fields as
  // route arguments.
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

TEST_F(SignInScreensTest, APastedPanelLinkFillsTheFieldsAfterTheDelay) {
  XtreamLoginScreen form(deps(), {});
  EXPECT_EQ(form.nameField()->text(), QStringLiteral("Xtream"));
  form.hostField()->setText(
      QStringLiteral("http://panel.example:8080/get.php?username=alice&password=s%2Bcret&type=m3u_plus"));
  // The split is not instant: the fields stay empty until the delay passes, which spinUntil allows
  // for up to two seconds.
  EXPECT_TRUE(form.userField()->text().isEmpty());
  ASSERT_TRUE(spinUntil([&] { return !form.userField()->text().isEmpty(); }, seconds(2)));
  EXPECT_EQ(form.hostField()->text(), QStringLiteral("http://panel.example:8080"));
  // Host is cut to scheme, host and port, and the cursor is put back at the start of the field.
  EXPECT_EQ(form.hostField()->cursorPosition(), 0);
  EXPECT_EQ(form.userField()->text(), QStringLiteral("alice"));
  EXPECT_EQ(form.passwordField()->text(), QStringLiteral("s+cret"));

  // A plain host changes nothing else; paste fills at once.
  XtreamLoginScreen plain(deps(), {});
  plain.hostField()->setText(QStringLiteral("panel.example"));
  // The clipboard text has spaces around it, so pasting must trim it before splitting.
  clipboard = QStringLiteral("  http://other.example/get.php?username=bob&password=pw ");
  XtreamLoginScreen pasted(deps(), {});
  pasted.pasteIntoHost();
  EXPECT_EQ(pasted.userField()->text(), QStringLiteral("bob"));
  EXPECT_EQ(pasted.hostField()->text(), QStringLiteral("http://other.example"));
  // The wait outlasts the form's delay, so a plain host that were going to be rewritten would have
  // changed by now.
  testkit::spin(400);
  EXPECT_EQ(plain.hostField()->text(), QStringLiteral("panel.example"));
  EXPECT_TRUE(plain.userField()->text().isEmpty());

  // Each toggle flips the password box's obscuring, and two toggles bring it back to obscured.
  pasted.toggleObscure();
  EXPECT_FALSE(pasted.passwordBox()->isObscure());
  pasted.toggleObscure();
  EXPECT_TRUE(pasted.passwordBox()->isObscure());
}

TEST_F(SignInScreensTest, AnOlderShortLinkResolutionDoesNotOverwriteANewerOne) {
  // The older link's answer is held back by 700, so it arrives after the newer one has already
  // been applied.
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
  // The wait for both requests plus the 1200 spin lets the delayed old answer arrive before the
  // fields are checked.
  ASSERT_TRUE(spinUntil([&] { return backend.requests().size() >= 2; }));
  testkit::spin(1200);
  EXPECT_EQ(form.userField()->text(), QStringLiteral("newuser"));
  // The stale answer changes nothing: neither the newer resolution nor the viewer's own edit is
  // overwritten.
  EXPECT_EQ(form.passwordField()->text(), QStringLiteral("typed"));
  EXPECT_EQ(form.hostField()->text(), QStringLiteral("http://new.example"));
}

TEST_F(SignInScreensTest, FormsSayWhenPasswordsAreNotKept) {
  SignInDeps kept = deps();
  XtreamLoginScreen withKey(kept, {});
  // With passwordsKept left at its default, no notice label is made at all, so findChild returns
  // null.
  EXPECT_EQ(withKey.findChild<QLabel*>(QStringLiteral("passwordNotKept")), nullptr);
  SignInDeps memoryOnly = deps();
  memoryOnly.passwordsKept = false;
  XtreamLoginScreen withoutKey(memoryOnly, {});
  EXPECT_NE(withoutKey.findChild<QLabel*>(QStringLiteral("passwordNotKept")), nullptr);
}

TEST_F(SignInScreensTest, M3uFormsFillFromScansAndTheFileFormWaitsForAFile) {
  M3uUrlLoginScreen url(deps(), {});
  EXPECT_EQ(url.nameField()->text(), QStringLiteral("M3U"));
  const QString json = QStringLiteral(R"({"host":"http://p.example","username":"u"})");
  // The URL form does not parse a JSON scan; it puts the text into the field unchanged.
  url.applyQrText(json);
  EXPECT_EQ(url.urlField()->text(), json);
  // Surrounding spaces are trimmed from a scanned link.
  url.applyQrText(QStringLiteral(" https://lists.example/b.m3u8 "));
  EXPECT_EQ(url.urlField()->text(), QStringLiteral("https://lists.example/b.m3u8"));

  M3uFileLoginScreen file(deps());
  EXPECT_FALSE(file.canConnect());
  EXPECT_FALSE(file.connectButton()->isActive());
  // A cancelled pick leaves the form unable to connect, and the button stays inactive.
  file.pick();  // cancelled
  EXPECT_FALSE(file.canConnect());
  picked = tempPath(QStringLiteral("list.m3u"));
  file.pick();
  EXPECT_TRUE(file.canConnect());
  EXPECT_TRUE(file.connectButton()->isActive());
  // The file profile is saved under the default name with the picked path and becomes the only
  // stored playlist.
  runTask(file.connectProfile());
  EXPECT_EQ(path(), QStringLiteral("/home"));
  const QList<PlaylistProfile> saved = runTask(storage_->profiles().loadPlaylists());
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0].name, QStringLiteral("M3U File"));
  EXPECT_EQ(saved[0].m3uPath, picked);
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
  // Both a cancelled and a completed pick must hand the focus back to the pick button.
  for (const bool choose : {false, true}) {
    SCOPED_TRACE(choose);
    picked = choose ? std::optional<QString>(tempPath(QStringLiteral("list.m3u"))) : std::nullopt;
    // Clearing the focus imitates the modal picker taking it away.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // as the picker
    file.pick();
    EXPECT_EQ(QApplication::focusWidget(), pickButton);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  // isAncestorOf is used because the focus may land on a child of the connect button rather than
  // on the button itself.
  EXPECT_TRUE(file.connectButton()->isAncestorOf(QApplication::focusWidget()));
}

// Builds a profile that cannot load: an Xtream host or M3U URL on the closed loopback port, or a
// file path that does not exist. A null user leaves the username unset.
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

// The tile title is the trimmed username when there is one, then the trimmed name, then a label
// for the type. So "  alice " gives "alice", a blank username gives "Salon", and a blank name on
// an M3U URL gives "M3U".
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
    // Profile b is the active one whenever anything is stored, so tile 1 is marked active and
    // ready while the others show their type.
    if (c.stored >= 3) {
      EXPECT_TRUE(screen.tiles()[1]->options().active);
      EXPECT_EQ(screen.tiles()[1]->options().subtitle, QStringLiteral("profile_ready"));
      EXPECT_EQ(screen.tiles()[0]->options().subtitle, QStringLiteral("xtream_login"));
      EXPECT_EQ(screen.tiles()[2]->options().subtitle, QStringLiteral("m3u_url"));
    }
    if (c.stored == 4) {
      // At the limit, adding does not navigate; it sets the max_profiles error instead.
      screen.addProfile();
      EXPECT_EQ(screen.error(), QStringLiteral("max_profiles"));
    }
  }
  // Without a ready playlist and nothing to pop there is no back button.
  runTask(storage_->profiles().savePlaylists({}));
  runTask(playlists().reload());
  PlaylistSwitchScreen empty(deps(), &playlists(), storage_);
  EXPECT_FALSE(empty.hasBackButton());
  // With no profiles, adding goes straight to onboarding.
  empty.addProfile();
  EXPECT_EQ(path(), QStringLiteral("/onboarding"));
}

TEST_F(SignInScreensTest, RemovingTheActiveProfileAsksByNameAndKeepsTheChooser) {
  runTask(
      storage_->profiles().savePlaylists({profileOf("a", PlaylistType::xtream, "Den", "alice"),
                                          profileOf("b", PlaylistType::m3uFile, "Hall", nullptr)}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("a")));
  runTask(playlists().reload());
  QWidget window;
  window.resize(900, 700);
  SignInDeps d = deps();
  // The confirm text fills {user} with the profile name "Den", not the username "alice".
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
  EXPECT_EQ(message->text(), QStringLiteral("Remove Den?"));
  // The confirm button takes the focus so that a remote can accept at once.
  EXPECT_EQ(QApplication::focusWidget(), dialog->confirmButton());
  dialog->finish(true);
  // After removal, two tiles are left, "Hall" and the add tile. The active profile and the catalog
  // binding move to b, and the route stays /playlists.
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
  SessionReadyProvider* session = &scope_->sessionReadyProvider();
  // Session readiness is read from the real provider so that it follows the profile removal.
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
  // Once no profile is left, the back button goes even though /home is still below.
  EXPECT_FALSE(screen->hasBackButton());
  EXPECT_EQ(path(), QStringLiteral("/playlists"));
}

TEST_F(SignInScreensTest, SelectingACachedProfileOpensHomeAtOnce) {
  runTask(
      storage_->profiles().savePlaylists({profileOf("a", PlaylistType::xtream, "Den", "alice"),
                                          profileOf("b", PlaylistType::m3uUrl, "Hall", nullptr)}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("a")));
  // Profile b's URL points at a closed port, so only this cached catalog, dated now, can let the
  // switch reach home.
  CatalogSnapshot cached;
  cached.liveStreams = {mediaItem(QStringLiteral("live_1"), ContentType::live)};
  cached.fetchedAt = DateTime::now();
  cached.playlistId = QStringLiteral("b");
  runTask(storage_->catalogCache().saveCatalog(cached));
  runTask(playlists().reload());
  PlaylistSwitchScreen screen(deps(), &playlists(), storage_);
  // Selection must finish within three seconds, loading from the cache, binding b and clearing the
  // busy marker.
  runTask(screen.selectProfile(runTask(storage_->profiles().loadPlaylists())[1]), seconds(3));
  EXPECT_EQ(path(), QStringLiteral("/home"));
  EXPECT_EQ(storedActiveId(), QStringLiteral("b"));
  EXPECT_EQ(catalog().boundPlaylistId(), QStringLiteral("b"));
  EXPECT_EQ(catalog().state().value().liveStreams.size(), 1);
  EXPECT_EQ(screen.busyId(), std::nullopt);
}

}  // namespace
