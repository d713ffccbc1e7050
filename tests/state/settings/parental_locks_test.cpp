/*
 * Tests the parental-lock rules through a shared fixture: hiding adult content, switching the
 * adult lock, saving a lock-picker choice, building picker sections and listing their visible
 * rows. Each fixture test seeds the scope's stores with runTask, runs one action on stores() and a
 * catalogue snapshot, then reads back hideAdult, lockAdult, lockedCats, lockedChs and unlocked.
 * Stored category ids carry a kind prefix such as "live:" or "vod:", and the tests expect bare ids
 * from older records to come back in that form after a write. Two plain tests cover how the
 * adult-channel finder yields to the loop and how visibleLockRows caps, orders and filters rows.
 */
#include "features/settings/parental_fixture.h"

#include "catalog/adult_content.h"
#include "catalog/media_lock.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using ParentalLocksTest = ParentalScopeTest;

// Sorts a copy of the list, so ids read out of a QSet, whose iteration order is not fixed, can be
// compared with an expected list.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

TEST_F(ParentalLocksTest, HidingTurnsTheLockOnWithEveryAdultCategoryOfTheThreeKinds) {
  showCatalog(mixedLocksCatalog());
  // An older record (a bare id, a live category) is written back in the stored form.
  runTask(scope_->lockedCategories().setIds({QStringLiteral("news")}));
  scope_->parentalUnlocked().set(true);
  runTask(applyHideAdult(stores(), true));
  EXPECT_TRUE(hideAdult());
  EXPECT_TRUE(lockAdult());
  // The bare "news" comes first, now prefixed, and the adult category of each kind follows in
  // live, vod, series order.
  EXPECT_EQ(lockedCats(), (QStringList{"live:news", "live:lx", "vod:vx", "series:sx"}));
  EXPECT_FALSE(unlocked());

  // Hiding off leaves the lock and the ids alone.
  runTask(applyHideAdult(stores(), false));
  EXPECT_FALSE(hideAdult());
  EXPECT_TRUE(lockAdult());
  EXPECT_EQ(lockedCats(), (QStringList{"live:news", "live:lx", "vod:vx", "series:sx"}));
}

TEST_F(ParentalLocksTest, LockOffRemovesOnlyAdultIdsAndTurnsHidingOff) {
  showCatalog(mixedLocksCatalog());
  runTask(scope_->lockedCategories().setIds({"vod:vx", "vod:drama", "live:lx", "live:gone"}));
  runTask(scope_->hideAdult().setEnabled(true));
  runTask(scope_->lockAdult().setEnabled(true));
  runTask(applyAdultLockState(stores(), false));
  // vod:vx and live:lx are the catalogue's adult categories and go; vod:drama and live:gone are
  // not, so they stay in their order.
  EXPECT_EQ(lockedCats(), (QStringList{"vod:drama", "live:gone"}));
  EXPECT_FALSE(lockAdult());
  EXPECT_FALSE(hideAdult());

  // Without a catalogue no id changes, but the lock is still stored.
  makeScope();
  runTask(applyAdultLockState(stores(), true));
  // The ids written before makeScope are still read by the new scope.
  EXPECT_EQ(lockedCats(), (QStringList{"vod:drama", "live:gone"}));
  EXPECT_TRUE(lockAdult());
}

