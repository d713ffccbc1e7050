/*
 * Tests for DeadStreamsController and how the stored key list and the visible catalogue follow its
 * marks. Each test stores an active playlist id before makeScope, because the keys built by
 * deadStreamKey start with that profile id and clearCurrentPlaylist works by that prefix. After
 * each awaited task, the controller's orderedKeys and the library store's deadStreamKeys are
 * expected to hold the same list in the same order. VisibleCatalog reads the marks through a memo
 * that is built asynchronously, so checks on it wait on memoSettled first.
 */
#include "state/dead_streams_controller.h"

#include "catalog/dead_streams.h"

#include <QFile>
#include <QSignalSpy>

#include "storage/library_store.h"
#include "scope_fixture.h"
#include "state/setting_controllers.h"
#include "state/visible_catalog.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using DeadStreamsControllerTest = ScopeTest;

// The channel's URL has spaces around it, and its key comes from deadStreamKey, so the test does
// not depend on how the URL is normalised.
TEST_F(DeadStreamsControllerTest, MarksChangeTheStoreOnlyWhenTheSetChanges) {
  runTask(prefs_->setString(QStringLiteral("active_playlist_id"), QStringLiteral("p1")));
  makeScope();
  DeadStreamsController& dead = scope_->deadStreams();
  QSignalSpy changed(&dead, &DeadStreamsController::deadKeysChanged);
  const MediaItem channel =
      mediaItem(QStringLiteral("live_1"), ContentType::live, QStringLiteral(" http://s/1.ts "));

  // Built for "p1", the same profile that was stored as active above, so it matches what markDead
  // stores.
  const QString channelKey = deadStreamKey(QStringLiteral("p1"), channel);
  runTask(dead.markDead(channel));
  runTask(dead.markDead(channel));
  runTask(dead.addKeys({QString(), channelKey}));
  // Three calls, one signal: the second markDead and the addKeys with an empty key and a duplicate
  // leave the set as it was.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(dead.orderedKeys(), QStringList{channelKey});
  EXPECT_EQ(storage_->library().deadStreamKeys(), dead.orderedKeys());

  // Keys for another profile, and one starting with "|", are stored as given; this is the second
  // change.
  runTask(dead.addKeys({QStringLiteral("p2|i|live|9"), QStringLiteral("|i|vod|3")}));
  runTask(dead.markAlive(mediaItem(QStringLiteral("live_2"), ContentType::live)));  // not marked
  EXPECT_EQ(changed.count(), 2);
  // Removing the channel's key keeps the other two in the order they were added.
  runTask(dead.markAlive(channel));
  EXPECT_EQ(storage_->library().deadStreamKeys(),
            (QStringList{QStringLiteral("p2|i|live|9"), QStringLiteral("|i|vod|3")}));

  // Without an active profile the current playlist's keys are the ones starting with "|".
  runTask(prefs_->remove(QStringLiteral("active_playlist_id")));
  // With no active id, the current playlist's prefix is just "|", so only "|i|vod|3" goes.
  runTask(dead.clearCurrentPlaylist());
  EXPECT_EQ(storage_->library().deadStreamKeys(), QStringList{QStringLiteral("p2|i|live|9")});
  // state() is the same keys as a set, without their order.
  EXPECT_EQ(dead.state(), QSet<QString>{QStringLiteral("p2|i|live|9")});
}

// VisibleCatalog drops marked items only while the hide-dead-streams setting is on, and it is on
// by default in this scope.
TEST_F(DeadStreamsControllerTest, SavedListsFollowTheFlagAndTheMarks) {
  runTask(prefs_->setString(QStringLiteral("active_playlist_id"), QStringLiteral("p1")));
  makeScope();
  const QList<MediaItem> items = {
      mediaItem(QStringLiteral("live_1"), ContentType::live, QStringLiteral("http://s/1.ts")),
      mediaItem(QStringLiteral("live_2"), ContentType::live, QStringLiteral("http://s/2.ts"))};
  VisibleCatalog& visible = scope_->visibleCatalog();
  QSignalSpy rebuilds(&visible, &VisibleCatalog::visibilityChanged);

  // With nothing marked, both channels pass the filter.
  EXPECT_EQ(visible.filter(items).size(), 2);
  runTask(scope_->deadStreams().markDead(items[0]));
  ASSERT_TRUE(memoSettled());
  // Told once at the mark and once more when the memo that hides it landed.
  EXPECT_EQ(rebuilds.count(), 2);
  const QList<MediaItem> shown = visible.filter(items);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].id, QStringLiteral("live_2"));
  EXPECT_TRUE(visible.hides(items[0]));

  // Hiding off: the list as given, marks or not, at once.
  rebuilds.clear();
  // Turning the setting off is announced at once, with no memo needed.
  runTask(scope_->hideDeadStreams().setEnabled(false));
  EXPECT_EQ(rebuilds.count(), 1);
  EXPECT_EQ(visible.filter(items), items);
  EXPECT_FALSE(visible.hides(items[0]));
  // The settled memo brings no second signal while hiding is off.
  ASSERT_TRUE(memoSettled());
  EXPECT_EQ(rebuilds.count(), 1);
}

