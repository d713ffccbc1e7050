/*
 * Checks that the sign-in pages show every visible text in the viewer's language: the method
 * chooser, the Xtream form, the M3U link form, the M3U file form, the profile chooser, the QR
 * dialogs and the phone-portal page in each of its states. A page is built once in Turkish and
 * once in English, and sameInBoth lists the texts that came out the same, minus allowed
 * exceptions; that list must be empty. SetUp loads the translation maps and builds the scope and
 * routes. deps() assembles SignInDeps for one language, and show() puts a page into a fresh
 * window_, replacing the previous one. bothLanguages() runs this for "tr" and then "en", switching
 * the toolkit's texts first.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>

#include <functional>
#include <memory>

#include "features/auth/loopback_panel.h"
#include "features/page_texts.h"
#include "features/auth/m3u_file_login_screen.h"
#include "features/auth/m3u_url_login_screen.h"
#include "features/auth/onboarding_screen.h"
#include "features/auth/playlist_switch_screen.h"
#include "features/auth/tv_web_portal_screen.h"
#include "features/auth/xtream_login_screen.h"
#include "state/catalog_controller.h"
#include "state/playlists_controller.h"
#include "state/scope_fixture.h"
#include "ui/confirm_dialog.h"
#include "ui/qr_scanner_dialog.h"
#include "ui/routing/app_router.h"
#include "ui/toolkit_texts.h"

using namespace orvane;
using namespace orvane::testing;
using std::chrono::seconds;
using testkit::spinUntil;

namespace {

class SignInLanguageTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    // The maps are loaded once; deps(), the toolkit texts and the portal's texts all read them.
    maps_ = runTask(loadI18nMaps());
    makeScope(maps_);
    // The playlists controller is reloaded so pages built from it see stored profiles from the
    // start.
    runTask(scope_->playlists().reload());
    for (const char* path : {"/home", "/playlists", "/onboarding", "/login/xtream", "/login/m3u",
                             "/login/m3u-file", "/login/tv-portal"})
      router_.addRoute(QLatin1String(path), [](const RouteContext&) { return new QWidget; });
    router_.go(QStringLiteral("/playlists"));
  }

  void TearDown() override {
    // The window and its page go before the scope: pages built from deps() hold pointers to the
    // scope's controllers and storage.
    window_.reset();
    ScopeTest::TearDown();
  }

  SignInDeps deps(const char* language) {
    SignInDeps d;
    // Only the L10n differs between languages; every other dependency is the same for both runs.
    d.l10n = L10n::forLanguage(maps_, QLatin1String(language));
    d.router = &router_;
    // A session is never ready here, so pages behave as on a first sign-in.
    d.sessionReady = [] { return false; };
    PlaylistConnector::Deps c;
    c.playlists = &scope_->playlists();
    c.catalog = &scope_->catalog();
    c.storage = storage_;
    c.clock = &clock_;
    d.connector = PlaylistConnector(c);
    d.passwordsKept = passwordsKept_;
    // The picker always returns /tmp/list.m3u without a dialog, which is why that path is an
    // allowed exception to the comparison.
    d.pickFile = [](QWidget*) { return std::optional<QString>(QStringLiteral("/tmp/list.m3u")); };
    d.copyText = [](const QString&) {};
    return d;
  }

  // The page made by `make` in a window of its own, shown at `size`.
  template <typename Page>
  Page* show(std::function<Page*(QWidget*)> make, QSize size = QSize(1280, 720)) {
    // Assigning window_ destroys the previous window together with the page inside it.
    window_ = std::make_unique<QWidget>();
    window_->resize(size);
    Page* page = make(window_.get());
    page->resize(size);
    window_->show();
    // The spin lets show and layout events run before any text is read.
    testkit::spin(10);
    return page;
  }

  // The texts of the page `make` builds, in Turkish and in English, after `act` has run on it;
  // `after` runs once they are read.
  template <typename Page>
  std::pair<QStringList, QStringList> bothLanguages(
      std::function<Page*(SignInDeps, QWidget*)> make,
      std::function<void(Page&)> act = [](Page&) {}, QSize size = QSize(1280, 720),
      std::function<void(Page&)> after = [](Page&) {}) {
    std::pair<QStringList, QStringList> texts;
    for (const char* language : {"tr", "en"}) {
      // The toolkit's texts are switched before the page is built, so buttons they supply come up
      // in the same language as the page.
      toolkit_.use(QLatin1String(language), L10n::forLanguage(maps_, QLatin1String(language)));
      Page* page = show<Page>([&](QWidget* parent) { return make(deps(language), parent); }, size);
      act(*page);
      (QLatin1String(language) == QLatin1String("tr") ? texts.first : texts.second) =
          visibleTexts(window_.get());
      // after() runs while the page still exists, before the next language's show() replaces
      // window_.
      after(*page);
    }
    return texts;
  }

  I18nMaps maps_;
  ToolkitTexts toolkit_;  // the toolkit's own texts (Cancel, OK, Back) as the app installs them
  AppRouter router_;
  std::unique_ptr<QWidget> window_;
  // deps() reads this when it is called, so a test changes it before building pages.
  bool passwordsKept_ = true;
};

TEST_F(SignInLanguageTest, TheChooserAndTheFormsSayEverythingInTheViewersLanguage) {
  using Make = std::function<QWidget*(SignInDeps, QWidget*)>;
  // act is optional per page; an empty one is replaced by a no-op when the page is run.
  const struct {
    const char* page;
    Make make;
    std::function<void(QWidget&)> act;
  } pages[] = {
      {"chooser", [](SignInDeps d, QWidget* p) { return new OnboardingScreen(std::move(d), p); }},
      {"xtream",
       [](SignInDeps d, QWidget* p) { return new XtreamLoginScreen(std::move(d), {}, p); }},
      {"m3u", [](SignInDeps d, QWidget* p) { return new M3uUrlLoginScreen(std::move(d), {}, p); }},
      {"m3u file", [](SignInDeps d, QWidget* p) { return new M3uFileLoginScreen(std::move(d), p); },
       [](QWidget& page) { static_cast<M3uFileLoginScreen&>(page).pick(); }},
      {"profile chooser",
       [this](SignInDeps d, QWidget* p) {
         // The profile chooser also gets the playlists controller and storage directly, besides
         // its deps.
         return new PlaylistSwitchScreen(std::move(d), &scope_->playlists(), storage_, p);
       },
       [](QWidget&) { testkit::spin(50); }},
  };
  // One stored Xtream profile gives the profile chooser a tile to show besides the add card.
  runTask(scope_->playlists().add(
      xtreamProfile(QStringLiteral("p1"), QStringLiteral("http://127.0.0.1:9"))));
  // Every page is checked both with and without kept passwords, since deps() passes that setting
  // to each page.
  for (const bool kept : {true, false}) {
    passwordsKept_ = kept;
    for (const auto& page : pages) {
      SCOPED_TRACE(std::string(page.page) + (kept ? ", passwords kept" : ", passwords not kept"));
      const auto [turkish, english] = bothLanguages<QWidget>(
          page.make, page.act ? page.act : std::function<void(QWidget&)>([](QWidget&) {}));
      // At least four texts are required, so a page that failed to build or shows almost nothing
      // cannot pass by having nothing in common.
      ASSERT_GE(turkish.size(), 4);
      // The picked path, the panel's name and the user name are data rather than words, so they
      // may read the same in both languages.
      EXPECT_EQ(sameInBoth(turkish, english,
                           {QStringLiteral("/tmp/list.m3u"), QStringLiteral("Panel p1"), QStringLiteral("alice")}),
                QStringList())
          << turkish.join(" | ").toStdString();
    }
  }
}

// The Turkish texts are the pages' own, word for word: the chooser's cards in the formal "siz",
// the add-playlist form's heading, intro, phone strip and shield line in the familiar voice they
// were given in.
TEST_F(SignInLanguageTest, TheTurkishTextsStayAsTheyWere) {
  // The expected strings must appear as whole label texts, not as parts of longer ones.
  const QStringList chooser = visibleTexts(
      show<OnboardingScreen>([&](QWidget* p) { return new OnboardingScreen(deps("tr"), p); }));
  for (const char16_t* text :
       {u"Kamera ile QR Kod Tara", u"TV ekranındaki QR kodu veya IPTV sağlayıcı kodunu okutun",
        u"Telefondan Kolay Giriş (QR Kod)", u"TV kumandasıyla yazmadan telefonunuzdan aktarın",
        u"Kullanıcı adı, şifre ve sunucu adresi", u"M3U veya M3U Plus bağlantı linki",
        u"Cihazdaki .m3u dosyasını seçin"})
    EXPECT_TRUE(chooser.contains(QString::fromUtf16(text)))
        << QString::fromUtf16(text).toStdString();
  const QStringList xtream = visibleTexts(show<XtreamLoginScreen>(
      [&](QWidget* p) { return new XtreamLoginScreen(deps("tr"), {}, p); }));
  // Whole words: "… QR ile aktar" must not pass inside a longer "… QR ile aktarın".
  const auto showsWhole = [shown = xtream.join(u'\n')](const QString& text) {
    // The text is escaped so its punctuation matches literally. The look-behind and look-ahead
    // refuse a word character on either side, and the Unicode option lets \w cover Turkish letters
    // such as ı and ş.
    return QRegularExpression(
               QStringLiteral("(?<!\\w)%1(?!\\w)").arg(QRegularExpression::escape(text)),
               QRegularExpression::UseUnicodePropertiesOption)
        .match(shown)
        .hasMatch();
  };
  for (const char16_t* text :
       {u"İLK BAĞLANTI", u"Yayınını ekle",
        u"Panel adresi, get.php veya TinyURL yapıştır — kullanıcı ve şifre otomatik dolar.",
        u"Kumandayla yazmak zor mu? QR ile aktar", u"http://sunucu:8080 veya get.php linki",
        u"Bağlantı bulunduğunda bilgiler otomatik alınır.", u"Panodan Yapıştır", u"QR Kod Tara",
        u"QR kod tara", u"Bağlantı bilgilerin şifrelenerek saklanır."})
    EXPECT_TRUE(showsWhole(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
  const QStringList m3u = visibleTexts(show<M3uUrlLoginScreen>(
      [&](QWidget* p) { return new M3uUrlLoginScreen(deps("tr"), {}, p); }));
  for (const char16_t* text :
       {u"Kumandayla yazmak zor mu?", u"Telefonunuzdan QR kod ile saniyeler içinde aktarın"})
    EXPECT_TRUE(m3u.contains(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
}

// The QR dialogs of the chooser and of both forms: their heading and hint.
TEST_F(SignInLanguageTest, TheQrDialogsSpeakTheViewersLanguage) {
  // Builds page `which` (0 the chooser, 1 the Xtream form, any other value the M3U link form),
  // starts its scan and returns the texts of the QR dialog it opens.
  const auto dialogTexts = [&](const char* language, int which) {
    toolkit_.use(QLatin1String(language), L10n::forLanguage(maps_, QLatin1String(language)));
    QWidget* page = nullptr;
    std::function<QCoro::Task<void>()> scan;
    switch (which) {
      case 0: {
        auto* p = show<OnboardingScreen>(
            [&](QWidget* w) { return new OnboardingScreen(deps(language), w); });
        page = p;
        scan = [p] { return p->scanAndHandleQr(); };
        break;
      }
      case 1: {
        auto* p = show<XtreamLoginScreen>(
            [&](QWidget* w) { return new XtreamLoginScreen(deps(language), {}, w); });
        page = p;
        scan = [p] { return p->scanQr(); };
        break;
      }
      default: {
        auto* p = show<M3uUrlLoginScreen>(
            [&](QWidget* w) { return new M3uUrlLoginScreen(deps(language), {}, w); });
        page = p;
        scan = [p] { return p->scanQr(); };
        break;
      }
    }
    // The scan task is started first, so the dialog can appear while the loop below spins.
    QCoro::Task<void> running = scan();
    QrScannerDialog* dialog = nullptr;
    // If no dialog appears before spinUntil gives up, the texts stay empty and the size assertion
    // below fails.
    spinUntil([&] { return (dialog = window_->findChild<QrScannerDialog*>()) != nullptr; });
    QStringList texts;
    if (dialog) {
      texts = visibleTexts(dialog);
      // Closing the dialog as declined lets the scan task end, so runTask can finish it.
      dialog->finish(false);
    }
    runTask(std::move(running));
    (void)page;
    return texts;
  };
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    const QStringList turkish = dialogTexts("tr", which);
    const QStringList english = dialogTexts("en", which);
    ASSERT_GE(turkish.size(), 4);  // heading, hint, Cancel and OK
    ASSERT_EQ(english.size(), turkish.size());
    EXPECT_EQ(sameInBoth(turkish, english), QStringList()) << turkish.join(" | ").toStdString();
    // The two languages must also differ as whole lists, not only text by text.
    EXPECT_NE(turkish, english);
  }
}


// The phone-portal page in each of its states, and its acceptance dialog.
TEST_F(SignInLanguageTest, ThePhonePortalPageAndItsQuestionSpeakTheViewersLanguage) {
  // Five free ports are offered to the portal service; the "ports busy" state occupies all of
  // them.
  const QList<quint16> ports = LoopbackServer::freePorts(5);
  // A single interface with a LAN address lets the portal offer a phone link. The options read the
  // list through a reference, so the reassignment in "this computer only" applies to every page
  // built after it.
  QList<PortalInterface> interfaces{
      {QStringLiteral("wlan0"), {{QHostAddress(QStringLiteral("192.168.1.20")), 24}}}};
  const auto make = [&](SignInDeps d, QWidget* parent) {
    TvWebPortalService::Options o;
    o.ports = ports;
    o.bindAddress = QHostAddress::LocalHost;
    o.interfaces = [&interfaces] { return interfaces; };
    o.texts = maps_;
    auto* screen = new TvWebPortalScreen(std::move(d), std::move(o), parent);
    // The page is returned only after it has left its starting phase, so its texts belong to a
    // settled state.
    spinUntil([&] { return screen->phase() != TvWebPortalScreen::Phase::starting; });
    return screen;
  };
  QNetworkAccessManager network;
  // A phone's submission through loopback, then the question it raises.
  const auto offered = [&](TvWebPortalScreen& screen) {
    // The submission must carry the token the page's own URL holds after "?k=".
    const QString token = screen.url()->section(QStringLiteral("?k="), 1);
    // The request goes to the port the service actually bound, which is one of the five.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/submit?k=%2")
                                     .arg(*screen.service().port())
                                     .arg(token)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network.post(
        request,
        R"({"type":"xtream","name":"Den","host":"127.0.0.1:9","username":"alice","password":"p"})");
    // The reply deletes itself once finished, because nothing else keeps it.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // The submission is done once the page raises its confirmation dialog.
    spinUntil([&] { return window_->findChild<ConfirmDialog*>() != nullptr; });
  };
  // The listeners stay open for as long as the vector keeps them, which holds the ports busy.
  std::vector<std::unique_ptr<QTcpServer>> busy;
  const struct {
    const char* state;
    std::function<void()> before;
    std::function<void(TvWebPortalScreen&)> act;
    QSize size;
    const char16_t* turkishShown;  // one Turkish text the state shows, as it always read
  } states[] = {
      {"waiting, wide", [] {}, [](TvWebPortalScreen&) {}, QSize(1280, 720),
       u"2. Açılan sayfada IPTV bilgilerinizi girip \"TV'ye Gönder\" butonuna basın."},
      {"waiting, narrow", [] {}, [](TvWebPortalScreen&) {}, QSize(560, 900),
       u"1. Telefon kamerasıyla QR kodu okutun"},
      {"this computer only",
       [&] {
         interfaces = {{QStringLiteral("lo"), {{QHostAddress(QStringLiteral("127.0.0.1")), 8}}}};
       },
       [](TvWebPortalScreen&) {}, QSize(1280, 720),
       u"Yerel ağ IP adresi bulunamadı: bu adres yalnızca bu bilgisayarda açılır. Telefonla giriş "
       u"için cihazı Wi-Fi veya yerel ağa bağlayın."},
      {"ports busy",
       [&] {
         // Every offered port is taken on localhost before the page starts, so the service finds
         // none free and offers "Tekrar Dene".
         for (quint16 p : ports) {
           busy.push_back(std::make_unique<QTcpServer>());
           busy.back()->listen(QHostAddress::LocalHost, p);
         }
       },
       [](TvWebPortalScreen&) {}, QSize(1280, 720), u"Tekrar Dene"},
      {"offered", [&] { busy.clear(); }, offered, QSize(1280, 720), u"Bu playlist eklensin mi?"},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(s.state);
    // The previous page is destroyed before before() runs, so its service has let its ports go
    // when they are taken or bound again.
    window_.reset();  // the page before lets its ports go
    s.before();
    const auto [turkish, english] =
        bothLanguages<TvWebPortalScreen>(make, s.act, s.size, [&](TvWebPortalScreen& screen) {
          // The question is answered, so that the page goes with nothing pending.
          if (ConfirmDialog* d = window_->findChild<ConfirmDialog*>()) {
            // The question is declined, and the test waits until the page is no longer processing
            // it.
            d->finish(false);
            spinUntil([&] { return !screen.isProcessing(); });
          }
        });
    ASSERT_GE(turkish.size(), 3);
    EXPECT_TRUE(turkish.contains(QString::fromUtf16(s.turkishShown)))
        << turkish.join(" | ").toStdString();
    // "Den" and "alice" come from the submitted account, so the question may show them unchanged
    // in both languages.
    EXPECT_EQ(sameInBoth(turkish, english, {QStringLiteral("Den"), QStringLiteral("alice")}),
              QStringList())
        << turkish.join(" | ").toStdString();
  }
}

}  // namespace
