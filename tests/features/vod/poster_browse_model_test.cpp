/*
 * Tests for PosterBrowseModel on the movie and series poster pages. Each test feeds update() with
 * PosterBrowseInputs built from synthetic catalogues and reads the result back through view().
 * Group and pack choices are written to the fixture's storage_, so a second model in the same test
 * sees what the first one saved. Built indexes are looked up through PosterBrowseIndex::cached()
 * under keys from keyOf(). Catalogues above the inline size build in the background, so tests call
 * settle() before asserting on grouped results.
 */
#include "features/vod/poster_browse_model.h"

#include <QSignalSpy>

#include "storage/settings_store.h"
#include "state/scope_fixture.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// Upper bound for each wait on viewChanged in settle(); a build that never signals fails the test
// instead of hanging it.
constexpr auto kWait = orvane::testkit::kLongWaitMs;

Category category(const char* id, const char* name) {
  Category c;
  c.id = QLatin1String(id);
  c.name = QString::fromUtf8(name);
  return c;
}

// Ids follow "vod_<n>" and the stream id is n itself, so any shown item can be mapped back to its
// catalogue position.
MediaItem title(int n, const char* categoryId, ContentType type = ContentType::vod) {
  MediaItem m;
  m.id = QStringLiteral("vod_%1").arg(n);
  m.name = QStringLiteral("Örnek Film %1").arg(n);
  m.type = type;
  m.streamId = QString::number(n);
  m.categoryId = QLatin1String(categoryId);
  return m;
}

// A catalogue of `count` movies spread over a comedy, a drama and an adult category.
PosterBrowseInputs catalogue(int count, const QString& playlist) {
  PosterBrowseInputs in;
  in.catalog.playlistId = playlist;
  in.catalog.vodCategories = {category("1", "Komedi Filmleri"), category("2", "Dram Filmleri"),
                              category("3", "XXX | ADULTS 18+")};
  for (int i = 0; i < count; ++i) {
    // Every tenth title (i = 9, 19, ...) goes to adult category "3", other odd indices to drama
    // "2", even ones to comedy "1"; 40 titles give 20 comedy, 16 drama and 4 adult.
    const char* cat = i % 10 == 9 ? "3" : (i % 2 ? "2" : "1");
    in.catalog.vodStreams.append(title(i, cat));
  }
  // All titles start out visible; tests that hide dead streams narrow visibleTitles themselves and
  // leave the catalogue as it is.
  in.visibleTitles = in.catalog.vodStreams;
  return in;
}

