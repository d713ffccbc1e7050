#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>

#include "catalog/media_lock.h"
#include "models/media_matching.h"
#include "scope_fixture.h"
#include "state/catalog_controller.h"
#include "state/favorites_controller.h"
#include "state/history_controller.h"
#include "state/playlists_controller.h"
#include "state/setting_controllers.h"
#include "state/watchlist_controller.h"
#include "storage/library_store.h"
#include "storage/profile_store.h"

using namespace orvane;
using namespace orvane::testing;
using std::chrono::seconds;
using testkit::RecordedRequest;
using testkit::ScriptedResponse;

namespace {

// Saved entries (history, favourites, watchlist, locks) always name the item they were saved
// for, however a playlist orders or a panel numbers its items.
class SavedEntriesTest : public ScopeTest {
 protected:
  // An M3U file whose rows are (name, address) pairs, in this order.
  QString writePlaylist(const QString& file, const QList<std::pair<QString, QString>>& rows,
                        const QString& group = QStringLiteral("Movies")) {
    const QString path = tempPath(file);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = "#EXTM3U\n";
    for (const auto& [name, address] : rows)
      text += "#EXTINF:-1 group-title=\"" + group.toUtf8() + "\"," + name.toUtf8() + "\n" +
              address.toUtf8() + "\n";
    out.write(text);
    return path;
  }

  CatalogController& startCatalog() {
    CatalogController& c = scope_->catalog();
    scope_->start();
    EXPECT_TRUE(catalogueOf(c, storedActive()));
    return c;
  }

  std::optional<QString> storedActive() { return storage_->profiles().activePlaylistId(); }

  // Waits until the catalogue shown is the profile's.
  bool catalogueOf(CatalogController& c, const std::optional<QString>& profile) {
    return testkit::spinUntil(
        [&] {
          const CatalogSnapshot* v = c.state().valueOrNull();
          return v && v->playlistId == profile && !c.state().isLoading();
        },
        testkit::kLongWait);
  }

  const CatalogSnapshot& shown() { return *scope_->catalog().state().valueOrNull(); }

  const MediaItem& itemNamed(ContentType kind, const QString& name) {
    for (const MediaItem& item : shown().items(kind))
      if (item.name == name) return item;
    ADD_FAILURE() << "no item " << name.toStdString();
    static const MediaItem none;
    return none;
  }

  WatchProgress watched(const QString& id, const QString& title, const QString& address,
                        std::optional<QString> profile, qint64 positionMs,
                        ContentType type = ContentType::vod) {
    clock_.advance(seconds(30));
    WatchProgress p;
    p.id = id;
    p.type = type;
    p.title = title;
    p.positionMs = positionMs;
    p.durationMs = 5'400'000;
    p.updatedAt = clock_.now();
    p.streamUrl = address;
    p.playlistId = std::move(profile);
    return p;
  }

  static QStringList idsOf(const QList<FavoriteEntry>& list) {
    QStringList out;
    for (const FavoriteEntry& e : list) out << e.id;
    out.sort();
    return out;
  }

