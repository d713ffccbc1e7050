/*
 * Tests how a catalog refresh that falls short, or that removes saved entries, is reported to the
 * viewer. The fixture serves a panel API that answers by its action query, plus an M3U export with
 * no series, and stores that panel as the active profile. The first test cuts the login answer
 * short and checks the fallback to the export, the kept series, the saved cache, the unpruned
 * favourites and the notice text. The second checks that both notices retranslate in place when
 * the locale changes. The third checks droppedText for each language.
 */
#include "features/navigation/catalog_refresh_notice.h"

#include <QLabel>
#include <QWidget>

#include "core/errors/error_text.h"
#include "state/catalog_controller.h"
#include "state/favorites_controller.h"
#include "state/l10n_provider.h"
#include "state/scope_fixture.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "ui/transient_notice.h"

using namespace orvane;
using namespace orvane::testing;
using std::chrono::seconds;
using testkit::LoopbackServer;
using testkit::RecordedRequest;
using testkit::ScriptedResponse;

namespace {

// These are the two paths routed on the loopback server: the panel's API, and the playlist export
// that a failed login falls back to.
const QByteArray kApi = "/player_api.php";
const QByteArray kExport = "/get.php";

// The panel's export: channels and films, no series at all.
const QByteArray kExportBody =
    "#EXTM3U\n"
    "#EXTINF:-1 group-title=\"News\",News One\nhttp://127.0.0.1:9/live/u/p/1.ts\n"
    "#EXTINF:-1 group-title=\"News\",Sport Two\nhttp://127.0.0.1:9/live/u/p/2.ts\n"
    "#EXTINF:-1 group-title=\"Films\",A Film\nhttp://127.0.0.1:9/movie/u/p/10.mp4\n"
    "#EXTINF:-1 group-title=\"Films\",B Film\nhttp://127.0.0.1:9/movie/u/p/11.mp4\n";

class CatalogRefreshNoticeTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    I18nMaps all = runTask(loadI18nMaps());
    // Only the English maps reach the scope, so notice texts are compared against en.t() strings.
    makeScope({{QStringLiteral("en"), all.value(QStringLiteral("en"))}});
    // An empty action is the login query, answered with an active account. Each list action
    // returns one entry and any other action an empty array, so a whole first load holds one
    // channel, one film and one series.
    panel.route(kApi, [](const RecordedRequest& r) {
      const QString action = r.queryValue(QStringLiteral("action"));
      if (action.isEmpty())
        return ScriptedResponse::json(R"({"user_info":{"auth":1,"status":"Active"}})");
      if (action == QLatin1String("get_live_streams"))
        return ScriptedResponse::json(R"([{"stream_id":1,"name":"News One","category_id":"1"}])");
      if (action == QLatin1String("get_vod_streams"))
        return ScriptedResponse::json(R"([{"stream_id":10,"name":"A Film","category_id":"2"}])");
      if (action == QLatin1String("get_series"))
        return ScriptedResponse::json(R"([{"series_id":20,"name":"A Show","category_id":"3"}])");
      return ScriptedResponse::json("[]");
    });
    panel.route(kExport, ScriptedResponse::text(200, kExportBody, "audio/x-mpegurl"));
    PlaylistProfile profile =
        xtreamProfile(QStringLiteral("p1"), panel.base(), QStringLiteral("u"));
    // The profile must be saved and made active before a test calls start(), or the catalog has no
    // panel to load from.
    runTask(storage_->profiles().savePlaylists({profile}));
    runTask(storage_->profiles().setActivePlaylistId(profile.id));
  }

  LoopbackServer panel;
};