class PosterBrowseModelTest : public ScopeTest {
 protected:
  // A fresh movie-page model on each call, sharing the fixture's storage, so settings written
  // through one model are seen by the next.
  std::unique_ptr<PosterBrowseModel> model() {
    return std::make_unique<PosterBrowseModel>(PosterPageKind::movies(), storage_);
  }
  // Lets the deferred steps and a background build finish.
  static void settle(PosterBrowseModel& m) {
    // The spy exists only while a build runs; the loop rechecks indexBuilding() after each signal
    // rather than taking the first one as the end of the build.
    if (m.indexBuilding()) {
      QSignalSpy changed(&m, &PosterBrowseModel::viewChanged);
      while (m.indexBuilding()) ASSERT_TRUE(changed.wait(kWait));
    }
    // Two passes, so that work queued while the first pass runs is also handled before the test
    // looks at the view.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
};

TEST_F(PosterBrowseModelTest, SmallCataloguesBuildInlineLargeOnesShowTheSkeletonFirst) {
  {
    auto m = model();
    // At 279 titles the index is still built on the spot, so the grouped view is ready as soon as
    // update() returns.
    m->update(catalogue(279, QStringLiteral("p279")));
    EXPECT_FALSE(m->view().skeleton);
    EXPECT_FALSE(m->indexBuilding());
    EXPECT_TRUE(m->view().groups.contains(QStringLiteral("Komedi")));
  }
  auto m = model();
  const PosterBrowseInputs in = catalogue(280, QStringLiteral("p280"));
  // One title more than above, and update() now returns the ungrouped skeleton while the index
  // builds.
  m->update(in);
  const auto& v = m->view();
  ASSERT_TRUE(v.skeleton);
  EXPECT_TRUE(m->indexBuilding());
  // Every visible title in catalogue order, adult ones included, no grouping yet.
  ASSERT_EQ(v.shown.size(), 280);
  for (int i = 0; i < 280; ++i) ASSERT_EQ(v.shown[i].id, in.catalog.vodStreams[i].id);
  EXPECT_FALSE(v.group.has_value());
  settle(*m);
  EXPECT_FALSE(m->view().skeleton);
  EXPECT_TRUE(m->view().groups.contains(QStringLiteral("Komedi")));
  // Coming back with the same catalogue takes the remembered index at once.
  auto again = model();
  again->update(in);
  EXPECT_FALSE(again->view().skeleton);
}

TEST_F(PosterBrowseModelTest, AResultForAnOlderCatalogueKeyIsDropped) {
  auto m = model();
  // 400 titles is above the inline size, so this key's build is still running when the next update
  // arrives.
  PosterBrowseInputs first = catalogue(400, QStringLiteral("stale"));
  m->update(first);
  ASSERT_TRUE(m->indexBuilding());
  // Dead streams were marked before the build ran: fewer visible titles, another key.
  PosterBrowseInputs second = first;
  second.hideDeadStreams = true;
  second.deadStreamKeys = 20;
  second.visibleTitles = first.visibleTitles.mid(20);
  m->update(second);
  settle(*m);
  EXPECT_FALSE(m->view().skeleton);
  // 400 titles minus the 20 cut off by mid(20).
  EXPECT_EQ(m->view().shown.size(), 380);
  // Only the newer key ends up cached; the build started for the first inputs is not kept.
  EXPECT_FALSE(PosterBrowseIndex::cached(PosterBrowseModel::keyOf(first, ContentType::vod)));
  EXPECT_TRUE(PosterBrowseIndex::cached(PosterBrowseModel::keyOf(second, ContentType::vod)));
}

TEST_F(PosterBrowseModelTest, TheIndexKeyTellsPlaylistsFetchesAndKindsApart) {
  const PosterBrowseInputs a = catalogue(10, QStringLiteral("a"));
  PosterBrowseInputs otherPlaylist = a;
  otherPlaylist.catalog.playlistId = QStringLiteral("b");
  PosterBrowseInputs refetched = a;
  // Only the fetch time differs here, and that alone must yield a new key.
  refetched.catalog.fetchedAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000, true);
  const BrowseIndexKey key = PosterBrowseModel::keyOf(a, ContentType::vod);
  EXPECT_NE(key, PosterBrowseModel::keyOf(otherPlaylist, ContentType::vod));
  EXPECT_NE(key, PosterBrowseModel::keyOf(refetched, ContentType::vod));
  EXPECT_NE(key, PosterBrowseModel::keyOf(a, ContentType::series));
}

TEST_F(PosterBrowseModelTest, HiddenAdultGroupShowsAllAndKeepsTheStoredChoice) {
  const QString adult = QString::fromUtf8(PosterBrowseModel::kAdultGroup);
  // The saved movie group is set to the adult one before any model exists.
  runTask(storage_->settings().setCatalogBrowseValues({{QStringLiteral("vodGroup"), adult}}));
  auto m = model();
  PosterBrowseInputs in = catalogue(40, QStringLiteral("adult"));
  in.lockAdult = true;
  in.lockedCategoryIds = {QStringLiteral("3")};
  in.hideAdult = true;
  m->update(in);
  settle(*m);
  EXPECT_FALSE(m->view().group.has_value());
  EXPECT_FALSE(m->view().groups.contains(adult));
  // 40 titles minus the 4 adult ones at i = 9, 19, 29, 39. The hidden group falls back to "all",
  // but the choice is kept, as the next two checks show in the model and in storage.
  EXPECT_EQ(m->view().shown.size(), 36);
  EXPECT_EQ(m->storedGroup(), adult);
  EXPECT_EQ(storage_->settings().catalogBrowseValue(QStringLiteral("vodGroup")), adult);

  // Showing adult titles again brings the stored choice back. Its titles stay locked until
  // parentalUnlocked is set.
  in.hideAdult = false;
  m->update(in);
  EXPECT_EQ(m->view().group, adult);
  ASSERT_FALSE(m->view().packs.isEmpty());
  EXPECT_TRUE(m->view().pack.has_value());  // the adult group always has a chosen pack
  ASSERT_FALSE(m->view().shown.isEmpty());
  EXPECT_TRUE(m->isLocked(m->view().shown.first()));
  in.parentalUnlocked = true;
  m->update(in);
  EXPECT_FALSE(m->isLocked(m->view().shown.first()));
}

