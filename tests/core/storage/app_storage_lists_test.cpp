/*
 * Tests AppStorage lists and settings through the AppStorageTest fixture, where start opens the
 * storage and restart reopens it from what was written, so each check after restart proves the
 * data was persisted. Favourites, watchlist and history are ordered newest first by their
 * timestamps and pruned or deleted by id. Typed settings fall back to their defaults when a stored
 * value is rejected or has the wrong type. Bounded lists are cut to a maximum size, and older or
 * foreign JSON forms of list values are read leniently. The helpers below build entries stamped a
 * given number of minutes in the past, so the expected order follows from the stamps alone.
 */
#include "core/storage/app_storage.h"

#include "app_storage_fixture.h"

using namespace orvane;
using orvane::testing::AppStorageTest;
using testkit::runTask;

namespace {

// Builds a vod favourite with no folder, stamped minutesAgo minutes before now; for example 10
// sorts ahead of 20, which sorts ahead of 30.
FavoriteEntry favorite(const QString& id, int minutesAgo) {
  return FavoriteEntry{id, ContentType::vod, DateTime::nowUtc().addSeconds(-60 * minutesAgo),
                       std::nullopt};
}

// Position defaults to 1000 ms of a 90000 ms duration; the title is derived from the id so each
// entry can be told apart.
WatchProgress progress(const QString& id, int minutesAgo, qint64 position = 1000) {
  WatchProgress p;
  p.id = id;
  p.type = ContentType::vod;
  p.title = QStringLiteral("Title ") + id;
  p.positionMs = position;
  p.durationMs = 90000;
  p.updatedAt = DateTime::nowUtc().addSeconds(-60 * minutesAgo);
  return p;
}

// Reduces any list of entries with an id to their ids, so the tests can compare order.
QStringList ids(const auto& list) {
  QStringList out;
  for (const auto& e : list) out.append(e.id);
  return out;
}

// numbered(3) gives k0, k1, k2; the index starts at 0.
QStringList numbered(int count, const char* prefix = "k") {
  QStringList out;
  for (int i = 0; i < count; ++i) out.append(QString::fromLatin1(prefix) + QString::number(i));
  return out;
}

}  // namespace

TEST_F(AppStorageTest, FavouritesAndWatchlistToggleFileAndPrune) {
  AppStorage& storage = start();
  runTask(storage.toggleFavorite(favorite(QStringLiteral("vod_1"), 30)));
  runTask(storage.toggleFavorite(favorite(QStringLiteral("vod_2"), 10)));
  runTask(storage.toggleFavorite(favorite(QStringLiteral("vod_3"), 20)));
  runTask(storage.toggleWatchlist(favorite(QStringLiteral("vod_9"), 1)));
  // Newest first: vod_2 (10 min ago), vod_3 (20 min ago), vod_1 (30 min ago).
  EXPECT_EQ(
      ids(storage.getFavorites()),
      QStringList({QStringLiteral("vod_2"), QStringLiteral("vod_3"), QStringLiteral("vod_1")}));
  EXPECT_EQ(ids(storage.getWatchlist()), QStringList({QStringLiteral("vod_9")}));

  // Toggling an id that is present removes it, whatever its new timestamp.
  runTask(storage.toggleFavorite(favorite(QStringLiteral("vod_3"), 0)));  // present: removed
  runTask(storage.setFavoriteFolder(QStringLiteral("vod_1"), QStringLiteral("Kids")));
  // A folder for an id that is not a favourite changes nothing; there are still two favourites.
  runTask(storage.setFavoriteFolder(QStringLiteral("absent"), QStringLiteral("Kids")));
  // vod_1 is the older of the two left, so it is last, and its folder survived the restart.
  EXPECT_EQ(restart().getFavorites().last().folder, QStringLiteral("Kids"));
  EXPECT_EQ(storage_->getFavorites().size(), 2);
  // Both nullopt and an empty string clear the folder.
  for (const std::optional<QString>& clear :
       {std::optional<QString>(), std::optional<QString>(QString())}) {
    runTask(storage_->setFavoriteFolder(QStringLiteral("vod_1"), QStringLiteral("Kids")));
    runTask(storage_->setFavoriteFolder(QStringLiteral("vod_1"), clear));
    EXPECT_EQ(storage_->getFavorites().last().folder, std::nullopt);
  }

  // Pruning keeps only the listed ids that are present, so the unknown id adds nothing; an empty
  // list empties the watchlist.
  runTask(storage_->pruneFavorites({QStringLiteral("vod_2"), QStringLiteral("unknown")}));
  runTask(storage_->pruneWatchlist({}));
  EXPECT_EQ(ids(restart().getFavorites()), QStringList({QStringLiteral("vod_2")}));
  EXPECT_TRUE(storage_->getWatchlist().isEmpty());
}

