/*
 * Tests CatalogController against a loopback Xtream panel whose answers are scripted per `action`
 * query. The fixture appends boot progress values and every published catalogue state to one
 * `events` list, so tests can check both content and order. A fake clock (`clock_`) drives
 * background checks: a first check at 8 s, then 25 s postponements while a player session is
 * active. Together the tests cover cached and downloaded starts, refresh failures that keep a
 * shown catalogue, pruning of favourites and watchlist entries, a full disk, a silent panel, a
 * truncated list, and switching profiles while a download is still running.
 */
#include "state/catalog_controller.h"

#include <QSignalSpy>

#include "core/errors/error_text.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "storage/small_disk.h"
#include "storage/storage_notices.h"
#include "scope_fixture.h"
#include "state/favorites_controller.h"
#include "state/flag_provider.h"
#include "state/playback_activity.h"
#include "state/playlists_controller.h"
#include "state/watchlist_controller.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using std::chrono::seconds;
using testkit::LoopbackServer;
using testkit::RecordedRequest;
using testkit::ScriptedResponse;
using orvane::testing::SmallDisk;

namespace {

// Every request goes to this one path; the `action` query value picks the list, and an empty
// action is the login request.
const QByteArray kCatalogApi = "/player_api.php";

// An Xtream panel on loopback with one list per kind; a refused login makes refreshes fail.
class CatalogPanel {
 public:
  // Installs the default route at construction, so the panel answers before any setter is called.
  CatalogPanel() { serve(); }

  // Each setter calls serve() again because the installed route captured copies of the fields;
  // changing a field alone would not change what the server sends.
  void setLive(QByteArray json) {
    live_ = std::move(json);
    serve();
  }
  void setMovies(QByteArray json) {
    movies_ = std::move(json);
    serve();
  }
  void setSeries(QByteArray json) {
    series_ = std::move(json);
    serve();
  }
  // Later login requests get `auth` 0, which is how these tests make a refresh fail.
  void refuseLogin() {
    refused_ = true;
    serve();
  }
  // Takes every connection and never answers.
  void fallSilent() { server.route(kCatalogApi, ScriptedResponse::hang(60'000)); }
  // The movie list stops halfway, its JSON still open.
  void cutMovies() {
    // Sends half of the current movie JSON, so a 100-byte list arrives as 50 bytes. With
    // noContentLength set, no declared size marks the body as short.
    ScriptedResponse cut = ScriptedResponse::json(movies_.left(movies_.size() / 2));
    cut.noContentLength = true;
    // Copies are taken because the lambda outlives this call. This route replaces serve()'s until
    // a setter calls serve() again.
    const QByteArray live = live_, series = series_;
    server.route(kCatalogApi, [=](const RecordedRequest& r) {
      const QString action = r.queryValue(QStringLiteral("action"));
      if (action.isEmpty())
        return ScriptedResponse::json(R"({"user_info":{"auth":1},"server_info":{}})");
      if (action == QLatin1String("get_vod_streams")) return cut;
      if (action == QLatin1String("get_live_streams")) return ScriptedResponse::json(live);
      if (action == QLatin1String("get_series")) return ScriptedResponse::json(series);
      return ScriptedResponse::json("[]");
    });
  }
  // The movie list answers only after `ms`: the other lists arrive first.
  void slowMovies(int ms) {
    moviesDelayMs_ = ms;
    serve();
  }
  // Counts every request to the API path, login included, so any nonzero value means the
  // controller went to the network.
  int hits() const { return server.hits(kCatalogApi); }

  // A profile pointing at this server's base address with user "u"; tests save it so refreshes
  // reach this panel.
  PlaylistProfile profile(const QString& id) const {
    return xtreamProfile(id, server.base(), QStringLiteral("u"));
  }

  LoopbackServer server;

 private:
  // Snapshots the fields into locals so the route lambda captures them by value; the route is the
  // only link between these fields and the server's answers.
  void serve() {
    const QByteArray live = live_, movies = movies_, series = series_;
    const bool refused = refused_;
    const int moviesDelayMs = moviesDelayMs_;
    server.route(kCatalogApi, [=](const RecordedRequest& r) {
      const QString action = r.queryValue(QStringLiteral("action"));
      if (action.isEmpty()) {
        return ScriptedResponse::json(
            refused ? R"({"user_info":{"auth":0}})"
                    : R"({"user_info":{"auth":1,"status":"Active"},"server_info":{}})");
      }
      if (action == QLatin1String("get_live_streams")) return ScriptedResponse::json(live);
      if (action == QLatin1String("get_vod_streams")) {
        ScriptedResponse answer = ScriptedResponse::json(movies);
        // Only the movie list is delayed, which lets the live and series lists arrive first and
        // shows partial catalogues.
        answer.delayMs = moviesDelayMs;
        return answer;
      }
      if (action == QLatin1String("get_series")) return ScriptedResponse::json(series);
      // Any other action gets an empty list rather than an error.
      return ScriptedResponse::json("[]");
    });
  }

  int moviesDelayMs_ = 0;
  QByteArray live_ = R"([{"stream_id":1,"name":"News One","category_id":"1"},
                         {"stream_id":2,"name":"Sport Two","category_id":"1"}])";
  QByteArray movies_ =
      R"([{"stream_id":10,"name":"A Film","category_id":"2","container_extension":"mp4"}])";
  QByteArray series_ = R"([{"series_id":20,"name":"A Show","category_id":"3"}])";
  bool refused_ = false;
};

MediaItem item(const char* id, ContentType type) {
  return mediaItem(QString::fromLatin1(id), type);
}

// Two channels, one movie and no series, so it is recorded as "data 2/1/0" when shown.
CatalogSnapshot cachedCatalog(const QString& playlistId, DateTime fetchedAt) {
  CatalogSnapshot s;
  s.liveStreams = {item("live_1", ContentType::live), item("live_99", ContentType::live)};
  s.vodStreams = {item("vod_10", ContentType::vod)};
  s.fetchedAt = fetchedAt;
  s.playlistId = playlistId;
  return s;
}

class CatalogControllerTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    // Progress values go into the same list as catalogue states (0.72 is stored as "0.72"), so
    // tests can check their relative order.
    progressConnection = QObject::connect(&BootProgress::instance(), &BootProgress::progressChanged,
                                          [this](double p) { events.append(QString::number(p)); });
  }
  void TearDown() override {
    // BootProgress is a singleton that outlives the fixture. Without the disconnect, a later
    // test's progress would call a lambda holding this destroyed fixture.
    QObject::disconnect(progressConnection);
    ScopeTest::TearDown();
  }