TEST_F(PosterBrowseModelTest, TheFocusTitleSwitchesTheGroupOnceThenAChoiceStands) {
  auto m = model();
  PosterBrowseInputs in = catalogue(40, QStringLiteral("focus"));
  // Index 4 is even and not a tenth, so it falls in comedy, category "1".
  in.playing = in.catalog.vodStreams[4];  // a comedy
  QSignalSpy scrolls(m.get(), &PosterBrowseModel::scrollRequested);
  m->update(in);
  settle(*m);
  // Shown under "all": nothing is switched or stored.
  EXPECT_FALSE(m->view().group.has_value());
  EXPECT_FALSE(storage_->settings().catalogBrowseValue(QStringLiteral("vodGroup")).has_value());
  EXPECT_EQ(m->view().playingId, in.playing->id);

  // Scrolled to it once, in the list shown then.
  ASSERT_EQ(scrolls.size(), 1);
  // The signal's first argument is an index into the list shown at that moment, here the ungrouped
  // "all" list.
  EXPECT_EQ(m->view().shown.at(scrolls.first().first().toInt()).id, in.playing->id);

  // The first choice after focusing a title is replaced by the playing title's group, and that
  // group is what gets stored; no second scroll follows.
  m->chooseGroup(QStringLiteral("Dram"));
  settle(*m);
  EXPECT_EQ(m->view().group, QStringLiteral("Komedi"));
  EXPECT_EQ(storage_->settings().catalogBrowseValue(QStringLiteral("vodGroup")),
            QStringLiteral("Komedi"));
  EXPECT_EQ(scrolls.size(), 1);

  // The same choice made a second time now stands.
  m->chooseGroup(QStringLiteral("Dram"));
  settle(*m);
  EXPECT_EQ(m->view().group, QStringLiteral("Dram"));
  EXPECT_EQ(storage_->settings().catalogBrowseValue(QStringLiteral("vodGroup")),
            QStringLiteral("Dram"));

  // "All" removes the stored group and pack.
  m->chooseGroup(std::nullopt);
  settle(*m);
  EXPECT_FALSE(storage_->settings().catalogBrowseValue(QStringLiteral("vodGroup")).has_value());
  EXPECT_FALSE(storage_->settings().catalogBrowseValue(QStringLiteral("vodPack")).has_value());
}

TEST_F(PosterBrowseModelTest, NoSwitchIntoTheHiddenAdultGroup) {
  auto m = model();
  PosterBrowseInputs in = catalogue(40, QStringLiteral("hidden-focus"));
  in.lockAdult = true;
  in.lockedCategoryIds = {QStringLiteral("3")};
  in.hideAdult = true;
  // Index 9 is adult and the adult group is hidden, so the focus switch seen in the previous test
  // must not lead into it.
  in.playing = in.catalog.vodStreams[9];  // adult
  m->update(in);
  m->chooseGroup(QStringLiteral("Dram"));
  settle(*m);
  EXPECT_EQ(m->view().group, QStringLiteral("Dram"));
}

TEST_F(PosterBrowseModelTest, SeriesKeepOnlyTheirGroup) {
  // A movie-group choice that the series model must neither read nor overwrite.
  runTask(storage_->settings().setCatalogBrowseValues(
      {{QStringLiteral("vodGroup"), QStringLiteral("Dram")}}));
  PosterBrowseModel m(PosterPageKind::series(), storage_);
  PosterBrowseInputs in;
  in.catalog.playlistId = QStringLiteral("series");
  in.catalog.seriesCategories = {category("1", "Komedi Dizileri")};
  for (int i = 0; i < 5; ++i) in.catalog.seriesList.append(title(i, "1", ContentType::series));
  in.visibleTitles = in.catalog.seriesList;
  m.update(in);
  // The series page ignores vodGroup and reads only its own key.
  EXPECT_FALSE(m.storedGroup().has_value());
  m.chooseGroup(QStringLiteral("Komedi"));
  settle(m);
  EXPECT_EQ(storage_->settings().catalogBrowseValue(QStringLiteral("seriesGroup")),
            QStringLiteral("Komedi"));
  EXPECT_EQ(storage_->settings().catalogBrowseValue(QStringLiteral("vodGroup")),
            QStringLiteral("Dram"));
  EXPECT_EQ(m.view().shown.size(), 5);
}

}  // namespace
