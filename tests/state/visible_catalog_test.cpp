#include "state/visible_catalog.h"

#include <QSignalSpy>

#include "catalog/dead_streams.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "scope_fixture.h"
#include "state/catalog_controller.h"
#include "state/dead_streams_controller.h"
#include "state/history_controller.h"
#include "state/setting_controllers.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// Items of one kind, every third without an address (keyed by id), as an M3U list mixes them.
QList<MediaItem> catalogItemsOf(ContentType type, const QString& prefix, int count) {
  QList<MediaItem> out;
  for (int i = 0; i < count; ++i) {
    MediaItem m = mediaItem(QStringLiteral("%1_%2").arg(prefix).arg(i), type);
    if (i % 3 != 0) m.streamUrl = QStringLiteral("http://127.0.0.1:9/%1/%2.ts").arg(prefix).arg(i);
    m.streamId = QString::number(i);
    out.append(m);
  }
  return out;
}

QStringList visibleIdsOf(const QList<MediaItem>& items) {
  QStringList ids;
  for (const MediaItem& m : items) ids << m.id;
  return ids;
}

class VisibleCatalogTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    makeScope();
    showCatalogue(QStringLiteral("p1"), QStringLiteral("a"));
  }

  void showCatalogue(const QString& playlist, const QString& prefix) {
    CatalogSnapshot s;
    s.liveStreams = catalogItemsOf(ContentType::live, prefix + QStringLiteral("live"), 30);
    s.vodStreams = catalogItemsOf(ContentType::vod, prefix + QStringLiteral("vod"), 20);
    s.seriesList = catalogItemsOf(ContentType::series, prefix + QStringLiteral("series"), 10);
    s.fetchedAt = clock_.now();
    s.playlistId = playlist;
    runTask(storage_->catalogCache().saveCatalog(s));
    runTask(storage_->profiles().setActivePlaylistId(playlist));
    runTask(scope_->catalog().bindPlaylist(playlist));
    ASSERT_TRUE(memoSettled());
  }

  VisibleCatalog& visible() { return scope_->visibleCatalog(); }
  const CatalogSnapshot& catalog() { return scope_->catalog().state().value(); }
};

TEST_F(VisibleCatalogTest, ListsAreFilteredOnceAndSharedUntilWhatTheyDependOnChanges) {
  // No mark: the catalogue's own lists.
  EXPECT_TRUE(visible().items(ContentType::live).isSharedWith(catalog().liveStreams));
  const MediaItem byUrl = catalog().liveStreams[4];
  const MediaItem byId = catalog().vodStreams[3];
  QSignalSpy changed(&visible(), &VisibleCatalog::visibilityChanged);
  const quint64 before = visible().revision();
  runTask(scope_->deadStreams().markDead(byUrl));
  runTask(scope_->deadStreams().markDead(byId));
  ASSERT_TRUE(memoSettled());
  EXPECT_GE(changed.count(), 3);  // each mark, and the memo landing
  EXPECT_GT(visible().revision(), before);

  const QList<MediaItem> live = visible().items(ContentType::live);
  EXPECT_EQ(live.size(), 29);
  EXPECT_FALSE(visibleIdsOf(live).contains(byUrl.id));
  EXPECT_FALSE(visibleIdsOf(visible().items(ContentType::vod)).contains(byId.id));
  EXPECT_TRUE(visible().items(ContentType::series).isSharedWith(catalog().seriesList));
  // Asked again, or through filter with the catalogue's own list: the same shared list.
  EXPECT_TRUE(visible().items(ContentType::live).isSharedWith(live));
  EXPECT_TRUE(visible().filter(catalog().liveStreams).isSharedWith(live));
  EXPECT_TRUE(visible().hides(byUrl));
  // Any other list is filtered item by item.
  EXPECT_EQ(visibleIdsOf(visible().filter(catalog().liveStreams.mid(3, 3))),
            (QStringList{catalog().liveStreams[3].id, catalog().liveStreams[5].id}));

  // A history save changes none of it.
  const quint64 revision = visible().revision();
  WatchProgress p;
  p.id = byId.id;
  p.type = ContentType::vod;
  p.updatedAt = clock_.now();
  runTask(scope_->history().save(p));
  EXPECT_EQ(visible().revision(), revision);
  EXPECT_TRUE(visible().items(ContentType::live).isSharedWith(live));

  // Hiding turned off shows everything again, at once.
  runTask(scope_->hideDeadStreams().setEnabled(false));
  EXPECT_GT(visible().revision(), revision);
  EXPECT_TRUE(visible().items(ContentType::live).isSharedWith(catalog().liveStreams));
  EXPECT_FALSE(visible().hides(byUrl));
}