TEST_F(AppStorageTest, HistoryIsNewestFirstSkipsForeignValuesAndSurvivesRestart) {
  AppStorage& storage = start();
  runTask(storage.saveProgress(progress(QStringLiteral("vod_1"), 5)));
  runTask(storage.saveProgress(progress(QStringLiteral("vod_2"), 1)));
  runTask(storage.saveProgress(progress(QStringLiteral("ep_3"), 3)));
  // Saving the same id again replaces the entry, and its new stamp of 0 minutes moves it to the
  // front: vod_1, vod_2 (1 min), ep_3 (3 min).
  runTask(storage.saveProgress(progress(QStringLiteral("vod_1"), 0, 4321)));  // replaces
  // Writes straight into the box behind the history: a bare string and an object holding only an
  // id, and getHistory is expected to skip both.
  auto box = BoxStore::instance().box(QStringLiteral("watch_history"));
  runTask(box->put(QStringLiteral("junk"), boost::json::string("x")));
  runTask(box->put(QStringLiteral("broken"), boost::json::object{{"id", "b"}}));

  const QList<WatchProgress> history = restart().getHistory();
  EXPECT_EQ(ids(history), QStringList({QStringLiteral("vod_1"), QStringLiteral("vod_2"),
                                       QStringLiteral("ep_3")}));
  EXPECT_EQ(history.first().positionMs, 4321);

  runTask(storage_->deleteProgress(QStringLiteral("vod_2")));
  // An empty id list deletes nothing, so vod_1 and ep_3 remain.
  runTask(storage_->deleteProgressMany({}));
  EXPECT_EQ(storage_->getHistory().size(), 2);
  // Unknown ids are ignored while the known ones are deleted.
  runTask(storage_->deleteProgressMany({QStringLiteral("vod_1"), QStringLiteral("nope")}));
  EXPECT_EQ(ids(restart().getHistory()), QStringList({QStringLiteral("ep_3")}));
  runTask(storage_->clearHistory());
  EXPECT_TRUE(restart().getHistory().isEmpty());
  // clearHistory empties the box itself, not only the parsed view of it.
  EXPECT_EQ(BoxStore::instance().box(QStringLiteral("watch_history"))->size(), 0);
}

