#include "storage/library_store.h"

#include "app_storage_fixture.h"
#include "storage/app_storage.h"

using namespace orvane;
using orvane::testing::AppStorageTest;
using testkit::runTask;

namespace {

FavoriteEntry favorite(const QString& id, int minutesAgo,
                       std::optional<QString> owner = QStringLiteral("p1")) {
  return FavoriteEntry{id, ContentType::vod, DateTime::nowUtc().addSeconds(-60 * minutesAgo),
                       std::nullopt, std::move(owner)};
}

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

QStringList ids(const auto& list) {
  QStringList out;
  for (const auto& e : list) out.append(e.id);
  return out;
}

}  // namespace

TEST_F(AppStorageTest, FavouritesAndWatchlistToggleFileAndPrune) {
  AppStorage& storage = start();
  runTask(storage.library().toggleFavorite(favorite(QStringLiteral("vod_1"), 30)));
  runTask(storage.library().toggleFavorite(favorite(QStringLiteral("vod_2"), 10)));
  runTask(storage.library().toggleFavorite(favorite(QStringLiteral("vod_3"), 20)));
  runTask(storage.library().toggleWatchlist(favorite(QStringLiteral("vod_9"), 1)));
  EXPECT_EQ(
      ids(storage.library().getFavorites()),
      QStringList({QStringLiteral("vod_2"), QStringLiteral("vod_3"), QStringLiteral("vod_1")}));
  EXPECT_EQ(ids(storage.library().getWatchlist()), QStringList({QStringLiteral("vod_9")}));

  runTask(
      storage.library().toggleFavorite(favorite(QStringLiteral("vod_3"), 0)));  // present: removed
  runTask(storage.library().setFavoriteFolder(QStringLiteral("vod_1"), QStringLiteral("Kids")));
  runTask(storage.library().setFavoriteFolder(QStringLiteral("absent"), QStringLiteral("Kids")));
  EXPECT_EQ(restart().library().getFavorites().last().folder, QStringLiteral("Kids"));
  EXPECT_EQ(storage_->library().getFavorites().size(), 2);
  for (const std::optional<QString>& clear :
       {std::optional<QString>(), std::optional<QString>(QString())}) {
    runTask(storage_->library().setFavoriteFolder(QStringLiteral("vod_1"), QStringLiteral("Kids")));
    runTask(storage_->library().setFavoriteFolder(QStringLiteral("vod_1"), clear));
    EXPECT_EQ(storage_->library().getFavorites().last().folder, std::nullopt);
  }

  // Another profile's entries and those stored before entries named their profile stay.
  runTask(storage_->library().toggleFavorite(favorite(QStringLiteral("vod_7"), 40, QStringLiteral("p2"))));
  runTask(storage_->library().toggleWatchlist(favorite(QStringLiteral("vod_8"), 40, std::nullopt)));
  runTask(storage_->library().pruneFavorites(QStringLiteral("p1"),
                                             {QStringLiteral("vod_2"), QStringLiteral("unknown")}));
  runTask(storage_->library().pruneWatchlist(QStringLiteral("p1"), {}));
  EXPECT_EQ(ids(restart().library().getFavorites()),
            QStringList({QStringLiteral("vod_2"), QStringLiteral("vod_7")}));
  EXPECT_EQ(storage_->library().getFavorites().last().playlistId, QStringLiteral("p2"));
  EXPECT_EQ(ids(storage_->library().getWatchlist()), QStringList({QStringLiteral("vod_8")}));
}

TEST_F(AppStorageTest, HistoryIsNewestFirstSkipsForeignValuesAndSurvivesRestart) {
  AppStorage& storage = start();
  runTask(storage.library().saveProgress(progress(QStringLiteral("vod_1"), 5)));
  runTask(storage.library().saveProgress(progress(QStringLiteral("vod_2"), 1)));
  runTask(storage.library().saveProgress(progress(QStringLiteral("ep_3"), 3)));
  runTask(storage.library().saveProgress(progress(QStringLiteral("vod_1"), 0, 4321)));  // replaces
  auto box = BoxStore::instance().box(QStringLiteral("watch_history"));
  runTask(box->put(QStringLiteral("junk"), boost::json::string("x")));
  runTask(box->put(QStringLiteral("broken"), boost::json::object{{"id", "b"}}));

  const QList<WatchProgress> history = restart().library().getHistory();
  EXPECT_EQ(ids(history), QStringList({QStringLiteral("vod_1"), QStringLiteral("vod_2"),
                                       QStringLiteral("ep_3")}));
  EXPECT_EQ(history.first().positionMs, 4321);

  runTask(storage_->library().deleteProgress(QStringLiteral("vod_2")));
  runTask(storage_->library().deleteProgressMany({}));
  EXPECT_EQ(storage_->library().getHistory().size(), 2);
  runTask(
      storage_->library().deleteProgressMany({QStringLiteral("vod_1"), QStringLiteral("nope")}));
  EXPECT_EQ(ids(restart().library().getHistory()), QStringList({QStringLiteral("ep_3")}));
  runTask(storage_->library().clearHistory());
  EXPECT_TRUE(restart().library().getHistory().isEmpty());
  EXPECT_EQ(BoxStore::instance().box(QStringLiteral("watch_history"))->size(), 0);
}