TEST_F(ParentalLocksTest, APickerSaveStoresTheAdultLockAsWhatStaysLockedOrTheViewerLeftOn) {
  const CatalogSnapshot catalog = mixedLocksCatalog();
  // What the picker opens with, with the adult lock on (its live adult category marked) or off.
  const LockPickerResult on = {{"cats", {"live:lx"}}, {"chs", {}}};
  const LockPickerResult off = {{"cats", {}}, {"chs", {}}};
  // lockBefore and hideBefore seed the stores; lockAfter and hideAfter are what the save must
  // leave.
  struct Case {
    const char* name;
    LockPickerResult initial;
    LockPickerResult result;
    bool lockBefore;
    bool hideBefore;
    bool lockAfter;
    bool hideAfter;
  };
  // In the first case the picker opened with live:lx locked and the viewer cleared it, leaving
  // only non-adult ids, so both flags go off; in the fifth nothing adult was locked before or
  // after, so the stored lock stands.
  const Case cases[] = {
      {"the adult category unlocked, only plain locks left: both off", on,
       {{"cats", {"live:news"}}, {"chs", {"c1"}}}, true, true, false, false},
      {"one adult channel by category", off, {{"cats", {}}, {"chs", {"c2"}}}, false, false, true, false},
      {"one adult channel by name keeps hiding", off, {{"cats", {}}, {"chs", {"c3"}}}, false, true, true, true},
      {"a movie category kept in the category list", {{"cats", {"vod:vx"}}, {"chs", {}}},
       {{"cats", {"vod:vx", "live:news"}}, {"chs", {}}}, false, true, true, true},
      {"a plain change with nothing adult locked leaves the lock on", off,
       {{"cats", {"live:news"}}, {"chs", {"c1"}}}, true, true, true, true},
      {"an untouched save keeps the lock on", on, on, true, true, true, true},
      {"an untouched save keeps the lock off", off, off, false, false, false, false},
      {"the same ids in another order are untouched",
       {{"cats", {"live:news", "live:lx"}}, {"chs", {}}},
       {{"cats", {"live:lx", "live:news"}}, {"chs", {}}}, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runTask(scope_->lockedCategories().setIds({"kept"}));
    runTask(scope_->lockedChannels().setIds({"kept"}));
    runTask(scope_->hideAdult().setEnabled(c.hideBefore));
    runTask(scope_->lockAdult().setEnabled(c.lockBefore));
    // Every save must end the unlocked state, whatever it stores.
    scope_->parentalUnlocked().set(true);
    runTask(saveLockChoice(stores(), catalog, c.initial, c.result));
    EXPECT_EQ(lockAdult(), c.lockAfter);
    EXPECT_EQ(hideAdult(), c.hideAfter);
    EXPECT_FALSE(unlocked());
    // Only cases named "untouched" expect the category ids to stay as they were; the last case
    // shows that the same ids in another order count as no change.
    const bool untouched = QString::fromLatin1(c.name).contains(QLatin1String("untouched"));
    EXPECT_EQ(lockedCats() == QStringList{"kept"}, untouched);
  }
  runTask(
      saveLockChoice(stores(), catalog, off, {{"cats", {"live:news", "live:lx"}}, {"chs", {"c1"}}}));
  // The category ids are replaced by the picker's list, so "kept" from the last round is gone.
  EXPECT_EQ(lockedCats(), (QStringList{"live:news", "live:lx"}));
  // The older lock of no channel here was not the picker's to show, nor to drop.
  EXPECT_EQ(lockedChs(), (QStringList{"kept", "c1"}));
}

TEST_F(ParentalLocksTest, LiveChannelsWithoutLiveCategoriesLeaveTheCategoryIdsUntouched) {
  CatalogSnapshot catalog = mixedLocksCatalog();
  catalog.liveCategories.clear();
  runTask(scope_->lockedCategories().setIds({"news", "vx"}));
  runTask(scope_->lockAdult().setEnabled(true));
  const QList<LockPickerSection> sections =
      lockPickerSections(catalog, L10n(), true, lockedCats(), {});
  // With no live categories the picker offers only the channels section.
  ASSERT_EQ(sections.size(), 1);
  EXPECT_EQ(sections[0].sectionKey, QStringLiteral("chs"));

  // The result has no "cats" key, so the bare stored category ids are neither rewritten nor
  // dropped.
  runTask(saveLockChoice(stores(), catalog, initialLockChoice(sections), {{"chs", {"c1"}}}));
  EXPECT_EQ(lockedCats(), (QStringList{"news", "vx"}));
  EXPECT_EQ(lockedChs(), (QStringList{"c1"}));
  // The stored adult movie category still counts: the lock stays.
  EXPECT_TRUE(lockAdult());
}

TEST_F(ParentalLocksTest, SectionsCarryFormattedLabelsAdultMarksAndTheMergedLocks) {
  const CatalogSnapshot catalog = mixedLocksCatalog();
  const QList<LockPickerSection> sections =
      lockPickerSections(catalog, L10n(), true, {"vod:vx", "live:news"}, {"c9"});
  ASSERT_EQ(sections.size(), 2);
  const LockPickerSection& cats = sections[0];
  EXPECT_EQ(cats.sectionKey, QStringLiteral("cats"));
  // A limit of 0 means no cap on the rows shown, while channels are capped at 250, as the
  // LockPickerRows test below checks.
  EXPECT_EQ(cats.initialLimit, 0);
  // A movie category stays among the locked ids though no row shows it.
  EXPECT_EQ(cats.initiallyLocked, (QStringList{"vod:vx", "live:news", "live:lx"}));
  // Rows are live categories only; live:lx is the second and the adult one.
  EXPECT_EQ(cats.items[0].id, QStringLiteral("live:news"));
  EXPECT_EQ(cats.items[1].isAdult, true);
  EXPECT_EQ(cats.items[0].isAdult, false);
  // adultPicker is a task that gives the ids in this section that count as adult.
  EXPECT_EQ(runTask(cats.adultPicker()), (QSet<QString>{"live:lx"}));

  const LockPickerSection& chs = sections[1];
  EXPECT_EQ(chs.initialLimit, 250);
  EXPECT_EQ(chs.initiallyLocked, (QStringList{"c9"}));
  EXPECT_EQ(chs.items[0].label, QStringLiteral("Morning News"));
  EXPECT_EQ((QList<bool>{chs.items[0].isAdult, chs.items[1].isAdult, chs.items[2].isAdult}),
            (QList<bool>{false, true, true}));
  EXPECT_EQ(runTask(chs.adultPicker()), (QSet<QString>{"c2", "c3"}));

  // With no catalogue there is nothing to pick, so no sections at all.
  EXPECT_TRUE(lockPickerSections(std::nullopt, L10n(), true, {}, {}).isEmpty());
}

// A panel that reuses category ids across the kinds: "5" is news, a drama and a cartoon; "9" is
// live sports and adult movies.
TEST_F(ParentalLocksTest, ALockedLiveCategoryLeavesTheFilmCategoryOfTheSameIdOpen) {
  CatalogSnapshot catalog;
  catalog.playlistId = QStringLiteral("p1");
  catalog.liveCategories = {category("5", "News"), category("9", "Sports")};
  catalog.vodCategories = {category("5", "Drama"), category("9", "Adult Movies")};
  catalog.seriesCategories = {category("5", "Cartoons")};
  catalog.liveStreams = {channel("c1", "Morning News", QStringLiteral("5")),
                         channel("c2", "Match", QStringLiteral("9"))};
  catalog.vodStreams = {channel("m1", "Quiet Film", QStringLiteral("5"), ContentType::vod),
                        channel("m2", "Late Film", QStringLiteral("9"), ContentType::vod)};
  catalog.seriesList = {channel("s1", "Little Show", QStringLiteral("5"), ContentType::series)};
  // Only the stored category ids decide here: the channel list passed is empty.
  const auto lockedNow = [&](const MediaItem& item) {
    return isMediaLocked(adultCategoryIdsFor(catalog, item.type), item, false, lockedCats(), {},
                         false);
  };
  const auto lockedItems = [&] {
    QStringList out;
    for (const QList<MediaItem>* list : {&catalog.liveStreams, &catalog.vodStreams,
                                         &catalog.seriesList})
      for (const MediaItem& item : *list)
        if (lockedNow(item)) out.append(item.id);
    return out;
  };

  // An older record on disk: live category 5 locked by the picker, and 9 added by the adult lock
  // (the adult movies), both as bare ids.
  runTask(prefs_->setStringList(QStringLiteral("locked_categories"), {"5", "9"}));
  restart();
  makeScope();
  showCatalog(catalog);
  // Bare "5" and "9" lock live c1 and c2 and the adult film m2, but not m1 or s1, which share id 5
  // in other kinds.
  EXPECT_EQ(lockedItems(), (QStringList{"c1", "c2", "m2"}));

  // The next change writes the stored form, which locks the same entries.
  runTask(applyAdultLockState(stores(), true));
  // The bare "9" becomes both its live meaning and the adult movie category of the same id.
  EXPECT_EQ(lockedCats(), (QStringList{"live:5", "live:9", "vod:9"}));
  restart();
  makeScope();
  showCatalog(catalog);
  // The prefixed form is what the preferences file now holds, not only the in-memory state.
  EXPECT_EQ(prefs_->getStringList(QStringLiteral("locked_categories")),
            (QStringList{"live:5", "live:9", "vod:9"}));
  EXPECT_EQ(lockedItems(), (QStringList{"c1", "c2", "m2"}));

  // Live category 5 alone, chosen in the picker: the film and the show of category 5 stay open.
  const QList<LockPickerSection> sections = lockPickerSections(catalog, L10n(), false, {}, {});
  runTask(saveLockChoice(stores(), catalog, initialLockChoice(sections),
                         {{"cats", {sections[0].items[0].id}}, {"chs", {}}}));
  // The saved choice replaces all three ids, so only live category 5 stays and only c1 is locked.
  EXPECT_EQ(lockedCats(), (QStringList{"live:5"}));
  EXPECT_EQ(lockedItems(), (QStringList{"c1"}));
}

TEST(AdultChannelFinder, GivesTheLoopATurnAfterEvery800thChannel) {
  QList<MediaItem> channels;
  for (int i = 0; i < 2000; ++i) {
    const QByteArray id = QByteArray::number(i);
    // i % 500 == 7 names channels 7, 507, 1007 and 1507 as adult; the rest are plain.
    channels.append(channel(id.constData(), i % 500 == 7 ? "Adult Night" : "Plain", QStringLiteral("c")));
  }
  QList<qsizetype> turns;
  const QSet<QString> found =
      runTask(adultChannelIds(channels, {}, [&](qsizetype index) { turns.append(index); }));
  EXPECT_EQ(turns, (QList<qsizetype>{0, 800, 1600}));
  EXPECT_EQ(sorted(QStringList(found.begin(), found.end())), sorted({"7", "507", "1007", "1507"}));
}

// Unlocked labels are zero-padded to four digits so label order matches number order; the "zz
// Locked" labels sort after them, so only the locked-first rule can put those rows ahead.
LockPickerSection rowsSection(int unlocked, int locked, int limit) {
  LockPickerSection s;
  s.sectionKey = QStringLiteral("chs");
  s.initialLimit = limit;
  for (int i = 0; i < unlocked; ++i)
    s.items.append({QStringLiteral("u%1").arg(i), QStringLiteral("Channel %1").arg(i, 4, 10, QChar('0')), false});
  for (int i = 0; i < locked; ++i)
    s.items.append({QStringLiteral("l%1").arg(i), QStringLiteral("zz Locked %1").arg(i), false});
  return s;
}

TEST(LockPickerRows, CapsOrdersAndFiltersAsTheSectionSays) {
  const LockPickerSection big = rowsSection(1000, 5, 250);
  // "absent" has no row, to check that ids without rows add nothing.
  LockedIdSet locked({"l0", "l1", "l2", "l3", "l4", "absent"});

  std::vector<qsizetype> rows = visibleLockRows(big, locked, QString(), false);
  // 250 capped rows plus the five locked rows, which are not counted against the cap and come
  // first.
  ASSERT_EQ(rows.size(), 255u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(locked.contains(big.items[rows[std::size_t(i)]].id));
  EXPECT_EQ(big.items[rows[5]].label, QStringLiteral("Channel 0000"));
  EXPECT_EQ(big.items[rows[254]].label, QStringLiteral("Channel 0249"));

  // The search is trimmed and case-insensitive; all 1000 unlocked labels match it, and 300 rows
  // come back.
  rows = visibleLockRows(big, locked, QStringLiteral("  CHANNEL 0 "), false);
  EXPECT_EQ(rows.size(), 300u);
  rows = visibleLockRows(big, locked, QStringLiteral(" LOCKED "), false);
  EXPECT_EQ(rows.size(), 5u);
  rows = visibleLockRows(big, locked, QString(), true);
  EXPECT_EQ(rows.size(), 5u);  // the "locked" filter has no cap and ids without rows show nothing

  const LockPickerSection cats = rowsSection(1000, 5, 0);
  // With a limit of 0 every row shows, 1000 unlocked and 5 locked.
  EXPECT_EQ(visibleLockRows(cats, locked, QString(), false).size(), 1005u);
  EXPECT_EQ(visibleLockRows(cats, locked, QStringLiteral("channel"), false).size(), 1000u);

  // Code-unit order: capitals first, locked rows ahead of everything.
  LockPickerSection mixed;
  mixed.items = {{"a", "beta", false}, {"b", "Zulu", false}, {"c", "alpha", false}, {"d", "Delta", false}};
  LockedIdSet one({"a"});
  rows = visibleLockRows(mixed, one, QString(), false);
  QStringList labels;
  for (qsizetype r : rows) labels << mixed.items[r].label;
  // "beta" is locked and leads; then capitals "Delta" and "Zulu" sort before lowercase "alpha".
  EXPECT_EQ(labels, (QStringList{"beta", "Delta", "Zulu", "alpha"}));
}

}  // namespace
