/*
 * Tests DeadStreamsController through the ScopeTest fixture. Keys are text like "playlist|kind|…",
 * prefixed by the active playlist id taken from prefs. The tests check that marks reach storage
 * and signal only when the key set changes, that clearing affects only the current playlist, that
 * VisibleStreams filters by marks and the hide flag, and that addKeys calls running at the same
 * time all get stored.
 */
#include "shared/providers/dead_streams_controller.h"

#include <QSignalSpy>

#include "scope_fixture.h"
#include "shared/providers/setting_controllers.h"
#include "shared/providers/visible_streams.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using DeadStreamsControllerTest = ScopeTest;

TEST_F(DeadStreamsControllerTest, MarksChangeTheStoreOnlyWhenTheSetChanges) {
  // The active playlist is set before the scope is made, so marks get the "p1" prefix.
  runTask(prefs_->setString(QStringLiteral("active_playlist_id"), QStringLiteral("p1")));
  makeScope();
  DeadStreamsController& dead = scope_->deadStreamKeysProvider();
  QSignalSpy changed(&dead, &DeadStreamsController::deadKeysChanged);
  const MediaItem channel =
      mediaItem(QStringLiteral("live_1"), ContentType::live, QStringLiteral(" http://s/1.ts "));

  runTask(dead.markDead(channel));
  runTask(dead.markDead(channel));
  // An empty key and a key already present add nothing, so after three calls there has been only
  // one change.
  runTask(dead.addKeys({QString(), QStringLiteral("p1|u|http://s/1.ts")}));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(dead.orderedKeys(), QStringList{QStringLiteral("p1|u|http://s/1.ts")});
  // Storage keeps the same order as the controller.
  EXPECT_EQ(storage_->deadStreamKeys(), dead.orderedKeys());

  // One new key belongs to another playlist and one has an empty profile part.
  runTask(dead.addKeys({QStringLiteral("p2|i|live|9"), QStringLiteral("|i|vod|3")}));
  runTask(dead.markAlive(mediaItem(QStringLiteral("live_2"), ContentType::live)));  // not marked
  // Marking an unmarked item alive changes nothing, so only the addKeys call above was signalled.
  EXPECT_EQ(changed.count(), 2);
  runTask(dead.markAlive(channel));
  EXPECT_EQ(storage_->deadStreamKeys(),
            (QStringList{QStringLiteral("p2|i|live|9"), QStringLiteral("|i|vod|3")}));

  // Without an active profile the current playlist's keys are the ones starting with "|".
  runTask(prefs_->remove(QStringLiteral("active_playlist_id")));
  // With no active id the prefix is just "|", so "|i|vod|3" is cleared while p2's key stays.
  runTask(dead.clearCurrentPlaylist());
  EXPECT_EQ(storage_->deadStreamKeys(), QStringList{QStringLiteral("p2|i|live|9")});
  EXPECT_EQ(dead.state(), QSet<QString>{QStringLiteral("p2|i|live|9")});
}

TEST_F(DeadStreamsControllerTest, VisibleStreamsFollowTheFlagAndTheMarks) {
  runTask(prefs_->setString(QStringLiteral("active_playlist_id"), QStringLiteral("p1")));
  makeScope();
  const QList<MediaItem> items = {
      mediaItem(QStringLiteral("live_1"), ContentType::live, QStringLiteral("http://s/1.ts")),
      mediaItem(QStringLiteral("live_2"), ContentType::live, QStringLiteral("http://s/2.ts"))};
  VisibleStreams visible(scope_->deadStreamKeysProvider(), scope_->hideDeadStreamsProvider(),
                         storage_);
  int rebuilds = 0;
  QObject::connect(&visible, &VisibleStreams::visibilityChanged, [&rebuilds] { ++rebuilds; });

  EXPECT_EQ(visible.filter(items).size(), 2);
  runTask(scope_->deadStreamKeysProvider().markDead(items[0]));
  // One mark sends one visibility change.
  EXPECT_EQ(rebuilds, 1);
  const QList<MediaItem> shown = visible.filter(items);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].id, QStringLiteral("live_2"));

  // Hiding off: the list as given, marks or not.
  runTask(scope_->hideDeadStreamsProvider().setEnabled(false));
  // Turning hiding off counts as a visibility change, even though the marks stay.
  EXPECT_EQ(rebuilds, 2);
  EXPECT_EQ(visible.filter(items), items);
}

TEST_F(DeadStreamsControllerTest, OverlappingAddsAreAllStored) {
  makeScope();
  DeadStreamsController& dead = scope_->deadStreamKeysProvider();
  QStringList first;
  QStringList second;
  for (int i = 0; i < 50; ++i) {
    first << QStringLiteral("p|u|a%1").arg(i);
    second << QStringLiteral("p|u|b%1").arg(i);
  }
  // Both start before either is stored, as a scan's batches and the player's marks can.
  auto one = dead.addKeys(first);
  auto two = dead.addKeys(second);
  runTask(std::move(one));
  runTask(std::move(two));
  EXPECT_EQ(dead.orderedKeys(), first + second);
  EXPECT_EQ(storage_->deadStreamKeys(), first + second);
}

}  // namespace