  // The history entries stored, as "key=title@position".
  QStringList storedHistory() {
    QStringList out;
    for (const Placed<WatchProgress>& p : storage_->library().historyEntries())
      out << p.key + u'=' + p.entry.title + u'@' + QString::number(p.entry.positionMs);
    out.sort();
    return out;
  }
};

const QString kHost = QStringLiteral("http://127.0.0.1:9");

QString address(const char* path) { return kHost + QLatin1String(path); }

// History an older version stored without a profile names its item by its address alone: beside
// an active profile with another item of its id it is not offered (nor played, nor written over);
// where its address is in the catalogue it is offered, plays that address and is claimed.
TEST_F(SavedEntriesTest, AnOlderEntryIsOfferedOnlyWhereItsAddressIsAndIsClaimedThere) {
  const QString alfa = writePlaylist(QStringLiteral("alfa.m3u"),
                                     {{QStringLiteral("ALFA Kanal 0"), address("/alfa/0.ts")},
                                      {QStringLiteral("ALFA Kanal 1"), address("/alfa/1.ts")}},
                                     QStringLiteral("News"));
  const QString beta = writePlaylist(QStringLiteral("beta.m3u"),
                                     {{QStringLiteral("BETA Kanal 0"), address("/beta/0.ts")},
                                      {QStringLiteral("BETA Kanal 1"), address("/beta/1.ts")}},
                                     QStringLiteral("News"));
  runTask(storage_->profiles().savePlaylists(
      {fileProfile(QStringLiteral("alfa"), alfa), fileProfile(QStringLiteral("beta"), beta)}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("alfa")));
  // As an older version stored them: bare ids, no profile. BETA's row 1, and ALFA's row 0 when
  // ALFA still listed it eighth.
  runTask(storage_->library().saveProgress(
      watched(QStringLiteral("m3u_1"), QStringLiteral("BETA Kanal 1"), address("/beta/1.ts"),
              std::nullopt, 0, ContentType::live)));
  runTask(storage_->library().saveProgress(
      watched(QStringLiteral("m3u_7"), QStringLiteral("ALFA Kanal 0"), address("/alfa/0.ts"),
              std::nullopt, 0, ContentType::live)));
  makeScope();
  CatalogController& catalog = startCatalog();
  HistoryController& history = scope_->history();

  // ALFA is offered only its own row, under the id the row has now.
  ASSERT_TRUE(testkit::spinUntil([&] { return history.state().size() == 1; }));
  const WatchProgress offered = history.state()[0];
  EXPECT_EQ(offered.id, QStringLiteral("m3u_0"));
  EXPECT_EQ(offered.title, QStringLiteral("ALFA Kanal 0"));
  EXPECT_EQ(offered.playlistId, QStringLiteral("alfa"));
  EXPECT_EQ(offered.streamUrl, address("/alfa/0.ts"));
  // BETA's entry of ALFA's id lends ALFA's row nothing.
  EXPECT_FALSE(findProgressForMedia(history.state(),
                                    itemNamed(ContentType::live, QStringLiteral("ALFA Kanal 1"))));
  // Claimed: stored under ALFA's key; BETA's stays as it was.
  ASSERT_TRUE(testkit::spinUntil([&] {
    return storedHistory() == QStringList{QStringLiteral("alfa|m3u_0=ALFA Kanal 0@0"),
                                          QStringLiteral("m3u_1=BETA Kanal 1@0")};
  })) << storedHistory().join(u' ').toStdString();

  // ALFA watches its row 1: BETA's older entry of that id is not written over.
  runTask(
      history.save(watched(QStringLiteral("m3u_1"), QStringLiteral("ALFA Kanal 1"),
                           address("/alfa/1.ts"), QStringLiteral("alfa"), 0, ContentType::live)));
  EXPECT_TRUE(storedHistory().contains(QStringLiteral("m3u_1=BETA Kanal 1@0")));
  EXPECT_EQ(history.state().size(), 2);

  // BETA is offered its own older entry (and claims it), none of ALFA's.
  runTask(scope_->playlists().setActive(QStringLiteral("beta")));
  runTask(catalog.bindPlaylist(QStringLiteral("beta")));
  runTask(catalog.forceRefresh(), testkit::kLongWait);
  ASSERT_TRUE(catalogueOf(catalog, QStringLiteral("beta")));
  ASSERT_TRUE(testkit::spinUntil([&] { return history.state().size() == 1; }));
  EXPECT_EQ(history.state()[0].title, QStringLiteral("BETA Kanal 1"));
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return storedHistory().contains(QStringLiteral("beta|m3u_1=BETA Kanal 1@0")); }));
  EXPECT_EQ(storedHistory().size(), 3);
}

