#include "data/catalog/catalog_repository.h"

#include "catalog_repository_fixture.h"
#include "catalog/adult_content.h"
#include "core/errors/error_text.h"
#include "storage/box_store.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "data/catalog/xtream_client.h"
#include "manual_clock.h"
#include "run_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkProxy>

using namespace orvane;
using namespace orvane::testing;
using testkit::runTask;
using testkit::spinUntil;

namespace {

const QByteArray kLiveCategories =
    R"([{"category_id":"9","category_name":"XXX Adults"},{"category_id":"1","category_name":"News"}])";
// The adult channel comes first, so that its move to the end shows.
const QByteArray kLiveStreams =
    R"([{"stream_id":1,"name":"Night XXX","category_id":"9"},)"
    R"({"stream_id":2,"name":"TR: News 24","category_id":"1","tv_archive":1}])";
const QByteArray kVodStreams = R"([{"stream_id":7,"name":"A Film","category_id":"3"}])";
const QByteArray kSeries = R"([{"series_id":9,"name":"A Show","category_id":"4"}])";
const QByteArray kHtml = "<html><body>Service page</body></html>";

const QByteArray kExportWithMovie =
    "#EXTM3U\n#EXTINF:-1 group-title=\"Films\",Export Film\nhttp://cdn.invalid/movie/u/p/70.mp4\n";

bool hasAnyItem(const CatalogSnapshot& s) {
  return !s.liveStreams.isEmpty() || !s.vodStreams.isEmpty() || !s.seriesList.isEmpty();
}

// Each list already has its adult entries last.
void expectAdultLast(const CatalogSnapshot& s) { EXPECT_EQ(s, adultLastCatalog(s)); }

}  // namespace

// ---- Xtream refresh