  // The panel's profile, stored and active.
  void storeActive(const QString& id = QStringLiteral("p1")) {
    runTask(storage_->profiles().savePlaylists({panel.profile(id)}));
    runTask(storage_->profiles().setActivePlaylistId(id));
  }


  // Starts the catalogue and records what it publishes.
  CatalogController& catalog() {
    CatalogController& c = scope_->catalog();
    // Connected before start() so the first publication is recorded; using `c` as the context ends
    // the connection along with the controller.
    QObject::connect(&c, &CatalogController::catalogChanged, &c, [this, &c] {
      const CatalogController::State& s = c.state();
      if (s.isLoading()) events.append(QStringLiteral("loading"));
      if (s.hasError()) events.append(QStringLiteral("error"));
      // A shown catalogue is recorded as counts of live/movie/series items, e.g. "data 2/1/1" for
      // the panel's default lists.
      if (const CatalogSnapshot* v = s.valueOrNull())
        events.append(QStringLiteral("data %1/%2/%3")
                          .arg(v->liveStreams.size())
                          .arg(v->vodStreams.size())
                          .arg(v->seriesList.size()));
    });
    c.start();
    return c;
  }

  bool settled(CatalogController& c) {
    // Returns false if loading has not ended within kLongWait, so callers can assert on it.
    return testkit::spinUntil([&] { return !c.state().isLoading(); }, orvane::testkit::kLongWait);
  }

  CatalogPanel panel;
  QStringList events;
  QMetaObject::Connection progressConnection;
};