// Stored keys of the "|u|" form, which hold a raw URL, are rewritten in place when the scope
// starts: URL keys become deadStreamKey keys, and the id key "p1|i|live|live_4" is kept as it is.
TEST_F(DeadStreamsControllerTest, StoredUrlKeysAreHashedOnceAndKeepHidingTheirStreams) {
  // As an older version stored them: the URL itself, account and all.
  const QString url = QStringLiteral("http://127.0.0.1:9/live/alice/s3cret/1000.ts");
  const QString other = QStringLiteral("http://127.0.0.1:9/live/bob/pw/7.ts");
  runTask(storage_->library().setDeadStreamKeys({QStringLiteral("p1|u|") + url,
                                                 QStringLiteral("p1|i|live|live_4"),
                                                 QStringLiteral("p2|u|") + other}));
  runTask(prefs_->setString(QStringLiteral("active_playlist_id"), QStringLiteral("p1")));
  makeScope();
  DeadStreamsController& dead = scope_->deadStreams();
  const MediaItem channel = mediaItem(QStringLiteral("live_1"), ContentType::live, url);
  const MediaItem fourth = mediaItem(QStringLiteral("live_4"), ContentType::live);
  const MediaItem alive =
      mediaItem(QStringLiteral("live_5"), ContentType::live, QStringLiteral("http://s/5.ts"));
  const QStringList current = {
      deadStreamKey(QStringLiteral("p1"), channel), QStringLiteral("p1|i|live|live_4"),
      deadStreamKey(QStringLiteral("p2"),
                    mediaItem(QStringLiteral("live_7"), ContentType::live, other))};
  // orderedKeys already reports the rewritten keys, in their stored order, before the store has
  // been written.
  EXPECT_EQ(dead.orderedKeys(), current);
  runTask(dead.addKeys({}));  // waits for the rewrite, which runs first
  EXPECT_EQ(storage_->library().deadStreamKeys(), current);
  // Reads the raw database file and its write-ahead log, whichever exist, to check that no part of
  // the old URLs is left on disk.
  QByteArray disk;
  for (const char* file : {"boxes/boxes.sqlite3", "boxes/boxes.sqlite3-wal"}) {
    QFile f(tempPath(QString::fromLatin1(file)));
    if (f.open(QIODevice::ReadOnly)) disk += f.readAll();
  }
  EXPECT_FALSE(disk.contains("s3cret"));
  EXPECT_FALSE(disk.contains("live/bob"));

  ASSERT_TRUE(memoSettled());
  // Both the rewritten URL key and the id key hide their channels; the unmarked one stays.
  EXPECT_EQ(scope_->visibleCatalog().filter({channel, fourth, alive}), QList<MediaItem>{alive});

  // Clearing the active profile's marks still finds the hashed keys by their prefix.
  runTask(dead.clearCurrentPlaylist());
  EXPECT_EQ(dead.orderedKeys(), QStringList{current[2]});
  // The cleared list is what the store kept, so a fresh scope reads the same single key.
  restart();
  EXPECT_EQ(makeScope().deadStreams().orderedKeys(), QStringList{current[2]});
}

// Two addKeys tasks are created before either is awaited; the second must not overwrite the list
// the first writes.
TEST_F(DeadStreamsControllerTest, OverlappingAddsAreAllStored) {
  makeScope();
  DeadStreamsController& dead = scope_->deadStreams();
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
  // Both batches are kept, first then second, in memory and in the store.
  EXPECT_EQ(dead.orderedKeys(), first + second);
  EXPECT_EQ(storage_->library().deadStreamKeys(), first + second);
}

}  // namespace