// A stored panel profile whose login answer arrives cut short falls back to the panel's export:
// the lists the export holds replace theirs, the series it lacks stay as stored, nothing of the
// viewer's is pruned, and the notice says the login failed and which list is old.
TEST_F(CatalogRefreshNoticeTest, ACutLoginKeepsWhatTheExportLacksAndSaysSo) {
  CatalogController& c = scope_->catalog();
  c.start();
  // The first load, whole.
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return c.state().hasValue() && c.state().value().seriesList.size() == 1; },
      seconds(10)));
  ASSERT_TRUE(testkit::spinUntil([&] { return BootProgress::progress() >= 0.9; }));
  FavoritesController& favorites = scope_->favorites();
  // One series and one channel become favourites, so any pruning caused by the fallback would show
  // as a count below 2 further down.
  runTask(favorites.toggle(c.state().value().seriesList.first()));
  runTask(favorites.toggle(c.state().value().liveStreams.first()));

  // The login JSON stops mid-string, and noContentLength sends it without a declared length. That
  // is the case the refresh issue later classifies as cutShort.
  ScriptedResponse cut = ScriptedResponse::json(R"({"user_info":{"auth":1,"status":"Ac)");
  cut.noContentLength = true;
  panel.route(kApi, cut);
  runTask(c.forceRefresh(), seconds(30));

  ASSERT_TRUE(c.state().hasValue());
  const CatalogSnapshot& shown = c.state().value();
  // The export's two channels and two films replace the single ones from the API. It has no
  // series, so the one series left, series_20, is the stored one.
  EXPECT_EQ(shown.liveStreams.size(), 2);
  EXPECT_EQ(shown.vodStreams.size(), 2);
  ASSERT_EQ(shown.seriesList.size(), 1);
  EXPECT_EQ(shown.seriesList.first().id, QStringLiteral("series_20"));
  // This proves the fallback really fetched the export rather than showing only the cache.
  EXPECT_GT(panel.hits(kExport), 0);
  // What was saved is what is shown: a restart shows the series too.
  const std::optional<CatalogSnapshot> saved =
      runTask(storage_->catalogCache().loadCatalogAsync(QStringLiteral("p1")));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->seriesList.size(), 1);

  ASSERT_TRUE(c.refreshIssue());
  EXPECT_TRUE(c.refreshIssue()->loginFailed);
  // Only series are listed as not loaded, because they are the one kind the export lacks.
  EXPECT_EQ(c.refreshIssue()->parts, QList<ContentType>{ContentType::series});
  EXPECT_TRUE(c.refreshIssue()->savedCopyShown);
  EXPECT_EQ(errorKindOf(c.refreshIssue()->error), ErrorKind::cutShort);
  testkit::spin(100);
  EXPECT_EQ(favorites.state().size(), 2);  // the export's ids are no reason to prune

  QWidget window;
  // The expected text is built from the same issue: the login-failed-export line first, then the
  // parts line with {parts} replaced by the translated "series", the saved-copy line, and the
  // cut-short error text.
  CatalogRefreshNotice notice(c, scope_->l10n(), &window);
  const L10n& en = scope_->l10n().state();
  const QString text = notice.text();
  EXPECT_TRUE(text.startsWith(en.t(QStringLiteral("catalog_login_failed_export"))))
      << qPrintable(text);
  EXPECT_TRUE(text.contains(en.t(QStringLiteral("catalog_parts_not_loaded"))
                                .replace(QLatin1String("{parts}"), en.t(QStringLiteral("series")))))
      << qPrintable(text);
  EXPECT_TRUE(text.contains(en.t(QStringLiteral("catalog_saved_parts_shown")))) << qPrintable(text);
  EXPECT_TRUE(text.contains(en.t(QStringLiteral("error_cut_short")))) << qPrintable(text);
}

