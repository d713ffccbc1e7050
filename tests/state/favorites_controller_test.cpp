#include "state/favorites_controller.h"

#include <QSignalSpy>

#include "storage/library_store.h"
#include "storage/profile_store.h"
#include "scope_fixture.h"
#include "state/watchlist_controller.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using FavoritesControllerTest = ScopeTest;

TEST_F(FavoritesControllerTest, ToggleFolderAndPrune) {
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p1")));
  makeScope();
  FavoritesController& favorites = scope_->favorites();
  const MediaItem movie = mediaItem(QStringLiteral("vod_1"), ContentType::vod);
  const MediaItem channel = mediaItem(QStringLiteral("live_1"), ContentType::live);

  runTask(favorites.toggle(movie, QStringLiteral("Weekend")));
  clock_.advance(std::chrono::seconds(5));
  runTask(favorites.toggle(channel));
  ASSERT_EQ(favorites.state().size(), 2);
  EXPECT_EQ(favorites.state()[0].id, QStringLiteral("live_1"));  // newest first
  EXPECT_EQ(favorites.state()[1].folder, QStringLiteral("Weekend"));
  EXPECT_EQ(favorites.state()[1].addedAt, DateTime::local(2024, 5, 1, 12));
  EXPECT_TRUE(favorites.isFavorite(QStringLiteral("vod_1")));
  EXPECT_EQ(favorites.state()[1].playlistId, QStringLiteral("p1"));  // added under the active one

  runTask(favorites.setFolder(QStringLiteral("live_1"), QStringLiteral("News")));
  EXPECT_EQ(favorites.state()[0].folder, QStringLiteral("News"));
  runTask(favorites.setFolder(QStringLiteral("live_1"), QString()));
  EXPECT_EQ(favorites.state()[0].folder, std::nullopt);

  // Toggling an existing favourite removes it, whatever folder is given.
  runTask(favorites.toggle(movie, QStringLiteral("Other")));
  EXPECT_FALSE(favorites.isFavorite(QStringLiteral("vod_1")));

  runTask(favorites.pruneOrphans(QStringLiteral("p2"), {QStringLiteral("vod_9")}));
  EXPECT_EQ(favorites.state().size(), 1);  // not that profile's
  runTask(favorites.pruneOrphans(QStringLiteral("p1"), {QStringLiteral("vod_9")}));
  EXPECT_TRUE(favorites.state().isEmpty());
  EXPECT_TRUE(storage_->library().getFavorites().isEmpty());
}

TEST_F(FavoritesControllerTest, WatchlistTogglesAndPrunes) {
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p1")));
  makeScope();
  WatchlistController& watchlist = scope_->watchlist();
  QSignalSpy changed(&watchlist, &WatchlistController::entriesChanged);
  runTask(watchlist.toggle(mediaItem(QStringLiteral("series_1"), ContentType::series)));
  runTask(watchlist.toggle(mediaItem(QStringLiteral("vod_1"), ContentType::vod)));
  ASSERT_EQ(watchlist.state().size(), 2);
  EXPECT_EQ(changed.count(), 2);

  runTask(watchlist.pruneOrphans(QStringLiteral("p1"), {QStringLiteral("vod_1")}));
  ASSERT_EQ(watchlist.state().size(), 1);
  EXPECT_EQ(watchlist.state()[0].id, QStringLiteral("vod_1"));
  runTask(watchlist.toggle(mediaItem(QStringLiteral("vod_1"), ContentType::vod)));
  EXPECT_TRUE(storage_->library().getWatchlist().isEmpty());
}

}  // namespace
