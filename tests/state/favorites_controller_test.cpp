/*
 * Tests for FavoritesController and WatchlistController: toggling entries in and out, folders on
 * favourites, pruning against a list of surviving ids, and scoping entries to the active playlist
 * profile. A new entry takes the active profile's id. A profile sees its own entries plus those
 * stored with no profile, and only entries it sees are toggled, removed or pruned. Each test
 * checks the controller's state and, where it matters, what the library store holds.
 */
#include "state/favorites_controller.h"

#include <QSignalSpy>

#include "storage/library_store.h"
#include "storage/profile_store.h"
#include "scope_fixture.h"
#include "state/playlists_controller.h"
#include "state/watchlist_controller.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using FavoritesControllerTest = ScopeTest;

// The clock moves 5 s between the two toggles, so the channel is newer and sorts first.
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
  // addedAt is the fixture clock's time at the first toggle, before the 5 s advance.
  EXPECT_EQ(favorites.state()[1].addedAt, DateTime::local(2024, 5, 1, 12));
  EXPECT_TRUE(favorites.isFavorite(QStringLiteral("vod_1")));
  EXPECT_EQ(favorites.state()[1].playlistId, QStringLiteral("p1"));  // added under the active one

  runTask(favorites.setFolder(QStringLiteral("live_1"), QStringLiteral("News")));
  EXPECT_EQ(favorites.state()[0].folder, QStringLiteral("News"));
  // An empty folder name clears the folder to nullopt rather than storing an empty string.
  runTask(favorites.setFolder(QStringLiteral("live_1"), QString()));
  EXPECT_EQ(favorites.state()[0].folder, std::nullopt);

  // Toggling an existing favourite removes it, whatever folder is given.
  runTask(favorites.toggle(movie, QStringLiteral("Other")));
  EXPECT_FALSE(favorites.isFavorite(QStringLiteral("vod_1")));

  // pruneOrphans removes the named profile's entries whose ids are not in the list; "p2" owns
  // nothing, so live_1 stays.
  runTask(favorites.pruneOrphans(QStringLiteral("p2"), {QStringLiteral("vod_9")}));
  EXPECT_EQ(favorites.state().size(), 1);  // not that profile's
  // live_1 belongs to "p1" and is not in {vod_9}, so it goes from the state and the store.
  runTask(favorites.pruneOrphans(QStringLiteral("p1"), {QStringLiteral("vod_9")}));
  EXPECT_TRUE(favorites.state().isEmpty());
  EXPECT_TRUE(storage_->library().getFavorites().isEmpty());
}

// Each toggle announces entriesChanged once; pruning keeps vod_1 because its id is listed, and a
// second toggle removes it.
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

// Two profiles whose playlists share row ids: each keeps its own favourite and watchlist entry of
// "m3u_1", sees only its own (and one stored without a profile, as older versions did), and a
// toggle under one never takes the other's entry away.
TEST_F(FavoritesControllerTest, ProfilesSharingIdsKeepTheirOwnEntries) {
  // Both profiles point at the same backend, so their playlists can have the same row ids.
  runTask(storage_->profiles().savePlaylists({xtreamProfile(QStringLiteral("a"), backend_.base()),
                                              xtreamProfile(QStringLiteral("b"), backend_.base())}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("a")));
  // Written straight to the store before the scope exists, with no profile id, so it is visible to
  // every profile.
  runTask(storage_->library().toggleFavorite(
      FavoriteEntry{QStringLiteral("m3u_9"), ContentType::live, clock_.now(), {}, {}}));
  makeScope();
  PlaylistsController& playlists = scope_->playlists();
  // Reload so the controllers know both profiles before switching between them.
  runTask(playlists.reload());
  FavoritesController& favorites = scope_->favorites();
  WatchlistController& watchlist = scope_->watchlist();
  const MediaItem row = mediaItem(QStringLiteral("m3u_1"), ContentType::live);
  const MediaItem film = mediaItem(QStringLiteral("m3u_2"), ContentType::vod);
  // Formats each entry as id@profile ("-" for none) and sorts, so comparisons ignore order.
  const auto ids = [](const QList<FavoriteEntry>& list) {
    QStringList out;
    for (const FavoriteEntry& e : list) out << e.id + u'@' + e.playlistId.value_or(QStringLiteral("-"));
    out.sort();
    return out;
  };

  runTask(favorites.toggle(row));
  runTask(favorites.setFolder(row.id, QStringLiteral("News")));
  runTask(watchlist.toggle(film));
  EXPECT_EQ(ids(favorites.state()), (QStringList{QStringLiteral("m3u_1@a"), QStringLiteral("m3u_9@-")}));

  // Under b, a's favourite and watchlist entry are hidden; only the profile-less favourite is
  // shown.
  runTask(playlists.setActive(QStringLiteral("b")));
  EXPECT_EQ(ids(favorites.state()), QStringList{QStringLiteral("m3u_9@-")});
  EXPECT_FALSE(favorites.isFavorite(row.id));
  EXPECT_TRUE(watchlist.state().isEmpty());
  runTask(favorites.toggle(row));
  runTask(watchlist.toggle(film));
  EXPECT_EQ(ids(favorites.state()), (QStringList{QStringLiteral("m3u_1@b"), QStringLiteral("m3u_9@-")}));
  // The store holds one more favourite than b sees: a's entry of m3u_1.
  EXPECT_EQ(favorites.state().size() + 1, storage_->library().getFavorites().size());
  // The entry without a profile is the one b sees: b's toggle takes it away.
  runTask(favorites.toggle(mediaItem(QStringLiteral("m3u_9"), ContentType::live)));
  runTask(favorites.toggle(row));
  runTask(watchlist.toggle(film));
  EXPECT_TRUE(favorites.state().isEmpty());
  EXPECT_TRUE(watchlist.state().isEmpty());

  // Back under a, its favourite kept the folder set earlier and its watchlist entry is intact,
  // untouched by b's toggles.
  runTask(playlists.setActive(QStringLiteral("a")));
  ASSERT_EQ(ids(favorites.state()), QStringList{QStringLiteral("m3u_1@a")});
  EXPECT_EQ(favorites.state()[0].folder, QStringLiteral("News"));
  EXPECT_EQ(ids(watchlist.state()), QStringList{QStringLiteral("m3u_2@a")});
  // A refresh keeps what its catalogue still holds, by item id.
  runTask(favorites.pruneOrphans(QStringLiteral("a"), {row.id}));
  EXPECT_EQ(favorites.state().size(), 1);
  runTask(favorites.pruneOrphans(QStringLiteral("a"), {}));
  EXPECT_TRUE(favorites.state().isEmpty());
}

}  // namespace