TEST_F(AppStorageTest, TypedSettingsReadByTheirRules) {
  AppStorage& storage = start();
  EXPECT_FALSE(storage.setting(settings::lockAdult));
  EXPECT_FALSE(storage.setting(settings::hideAdult));
  EXPECT_TRUE(storage.setting(settings::hideDeadStreams));
  EXPECT_FALSE(storage.setting(settings::compactChannels));
  EXPECT_TRUE(storage.setting(settings::resumePlayback));
  EXPECT_TRUE(storage.setting(settings::autoplayNext));
  EXPECT_TRUE(storage.setting(settings::hwDecode));
  EXPECT_EQ(storage.setting(settings::autoHideControlsSec), 4);
  EXPECT_EQ(storage.setting(settings::audioBoostPercent), 100);
  EXPECT_EQ(storage.setting(settings::bufferProfile), QStringLiteral("normal"));
  EXPECT_EQ(storage.setting(settings::screenLayout), QStringLiteral("auto"));
  // An untyped setting that was never written reads as nullopt rather than a default.
  EXPECT_EQ(storage.getSetting<qint64>(QStringLiteral("sleep_timer_minutes")), std::nullopt);

  runTask(storage.writeSetting(settings::lockAdult, true));
  runTask(storage.writeSetting(settings::hideDeadStreams, false));
  runTask(storage.writeSetting(settings::hwDecode, false));
  runTask(storage.setSetting(QStringLiteral("sleep_timer_minutes"), 30));
  struct IntCase {
    std::function<QCoro::Task<void>(int)> set;
    std::function<int()> get;
    int stored;
    int read;
  };
  const auto hide = [&](int v) { return storage.writeSetting(settings::autoHideControlsSec, v); };
  const auto hideRead = [&] { return storage.setting(settings::autoHideControlsSec); };
  const auto boost = [&](int v) { return storage.writeSetting(settings::audioBoostPercent, v); };
  const auto boostRead = [&] { return storage.setting(settings::audioBoostPercent); };
  // Reads fall back to the default when the stored value is rejected: an auto-hide of 6 reads as
  // the default 4 while 8 and 3 are kept; a boost of 110 reads as 100 while 150 is kept.
  for (const IntCase& c :
       {IntCase{hide, hideRead, 6, 4}, IntCase{hide, hideRead, 8, 8}, IntCase{hide, hideRead, 3, 3},
        IntCase{boost, boostRead, 110, 100}, IntCase{boost, boostRead, 150, 150}}) {
    runTask(c.set(c.stored));
    EXPECT_EQ(c.get(), c.read) << c.stored;
  }
  // An unknown buffer profile reads as the default normal.
  runTask(storage.writeSetting(settings::bufferProfile, QStringLiteral("huge")));
  EXPECT_EQ(storage.setting(settings::bufferProfile), QStringLiteral("normal"));
  runTask(storage.writeSetting(settings::bufferProfile, QStringLiteral("high")));
  runTask(storage.writeSetting(settings::screenLayout, QStringLiteral("portrait")));
  // A string under a boolean setting is stored, but after the restart it reads as the default
  // false.
  runTask(storage.setSetting(QStringLiteral("hide_adult"), QStringLiteral("yes")));  // wrong type

  AppStorage& again = restart();
  EXPECT_TRUE(again.setting(settings::lockAdult));
  EXPECT_FALSE(again.setting(settings::hideDeadStreams));
  EXPECT_FALSE(again.setting(settings::hwDecode));
  EXPECT_FALSE(again.setting(settings::hideAdult));
  EXPECT_EQ(again.getSetting<qint64>(QStringLiteral("sleep_timer_minutes")), 30);
  // Reading a stored integer as a string gives nullopt instead of converting it.
  EXPECT_EQ(again.getSetting<QString>(QStringLiteral("sleep_timer_minutes")), std::nullopt);
  EXPECT_EQ(again.setting(settings::audioBoostPercent), 150);
  EXPECT_EQ(again.setting(settings::bufferProfile), QStringLiteral("high"));
  EXPECT_EQ(again.setting(settings::screenLayout), QStringLiteral("portrait"));
}

// Dead stream keys keep their first 25000 entries in order, so live_25000 is dropped, and the
// duplicate live_0 counts once. Inbox read ids and dismissed entries keep their tail instead: 251
// read ids lose k0, and 201 dismissed entries lose the first.
TEST_F(AppStorageTest, BoundedListsKeepTheirEnds) {
  AppStorage& storage = start();
  QStringList dead = numbered(25001, "live_");
  dead.insert(1, QStringLiteral("live_0"));  // a set: counted once
  runTask(storage.setDeadStreamKeys(dead));
  runTask(storage.setInboxReadIds(numbered(251)));
  InboxDismissed dismissed;
  for (int i = 0; i < 201; ++i)
    dismissed.emplace_back(QStringLiteral("n") + QString::number(200 - i), i);
  runTask(storage.setInboxDismissed(dismissed));

  AppStorage& again = restart();
  const QStringList keptDead = again.deadStreamKeys();
  EXPECT_EQ(keptDead, numbered(25000, "live_"));
  const QStringList read = again.getInboxReadIds();
  EXPECT_EQ(read, numbered(251).mid(1));
  const InboxDismissed keptDismissed = again.getInboxDismissed();
  EXPECT_EQ(keptDismissed, InboxDismissed(dismissed.begin() + 1, dismissed.end()));
}

