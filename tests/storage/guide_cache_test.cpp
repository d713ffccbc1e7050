#include "storage/guide_cache.h"

#include "app_storage_fixture.h"
#include "storage/app_storage.h"

using namespace orvane;
using orvane::testing::AppStorageTest;
using testkit::runTask;

namespace {

EpgProgram program(const DateTime& start, const DateTime& end) {
  return EpgProgram{QStringLiteral("Show"), start, end, std::nullopt, QStringLiteral("ch")};
}

}  // namespace

TEST_F(AppStorageTest, EpgRoundTripAndPruneKeepsAnythingNotOverFortyEightHoursOld) {
  AppStorage& storage = start();
  const DateTime now = DateTime::now();
  const QList<EpgProgram> fresh = {
      program(now.addSeconds(-49 * 3600), now.addSeconds(-48 * 3600 - 60)),
      program(now.addSeconds(-48 * 3600), now.addSeconds(-47 * 3600))};
  const QList<EpgProgram> stale = {
      program(now.addSeconds(-50 * 3600), now.addSeconds(-48 * 3600 - 60))};
  runTask(storage.guideCache().saveEpg(QStringLiteral("live_1"), fresh));
  runTask(storage.guideCache().saveEpg(QStringLiteral("live_1_full"), stale));
  runTask(storage.guideCache().saveEpg(QStringLiteral("empty"), {}));
  auto epg = BoxStore::instance().box(QStringLiteral("epg_cache"));
  runTask(epg->put(QStringLiteral("not a list"), boost::json::string("x")));
  runTask(epg->put(QStringLiteral("unreadable"),
                   boost::json::array{boost::json::object{{"title", 1}}}));
  EXPECT_EQ(storage.guideCache().loadEpg(QStringLiteral("live_1")), fresh);
  EXPECT_TRUE(storage.guideCache().loadEpg(QStringLiteral("nothing")).isEmpty());

  runTask(storage.guideCache().pruneExpiredEpg());
  QStringList keys = epg->keys();
  keys.sort();
  EXPECT_EQ(keys, QStringList({QStringLiteral("empty"), QStringLiteral("live_1"),
                               QStringLiteral("not a list"), QStringLiteral("unreadable")}));

  // Every start prunes on its own.
  runTask(storage.guideCache().saveEpg(QStringLiteral("live_2"), stale));
  restart();
  ASSERT_TRUE(testkit::spinUntil([] {
    return !BoxStore::instance()
                .box(QStringLiteral("epg_cache"))
                ->containsKey(QStringLiteral("live_2"));
  }));
  EXPECT_EQ(storage_->guideCache().loadEpg(QStringLiteral("live_1")), fresh);

  runTask(storage_->clearAllCaches());
  EXPECT_EQ(BoxStore::instance().box(QStringLiteral("epg_cache"))->size(), 0);
}