TEST_F(CatalogControllerTest, StartWithoutACacheLoadsFromTheSourceWithPartialResults) {
  storeActive();
  makeScope();
  PlaylistsController& playlists = scope_->playlists();
  runTask(playlists.reload());
  ASSERT_TRUE(playlists.state().hasValue());
  // The spy is made after the reload, so it only counts playlist updates that happen after the
  // catalogue starts.
  QSignalSpy reloaded(&playlists, &PlaylistsController::playlistsChanged);

  CatalogController& c = catalog();
  ASSERT_TRUE(
      testkit::spinUntil([&] { return events.contains(QStringLiteral("0.9")); }, orvane::testkit::kLongWait));
  ASSERT_TRUE(c.state().hasValue());
  EXPECT_EQ(c.state().value().liveStreams.size(), 2);
  EXPECT_EQ(c.state().value().playlistId, QStringLiteral("p1"));
  EXPECT_EQ(c.boundPlaylistId(), QStringLiteral("p1"));
  // Progress 0.72 and 0.78 first, partial catalogues, the full one, then 0.9.
  ASSERT_GE(events.size(), 4);
  EXPECT_EQ(events.mid(0, 2), (QStringList{QStringLiteral("0.72"), QStringLiteral("0.78")}));
  EXPECT_EQ(events.last(), QStringLiteral("0.9"));
  // The full catalogue from the panel's defaults: 2 channels, 1 movie and 1 series.
  EXPECT_EQ(events[events.size() - 2], QStringLiteral("data 2/1/1"));
  // The channels arrived before the other lists, so a catalogue with only live items was published
  // first.
  EXPECT_TRUE(events.mid(2).contains(QStringLiteral("data 2/0/0")))
      << events.join(", ").toStdString();
  ASSERT_TRUE(testkit::spinUntil([&] { return reloaded.count() > 0; }));
  EXPECT_EQ(clock_.pending(), 0);  // no background check after a fresh download
}

TEST_F(CatalogControllerTest, ACachedCatalogueShowsAtOnceAndIsCheckedLaterWhenNoPlayerExists) {
  storeActive();
  // Seven hours old, past the 6-hour age beyond which the background check downloads again.
  runTask(storage_->catalogCache().saveCatalog(
      cachedCatalog(QStringLiteral("p1"), DateTime::now().addSeconds(-7 * 3600))));
  restart();  // the cache is read back from disk
  makeScope();
  CatalogController& c = catalog();
  ASSERT_TRUE(settled(c));
  // No "loading" entry appears: the cached catalogue is published directly, after the 0.72 and 0.9
  // progress steps.
  EXPECT_EQ(events, (QStringList{QStringLiteral("0.72"), QStringLiteral("0.9"),
                                 QStringLiteral("data 2/1/0")}));
  EXPECT_EQ(panel.hits(), 0);

  // A player holds the session: the check is put off by 25 s, again and again.
  scope_->playbackActivity().setSessionActive(true);
  // The check falls due at 8 s and is put off by 25 s while the session is active. It is due again
  // at 33 s and 58 s, and each time another postponement leaves one pending timer.
  clock_.advance(seconds(8));
  clock_.advance(seconds(25));
  clock_.advance(seconds(25));
  testkit::spin(50);
  EXPECT_EQ(panel.hits(), 0);
  EXPECT_EQ(clock_.pending(), 1);

  scope_->playbackActivity().setSessionActive(false);
  // The timer set at 58 s is due at 83 s. After 24 s nothing is sent; the 25th second runs the
  // check.
  clock_.advance(seconds(24));
  testkit::spin(50);
  EXPECT_EQ(panel.hits(), 0);
  clock_.advance(seconds(1));
  // Older than 6 hours: the check downloads the catalogue again.
  ASSERT_TRUE(testkit::spinUntil([&] { return events.last() == QLatin1String("data 2/1/1"); }));
  EXPECT_GT(panel.hits(), 0);
  EXPECT_EQ(clock_.pending(), 0);
}

