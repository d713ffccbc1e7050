#include <QFile>
#include <QSignalSpy>

#include "catalog/media_lock.h"
#include "channel_locks_fixture.h"
#include "state/settings/parental_locks.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using ChannelLocksTest = ChannelLocksScopeTest;

const QString kAlfa = QStringLiteral("alfa");
const QString kBeta = QStringLiteral("beta");

QList<Row> rows(const char* prefix, std::initializer_list<int> ids) {
  QList<Row> out;
  int n = 0;
  for (int id : ids)
    out.append({id, QStringLiteral("%1 Kanal %2").arg(QLatin1String(prefix)).arg(n++)});
  return out;
}

// Two profiles whose ids collide (two playlists, or two panels numbering from 1). ALFA locks
// "ALFA Kanal 3", BETA locks "BETA Kanal 1"; then BETA's source changes and BETA refreshes.
// ALFA's lock stays as it was kept, and still locks "ALFA Kanal 3" alone once ALFA is shown;
// BETA's own lock follows its channel, and BETA's notice names nothing of ALFA's.
TEST_F(ChannelLocksTest, AnotherProfilesRefreshNeverMovesOrDropsALock) {
  struct Case {
    const char* name;
    SourceKind kind;
    QList<Row> betaAfter;
  };
  const Case cases[] = {
      {"a playlist reordered", SourceKind::playlist, rows("BETA", {0, 0, 0, 0, 0})},
      {"a panel renumbered", SourceKind::panel, rows("BETA", {14, 11, 12, 13, 15})},
      {"a panel that drops the channel of the colliding id", SourceKind::panel,
       rows("BETA", {1, 9, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartEmpty();
    Source alfa = source(c.kind, kAlfa);
    Source beta = source(c.kind, kBeta);
    alfa.set(rows("ALFA", {1, 2, 3, 4, 5}));
    beta.set(rows("BETA", {1, 2, 3, 4, 5}));
    saveProfiles({alfa.profile(), beta.profile()}, kAlfa);
    showProfile(kAlfa);
    lockInPicker({QStringLiteral("ALFA Kanal 3")});
    const QString alfaId = channelNamed(QStringLiteral("ALFA Kanal 3")).id;
    const QList<ChannelLock> alfaLocks = locksOf(kAlfa);
    ASSERT_EQ(alfaLocks.size(), 1);
    showProfile(kBeta);
    lockInPicker({QStringLiteral("BETA Kanal 1")});

    QList<Row> after = c.betaAfter;
    if (c.kind == SourceKind::playlist) std::reverse(after.begin(), after.end());
    beta.set(after);
    QSignalSpy told(&scope_->catalog(), &CatalogController::savedEntriesDroppedChanged);
    refresh();
    // BETA's lock moves in every case: once it has, the refresh is placed.
    ASSERT_TRUE(testkit::spinUntil([&] {
      return locksOf(kBeta).size() == 1 &&
             locksOf(kBeta)[0].id == channelNamed(QStringLiteral("BETA Kanal 1")).id && placed();
    }));
    EXPECT_EQ(locksOf(kAlfa), alfaLocks);
    EXPECT_TRUE(locks().state().contains(alfaId));
    EXPECT_TRUE(told.isEmpty() || scope_->catalog().savedEntriesDropped().locks.isEmpty());
    expectLockedOnly({QStringLiteral("BETA Kanal 1")}, {alfaId});

    showProfile(kAlfa);
    refresh();
    EXPECT_EQ(locksOf(kAlfa), alfaLocks);
    expectLockedOnly({QStringLiteral("ALFA Kanal 3")});
  }
}

// The profile's own refresh: each lock stays on the channel it was made for, which a rename never
// takes off its id; where the refresh cannot tell which channel a lock meant, every channel it
// may have meant is locked; a lock whose channel is gone is dropped and named; an older lock of
// no profile is never moved or dropped.
TEST_F(ChannelLocksTest, ARefreshKeepsEachLockOnItsChannel) {
  struct Case {
    const char* name;
    SourceKind kind;
    QList<Row> before;
    QStringList lock;
    QList<Row> after;
    QStringList lockedAfter;
    QStringList dropped;
  };
  const Case cases[] = {
      {"a rename and a swap of names keep the lock on the id",
       SourceKind::panel,
       {{1, "Kids"}, {2, "Kids HD"}},
       {"Kids"},
       {{1, "Kids SD"}, {2, "Kids"}},
       {"Kids SD"},
       {}},
      {"a new channel that takes the locked one's old name",
       SourceKind::panel,
       {{1, "Kids"}, {2, "News"}},
       {"Kids"},
       {{1, "Kids SD"}, {2, "News"}, {9, "Kids"}},
       {"Kids SD"},
       {}},
      {"a renumbering moves the lock with its channel",
       SourceKind::panel,
       {{1, "News One"}, {2, "Sport Two"}},
       {"Sport Two"},
       {{7, "News One"}, {8, "Sport Two"}},
       {"Sport Two"},
       {}},
      {"a playlist reordered",
       SourceKind::playlist,
       {{0, "ALFA Kanal 3"}, {0, "ALFA Kanal 4"}},
       {"ALFA Kanal 3"},
       {{0, "ALFA Kanal 4"}, {0, "ALFA Kanal 3"}},
       {"ALFA Kanal 3"},
       {}},
      {"two channels of one name that cannot be told apart both stay locked",
       SourceKind::panel,
       {{1, "Twin"}, {2, "Other"}},
       {"Twin"},
       {{5, "Twin"}, {6, "Twin"}, {7, "Other"}},
       {"Twin", "Twin"},
       {}},
      {"two rows of one address, both renamed, both stay locked",
       SourceKind::playlist,
       {{0, "DUP Haber", "/dup"}, {0, "DUP Spor", "/dup"}},
       {"DUP Haber"},
       {{0, "DUP Haber HD", "/dup"}, {0, "DUP Spor HD", "/dup"}},
       {"DUP Haber HD", "DUP Spor HD"},
       {}},
      {"a channel gone is dropped and named",
       SourceKind::panel,
       {{1, "News One"}, {3, "Kids Three"}},
       {"Kids Three"},
       {{1, "News One"}},
       {},
       {"Kids Three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartEmpty();
    Source from = source(c.kind, kAlfa);
    from.set(c.before);
    saveProfiles({from.profile()}, kAlfa);
    showProfile(kAlfa);
    lockInPicker(c.lock);
    QSignalSpy told(&scope_->catalog(), &CatalogController::savedEntriesDroppedChanged);

    from.set(c.after);
    refresh();
    if (!c.dropped.isEmpty()) ASSERT_TRUE(told.count() > 0 || told.wait(10'000));
    ASSERT_TRUE(testkit::spinUntil([&] { return placed(); }));
    EXPECT_EQ(lockedNames(), sorted(c.lockedAfter));
    EXPECT_EQ(scope_->catalog().savedEntriesDropped().locks, c.dropped);
    // Kept so: the next start locks the same ids at once, and stores them again once placed.
    const QStringList ids = locks().state();
    restart();
    makeScope();
    EXPECT_EQ(locks().state(), ids);
    scope_->start();
    ASSERT_TRUE(shows(kAlfa));
    ASSERT_TRUE(testkit::spinUntil([&] { return placed(); }));
    EXPECT_EQ(storage_->settings().setting(settings::lockedChannels), ids);
  }
}

// A lock an older version kept (a bare id) is never moved or dropped by a refresh, though its id
// leaves the catalogue or goes to another channel.
TEST_F(ChannelLocksTest, AnOlderLockWithoutAProfileIsNeverMovedOrDropped) {
  Source from = source(SourceKind::panel, kAlfa);
  from.set({{1, "News One"}, {2, "Sport Two"}, {3, "Kids Three"}, {4, "Film Four"}});
  saveProfiles({from.profile()}, kAlfa);
  runTask(locks().setIds({QStringLiteral("live_2"), QStringLiteral("live_3")}));
  // A lock of the profile's, which the refresh does move: once it has, the refresh is placed.
  lockInPicker({QStringLiteral("Film Four")});
  from.set({{7, "Sport Two"}, {2, "News One"}, {8, "Film Four"}});
  refresh();
  ASSERT_TRUE(testkit::spinUntil([&] { return placed() && locksOf(kAlfa)[0].id == u"live_8"; }));
  EXPECT_EQ(locks().state(), (QStringList{QStringLiteral("live_2"), QStringLiteral("live_3"),
                                          QStringLiteral("live_8")}));
  EXPECT_TRUE(scope_->catalog().savedEntriesDropped().isEmpty());
}

// The picker shows and changes the active profile's locks: its own, and the older ones of its
// channels. Its save and its "clear" leave every other profile's lock as it was.
TEST_F(ChannelLocksTest, ThePickerChangesOnlyTheActiveProfilesLocks) {
  Source alfa = source(SourceKind::playlist, kAlfa);
  Source beta = source(SourceKind::playlist, kBeta);
  alfa.set(rows("ALFA", {0, 0, 0, 0}));
  beta.set(rows("BETA", {0, 0, 0, 0}));
  saveProfiles({alfa.profile(), beta.profile()}, kAlfa);
  showProfile(kAlfa);
  lockInPicker({QStringLiteral("ALFA Kanal 1"), QStringLiteral("ALFA Kanal 2")});
  const QList<ChannelLock> alfaLocks = locksOf(kAlfa);
  showProfile(kBeta);
  // BETA's picker shows none of ALFA's locks, though their ids are BETA's too.
  EXPECT_TRUE(pickerLocked().isEmpty());

  struct Case {
    const char* name;
    QStringList chosen;  // empty: "clear"
    QStringList betaLocked;
  };
  const Case cases[] = {
      {"a save locks BETA's channels",
       {"BETA Kanal 2", "BETA Kanal 3"},
       {"BETA Kanal 2", "BETA Kanal 3"}},
      {"a save that unlocks one", {"BETA Kanal 3"}, {"BETA Kanal 3"}},
      {"clear", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    saveInPicker(c.chosen);
    QStringList names;
    for (const ChannelLock& lock : locksOf(kBeta)) names << lock.name;
    EXPECT_EQ(sorted(names), sorted(c.betaLocked));
    EXPECT_EQ(sorted(pickerLockedNames()), sorted(c.betaLocked));
    EXPECT_EQ(locksOf(kAlfa), alfaLocks);
  }
  showProfile(kAlfa);
  expectLockedOnly({QStringLiteral("ALFA Kanal 1"), QStringLiteral("ALFA Kanal 2")});
}

}  // namespace
