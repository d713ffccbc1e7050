#include "player/zap_list.h"

#include <gtest/gtest.h>

#include "storage/profile_store.h"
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

}  // namespace