TEST_F(CatalogControllerTest, AStartStillWaitingWhenItsOwnerGoesEndsAndFreesTheStorage) {
  storeActive();
  runTask(
      storage_->catalogCache().saveCatalog(cachedCatalog(QStringLiteral("p1"), DateTime::now())));
  // restart() drops the in-memory cache, so the start must read the disk and is still loading when
  // its owner goes.
  restart();  // no memory copy: the start waits for its turn before the disk
  makeScope();
  catalog();
  ASSERT_TRUE(scope_->catalog().state().isLoading());
  // A weak pointer shows whether anything still holds the storage after both strong owners are
  // reset.
  const std::weak_ptr<AppStorage> held = storage_;
  scope_.reset();
  storage_.reset();
  // What a closing drain runs: posted events only, no timer, no time passing.
  for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(held.expired());
  EXPECT_FALSE(events.contains(QStringLiteral("data 2/1/0")));
}

TEST_F(CatalogControllerTest, AFreshCacheIsNotDownloadedAgain) {
  storeActive();
  runTask(
      storage_->catalogCache().saveCatalog(cachedCatalog(QStringLiteral("p1"), DateTime::now())));
  makeScope();
  CatalogController& c = catalog();
  ASSERT_TRUE(settled(c));
  EXPECT_EQ(panel.hits(), 0) << events.join(", ").toStdString();
  // Advancing past the 8 s check shows that a cache saved just now causes no download.
  clock_.advance(seconds(8));
  testkit::spin(100);
  EXPECT_EQ(panel.hits(), 0) << events.join(", ").toStdString();
  EXPECT_EQ(c.state().value().liveStreams.size(), 2);
}