// A playlist reloaded in another order gives a watched film's id to another film: the watched
// film keeps its resume point, progress bar, watchlist mark and favourite; the other film shows
// none of them, and playing it writes over nothing.
TEST_F(SavedEntriesTest, AReloadInAnotherOrderKeepsEveryEntryOnItsFilm) {
  const QString a = address("/movie/a.mp4"), b = address("/movie/b.mp4");
  const QString path = writePlaylist(
      QStringLiteral("films.m3u"), {{QStringLiteral("Film A"), a}, {QStringLiteral("Film B"), b}});
  runTask(storage_->profiles().savePlaylists({fileProfile(QStringLiteral("p"), path)}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p")));
  makeScope();
  CatalogController& catalog = startCatalog();
  HistoryController& history = scope_->history();
  FavoritesController& favorites = scope_->favorites();
  WatchlistController& watchlist = scope_->watchlist();
  const MediaItem filmA = itemNamed(ContentType::vod, QStringLiteral("Film A"));
  ASSERT_EQ(filmA.id, QStringLiteral("m3u_0"));
  runTask(history.save(watched(filmA.id, filmA.name, a, QStringLiteral("p"), 240'000)));
  runTask(favorites.toggle(filmA));
  runTask(watchlist.toggle(filmA));

  writePlaylist(QStringLiteral("films.m3u"),
                {{QStringLiteral("Film B"), b}, {QStringLiteral("Film A"), a}});
  runTask(catalog.forceRefresh(), testkit::kLongWait);
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return itemNamed(ContentType::vod, QStringLiteral("Film A")).id == u"m3u_1"; }));
  const MediaItem movedA = itemNamed(ContentType::vod, QStringLiteral("Film A"));
  const MediaItem filmB = itemNamed(ContentType::vod, QStringLiteral("Film B"));
  ASSERT_EQ(filmB.id, QStringLiteral("m3u_0"));

  ASSERT_TRUE(testkit::spinUntil([&] { return favorites.isFavorite(movedA.id); }));
  EXPECT_FALSE(favorites.isFavorite(filmB.id));
  EXPECT_TRUE(watchlist.contains(movedA.id));
  EXPECT_FALSE(watchlist.contains(filmB.id));
  const std::optional<WatchProgress> resume = findProgressForMedia(history.state(), movedA);
  ASSERT_TRUE(resume);
  EXPECT_EQ(resume->positionMs, 240'000);
  EXPECT_TRUE(posterProgressFor(history.state(), movedA));
  EXPECT_FALSE(findProgressForMedia(history.state(), filmB));
  EXPECT_FALSE(posterProgressFor(history.state(), filmB));
  // Stored again under the ids the rows have now.
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return storedHistory() == QStringList{QStringLiteral("p|m3u_1=Film A@240000")}; }));

  // Playing film B writes its own entry beside A's.
  runTask(history.save(watched(filmB.id, filmB.name, b, QStringLiteral("p"), 60'000)));
  EXPECT_EQ(storedHistory(), (QStringList{QStringLiteral("p|m3u_0=Film B@60000"),
                                          QStringLiteral("p|m3u_1=Film A@240000")}));
  EXPECT_EQ(findProgressForMedia(history.state(), movedA)->positionMs, 240'000);

  // An entry of a row not yet moved (its key now another row's) is set aside, never replaced.
  runTask(storage_->library().saveProgress(
      watched(QStringLiteral("m3u_5"), QStringLiteral("Film C"), address("/movie/c.mp4"),
              QStringLiteral("p"), 30'000)));
  runTask(storage_->library().saveProgress(
      watched(QStringLiteral("m3u_5"), QStringLiteral("Film D"), address("/movie/d.mp4"),
              QStringLiteral("p"), 50'000)));
  QStringList titles;
  for (const WatchProgress& p : storage_->library().getHistory()) titles << p.title;
  EXPECT_TRUE(titles.contains(QStringLiteral("Film C")));
  EXPECT_TRUE(titles.contains(QStringLiteral("Film D")));
}

// Rows a playlist reorders, each case with its own fixture: every entry stays on the row it was
// saved for, before and after the reorder, and toggling one never touches another.
// - two rows of one address (two channels on one stream, two films on one file) are two items:
//   each keeps its favourite, watchlist entry and history entry;
// - rows whose addresses carry the profile's account, two of one name in two groups: the second's
//   favourite stays on it, and no stored file holds the account.
TEST_F(SavedEntriesTest, RowsKeepTheirOwnEntriesThroughAReorder) {
  struct Row {
    const char* name;
    const char* path;
    const char* group;
  };
  struct Case {
    const char* what;
    QList<Row> rows;            // in the first order; the reload reverses them
    QList<const char*> chosen;  // the rows given a favourite, watchlist entry and history entry
    bool account;               // addresses carry the profile's account ("alice", "s3cret")
  } cases[] = {
      {"two channels on one stream and two films on one file",
       {{"DUP Haber", "/dup/1.ts", "News"},
        {"DUP Spor", "/dup/1.ts", "News"},
        {"Film X", "/movie/same.mp4", "Movies"},
        {"Film Y", "/movie/same.mp4", "Movies"}},
       {"DUP Haber", "DUP Spor", "Film X", "Film Y"},
       false},
      {"a name in two groups on addresses with the account",
       {{"Kanal", "/live/alice/s3cret/1.ts", "News"},
        {"Kanal", "/live/alice/s3cret/2.ts", "Sport"},
        {"Other", "/live/alice/s3cret/3.ts", "Sport"}},
       {"Kanal#2"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::LoopbackServer source;
    const auto playlistText = [&](bool reversed) {
      QByteArray text = "#EXTM3U\n";
      QList<Row> rows = c.rows;
      if (reversed) std::reverse(rows.begin(), rows.end());
      for (const Row& row : rows)
        text += QByteArray("#EXTINF:-1 group-title=\"") + row.group + "\"," + row.name + "\n" +
                source.base().toUtf8() + row.path + "\n";
      return text;
    };
    source.route("/get.php", testkit::ScriptedResponse::text(200, playlistText(false)));
    PlaylistProfile profile;
    profile.id = QStringLiteral("p");
    profile.name = QStringLiteral("p");
    profile.type = PlaylistType::m3uUrl;
    profile.m3uUrl =
        source.base() + (c.account ? QStringLiteral("/get.php?username=alice&password=s3cret")
                                   : QStringLiteral("/get.php?type=m3u"));
    runTask(storage_->profiles().savePlaylists({profile}));
    runTask(storage_->profiles().setActivePlaylistId(profile.id));
    makeScope();
    startCatalog();
    CatalogController& catalog = scope_->catalog();
    HistoryController& history = scope_->history();
    FavoritesController& favorites = scope_->favorites();
    WatchlistController& watchlist = scope_->watchlist();
    ASSERT_TRUE(testkit::spinUntil([&] { return !shown().liveStreams.isEmpty(); }));

    // "Kanal#2": the second row of that name.
    const auto rowOf = [&](const char* chosen) -> MediaItem {
      const QString wanted = QString::fromUtf8(chosen);
      const QString name = wanted.section(u'#', 0, 0);
      const int nth = wanted.contains(u'#') ? wanted.section(u'#', 1).toInt() : 1;
      int seen = 0;
      for (const ContentType kind : {ContentType::live, ContentType::vod}) {
        for (const MediaItem& item : shown().items(kind)) {
          if (item.name == name && ++seen == nth) return item;
        }
      }
      ADD_FAILURE() << "no row " << chosen;
      return {};
    };
    qint64 position = 100'000;
    QHash<QString, qint64> positions;  // by the row's address and name
    const auto identity = [](const MediaItem& item) -> QString {
      return item.streamUrl.view().toString() + u'|' + item.name;
    };
    QStringList chosen;  // the rows' identities, as saved
    for (const char* row : c.chosen) {
      const MediaItem item = rowOf(row);
      chosen << identity(item);
      runTask(favorites.toggle(item));
      runTask(watchlist.toggle(item));
      if (item.type == ContentType::vod) {
        runTask(history.save(
            watched(item.id, item.name, item.streamUrl.view().toString(), profile.id, position)));
        positions.insert(identity(item), position);
        position += 100'000;
      }
    }
    const auto expectEntriesOnTheirRows = [&](const char* when) {
      SCOPED_TRACE(when);
      for (const ContentType kind : {ContentType::live, ContentType::vod}) {
        for (const MediaItem& item : shown().items(kind)) {
          const bool on = chosen.contains(identity(item));
          EXPECT_EQ(favorites.isFavorite(item.id), on) << item.name.toStdString();
          EXPECT_EQ(watchlist.contains(item.id), on) << item.name.toStdString();
          if (kind != ContentType::vod) continue;
          qint64 resumed = -1;
          for (const WatchProgress& e : history.state())
            if (e.id == item.id) resumed = e.positionMs;
          EXPECT_EQ(resumed, positions.value(identity(item), -1)) << item.name.toStdString();
        }
      }
    };
    expectEntriesOnTheirRows("as saved");

    source.route("/get.php", testkit::ScriptedResponse::text(200, playlistText(true)));
    runTask(catalog.forceRefresh(), testkit::kLongWait);
    ASSERT_TRUE(testkit::spinUntil([&] {
      return shown().liveStreams.value(0).name == QString::fromUtf8(c.rows.last().name) ||
             shown().vodStreams.value(0).name == QString::fromUtf8(c.rows.last().name);
    }));
    ASSERT_TRUE(testkit::spinUntil([&] { return favorites.state().size() == chosen.size(); }));
    expectEntriesOnTheirRows("after the reorder");

    // Toggling the first chosen row off leaves every other entry where it is.
    const auto rowNamed = [&](const QString& wanted) -> MediaItem {
      for (const ContentType kind : {ContentType::live, ContentType::vod})
        for (const MediaItem& item : shown().items(kind))
          if (identity(item) == wanted) return item;
      ADD_FAILURE() << wanted.toStdString();
      return {};
    };
    const MediaItem first = rowNamed(chosen.first());
    runTask(favorites.toggle(first));
    EXPECT_FALSE(favorites.isFavorite(first.id));
    EXPECT_EQ(favorites.state().size(), chosen.size() - 1);
    for (const QString& other : chosen.mid(1))
      EXPECT_TRUE(favorites.isFavorite(rowNamed(other).id));

    // Nothing stored holds the account.
    scope_.reset();
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    QDirIterator files(tempPath(QStringLiteral("boxes")), QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_FALSE(file.readAll().contains("s3cret")) << file.fileName().toStdString();
    }
    // The next case starts on empty storage.
    storage_.reset();
    QDir(tempPath(QStringLiteral("boxes"))).removeRecursively();
    openStorage();
  }
}

// History: an entry at the film's exact address is never written over or displaced by a newer
// entry of the same name at an address gone from the playlist.
TEST_F(SavedEntriesTest, AnExactAddressEntryIsNeverOverwrittenByANameOnlyOne) {
  const QString a = address("/movie/a.mp4");
  const QString path = writePlaylist(
      QStringLiteral("films.m3u"),
      {{QStringLiteral("Film B"), address("/movie/b.mp4")}, {QStringLiteral("Film A"), a}});
  runTask(storage_->profiles().savePlaylists({fileProfile(QStringLiteral("p"), path)}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p")));
  // A at the exact address (10:00); B newer, of the same name, at an address now gone (1:10:00),
  // stored under the key Film A's row has now.
  runTask(storage_->library().saveProgress(
      watched(QStringLiteral("m3u_0"), QStringLiteral("Film A"), a, QStringLiteral("p"), 600'000)));
  runTask(storage_->library().saveProgress(
      watched(QStringLiteral("m3u_1"), QStringLiteral("Film A"), address("/movie/old-a.mp4"),
              QStringLiteral("p"), 4'200'000)));
  makeScope();
  startCatalog();
  HistoryController& history = scope_->history();
  const MediaItem filmA = itemNamed(ContentType::vod, QStringLiteral("Film A"));
  ASSERT_EQ(filmA.id, QStringLiteral("m3u_1"));
  ASSERT_TRUE(testkit::spinUntil([&] {
    const std::optional<WatchProgress> e = findProgressForMedia(history.state(), filmA);
    return e && e->positionMs == 600'000;
  }));
  EXPECT_EQ(history.state().size(), 1);
  EXPECT_EQ(history.state()[0].streamUrl, a);
  // Both kept: A under the row's key, B set aside beside it.
  ASSERT_TRUE(testkit::spinUntil([&] {
    QStringList stored = storedHistory();
    return stored.size() == 2 && stored.contains(QStringLiteral("p|m3u_1=Film A@600000")) &&
           stored.filter(QStringLiteral("=Film A@4200000")).size() == 1;
  })) << storedHistory().join(u' ').toStdString();
  // Playing the film goes on from A's point and writes A's entry.
  runTask(history.save(watched(filmA.id, filmA.name, a, QStringLiteral("p"), 660'000)));
  EXPECT_TRUE(storedHistory().contains(QStringLiteral("p|m3u_1=Film A@660000")));
  EXPECT_EQ(storedHistory().filter(QStringLiteral("=Film A@4200000")).size(), 1);
}

const QByteArray kApi = "/player_api.php";

// An Xtream panel on loopback whose lists a test replaces.
class Panel {
 public:
  Panel() { serve(); }
  void set(QByteArray live, QByteArray movies) {
    live_ = std::move(live);
    movies_ = std::move(movies);
    serve();
  }
  testkit::LoopbackServer server;

 private:
  void serve() {
    const QByteArray live = live_, movies = movies_;
    server.route(kApi, [=](const RecordedRequest& r) {
      const QString action = r.queryValue(QStringLiteral("action"));
      if (action.isEmpty())
        return ScriptedResponse::json(
            R"({"user_info":{"auth":1,"status":"Active"},"server_info":{}})");
      if (action == QLatin1String("get_live_streams")) return ScriptedResponse::json(live);
      if (action == QLatin1String("get_vod_streams")) return ScriptedResponse::json(movies);
      return ScriptedResponse::json("[]");
    });
  }
  QByteArray live_, movies_;
};

// A panel that renumbers its streams between two refreshes (same names, ids swapped or new):
// an entry stays on an id the panel still lists, one whose id went follows its item by name;
// what vanished is dropped and the viewer is told how many, locks by name.
TEST_F(SavedEntriesTest, APanelThatRenumbersKeepsEntriesAndLocksOnTheirItems) {
  Panel panel;
  panel.set(R"([{"stream_id":1,"name":"News One","category_id":"1"},
               {"stream_id":2,"name":"Sport Two","category_id":"1"},
               {"stream_id":3,"name":"Kids Three","category_id":"1"}])",
            R"([{"stream_id":10,"name":"A Film","category_id":"2","container_extension":"mp4"},
               {"stream_id":11,"name":"Old Film","category_id":"2","container_extension":"mp4"}])");
  runTask(storage_->profiles().savePlaylists(
      {xtreamProfile(QStringLiteral("x"), panel.server.base(), QStringLiteral("u"))}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("x")));
  makeScope();
  CatalogController& catalog = startCatalog();
  ASSERT_TRUE(testkit::spinUntil([&] { return shown().vodStreams.size() == 2; }));
  FavoritesController& favorites = scope_->favorites();
  WatchlistController& watchlist = scope_->watchlist();
  LockedChannelsController& locks = scope_->lockedChannels();
  const MediaItem news = itemNamed(ContentType::live, QStringLiteral("News One"));
  const MediaItem sport = itemNamed(ContentType::live, QStringLiteral("Sport Two"));
  const MediaItem kids = itemNamed(ContentType::live, QStringLiteral("Kids Three"));
  const MediaItem film = itemNamed(ContentType::vod, QStringLiteral("A Film"));
  const MediaItem old = itemNamed(ContentType::vod, QStringLiteral("Old Film"));
  runTask(favorites.toggle(news));
  runTask(favorites.toggle(film));
  runTask(watchlist.toggle(film));
  runTask(watchlist.toggle(old));
  // Locked as the lock picker locks them: each lock keeps the profile and what names its channel.
  runTask(locks.setProfileIds(shown(), {}, {sport.id, kids.id}));

  // Sport Two takes News One's number; News One, A Film get new ones; two items vanish.
  panel.set(R"([{"stream_id":7,"name":"News One","category_id":"1"},
               {"stream_id":1,"name":"Sport Two","category_id":"1"}])",
            R"([{"stream_id":20,"name":"A Film","category_id":"2","container_extension":"mp4"}])");
  QSignalSpy told(&catalog, &CatalogController::savedEntriesDroppedChanged);
  runTask(catalog.forceRefresh(), testkit::kLongWait);
  ASSERT_TRUE(told.count() > 0 || told.wait(10'000));
  ASSERT_TRUE(testkit::spinUntil([&] { return shown().vodStreams.size() == 1; }));
  const MediaItem newsNow = itemNamed(ContentType::live, QStringLiteral("News One"));
  const MediaItem sportNow = itemNamed(ContentType::live, QStringLiteral("Sport Two"));
  const MediaItem filmNow = itemNamed(ContentType::vod, QStringLiteral("A Film"));
  ASSERT_EQ(sportNow.id, news.id);

  // News One's favourite stays on its id, which the panel still lists.
  EXPECT_EQ(idsOf(favorites.state()), (QStringList{news.id, filmNow.id}));
  EXPECT_EQ(idsOf(watchlist.state()), QStringList{filmNow.id});
  EXPECT_EQ(locks.state(), QStringList{sportNow.id});
  EXPECT_TRUE(isMediaLocked({}, sportNow, false, {}, locks.state(), false));
  EXPECT_FALSE(isMediaLocked({}, newsNow, false, {}, locks.state(), false));
  const SavedEntriesDropped& dropped = catalog.savedEntriesDropped();
  EXPECT_EQ(dropped.favorites, 0);
  EXPECT_EQ(dropped.watchlist, 1);
  EXPECT_EQ(dropped.locks, QStringList{QStringLiteral("Kids Three")});
  // Stored so: the next start reads the same.
  EXPECT_EQ(idsOf(storage_->library().getFavorites()), (QStringList{news.id, filmNow.id}));
  EXPECT_EQ(idsOf(storage_->library().getWatchlist()), QStringList{filmNow.id});
}

// A panel that renames its items, ids kept (two channels swap names; a film renamed and its old
// name given to another): every entry stays on its id.
TEST_F(SavedEntriesTest, ARenameKeepsEveryEntryOnItsId) {
  Panel panel;
  panel.set(R"([{"stream_id":1,"name":"Kids","category_id":"1"},
               {"stream_id":2,"name":"Kids HD","category_id":"1"}])",
            R"([{"stream_id":10,"name":"A Film","category_id":"2","container_extension":"mp4"},
               {"stream_id":11,"name":"B Film","category_id":"2","container_extension":"mp4"}])");
  runTask(storage_->profiles().savePlaylists(
      {xtreamProfile(QStringLiteral("x"), panel.server.base(), QStringLiteral("u"))}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("x")));
  makeScope();
  CatalogController& catalog = startCatalog();
  ASSERT_TRUE(testkit::spinUntil([&] { return shown().vodStreams.size() == 2; }));
  FavoritesController& favorites = scope_->favorites();
  WatchlistController& watchlist = scope_->watchlist();
  HistoryController& history = scope_->history();
  const MediaItem kids = itemNamed(ContentType::live, QStringLiteral("Kids"));
  const MediaItem film = itemNamed(ContentType::vod, QStringLiteral("A Film"));
  runTask(favorites.toggle(kids));
  runTask(watchlist.toggle(film));
  runTask(history.save(watched(film.id, film.name, QString(), QStringLiteral("x"), 300'000)));

  panel.set(
      R"([{"stream_id":1,"name":"Kids SD","category_id":"1"},
               {"stream_id":2,"name":"Kids","category_id":"1"}])",
      R"j([{"stream_id":10,"name":"A Film (Remastered)","category_id":"2","container_extension":"mp4"},
               {"stream_id":11,"name":"A Film","category_id":"2","container_extension":"mp4"}])j");
  runTask(catalog.forceRefresh(), testkit::kLongWait);
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return itemNamed(ContentType::live, QStringLiteral("Kids")).id != kids.id; }));
  const MediaItem other = itemNamed(ContentType::live, QStringLiteral("Kids"));
  const MediaItem otherFilm = itemNamed(ContentType::vod, QStringLiteral("A Film"));
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return !history.state().isEmpty() && history.state()[0].title != film.name; }));
  EXPECT_TRUE(favorites.isFavorite(kids.id));
  EXPECT_FALSE(favorites.isFavorite(other.id));
  EXPECT_TRUE(watchlist.contains(film.id));
  EXPECT_FALSE(watchlist.contains(otherFilm.id));
  ASSERT_EQ(history.state().size(), 1);
  EXPECT_EQ(history.state()[0].id, film.id);
  EXPECT_EQ(history.state()[0].positionMs, 300'000);
  EXPECT_FALSE(findProgressForMedia(history.state(), otherFilm));
  EXPECT_EQ(idsOf(storage_->library().getFavorites()), QStringList{kids.id});
}

// "Clear history" clears what the active profile is shown: its own entries and the older ones
// offered to it; another profile's history and older entries of other addresses stay.
TEST_F(SavedEntriesTest, ClearHistoryClearsOnlyTheActiveProfilesHistory) {
  const QString a =
      writePlaylist(QStringLiteral("a.m3u"), {{QStringLiteral("Film A"), address("/movie/a.mp4")},
                                              {QStringLiteral("Film B"), address("/movie/b.mp4")}});
  runTask(storage_->profiles().savePlaylists(
      {fileProfile(QStringLiteral("a"), a), fileProfile(QStringLiteral("b"), a)}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("a")));
  LibraryStore& library = storage_->library();
  runTask(library.saveProgress(watched(QStringLiteral("m3u_0"), QStringLiteral("Film A"),
                                       address("/movie/a.mp4"), QStringLiteral("a"), 60'000)));
  runTask(library.saveProgress(watched(QStringLiteral("m3u_0"), QStringLiteral("Film A"),
                                       address("/movie/a.mp4"), QStringLiteral("b"), 70'000)));
  runTask(library.saveProgress(watched(QStringLiteral("m3u_1"), QStringLiteral("Film B"),
                                       address("/movie/b.mp4"), std::nullopt, 80'000)));
  runTask(library.saveProgress(watched(QStringLiteral("m3u_2"), QStringLiteral("Elsewhere"),
                                       address("/other/c.mp4"), std::nullopt, 90'000)));
  makeScope();
  startCatalog();
  HistoryController& history = scope_->history();
  ASSERT_TRUE(testkit::spinUntil([&] { return history.state().size() == 2; }));

  runTask(history.clear());
  EXPECT_TRUE(history.state().isEmpty());
  EXPECT_EQ(storedHistory(), (QStringList{QStringLiteral("b|m3u_0=Film A@70000"),
                                          QStringLiteral("m3u_2=Elsewhere@90000")}));
  restart();
  EXPECT_EQ(storedHistory().size(), 2);
}

}  // namespace
