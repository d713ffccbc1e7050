#include "storage/catalog_cache.h"

#include "app_storage_fixture.h"
#include "storage/app_storage.h"

using namespace orvane;
using orvane::testing::AppStorageTest;
using testkit::runTask;

namespace {

MediaItem item(ContentType type, int n) {
  MediaItem m;
  const char* prefix = type == ContentType::live  ? "live_"
                       : type == ContentType::vod ? "vod_"
                                                  : "series_";
  m.id = QString::fromLatin1(prefix) + QString::number(n);
  m.name = QStringLiteral("Entry ") + QString::number(n);
  m.type = type;
  m.streamId = QString::number(n);
  m.categoryId = QStringLiteral("1");
  return m;
}

CatalogSnapshot snapshot(std::optional<QString> playlistId, int live = 3, int vod = 2) {
  CatalogSnapshot s;
  s.liveCategories = {Category{QStringLiteral("1"), QStringLiteral("News"), std::nullopt}};
  for (int i = 0; i < live; ++i) s.liveStreams.append(item(ContentType::live, i));
  for (int i = 0; i < vod; ++i) s.vodStreams.append(item(ContentType::vod, i));
  s.seriesList = {item(ContentType::series, 1)};
  s.fetchedAt = DateTime::utc(2024, 5, 1, 12);
  s.playlistId = std::move(playlistId);
  return s;
}

std::shared_ptr<LazyBox> catalogBox() {
  return BoxStore::instance().lazyBox(QStringLiteral("catalog_cache"));
}

std::optional<BoxValue> stored(const char* key) {
  return runTask(catalogBox()->get(QString::fromLatin1(key)));
}

}  // namespace

TEST_F(AppStorageTest, SavedCatalogueGoesUnderTheLatestKeyAndItsProfileKey) {
  AppStorage& storage = start();
  const CatalogSnapshot own = snapshot(QStringLiteral("p1"));
  runTask(storage.catalogCache().saveCatalog(own));
  ASSERT_TRUE(stored("snapshot") && stored("snapshot")->is_string());
  EXPECT_EQ(stored("snapshot"), stored("snap_p1"));
  EXPECT_EQ(storage.catalogCache().loadCatalog(QStringLiteral("p1")), own);  // memory copy at once
  EXPECT_EQ(storage.catalogCache().loadCatalog(std::nullopt), own);
  EXPECT_EQ(storage.catalogCache().loadCatalog(QStringLiteral("p2")), std::nullopt);

  for (const std::optional<QString>& blank :
       {std::optional<QString>(), std::optional<QString>(QStringLiteral("  "))}) {
    runTask(storage.catalogCache().clearCatalog());
    EXPECT_EQ(storage.catalogCache().loadCatalog(std::nullopt), std::nullopt);
    runTask(storage.catalogCache().saveCatalog(snapshot(blank)));
    EXPECT_EQ(catalogBox()->keys(), QStringList({QStringLiteral("snapshot")}));
  }
}

TEST_F(AppStorageTest, CatalogueReadsBackFromDiskUnderTheKeepRule) {
  start();
  runTask(storage_->catalogCache().saveCatalog(
      snapshot(std::nullopt, 1, 1)));  // "snapshot": no profile
  runTask(storage_->catalogCache().saveCatalog(
      snapshot(QStringLiteral("p1"))));  // "snapshot" now p1's too

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<QString> request;
    std::optional<CatalogSnapshot> expected;
    bool kept;
  };
  const Case cases[] = {
      {"own key", [] {}, QStringLiteral("p1"), snapshot(QStringLiteral("p1")), true},
      {"no id: latest", [] {}, std::nullopt, snapshot(QStringLiteral("p1")), true},
      {"latest names another profile", [] {}, QStringLiteral("p2"), std::nullopt, false},
      {"latest names no profile",
       [] {
         runTask(catalogBox()->put(QStringLiteral("snapshot"),
                                   boost::json::string(snapshot(std::nullopt, 1, 1).toJsonText())));
       },
       QStringLiteral("p2"), snapshot(std::nullopt, 1, 1), false},
      {"empty id reads the latest, not kept", [] {}, QString(), snapshot(std::nullopt, 1, 1),
       false},
      {"text that does not parse",
       [] {
         runTask(catalogBox()->put(QStringLiteral("snap_p3"),
                                   boost::json::string("{\"liveStreams\":7}")));
       },
       QStringLiteral("p3"), std::nullopt, false},
      {"own key holds another profile's catalogue",
       [] {
         runTask(
             catalogBox()->put(QStringLiteral("snap_p4"),
                               boost::json::string(snapshot(QStringLiteral("p1")).toJsonText())));
       },
       QStringLiteral("p4"), std::nullopt, false},
      {"value of another kind", [] { runTask(catalogBox()->put(QStringLiteral("snap_p5"), 12)); },
       QStringLiteral("p5"), std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppStorage& storage = restart();  // no memory copy: every load reads the disk
    c.arrange();
    EXPECT_EQ(runTask(storage.catalogCache().loadCatalogAsync(c.request)), c.expected);
    EXPECT_EQ(storage.catalogCache().loadCatalog(std::nullopt).has_value(), c.kept);
  }

  AppStorage& storage = restart();
  runTask(storage.catalogCache().clearCatalog());
  EXPECT_EQ(runTask(storage.catalogCache().loadCatalogAsync(QStringLiteral("p1"))), std::nullopt);
  EXPECT_EQ(runTask(storage.catalogCache().loadCatalogAsync(std::nullopt)), std::nullopt);
}

TEST_F(AppStorageTest, OlderMapFormIsRewrittenAsTextFrom250Items) {
  struct Case {
    int live;
    int vod;
    bool rewritten;
  };
  for (const Case& c : {Case{200, 49, false}, Case{200, 50, true}}) {
    SCOPED_TRACE(c.live + c.vod);
    AppStorage& storage = restart();
    const CatalogSnapshot older = snapshot(QStringLiteral("p1"), c.live, c.vod);
    runTask(catalogBox()->put(QStringLiteral("snap_p1"), older.toJson()));
    EXPECT_EQ(runTask(storage.catalogCache().loadCatalogAsync(QStringLiteral("p1"))), older);
    EXPECT_EQ(storage.catalogCache().loadCatalog(QStringLiteral("p1")), older);
    if (c.rewritten) {
      ASSERT_TRUE(testkit::spinUntil([] { return stored("snap_p1")->is_string(); }));
      AppStorage& again = restart();
      EXPECT_EQ(runTask(again.catalogCache().loadCatalogAsync(QStringLiteral("p1"))), older);
    } else {
      testkit::spin(50);
      EXPECT_TRUE(stored("snap_p1")->is_object());
    }
  }
}

TEST_F(AppStorageTest, OlderMapOfAnotherProfileGivesNothing) {
  AppStorage& storage = start();
  runTask(catalogBox()->put(QStringLiteral("snapshot"),
                            snapshot(QStringLiteral("x"), 300, 0).toJson()));
  EXPECT_EQ(runTask(storage.catalogCache().loadCatalogAsync(QStringLiteral("p1"))), std::nullopt);
  EXPECT_EQ(storage.catalogCache().loadCatalog(std::nullopt), std::nullopt);
}