TEST_F(CatalogControllerTest, AFailedForceRefreshKeepsTheProfilesCatalogue) {
  storeActive();
  runTask(
      storage_->catalogCache().saveCatalog(cachedCatalog(QStringLiteral("p1"), DateTime::now())));
  makeScope();
  CatalogController& c = catalog();
  ASSERT_TRUE(settled(c));
  const CatalogSnapshot shown = c.state().value();

  panel.refuseLogin();
  // Records each change of the extras-loading flag during the failed refresh.
  QSignalSpy extras(&scope_->catalogExtrasLoading(), &FlagProvider::flagChanged);
  runTask(c.forceRefresh(), orvane::testkit::kLongWait);
  ASSERT_TRUE(c.state().hasValue());
  EXPECT_EQ(c.state().value(), shown);
  EXPECT_FALSE(events.contains(QStringLiteral("loading")));
  // Two changes: set while the cached catalogue stayed on screen, then cleared when the refresh
  // ended.
  EXPECT_EQ(extras.count(), 2);  // on while the catalogue stayed visible, then off
  EXPECT_FALSE(scope_->catalogExtrasLoading().state());

  // With another profile's catalogue shown there is nothing to keep: the failure shows.
  runTask(storage_->profiles().savePlaylists(
      {panel.profile(QStringLiteral("p1")), panel.profile(QStringLiteral("p2"))}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p2")));
  runTask(c.forceRefresh(), orvane::testkit::kLongWait);
  EXPECT_TRUE(c.state().hasError());
  EXPECT_EQ(c.boundPlaylistId(), QStringLiteral("p2"));
}

TEST_F(CatalogControllerTest, ForceRefreshPrunesOnlyKindsThatCameBack) {
  storeActive();
  makeScope();
  CatalogController& c = catalog();
  ASSERT_TRUE(settled(c));
  FavoritesController& favorites = scope_->favorites();
  WatchlistController& watchlist = scope_->watchlist();
  // Two channels, one movie and one series are marked as favourites; only live_1 matches the
  // panel's channels.
  for (const MediaItem& m :
       {item("live_1", ContentType::live), item("live_gone", ContentType::live),
        item("vod_old", ContentType::vod), item("series_old", ContentType::series)})
    runTask(favorites.toggle(m));
  runTask(watchlist.toggle(item("vod_old", ContentType::vod)));
  runTask(watchlist.toggle(item("series_old", ContentType::series)));

  // The movie list failed to come back this time: movie entries stay.
  panel.setMovies("[]");
  runTask(c.forceRefresh(), orvane::testkit::kLongWait);
  ASSERT_TRUE(testkit::spinUntil([&] { return favorites.state().size() == 2; }));
  QStringList ids;
  for (const FavoriteEntry& e : favorites.state()) ids.append(e.id);
  ids.sort();
  EXPECT_EQ(ids, (QStringList{QStringLiteral("live_1"), QStringLiteral("vod_old")}));
  ASSERT_TRUE(testkit::spinUntil([&] { return watchlist.state().size() == 1; }));
  EXPECT_EQ(watchlist.state()[0].id, QStringLiteral("vod_old"));

  // A result with nothing at all prunes nothing.
  panel.setLive("[]");
  panel.setSeries("[]");
  runTask(c.forceRefresh(), orvane::testkit::kLongWait);
  testkit::spin(100);
  EXPECT_EQ(favorites.state().size(), 2);
  EXPECT_EQ(watchlist.state().size(), 1);
}

TEST_F(CatalogControllerTest, ACatalogueTheDiskCannotHoldIsShownAllTheSame) {
  // Disk growth is counted from here, so restart() and the saved profile do not use up the
  // SmallDisk limit set below.
  SmallDisk::countGrowthFromNow();
  restart();
  storeActive();
  // Clears notices left from setup, so the loop below only sees notices raised by this start.
  storage_->notices().takePending();
  // A SmallDisk with 0 as its limit makes every later catalogue save fail.
  SmallDisk full(0);
  makeScope();
  CatalogController& c = catalog();
  // The whole catalogue arrives, and stays, though the disk took none of it.
  ASSERT_TRUE(testkit::spinUntil([&] { return events.contains(QStringLiteral("0.9")); }))
      << events.join(u' ').toStdString();
  ASSERT_TRUE(c.state().hasValue()) << events.join(u' ').toStdString();
  EXPECT_EQ(c.state().value().liveStreams.size(), 2);
  EXPECT_EQ(c.state().value().vodStreams.size(), 1);
  bool told = false;
  // Passes if any pending notice reports that the catalogue was not saved because the disk was
  // full.
  for (const StorageNotices::Notice& n : storage_->notices().takePending()) {
    told = told || (n.kind == StorageNotices::Notice::Kind::catalogNotSaved &&
                    n.fault == StorageFault::diskFull);
  }
  EXPECT_TRUE(told);
}

// A panel that stops answering over a cached catalogue: the background check ends at the
// refresh's bound, the cached catalogue stays in use, and the viewer is told the panel's host.
TEST_F(CatalogControllerTest, ASilentPanelBehindACacheIsToldWhileTheCacheStays) {
  storeActive();
  runTask(storage_->catalogCache().saveCatalog(
      cachedCatalog(QStringLiteral("p1"), DateTime::now().addSeconds(-7 * 3600))));
  makeScope();
  CatalogController& c = catalog();
  ASSERT_TRUE(settled(c));
  const CatalogSnapshot shown = c.state().value();
  QSignalSpy told(&c, &CatalogController::refreshIssueChanged);

  // Each request now hangs for 60 s without an answer.
  panel.fallSilent();
  clock_.advance(seconds(8));
  ASSERT_TRUE(testkit::spinUntil([&] { return panel.hits() > 0; }));
  testkit::spin(50);
  // The request is out but no issue is reported yet; the refresh's time bound has not passed.
  EXPECT_EQ(told.count(), 0);
  // Five minutes of fake time pass the refresh's bound, so the hung check ends with an error.
  clock_.advance(std::chrono::minutes(5));
  ASSERT_TRUE(testkit::spinUntil([&] { return told.count() > 0; }, orvane::testkit::kLongWait));
  ASSERT_TRUE(c.refreshIssue());
  EXPECT_TRUE(c.refreshIssue()->savedCopyShown);
  EXPECT_TRUE(c.refreshIssue()->parts.isEmpty());
  EXPECT_EQ(errorKindOf(c.refreshIssue()->error), ErrorKind::panelNotAnswering);
  const L10n l10n({{QStringLiteral("error_panel_not_answering"), QStringLiteral("{host} silent")}});
  // The host arrives wrapped in the Unicode isolate marks U+2068 and U+2069, so it keeps its own
  // text direction inside the headline.
  EXPECT_EQ(describeError(c.refreshIssue()->error, l10n).headline,
            QStringLiteral("\u2068127.0.0.1\u2069 silent"));
  EXPECT_EQ(c.state().value(), shown);

  // The panel is back: a refresh that brings everything ends the issue.
  CatalogPanel back;
  runTask(storage_->profiles().savePlaylists({back.profile(QStringLiteral("p1"))}));
  runTask(c.forceRefresh(), orvane::testkit::kLongWait);
  EXPECT_FALSE(c.refreshIssue());
  EXPECT_EQ(c.state().value().seriesList.size(), 1);
}

// Over a stored catalogue a refresh replaces each list once its new copy has arrived: while the
// movie list is still on its way, the stored movies stay in view beside the new channels.
TEST_F(CatalogControllerTest, ARefreshOverAStoredCatalogueNeverShowsAListEmptyWhileItLoads) {
  storeActive();
  makeScope();
  CatalogController& c = catalog();
  ASSERT_TRUE(testkit::spinUntil([&] { return events.contains(QStringLiteral("0.9")); }));
  panel.setLive(R"([{"stream_id":1,"name":"News One","category_id":"1"},
                    {"stream_id":2,"name":"Sport Two","category_id":"1"},
                    {"stream_id":3,"name":"Kids Three","category_id":"1"}])");
  panel.setMovies(R"([{"stream_id":10,"name":"A Film","category_id":"2"},
                      {"stream_id":11,"name":"B Film","category_id":"2"}])");
  panel.setSeries(R"([{"series_id":20,"name":"A Show","category_id":"3"},
                      {"series_id":21,"name":"B Show","category_id":"3"}])");
  // The movie list now answers 400 ms after the others, so the new channels arrive while the
  // stored movies are still shown.
  panel.slowMovies(400);
  // Cleared so only this refresh's publications are checked.
  events.clear();
  runTask(c.forceRefresh(), orvane::testkit::kLongWait);
  // The new channels came first, beside the stored movies and series; the new movies last.
  ASSERT_FALSE(events.isEmpty());
  EXPECT_EQ(events.first(), QStringLiteral("data 3/1/1")) << events.join(", ").toStdString();
  EXPECT_EQ(events.last(), QStringLiteral("data 3/2/2")) << events.join(", ").toStdString();
  for (const QString& e : std::as_const(events)) {
    EXPECT_TRUE(e.startsWith(QLatin1String("data "))) << e.toStdString();
    // The movie count is the second field; it must never be 0 while the new movie list is on its
    // way.
    EXPECT_NE(e.section(u'/', 1, 1), QStringLiteral("0")) << events.join(", ").toStdString();
  }
  EXPECT_FALSE(c.refreshIssue());
}

