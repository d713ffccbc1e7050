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
  const QString alfa = writePlaylist(
      QStringLiteral("alfa.m3u"), {{QStringLiteral("ALFA Kanal 0"), address("/alfa/0.ts")},
                                   {QStringLiteral("ALFA Kanal 1"), address("/alfa/1.ts")}},
      QStringLiteral("News"));
  const QString beta = writePlaylist(
      QStringLiteral("beta.m3u"), {{QStringLiteral("BETA Kanal 0"), address("/beta/0.ts")},
                                   {QStringLiteral("BETA Kanal 1"), address("/beta/1.ts")}},
      QStringLiteral("News"));
  runTask(storage_->profiles().savePlaylists(
      {fileProfile(QStringLiteral("alfa"), alfa), fileProfile(QStringLiteral("beta"), beta)}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("alfa")));
  // As an older version stored them: bare ids, no profile. BETA's row 1, and ALFA's row 0 when
  // ALFA still listed it eighth.
  runTask(storage_->library().saveProgress(watched(QStringLiteral("m3u_1"),
                                                   QStringLiteral("BETA Kanal 1"),
                                                   address("/beta/1.ts"), std::nullopt, 0,
                                                   ContentType::live)));
  runTask(storage_->library().saveProgress(watched(QStringLiteral("m3u_7"),
                                                   QStringLiteral("ALFA Kanal 0"),
                                                   address("/alfa/0.ts"), std::nullopt, 0,
                                                   ContentType::live)));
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
  runTask(history.save(watched(QStringLiteral("m3u_1"), QStringLiteral("ALFA Kanal 1"),
                               address("/alfa/1.ts"), QStringLiteral("alfa"), 0,
                               ContentType::live)));
  EXPECT_TRUE(storedHistory().contains(QStringLiteral("m3u_1=BETA Kanal 1@0")));
  EXPECT_EQ(history.state().size(), 2);

  // BETA is offered its own older entry (and claims it), none of ALFA's.
  runTask(scope_->playlists().setActive(QStringLiteral("beta")));
  runTask(catalog.bindPlaylist(QStringLiteral("beta")));
  runTask(catalog.forceRefresh(), testkit::kLongWait);
  ASSERT_TRUE(catalogueOf(catalog, QStringLiteral("beta")));
  ASSERT_TRUE(testkit::spinUntil([&] { return history.state().size() == 1; }));
  EXPECT_EQ(history.state()[0].title, QStringLiteral("BETA Kanal 1"));
  ASSERT_TRUE(testkit::spinUntil([&] {
    return storedHistory().contains(QStringLiteral("beta|m3u_1=BETA Kanal 1@0"));
  }));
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
  ASSERT_TRUE(testkit::spinUntil([&] {
    return storedHistory() == QStringList{QStringLiteral("p|m3u_1=Film A@240000")};
  }));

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
        return ScriptedResponse::json(R"({"user_info":{"auth":1,"status":"Active"},"server_info":{}})");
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
  runTask(locks.setIds({sport.id, kids.id}));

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

// "Clear history" clears what the active profile is shown: its own entries and the older ones
// offered to it; another profile's history and older entries of other addresses stay.
TEST_F(SavedEntriesTest, ClearHistoryClearsOnlyTheActiveProfilesHistory) {
  const QString a = writePlaylist(QStringLiteral("a.m3u"),
                                  {{QStringLiteral("Film A"), address("/movie/a.mp4")},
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
