#include "player/zap_list.h"

#include <gtest/gtest.h>

#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "state/catalog_controller.h"
#include "state/dead_streams_controller.h"
#include "state/visible_catalog.h"
#include "player_core_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::runTask;

namespace {

using ZapListTest = PlayerCoreTest;

QStringList idsOf(const QList<MediaItem>& items) {
  QStringList ids;
  for (const MediaItem& item : items) ids << item.id;
  return ids;
}

TEST_F(ZapListTest, HidesDeadStreamsOnceAndKeepsTheResultUntilTheMemoChanges) {
  ZapList zap(scope_->visibleCatalog());
  MediaItem noAddress = channel(4);
  noAddress.streamUrl.reset();
  const QList<MediaItem> list{channel(1), channel(2), channel(3), noAddress};

  const QList<MediaItem> all = zap.visible(list);
  EXPECT_TRUE(all.isSharedWith(list));  // nothing to hide: the list itself

  runTask(scope_->deadStreams().markDead(channel(2)));
  runTask(scope_->deadStreams().markDead(noAddress));
  ASSERT_TRUE(memoSettled());
  const QList<MediaItem> shown = zap.visible(list);
  EXPECT_EQ(idsOf(shown), QStringList({QStringLiteral("live_1"), QStringLiteral("live_3")}));
  // Asked again, for the list or for what it gave: the same list, not filtered anew.
  EXPECT_TRUE(zap.visible(list).isSharedWith(shown));
  EXPECT_TRUE(zap.visible(shown).isSharedWith(shown));
  EXPECT_EQ(zap.indexOf(shown, QStringLiteral("live_3")), 1);
  EXPECT_EQ(zap.indexOf(shown, QStringLiteral("live_2")), std::nullopt);

  runTask(scope_->deadStreams().markAlive(channel(2)));
  ASSERT_TRUE(memoSettled());
  EXPECT_EQ(
      idsOf(zap.visible(list)),
      QStringList({QStringLiteral("live_1"), QStringLiteral("live_2"), QStringLiteral("live_3")}));

  runTask(scope_->hideDeadStreams().setEnabled(false));
  EXPECT_EQ(zap.visible(list).size(), 4);
}

// Opened without a list of its own, the player zaps through the catalogue's channels as the
// app's one memo shows them (the same shared list as the pages, places found by its table); a
// channel marked dead while the player plays leaves that list once the memo lands, and a zap
// steps over it.
TEST_F(ZapListTest, TheCatalogueListIsTheMemosAndLosesAChannelMarkedWhilePlaying) {
  CatalogSnapshot shown;
  for (int n = 1; n <= 6; ++n) shown.liveStreams << channel(n);
  shown.fetchedAt = clock_.now();
  shown.playlistId = QStringLiteral("pz");
  runTask(storage_->catalogCache().saveCatalog(shown));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("pz")));
  runTask(scope_->catalog().bindPlaylist(QStringLiteral("pz")));
  ASSERT_TRUE(memoSettled());
  catalog = scope_->catalog().state().value();
  VisibleCatalog& visible = scope_->visibleCatalog();

  PlayerCore& player = startPlayer(argsFor(channel(2)));
  const QList<MediaItem> all = player.zapList();
  EXPECT_TRUE(all.isSharedWith(visible.items(ContentType::live)));
  EXPECT_EQ(player.currentIndexIn(all), 1);

  runTask(scope_->deadStreams().markDead(channel(3)));
  ASSERT_TRUE(memoSettled());
  const QList<MediaItem> alive = player.zapList();
  EXPECT_TRUE(alive.isSharedWith(visible.items(ContentType::live)));
  EXPECT_EQ(idsOf(alive), (QStringList{"live_1", "live_2", "live_4", "live_5", "live_6"}));
  EXPECT_EQ(player.currentIndexIn(alive), 1);
  EXPECT_TRUE(runTask(player.changeChannel(+1)));
  EXPECT_EQ(player.media().id, QStringLiteral("live_4"));
  EXPECT_EQ(player.currentIndexIn(player.zapList()), 2);
}

}  // namespace