// A list cut short keeps its last good copy and the viewer hears which kind it is.
TEST_F(CatalogControllerTest, ACutListIsToldByItsKind) {
  storeActive();
  makeScope();
  CatalogController& c = catalog();
  ASSERT_TRUE(testkit::spinUntil([&] { return events.contains(QStringLiteral("data 2/1/1")); }));
  // Only the movie list is cut; the login, channels and series still answer in full.
  panel.cutMovies();
  runTask(c.forceRefresh(), orvane::testkit::kLongWait);
  ASSERT_TRUE(c.refreshIssue());
  EXPECT_EQ(c.refreshIssue()->parts, QList<ContentType>{ContentType::vod});
  EXPECT_TRUE(c.refreshIssue()->savedCopyShown);
  EXPECT_EQ(errorKindOf(c.refreshIssue()->error), ErrorKind::cutShort);
  EXPECT_EQ(c.state().value().vodStreams.size(), 1)
      << events.join(", ").toStdString();  // last time's movie
  // Another profile's catalogue is another story.
  runTask(c.bindPlaylist(QStringLiteral("p9")));
  EXPECT_FALSE(c.refreshIssue());
}

TEST_F(CatalogControllerTest, BindPlaylistShowsTheCachedCatalogueOrLoading) {
  storeActive();
  // Caches exist for p1 and p2 but not for p3, the three cases this test binds.
  runTask(
      storage_->catalogCache().saveCatalog(cachedCatalog(QStringLiteral("p2"), DateTime::now())));
  runTask(
      storage_->catalogCache().saveCatalog(cachedCatalog(QStringLiteral("p1"), DateTime::now())));
  makeScope();
  CatalogController& c = catalog();
  ASSERT_TRUE(settled(c));
  events.clear();

  // Binding the profile already bound publishes nothing.
  runTask(c.bindPlaylist(QStringLiteral("p1")));  // already bound
  EXPECT_TRUE(events.isEmpty());
  runTask(c.bindPlaylist(QStringLiteral("p2")));
  EXPECT_EQ(events, QStringList{QStringLiteral("data 2/1/0")});
  EXPECT_EQ(c.state().value().playlistId, QStringLiteral("p2"));
  runTask(c.bindPlaylist(QStringLiteral("p3")));
  // p3 has no cache, so the controller shows loading and sends no request to the panel.
  EXPECT_TRUE(c.state().isLoading());
  EXPECT_EQ(panel.hits(), 0);
}

}  // namespace