TEST_F(CatalogRepositoryTest, PanelShapesFillFromTheExportAndPublishPartials) {
  struct Case {
    const char* name;
    QByteArray live, vod, series;
    bool exportServed;
    QString failure;  // empty: loads
    QStringList liveNames, vodNames, seriesNames;
    // Partial catalogues published: movies and series arrive in either order, and a kind that
    // arrives empty after another's entries publishes them again.
    int fewestPartials, mostPartials;
  };
  const Case cases[] = {
      {"live only, export has a movie",
       kLiveStreams,
       "[]",
       "[]",
       true,
       {},
       {"TR: News 24", "Night XXX"},
       {"Export Film"},
       {},
       3,
       3},
      {"movies only, no export", "[]", kVodStreams, "[]", false, {}, {}, {"A Film"}, {}, 1, 2},
      {"all kinds",
       kLiveStreams,
       kVodStreams,
       kSeries,
       true,
       {},
       {"TR: News 24", "Night XXX"},
       {"A Film"},
       {"A Show"},
       3,
       3},
      {"nothing and no export",
       "[]",
       "[]",
       "[]",
       false,
       "network: Login OK but no channels returned. Check panel permissions or URL.",
       {},
       {},
       {},
       0,
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakePanel panel;
    panel.answerJson("get_live_categories", kLiveCategories);
    panel.answerJson("get_live_streams", k.live);
    panel.answerJson("get_vod_streams", k.vod);
    panel.answerJson("get_series", k.series);
    if (k.exportServed)
      panel.server.route("/get.php", ScriptedResponse::text(200, kExportWithMovie));
    storeProfiles({panel.profile("p1")}, "p1");

    QList<CatalogSnapshot> partials;
    if (!k.failure.isEmpty()) {
      CatalogPartial onPartial = [&partials](const CatalogSnapshot& s) { partials.append(s); };
      EXPECT_EQ(failureOf(repo->refresh(onPartial)), k.failure);
      EXPECT_TRUE(partials.isEmpty());
      // Both export variants were asked for, directly and through the proxy.
      EXPECT_EQ(panel.server.hits("/get.php"), 4);
      continue;
    }
    const std::optional<CatalogSnapshot> result = refresh(&partials);
    ASSERT_TRUE(result);
    EXPECT_EQ(namesOf(result->liveStreams), k.liveNames);
    EXPECT_EQ(namesOf(result->vodStreams), k.vodNames);
    EXPECT_EQ(namesOf(result->seriesList), k.seriesNames);
    EXPECT_EQ(result->playlistId, "p1");
    expectAdultLast(*result);
    EXPECT_GE(partials.size(), k.fewestPartials);
    EXPECT_LE(partials.size(), k.mostPartials);
    for (const CatalogSnapshot& partial : partials) {
      EXPECT_TRUE(hasAnyItem(partial));
      EXPECT_EQ(partial.playlistId, "p1");
      expectAdultLast(partial);
    }
    // The result is the cached catalogue now.
    EXPECT_EQ(repo->loadCached(), result);
  }
}

TEST_F(CatalogRepositoryTest, ExportIsAskedForOnEveryRefreshOfAPartialPanel) {
  FakePanel panel;
  panel.answerJson("get_live_streams", kLiveStreams);
  panel.server.route("/get.php", ScriptedResponse::text(200, kExportWithMovie));
  storeProfiles({panel.profile("p1")}, "p1");
  refresh();
  refresh();
  EXPECT_EQ(panel.server.hits("/get.php"), 2);
  const RecordedRequest exportRequest = panel.server.requests().last();
  EXPECT_EQ(exportRequest.queryValue("type"), "m3u_plus");
  EXPECT_EQ(exportRequest.queryValue("output"), "ts");
  EXPECT_EQ(exportRequest.queryValue("username"), "u");
}

// A list that fails (here cut short in transfer, its JSON open where the answer ends) is no empty
// list: its kind keeps the last good copy and the refresh says which kind it could not load.
TEST_F(CatalogRepositoryTest, AFailedListKeepsItsLastGoodCopyAndIsReported) {
  struct Case {
    const char* name;
    const char* failingAction;
    ContentType part;
    int liveCategories, liveStreams, movies;  // without a saved copy
  };
  const Case cases[] = {
      {"live categories", "get_live_categories", ContentType::live, 0, 2, 1},
      {"live streams", "get_live_streams", ContentType::live, 0, 0, 1},
      {"movies", "get_vod_streams", ContentType::vod, 2, 2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakePanel panel;
    panel.answerJson("get_live_categories", kLiveCategories);
    panel.answerJson("get_live_streams", kLiveStreams);
    panel.answerJson("get_vod_streams", kVodStreams);
    panel.answerJson("get_series", kSeries);
    // The export is cut too, in a line of its own: it must not stand in as a whole list.
    ScriptedResponse cutExport = ScriptedResponse::text(200, kExportWithMovie.left(60));
    cutExport.noContentLength = true;
    panel.server.route("/get.php", cutExport);
    storeProfiles({panel.profile("p1")}, "p1");
    for (const bool saved : {false, true}) {
      SCOPED_TRACE(saved ? "with a saved copy" : "first load");
      runTask(storage_->catalogCache().clearCatalog());
      std::optional<CatalogSnapshot> good;
      if (saved) {
        good = refresh();
        ASSERT_TRUE(good);
      }
      const QByteArray whole =
          k.part == ContentType::vod
              ? kVodStreams
              : (QByteArray(k.failingAction).contains("categories") ? kLiveCategories
                                                                    : kLiveStreams);
      ScriptedResponse cut = ScriptedResponse::json(whole.left(whole.size() / 2));
      cut.noContentLength = true;
      panel.answer(k.failingAction, cut);
      std::optional<CatalogShortfall> shortfall;
      const std::optional<CatalogSnapshot> result = runTask(
          repo->refresh({}, [&shortfall](const CatalogShortfall& s) { shortfall = s; }), 8s);
      ASSERT_TRUE(result);
      ASSERT_TRUE(shortfall);
      EXPECT_EQ(shortfall->parts, QList<ContentType>{k.part});
      EXPECT_EQ(shortfall->keptSaved, saved);
      EXPECT_EQ(errorKindOf(shortfall->cause), ErrorKind::cutShort);
      EXPECT_EQ(result->seriesList.size(), 1);
      if (saved) {
        // The failed kind is last time's, whole; the catalogue is as old as that copy.
        EXPECT_EQ(result->liveCategories, good->liveCategories);
        EXPECT_EQ(result->liveStreams, good->liveStreams);
        EXPECT_EQ(result->vodStreams, good->vodStreams);
        EXPECT_EQ(result->fetchedAt, good->fetchedAt);
      } else {
        EXPECT_EQ(result->liveCategories.size(), k.liveCategories);
        EXPECT_EQ(result->liveStreams.size(), k.liveStreams);
        EXPECT_EQ(result->vodStreams.size(), k.movies);
      }
      panel.answerJson(k.failingAction, whole);
    }
  }
}

// Every list failing is a failed refresh, with the lists' own failure rather than "no channels".
TEST_F(CatalogRepositoryTest, EveryListFailingFailsTheRefreshWithTheirCause) {
  FakePanel panel;
  for (const char* action : {"get_live_streams", "get_vod_streams", "get_series"}) {
    ScriptedResponse cut = ScriptedResponse::json(R"([{"stream_id":1,"name":"Cut)");
    cut.noContentLength = true;
    panel.answer(action, cut);
  }
  storeProfiles({panel.profile("p1")}, "p1");
  try {
    runTask(repo->refresh(), orvane::testkit::kLongWait);
    FAIL() << "the refresh succeeded";
  } catch (const AppException& e) {
    EXPECT_EQ(e.kind(), ErrorKind::cutShort);
  }
}

TEST_F(CatalogRepositoryTest, RefusedLoginFallsBackToTheExportOrFailsAsThePanelSaid) {
  FakePanel panel;
  panel.answerJson("", R"({"user_info":{"auth":0}})");
  PlaylistProfile p = panel.profile("p1");
  storeProfiles({p}, "p1");
  int partials = 0;
  CatalogPartial count = [&partials](const CatalogSnapshot&) { ++partials; };
  EXPECT_EQ(failureOf(repo->refresh(count)), "auth: Invalid username or password");

  panel.server.route("/get.php", ScriptedResponse::text(200, kExportWithMovie));
  const std::optional<CatalogSnapshot> result = runTask(repo->refresh(count), orvane::testkit::kLongWait);
  ASSERT_TRUE(result);
  EXPECT_EQ(namesOf(result->vodStreams), QStringList{"Export Film"});
  EXPECT_EQ(result->playlistId, "p1");
  EXPECT_EQ(partials, 0);
  // Nothing was rewritten: the stored profile is as it was.
  EXPECT_EQ(storedProfiles(), QList<PlaylistProfile>{p});
  EXPECT_EQ(rewrites, 0);
}

// A refresh never changes a stored profile's kind, address or credentials; only the panel's word
// on the account's end date is written, once the whole refresh has succeeded.
TEST_F(CatalogRepositoryTest, ARefreshWritesOnlyThePanelsEndDateIntoTheStoredProfile) {
  FakePanel panel;
  panel.answerJson("get_live_streams", kLiveStreams);
  panel.answerJson("get_vod_streams", kVodStreams);
  panel.answerJson("get_series", kSeries);
  PlaylistProfile typed = panel.profile("p1");
  typed.host = QStringLiteral(" 127.0.0.1:%1/ ").arg(panel.server.port());
  typed.panelUnlimited = true;
  PlaylistProfile other = panel.profile("p2");
  storeProfiles({other, typed}, "p1");

  refresh();
  QList<PlaylistProfile> stored = storedProfiles();
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored[0], other);
  PlaylistProfile expected = typed;
  // A date keeps the stored unlimited flag; "unlimited" clears the date.
  expected.panelExpiresAt = DateTime::fromMillisecondsSinceEpoch(1900000000000, true);
  EXPECT_EQ(stored[1], expected);
  EXPECT_EQ(stored[1].host, typed.host);
  EXPECT_EQ(stored[1].m3uUrl, std::nullopt);
  EXPECT_EQ(rewrites, 1);

  // The same date again writes nothing.
  refresh();
  EXPECT_EQ(rewrites, 1);

  panel.answerJson("", R"({"user_info":{"auth":1,"exp_date":"Unlimited"}})");
  refresh();
  stored = storedProfiles();
  EXPECT_EQ(stored[1].panelExpiresAt, std::nullopt);
  EXPECT_TRUE(stored[1].panelUnlimited);
  EXPECT_EQ(stored[1].host, typed.host);
  EXPECT_EQ(rewrites, 2);
}

// A refresh that fails (an answer over the size cap, cut short, or a cut login answer) leaves the
// stored profiles as they were, to the byte.
TEST_F(CatalogRepositoryTest, AFailedRefreshLeavesTheStoredProfileByteIdentical) {
  FakePanel panel;
  // Announced far over the cap: refused before a byte of it is read.
  ScriptedResponse oversized;
  oversized.announcedLength = kMaxPanelAnswerBytes + 1;
  oversized.pieces = [](qint64 i) { return i < 4 ? QByteArray(1024, '#') : QByteArray(); };
  panel.server.route("/huge.m3u", oversized);
  panel.server.route("/get.php", oversized);
  ScriptedResponse cutList = ScriptedResponse::json(R"([{"stream_id":1,"name":"Cu)");
  cutList.noContentLength = true;

  PlaylistProfile playlist;
  playlist.id = "m1";
  playlist.name = "List";
  playlist.type = PlaylistType::m3uUrl;
  playlist.m3uUrl = panel.server.base() + "/huge.m3u";
  PlaylistProfile panelLink = playlist;
  panelLink.id = "m2";
  panelLink.m3uUrl = panel.server.base() + "/get.php?username=u&password=p&type=m3u_plus";
  const PlaylistProfile account = panel.profile("p1");

  const struct {
    const char* name;
    PlaylistProfile active;
    std::function<void()> breakPanel;
  } cases[] = {
      {"playlist over the cap", playlist, [] {}},
      {"panel link over the cap, panel cut short", panelLink,
       [&] {
         for (const char* action : {"get_live_streams", "get_vod_streams", "get_series"})
           panel.answer(action, cutList);
       }},
      {"panel lists cut short", account,
       [&] {
         for (const char* action : {"get_live_streams", "get_vod_streams", "get_series"})
           panel.answer(action, cutList);
       }},
      {"login answer cut short", account, [&] { panel.answer("", cutList); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakPanel();
    storeProfiles({account, playlist, panelLink}, c.active.id);
    QFile prefs(prefsFile());
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    const QByteArray before = prefs.readAll();
    prefs.close();
    rewrites = 0;
    EXPECT_NE(failureOf(repo->refresh()), "none");
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_EQ(prefs.readAll(), before);
    EXPECT_EQ(storedProfiles(), (QList<PlaylistProfile>{account, playlist, panelLink}));
    EXPECT_EQ(rewrites, 0);
  }
}

TEST_F(CatalogRepositoryTest, ProfilesAddedOrRemovedDuringTheLoginStaySo) {
  for (const bool removeRefreshed : {false, true}) {
    SCOPED_TRACE(removeRefreshed ? "refreshed profile removed" : "profile added");
    FakePanel panel;
    ScriptedResponse slowLogin = ScriptedResponse::json(kLoginOk);
    slowLogin.delayMs = 300;
    panel.answer("", slowLogin);
    panel.answerJson("get_live_streams", kLiveStreams);
    panel.answerJson("get_vod_streams", kVodStreams);
    panel.answerJson("get_series", kSeries);
    const PlaylistProfile refreshed = panel.profile("p1");
    const PlaylistProfile kept = panel.profile("p2");
    const PlaylistProfile added = panel.profile("p3");
    storeProfiles({refreshed, kept}, "p1");
    rewrites = 0;

    auto running = repo->refresh();
    ASSERT_TRUE(spinUntil([&panel] { return panel.server.hits(kPanelApi) > 0; }));
    const QList<PlaylistProfile> meanwhile = removeRefreshed
                                                 ? QList<PlaylistProfile>{kept}
                                                 : QList<PlaylistProfile>{refreshed, kept, added};
    runTask(storage_->profiles().savePlaylists(meanwhile));
    ASSERT_TRUE(runTask(std::move(running), orvane::testkit::kLongWait));

    const QList<PlaylistProfile> stored = storedProfiles();
    QStringList ids;
    for (const PlaylistProfile& p : stored) ids << p.id;
    const QStringList expected =
        removeRefreshed ? QStringList{"p2"} : QStringList{"p1", "p2", "p3"};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(rewrites, removeRefreshed ? 0 : 1);
    if (!removeRefreshed) {
      EXPECT_TRUE(stored[0].panelExpiresAt.has_value());
    }
  }
}

// ---- playlist URLs

TEST_F(CatalogRepositoryTest, PlaylistUrlTriesTsAndM3u8DirectThenThroughTheProxy) {
  LoopbackServer host;  // answers 404 to everything
  PlaylistProfile p;
  p.id = "m1";
  p.name = "List";
  p.type = PlaylistType::m3uUrl;
  p.m3uUrl = host.base() + "/list.m3u?OUTPUT=ts&x=1";
  storeProfiles({p}, "m1");
  QList<int> directBeforeProxy;
  proxyAnswer = [&](const QString&) {
    directBeforeProxy << host.requests().size();
    return QString();
  };
  EXPECT_EQ(failureOf(repo->refresh()), "network: Server error (404)");  // the direct download's

  const QList<RecordedRequest> direct = host.requests();
  ASSERT_EQ(direct.size(), 2);
  EXPECT_EQ(direct[0].queryValue("OUTPUT"), "ts");
  EXPECT_EQ(direct[1].queryValue("output"), "m3u8");
  EXPECT_EQ(proxyCalls, (QStringList{*p.m3uUrl, host.base() + "/list.m3u?output=m3u8&x=1"}));
  EXPECT_EQ(directBeforeProxy, (QList<int>{1, 2}));

  // The last candidate answers through the proxy: one partial, the profile's id.
  proxyAnswer = [](const QString& url) {
    return url.contains("m3u8") ? QString::fromUtf8(kExportWithMovie) : QString();
  };
  QList<CatalogSnapshot> partials;
  const std::optional<CatalogSnapshot> result = refresh(&partials);
  ASSERT_TRUE(result);
  EXPECT_EQ(namesOf(result->vodStreams), QStringList{"Export Film"});
  EXPECT_EQ(result->playlistId, "m1");
  ASSERT_EQ(partials.size(), 1);
  EXPECT_EQ(partials[0].playlistId, "m1");
}

// When no source gives a playlist, the viewer learns what went wrong with the download itself,
// in words the sign-in screens recognise, not one text for every cause.
TEST_F(CatalogRepositoryTest, PlaylistUrlFailureNamesTheDownloadsOwnCause) {
  LoopbackServer host;
  host.route("/denied.m3u", ScriptedResponse::text(401, "Unauthorized"));
  host.route("/page.m3u", ScriptedResponse::text(200, "<html><body>Sign in</body></html>"));
  host.route("/empty.m3u", ScriptedResponse::text(200, "\n"));
  const struct {
    QString url;
    QString failure;
  } cases[] = {
      {host.base() + "/denied.m3u", "network: Server error (401)"},
      {host.base() + "/page.m3u", "network: Cloudflare HTML from IPTV panel instead of M3U."},
      {host.base() + "/missing.m3u", "network: Server error (404)"},
      {host.base() + "/empty.m3u", "network: Empty playlist from panel"},
      {QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(LoopbackServer::closedPort()),
       "network: Cannot reach server. Check URL/port and internet connection."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    PlaylistProfile p;
    p.id = "m1";
    p.name = "List";
    p.type = PlaylistType::m3uUrl;
    p.m3uUrl = c.url;
    storeProfiles({p}, "m1");
    EXPECT_EQ(failureOf(repo->refresh()), c.failure);
  }
  EXPECT_EQ(proxyCalls.size(), 5);  // the proxy was still tried each time
}

// Only the viewer changes a profile's kind: a panel link whose playlist does not download loads
// from the panel, and the stored profile stays the playlist URL it was.
TEST_F(CatalogRepositoryTest, APanelLinkThatFailsToDownloadLoadsFromThePanelAndStaysAPlaylist) {
  FakePanel panel;  // its get.php answers 404
  panel.answerJson("get_live_streams", kLiveStreams);
  panel.answerJson("get_vod_streams", kVodStreams);
  panel.answerJson("get_series", kSeries);
  PlaylistProfile p;
  p.id = "m1";
  p.name = "Pasted";
  p.type = PlaylistType::m3uUrl;
  p.m3uUrl = panel.server.base() + "/get.php?username=ann&password=s3cret&type=m3u_plus&output=ts";
  storeProfiles({p}, "m1");

  QList<CatalogSnapshot> partials;
  const std::optional<CatalogSnapshot> result = refresh(&partials);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->liveStreams.size(), 2);
  EXPECT_EQ(result->playlistId, "m1");
  EXPECT_EQ(partials.size(), 3);
  EXPECT_EQ(panel.apiRequests().first().queryValue("username"), "ann");
  EXPECT_EQ(storedProfiles(), QList<PlaylistProfile>{p});
  EXPECT_EQ(rewrites, 0);
}

TEST_F(CatalogRepositoryTest, PlaylistFileNeedsItsPath) {
  PlaylistProfile p;
  p.id = "f1";
  p.type = PlaylistType::m3uFile;
  storeProfiles({p}, "f1");
  EXPECT_EQ(failureOf(repo->refresh()), "parse: Missing M3U path");

  QFile file(tempPath("list.m3u"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kExportWithMovie);
  file.close();
  p.m3uPath = file.fileName();
  storeProfiles({p}, "f1");
  int partials = 0;
  const auto result = runTask(repo->refresh([&partials](const CatalogSnapshot&) { ++partials; }));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->playlistId, "f1");
  EXPECT_EQ(result->vodStreams.size(), 1);
  EXPECT_EQ(partials, 0);
}

// A playlist that ends inside an entry, or ends without its last line where only the closing of
// the connection said where it ends, was cut short; one without entries is no playlist. Neither
// replaces the saved catalogue.
TEST_F(CatalogRepositoryTest, APlaylistCutShortOrWithoutEntriesFailsTheRefresh) {
  LoopbackServer host;
  const QByteArray whole =
      kExportWithMovie + "#EXTINF:-1 group-title=\"News\",Second\nhttp://cdn.invalid/live/2.ts\n";
  const auto closeDelimited = [](QByteArray body) {
    ScriptedResponse r = ScriptedResponse::text(200, std::move(body));
    r.noContentLength = true;
    return r;
  };
  host.route("/inside-entry.m3u",
             ScriptedResponse::text(200, whole.left(whole.indexOf("http://cdn.invalid/live"))));
  host.route("/mid-line.m3u", closeDelimited(whole.left(whole.size() - 5)));
  host.route("/no-entries.m3u", ScriptedResponse::text(200, "#EXTM3U\n"));
  // Whole answers: with a length, or closed after the last line.
  host.route("/whole.m3u", ScriptedResponse::text(200, whole.chopped(1)));
  host.route("/closed-whole.m3u", closeDelimited(whole));
  const struct {
    const char* path;
    std::optional<ErrorKind> failure;
  } cases[] = {
      {"/inside-entry.m3u", ErrorKind::cutShort},  {"/mid-line.m3u", ErrorKind::cutShort},
      {"/no-entries.m3u", ErrorKind::notPlaylist}, {"/whole.m3u", std::nullopt},
      {"/closed-whole.m3u", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    PlaylistProfile p;
    p.id = "m1";
    p.name = "List";
    p.type = PlaylistType::m3uUrl;
    p.m3uUrl = host.base() + c.path;
    storeProfiles({p}, "m1");
    try {
      const std::optional<CatalogSnapshot> result = runTask(repo->refresh(), orvane::testkit::kLongWait);
      ASSERT_FALSE(c.failure);
      ASSERT_TRUE(result);
      EXPECT_EQ(result->vodStreams.size() + result->liveStreams.size(), 2);
    } catch (const AppException& e) {
      ASSERT_TRUE(c.failure) << e.message().toStdString();
      EXPECT_EQ(e.kind(), *c.failure) << e.message().toStdString();
    }
  }

  // A playlist file with no entry holds no playlist either.
  QFile file(tempPath("empty.m3u"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#EXTM3U\n");
  file.close();
  PlaylistProfile f;
  f.id = "f1";
  f.type = PlaylistType::m3uFile;
  f.m3uPath = file.fileName();
  storeProfiles({f}, "f1");
  try {
    runTask(repo->refresh(), orvane::testkit::kLongWait);
    ADD_FAILURE() << "an empty playlist file loaded";
  } catch (const AppException& e) {
    EXPECT_EQ(e.kind(), ErrorKind::notPlaylist);
  }
}

// A panel that takes the connections and never answers fails the whole refresh at its bound, as
// the panel (by its host) not answering, with every request it had open ended.
TEST_F(CatalogRepositoryTest, ASilentPanelFailsTheRefreshAtItsBoundNamingItsHost) {
  testkit::ManualClock clock;
  CatalogRefreshLimits limits;
  limits.clock = &clock;
  CatalogRepository bounded([] { return StreamFormat::ts; }, {}, XtreamRelay(), storage_, {},
                            limits);
  for (const bool lists : {false, true}) {
    SCOPED_TRACE(lists ? "silent while sending the lists" : "silent at the login");
    FakePanel panel;
    if (lists) {
      for (const char* action : {"get_live_streams", "get_vod_streams", "get_series"})
        panel.answer(action, ScriptedResponse::hang(60'000));
    } else {
      panel.answer("", ScriptedResponse::hang(60'000));
    }
    panel.server.route("/get.php", ScriptedResponse::hang(60'000));
    storeProfiles({panel.profile("p1")}, "p1");
    int partials = 0;
    auto running = bounded.refresh([&partials](const CatalogSnapshot&) { ++partials; });
    ASSERT_TRUE(
        testkit::spinUntil([&] { return panel.server.hits(kPanelApi) >= (lists ? 3 : 1); }));
    QElapsedTimer elapsed;
    elapsed.start();
    clock.advance(limits.bound);
    try {
      runTask(std::move(running), orvane::testkit::kLongWait);
      ADD_FAILURE() << "the refresh succeeded";
    } catch (const AppException& e) {
      EXPECT_EQ(e.kind(), ErrorKind::panelNotAnswering);
      EXPECT_EQ(e.facts().host, QStringLiteral("127.0.0.1"));
      const L10n l10n(
          {{QStringLiteral("error_panel_not_answering"), QStringLiteral("{host} is silent")}});
      EXPECT_EQ(describeError(std::current_exception(), l10n).headline,
                QStringLiteral("\u2068127.0.0.1\u2069 is silent"));
    }
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_EQ(partials, 0);
  }
}

// ---- cache questions

TEST_F(CatalogRepositoryTest, RefreshIfNeededKeepsACatalogueUnderSixHours) {
  FakePanel panel;
  panel.answerJson("get_live_streams", kLiveStreams);
  panel.answerJson("get_vod_streams", kVodStreams);
  panel.answerJson("get_series", kSeries);
  storeProfiles({panel.profile("p1")}, "p1");
  struct Case {
    const char* name;
    qint64 ageSeconds;
    QString playlistId;
    bool refreshes;
  };
  const Case cases[] = {
      {"5 h 59 min", 6 * 3600 - 60, "p1", false},
      {"6 h", 6 * 3600, "p1", true},
      {"in the future", -3600, "p1", false},
      {"another playlist", 60, "p2", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CatalogSnapshot cached;
    cached.liveStreams = {MediaItem{"live_x", "Cached"}};
    cached.playlistId = k.playlistId;
    cached.fetchedAt = DateTime::now().addSeconds(-k.ageSeconds);
    runTask(storage_->catalogCache().saveCatalog(cached));
    panel.server.clearRequests();

    const std::optional<CatalogSnapshot> result = runTask(repo->refreshIfNeeded(), orvane::testkit::kLongWait);
    ASSERT_TRUE(result);
    EXPECT_EQ(panel.server.hits(kPanelApi) > 0, k.refreshes);
    EXPECT_EQ(namesOf(result->liveStreams).contains("Cached"), !k.refreshes);
  }
}

TEST_F(CatalogRepositoryTest, AnUnsealedCacheAnOlderRunLeftWithAccountsIsFetchedAgain) {
  FakePanel panel;
  panel.answerJson("get_live_streams", kLiveStreams);
  // What an older version left: a fresh catalogue cached unsealed, its addresses with the account.
  repo.reset();
  storage_.reset();
  runTask(BoxStore::instance().closeAll());
  QDir(boxFolder()).removeRecursively();
  CatalogSnapshot cached;
  MediaItem old{"live_x", "Cached"};
  old.streamUrl = panel.server.base() + QStringLiteral("/live/older/pa55word/1.ts");
  cached.liveStreams = {old};
  cached.playlistId = QStringLiteral("p1");
  cached.fetchedAt = DateTime::now().addSeconds(-60);
  withBoxStore([&](BoxStore& store) {
    auto box = runTask(store.openLazyBox(QString::fromLatin1(CatalogCache::kBoxName)));
    for (const char* key : {"snapshot", "snap_p1"})
      runTask(box->put(QLatin1String(key), boost::json::string(cached.toJsonText())));
  });
  ASSERT_TRUE(filesOnDisk().contains("pa55word"));

  secrets_->setReadFails(true);  // a start without a secret store
  start();
  ASSERT_FALSE(storage_->profiles().secretsPersistent());
  repo = std::make_unique<CatalogRepository>(
      [this] { return format; }, [this](QString url) { return proxyFetch(std::move(url)); },
      XtreamRelay(), storage_, [this] { ++rewrites; });
  storeProfiles({panel.profile("p1")}, "p1");
  // Nothing kept to show first: the start goes to the panel.
  EXPECT_EQ(runTask(repo->loadCachedAsync(QStringLiteral("p1"))), std::nullopt);
  EXPECT_EQ(runTask(repo->loadCachedAsync()), std::nullopt);
  const std::optional<CatalogSnapshot> result =
      runTask(repo->refreshIfNeeded(), testkit::kLongWait);
  ASSERT_TRUE(result);
  EXPECT_GT(panel.actionHits(QStringLiteral("get_live_streams")), 0);
  EXPECT_FALSE(namesOf(result->liveStreams).contains("Cached"));
  EXPECT_TRUE(namesOf(result->liveStreams).contains("TR: News 24"));
  EXPECT_FALSE(filesOnDisk().contains("pa55word"));
}

TEST_F(CatalogRepositoryTest, CachedReadsKeepToTheirPlaylistAndPutAdultLast) {
  CatalogSnapshot stored;
  stored.liveStreams = {MediaItem{"live_1", "Night XXX"}, MediaItem{"live_2", "News"}};
  stored.playlistId = "p1";
  stored.fetchedAt = DateTime::now();
  runTask(storage_->catalogCache().saveCatalog(stored));
  runTask(storage_->profiles().setActivePlaylistId("p1"));

  const auto mine = repo->loadCached();
  ASSERT_TRUE(mine);
  EXPECT_EQ(namesOf(mine->liveStreams), (QStringList{"News", "Night XXX"}));
  // Stored in another order, it is put in order once, in the cache's own copy: later loads share
  // those lists rather than copying every entry again.
  const auto again = repo->loadCached();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->liveStreams.constData(), mine->liveStreams.constData());
  const auto read = runTask(repo->loadCachedAsync("p1"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->liveStreams.constData(), mine->liveStreams.constData());
  EXPECT_EQ(namesOf(read->liveStreams), (QStringList{"News", "Night XXX"}));
  EXPECT_FALSE(repo->loadCached("p2"));
  EXPECT_TRUE(runTask(repo->loadCachedAsync("p1")));
  EXPECT_FALSE(runTask(repo->loadCachedAsync("p2")));

  runTask(repo->clearCache());
  EXPECT_FALSE(repo->loadCached());
  EXPECT_FALSE(runTask(repo->loadCachedAsync("p1")));
}

// ---- panel client and URLs

TEST_F(CatalogRepositoryTest, StreamUrls) {
  FakePanel panel;
  EXPECT_FALSE(runTask(repo->refresh()));
  EXPECT_EQ(runTask(repo->ensureXtream()), nullptr);
  MediaItem live{.id = "live_5", .name = "Five", .type = ContentType::live, .streamId = "5"};
  EXPECT_EQ(failureOf(repo->resolveStreamUrl(live)), "playback: No stream URL");

  storeProfiles({panel.profile("p1")}, "p1");
  const QString base = panel.server.base();
  MediaItem movie{.id = "vod_7", .name = "Film", .type = ContentType::vod, .streamId = "7"};
  MediaItem episode{.id = "ep_9", .name = "Ep", .type = ContentType::series, .streamId = "9"};
  episode.containerExtension = "mkv";
  MediaItem direct{"m3u_1", "Direct", ContentType::live};
  direct.streamUrl = " https://cdn.example:443/a.ts ";
  MediaItem noId{"live_x", "No id", ContentType::live};

  EXPECT_EQ(runTask(repo->resolveStreamUrl(movie)), base + "/movie/u/p/7.mp4");
  EXPECT_EQ(runTask(repo->resolveStreamUrl(episode)), base + "/series/u/p/9.mkv");
  EXPECT_EQ(runTask(repo->resolveStreamUrl(direct)), "https://cdn.example/a.ts");
  EXPECT_EQ(runTask(repo->resolveStreamUrl(live)), base + "/live/u/p/5.ts");
  format = StreamFormat::m3u8;
  EXPECT_EQ(runTask(repo->resolveStreamUrl(live)), base + "/live/u/p/5.m3u8");
  EXPECT_EQ(failureOf(repo->resolveStreamUrl(noId)), "playback: No stream URL");

  const DateTime start = DateTime::local(2024, 3, 9, 21, 5);
  EXPECT_EQ(runTask(repo->catchUpUrl(live, 60, start)), std::nullopt);
  live.tvArchive = true;
  EXPECT_EQ(runTask(repo->catchUpUrl(live, 60, start)),
            base + "/timeshift/u/p/60/20240309:21-05/5.ts");
  // No login was needed for any of it; the catch-up asked the panel once for its zone (it named
  // none, so the start stays in local time).
  EXPECT_EQ(panel.server.requests().size(), 1);
  EXPECT_EQ(panel.server.requests().first().queryValue("action"), "");
  EXPECT_EQ(runTask(repo->catchUpUrl(live, 60, start)),
            base + "/timeshift/u/p/60/20240309:21-05/5.ts");
  EXPECT_EQ(panel.server.requests().size(), 1);
}

TEST_F(CatalogRepositoryTest, TwoProfilesOnDifferentPanelsNeverMixCredentials) {
  FakePanel a;
  FakePanel b;
  a.answerJson("get_live_streams", kLiveStreams);
  storeProfiles({a.profile("pa", "alice", "a-pass"), b.profile("pb", "bob", "b-pass")}, "pa");
  refresh();  // holds the client of "pa"
  const MediaItem live{.id = "live_5", .name = "Five", .type = ContentType::live, .streamId = "5"};
  EXPECT_EQ(runTask(repo->resolveStreamUrl(live)), a.server.base() + "/live/alice/a-pass/5.ts");

  // Another playlist becomes active, and nobody reset the repository.
  runTask(storage_->profiles().setActivePlaylistId("pb"));
  EXPECT_EQ(runTask(repo->resolveStreamUrl(live)), b.server.base() + "/live/bob/b-pass/5.ts");
  CatalogSnapshot ofB;
  ofB.liveStreams = {live};
  ofB.playlistId = "pb";
  runTask(storage_->catalogCache().saveCatalog(ofB));  // the guide serves its own channels
  runTask(repo->loadShortEpg(
      MediaItem{.id = "live_5", .name = "Five", .type = ContentType::live, .streamId = "5"}));
  ASSERT_EQ(b.apiRequests().size(), 1);
  EXPECT_EQ(b.apiRequests()[0].queryValue("username"), "bob");
  EXPECT_EQ(a.actionHits("get_short_epg"), 0);

  // The same profile with a new password is another account.
  storeProfiles({a.profile("pa", "alice", "a-pass"), b.profile("pb", "bob", "new-pass")}, "pb");
  EXPECT_EQ(runTask(repo->resolveStreamUrl(live)), b.server.base() + "/live/bob/new-pass/5.ts");

  // An M3U profile has no panel client at all.
  PlaylistProfile m3u;
  m3u.id = "m1";
  m3u.type = PlaylistType::m3uUrl;
  m3u.m3uUrl = "http://127.0.0.1:1/list.m3u";
  storeProfiles({m3u}, "m1");
  EXPECT_EQ(runTask(repo->ensureXtream()), nullptr);
}

TEST_F(CatalogRepositoryTest, PastedLinkInTheHostGivesTheClientItsCredentials) {
  FakePanel panel;
  PlaylistProfile p = panel.profile("p1", "", "");
  p.host = panel.server.base() + "/get.php?username=zed&password=k%2By&type=m3u";
  storeProfiles({p}, "p1");
  const std::shared_ptr<XtreamClient> client = runTask(repo->ensureXtream());
  ASSERT_TRUE(client);
  EXPECT_EQ(client->effectiveBase(), panel.server.base());
  EXPECT_EQ(client->username(), "zed");
  EXPECT_EQ(client->password(), "k+y");
  // The client stays held across calls.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(runTask(repo->ensureXtream()), client);
  repo->resetXtream();
  EXPECT_NE(runTask(repo->ensureXtream()), client);
}

// A stored profile whose address is an IPv6 host with a zone, in any spelling (as an older version
// or the backend may have stored it), is refused at refresh for that, and nobody is asked: not the
// relay, and no host that a reading of the address without its zone would name (every request to
// a host off this machine goes to the proxy).
TEST_F(CatalogRepositoryTest, AStoredZonedHostIsRefusedAndNobodyIsAsked) {
  const auto kindOf = [](auto task) {
    try {
      runTask(std::move(task), orvane::testkit::kLongWait);
    } catch (const AppException& e) {
      return e.kind();
    }
    return ErrorKind::unknown;
  };
  LoopbackServer proxy;
  QNetworkProxy::setApplicationProxy(
      QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
  const char* spellings[] = {
      "fe80::1%25lo",           "fe80::1%lo:8080",
      "http://fe80::1%lo:8080", "http://u@[fe80::1%25lo@]:8080",
      "u@[fe80::1%25lo]:8080",  "http://[fe80::1%25l\x01o]:8080",
  };
  for (const char* spelling : spellings) {
    SCOPED_TRACE(spelling);
    PlaylistProfile panel;
    panel.id = "x1";
    panel.name = "Panel";
    panel.type = PlaylistType::xtream;
    panel.host = QString::fromUtf8(spelling);
    panel.username = "u";
    panel.password = "p";
    storeProfiles({panel}, "x1");
    EXPECT_EQ(kindOf(repo->refresh()), ErrorKind::zonedAddress);
    EXPECT_EQ(kindOf(repo->ensureXtream()), ErrorKind::zonedAddress);

    for (const char* path : {"/list.m3u", "/get.php?username=u&password=p"}) {
      PlaylistProfile list;
      list.id = "m1";
      list.name = "List";
      list.type = PlaylistType::m3uUrl;
      list.m3uUrl = QString::fromUtf8(spelling) + QLatin1String(path);
      storeProfiles({list}, "m1");
      EXPECT_EQ(kindOf(repo->refresh()), ErrorKind::zonedAddress) << path;
    }
  }
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  EXPECT_TRUE(proxy.requests().isEmpty());
  EXPECT_TRUE(proxyCalls.isEmpty());
}