// The notice of what a refresh removed says it again in the language chosen while it shows, as
// every other text does: the same notice, in its place.
TEST_F(CatalogRefreshNoticeTest, TheDroppedEntriesNoticeFollowsALanguageChange) {
  const I18nMaps all = runTask(loadI18nMaps());
  // The scope is rebuilt with every language so that the locale can change while the notice shows.
  makeScope(all);
  runTask(scope_->locale().setLocale(QStringLiteral("en")));
  CatalogController& c = scope_->catalog();
  QWidget window;
  window.resize(800, 600);
  window.show();
  // The notice is created before start(), so it already exists for both refreshes below, which it
  // then shows on the visible window.
  CatalogRefreshNotice notice(c, scope_->l10n(), &window);
  c.start();
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return c.state().hasValue() && c.state().value().vodStreams.size() == 1; },
      seconds(10)));
  // The only film becomes a favourite. The next answer replaces film 10 with film 12, which drops
  // exactly one favourite and gives the expected SavedEntriesDropped{1, 0, {}}.
  runTask(scope_->favorites().toggle(c.state().value().vodStreams.first()));
  // The film is gone from the panel's next answer.
  panel.route(kApi, [](const RecordedRequest& r) {
    const QString action = r.queryValue(QStringLiteral("action"));
    if (action.isEmpty())
      return ScriptedResponse::json(R"({"user_info":{"auth":1,"status":"Active"}})");
    if (action == QLatin1String("get_live_streams"))
      return ScriptedResponse::json(R"([{"stream_id":1,"name":"News One","category_id":"1"}])");
    if (action == QLatin1String("get_vod_streams"))
      return ScriptedResponse::json(R"([{"stream_id":12,"name":"C Film","category_id":"2"}])");
    if (action == QLatin1String("get_series"))
      return ScriptedResponse::json(R"([{"series_id":20,"name":"A Show","category_id":"3"}])");
    return ScriptedResponse::json("[]");
  });
  runTask(c.forceRefresh(), seconds(30));
  // The fields count favourites, then watchlist entries, then the names of removed locks, as the
  // language cases further down show.
  const SavedEntriesDropped dropped{1, 0, {}};
  const QString english =
      CatalogRefreshNotice::droppedText(L10n::forLanguage(all, QStringLiteral("en")), dropped);
  ASSERT_TRUE(testkit::spinUntil([&] {
    TransientNotice* shown = TransientNotice::current(&window);
    return shown && shown->text() == english;
  }));
  // The pointer is kept so the test can check that the same notice is retranslated rather than
  // replaced by a new one.
  TransientNotice* shown = TransientNotice::current(&window);

  runTask(scope_->locale().setLocale(QStringLiteral("tr")));
  const QString turkish =
      CatalogRefreshNotice::droppedText(L10n::forLanguage(all, QStringLiteral("tr")), dropped);
  ASSERT_NE(turkish, english);
  EXPECT_TRUE(testkit::spinUntil([&] { return shown->text() == turkish; }))
      << qPrintable(shown->text());
  // After the switch to Turkish the window's current notice is still this one, so the language
  // change updated its text in place.
  EXPECT_EQ(TransientNotice::current(&window), shown);

  // So does the notice of a refresh that fell short, its retry button with it.
  panel.route(kApi, ScriptedResponse::text(503, "busy"));
  // A 503 from the API makes this refresh fall short, so the notice now shown carries a retry
  // action tile and the controller's issue text.
  runTask(c.forceRefresh(), seconds(30));
  ASSERT_TRUE(c.refreshIssue());
  TransientNotice* issue = nullptr;
  ASSERT_TRUE(testkit::spinUntil([&] {
    issue = TransientNotice::current(&window);
    return issue && issue->actionTile() && issue->text() == notice.text();
  }));
  const QString inTurkish = issue->text();
  runTask(scope_->locale().setLocale(QStringLiteral("en")));
  EXPECT_TRUE(testkit::spinUntil([&] { return issue->text() == notice.text(); }))
      << qPrintable(issue->text());
  EXPECT_NE(issue->text(), inTurkish);
  const auto* retry = issue->actionTile()->findChild<QLabel*>();
  ASSERT_NE(retry, nullptr);
  // Switching back to English also retranslates the label inside the action tile, not only the
  // notice's main text.
  EXPECT_EQ(retry->text(), L10n::forLanguage(all, QStringLiteral("en")).t(QStringLiteral("retry")));
}

// The notice of dropped saved entries names only the kinds that lost something, each count in
// its language's form, and the channels whose locks went.
TEST(CatalogRefreshNoticeText, DroppedEntriesAreCountedInTheLanguagesForm) {
  const I18nMaps all = runTask(loadI18nMaps());
  struct Case {
    const char* language;
    SavedEntriesDropped dropped;
    const char* text;
  };
  // Kinds that lost nothing are left out. The lock count is the number of names, which are then
  // listed after the summary, joined by ", ". Nothing dropped gives an empty string.
  const Case cases[] = {
      {"en", {0, 1, {QStringLiteral("Kids Three")}},
       "Items no longer in this playlist were removed: 1 watchlist entry, 1 lock. Locks removed: "
       "Kids Three."},
      {"en", {2, 0, {}}, "Items no longer in this playlist were removed: 2 favorites."},
      {"de", {1, 3, {}},
       "Was nicht mehr in dieser Playlist ist, wurde entfernt: 1 Favorit, 3 Einträge der "
       "Merkliste."},
      {"tr", {2, 0, {QStringLiteral("A"), QStringLiteral("B")}},
       "Artık bu listede olmayan öğeler kaldırıldı: 2 favori, 2 kilit. Kaldırılan kilitler: A, B."},
      {"en", {0, 0, {}}, ""},
  };
  for (const Case& c : cases) {
    const L10n l10n = L10n::forLanguage(all, QString::fromLatin1(c.language));
    EXPECT_EQ(CatalogRefreshNotice::droppedText(l10n, c.dropped), QString::fromUtf8(c.text))
        << c.language;
  }
  const L10n arabic = L10n::forLanguage(all, QStringLiteral("ar"));
  // In Arabic the count 3 must appear as the Arabic-Indic digit three, not as the Latin "3".
  EXPECT_TRUE(CatalogRefreshNotice::droppedText(arabic, {3, 0, {}}).contains(u'\u0663'));
}

}  // namespace