TEST_F(VisibleCatalogTest, AnotherProfilesCatalogueHasItsOwnMarks) {
  runTask(scope_->deadStreams().markDead(catalog().liveStreams[1]));
  ASSERT_TRUE(memoSettled());
  ASSERT_EQ(visible().items(ContentType::live).size(), 29);
  const quint64 revision = visible().revision();
  // Profile p2 lists the same addresses; p1's marks do not hide them there.
  showCatalogue(QStringLiteral("p2"), QStringLiteral("a"));
  EXPECT_GT(visible().revision(), revision);
  EXPECT_EQ(visible().items(ContentType::live).size(), 30);
  runTask(scope_->deadStreams().markDead(catalog().liveStreams[2]));
  ASSERT_TRUE(memoSettled());
  EXPECT_EQ(visibleIdsOf(visible().items(ContentType::live)).indexOf(catalog().liveStreams[2].id),
            -1);
  EXPECT_EQ(visible().items(ContentType::live).size(), 29);
}

TEST_F(VisibleCatalogTest, AgreesWithTheFilterOfEveryListForMixedMarks) {
  QStringList keys;
  for (const QList<MediaItem>* list :
       {&catalog().liveStreams, &catalog().vodStreams, &catalog().seriesList})
    for (qsizetype i = 0; i < list->size(); i += 4)
      keys << deadStreamKey(QStringLiteral("p1"), (*list)[i]);
  keys << deadStreamKey(QStringLiteral("p9"), catalog().liveStreams[1])
       << QStringLiteral("p1|u|http://127.0.0.1:9/alive/2.ts");
  runTask(scope_->deadStreams().addKeys(keys));
  ASSERT_TRUE(memoSettled());
  const QSet<QString>& dead = scope_->deadStreams().state();
  for (ContentType kind : {ContentType::live, ContentType::vod, ContentType::series}) {
    const QList<MediaItem>& all = kind == ContentType::live  ? catalog().liveStreams
                                  : kind == ContentType::vod ? catalog().vodStreams
                                                             : catalog().seriesList;
    EXPECT_EQ(
        visibleIdsOf(visible().items(kind)),
        visibleIdsOf(maybeHideDead(all, dead, true, std::optional<QString>(QStringLiteral("p1")))));
  }
}

// A stream the player marks dead while its catalogue is shown: the memo built after the mark
// hides it from the catalogue's lists, from any other list holding it and from the places the
// player finds; a refreshed catalogue (new lists, the same addresses) is keyed again and hides it.
TEST_F(VisibleCatalogTest, AMarkAddedWhileTheCatalogueIsShownHidesItsStreamEverywhere) {
  const MediaItem dying = catalog().liveStreams[7];
  const MediaItem neighbour = catalog().liveStreams[6];
  QSignalSpy changed(&visible(), &VisibleCatalog::visibilityChanged);
  runTask(scope_->deadStreams().markDead(dying));
  ASSERT_TRUE(memoSettled());
  ASSERT_FALSE(changed.isEmpty());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const QList<MediaItem> live = visible().items(ContentType::live);
    ASSERT_EQ(live.size(), 29);
    EXPECT_FALSE(visibleIdsOf(live).contains(dying.id));
    EXPECT_TRUE(visible().owns(live));
    for (qsizetype i = 0; i < live.size(); ++i) EXPECT_EQ(visible().indexOf(live, live[i].id), i);
    EXPECT_EQ(visible().indexOf(live, dying.id), std::nullopt);
    EXPECT_EQ(visibleIdsOf(visible().filter({neighbour, dying})), QStringList{neighbour.id});
    EXPECT_TRUE(visible().hides(dying));
    EXPECT_FALSE(visible().hides(neighbour));
    // The same addresses in a refreshed catalogue: new lists, keyed again.
    clock_.advance(std::chrono::minutes(5));
    showCatalogue(QStringLiteral("p1"), QStringLiteral("a"));
  }
}

}  // namespace