TEST_F(AppStorageTest, OlderAndForeignFormsOfListValues) {
  AppStorage& storage = start();
  const auto set = [&](const char* key, BoxValue value) {
    runTask(storage.setSetting(QString::fromLatin1(key), std::move(value)));
  };
  set("dead_stream_keys_v1", boost::json::string(R"(["a","",3])"));
  EXPECT_EQ(storage.deadStreamKeys(), QStringList({QStringLiteral("a"), QStringLiteral("3")}));
  set("dead_stream_keys_v1", boost::json::array{"b", ""});
  EXPECT_EQ(storage.deadStreamKeys(), QStringList({QStringLiteral("b")}));
  // Malformed JSON, a plain number and an empty string each read as an empty list.
  for (BoxValue odd :
       {BoxValue(boost::json::string("{bad")), BoxValue(5), BoxValue(boost::json::string(""))}) {
    set("dead_stream_keys_v1", odd);
    EXPECT_TRUE(storage.deadStreamKeys().isEmpty());
  }

  set("inbox_read_ids_v1", boost::json::array{"x", 2});
  EXPECT_EQ(storage.getInboxReadIds(), QStringList({QStringLiteral("x"), QStringLiteral("2")}));
  set("inbox_read_ids_v1", boost::json::string("nope"));
  EXPECT_TRUE(storage.getInboxReadIds().isEmpty());

  set("inbox_dismissed_v1", boost::json::object{{"a", 1.9}, {"b", nullptr}, {"c", -2}});
  EXPECT_EQ(storage.getInboxDismissed(),
            (InboxDismissed{
                {QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}, {QStringLiteral("c"), -2}}));
  set("inbox_dismissed_v1", boost::json::string("[1]"));
  EXPECT_TRUE(storage.getInboxDismissed().empty());
}

// Browse values drop empty strings when stored. The one-argument setCatalogBrowseValue writes
// under seriesGroup, so the three kept values are liveCountry, vodGroup and seriesGroup. Writing
// nullopt or an empty string removes a key.
TEST_F(AppStorageTest, BrowseValuesKeepOnlyNonEmptyOnes) {
  AppStorage& storage = start();
  EXPECT_TRUE(storage.catalogBrowse().isEmpty());
  QMap<QString, std::optional<QString>> values;
  values.insert(QStringLiteral("liveCountry"), QStringLiteral("TR"));
  values.insert(QStringLiteral("vodGroup"), QStringLiteral("7"));
  values.insert(QStringLiteral("livePack"), QString());
  runTask(storage.setCatalogBrowseValues(values));
  runTask(storage.setCatalogBrowseValue(QStringLiteral("12")));
  EXPECT_EQ(restart().catalogBrowseValue(QStringLiteral("seriesGroup")), QStringLiteral("12"));
  EXPECT_EQ(storage_->catalogBrowse().size(), 3);

  values.clear();
  values.insert(QStringLiteral("liveCountry"), std::nullopt);
  runTask(storage_->setCatalogBrowseValues(values));
  runTask(storage_->setCatalogBrowseValue(QString()));
  QMap<QString, QString> expected;
  expected.insert(QStringLiteral("vodGroup"), QStringLiteral("7"));
  EXPECT_EQ(storage_->catalogBrowse(), expected);
  EXPECT_EQ(storage_->catalogBrowseValue(QStringLiteral("liveCountry")), std::nullopt);

  // A raw stored JSON object is read leniently: null and empty values are dropped, the number 5
  // becomes 5 as text, and a JSON array reads as an empty map.
  runTask(storage_->setSetting(QStringLiteral("catalog_browse_v1"),
                               boost::json::string(R"({"a":null,"b":"","c":5,"d":"x"})")));
  expected.clear();
  expected.insert(QStringLiteral("c"), QStringLiteral("5"));
  expected.insert(QStringLiteral("d"), QStringLiteral("x"));
  EXPECT_EQ(storage_->catalogBrowse(), expected);
  runTask(storage_->setSetting(QStringLiteral("catalog_browse_v1"), boost::json::string("[]")));
  EXPECT_TRUE(storage_->catalogBrowse().isEmpty());
}