TEST_F(CatalogControllerTest, ARefreshThatEndsAfterAnotherProfileWasBoundShowsNothing) {
  storeActive();
  runTask(
      storage_->catalogCache().saveCatalog(cachedCatalog(QStringLiteral("p1"), DateTime::now())));
  CatalogSnapshot other = cachedCatalog(QStringLiteral("p2"), DateTime::now());
  // p2's catalogue has one channel, so it can be told apart from p1's catalogue, which has two.
  other.liveStreams = {item("live_7", ContentType::live)};
  runTask(storage_->catalogCache().saveCatalog(other));
  makeScope();
  CatalogController& c = catalog();
  ASSERT_TRUE(settled(c));
  // The panel's answer comes only after the viewer has moved on to another profile.
  panel.server.route(kCatalogApi, [](const RecordedRequest&) {
    ScriptedResponse slow = ScriptedResponse::json(R"({"user_info":{"auth":1},"server_info":{}})");
    slow.delayMs = 300;
    return slow;
  });
  // The refresh is started but not awaited; it finishes only after p2 has been bound.
  auto refresh = c.forceRefresh();
  runTask(c.bindPlaylist(QStringLiteral("p2")));
  runTask(std::move(refresh), orvane::testkit::kLongWait);
  ASSERT_GT(panel.hits(), 0);
  EXPECT_EQ(c.boundPlaylistId(), QStringLiteral("p2"));
  EXPECT_EQ(c.state().value().playlistId, QStringLiteral("p2"));
  // The late refresh replaced nothing: p2's one-channel catalogue is still shown.
  EXPECT_EQ(c.state().value().liveStreams.size(), 1);
}

// The first download is still under way when the viewer binds another profile: neither its
// partial catalogues nor its end replace the one now bound.
TEST_F(CatalogControllerTest, AStartThatEndsAfterAnotherProfileWasBoundShowsNothingOfIt) {
  storeActive();
  CatalogSnapshot other = cachedCatalog(QStringLiteral("p2"), DateTime::now());
  other.liveStreams = {item("live_7", ContentType::live)};
  runTask(storage_->catalogCache().saveCatalog(other));
  // The movie list is delayed so the first download publishes a partial "data 2/0/0" before the
  // bind.
  panel.slowMovies(400);
  makeScope();
  CatalogController& c = catalog();
  ASSERT_TRUE(testkit::spinUntil([&] { return events.contains(QStringLiteral("data 2/0/0")); },
                                 orvane::testkit::kLongWait));
  runTask(c.bindPlaylist(QStringLiteral("p2")));
  // The first download still reports 0.9 when it ends; waiting for it makes sure its end has been
  // handled before the checks below.
  ASSERT_TRUE(testkit::spinUntil([&] { return events.contains(QStringLiteral("0.9")); },
                                 orvane::testkit::kLongWait));
  // A short extra spin lets any publication left over from the first download arrive before the
  // assertions.
  testkit::spin(50);
  EXPECT_EQ(c.boundPlaylistId(), QStringLiteral("p2"));
  ASSERT_TRUE(c.state().hasValue());
  EXPECT_EQ(c.state().value().playlistId, QStringLiteral("p2"));
  EXPECT_EQ(c.state().value().liveStreams.size(), 1);
}
