#include "storage/guide_cache.h"

#include "app_storage_fixture.h"
#include "storage/app_storage.h"
#include "time_zone.h"

using namespace orvane;
using orvane::testing::AppStorageTest;
using testkit::runTask;

namespace {

EpgProgram program(const DateTime& start, const DateTime& end) {
  return EpgProgram{QStringLiteral("Show"), start, end, std::nullopt, QStringLiteral("ch")};
}

// A list as versions before this one kept it: times in the local clock of the day, no zone.
boost::json::array zonelessList(const QList<EpgProgram>& programs) {
  boost::json::array list;
  for (const EpgProgram& p : programs) {
    EpgProgram local = p;
    local.start = p.start.toLocal();
    local.end = p.end.toLocal();
    list.emplace_back(local.toJson());
  }
  return list;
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
  const QString p1 = QStringLiteral("p1");
  runTask(storage.guideCache().saveEpg(p1, QStringLiteral("live_1"), fresh));
  runTask(storage.guideCache().saveEpg(p1, QStringLiteral("live_1_full"), stale));
  runTask(storage.guideCache().saveEpg(p1, QStringLiteral("empty"), {}));
  auto epg = BoxStore::instance().box(QStringLiteral("epg_cache"));
  runTask(epg->put(QStringLiteral("p1|not a list"), boost::json::string("x")));
  runTask(epg->put(QStringLiteral("p1|unreadable"),
                   boost::json::array{boost::json::object{{"title", 1}}}));
  EXPECT_EQ(storage.guideCache().loadEpg(p1, QStringLiteral("live_1")), fresh);
  EXPECT_TRUE(storage.guideCache().loadEpg(p1, QStringLiteral("nothing")).isEmpty());

  runTask(storage.guideCache().pruneExpiredEpg());
  QStringList keys = epg->keys();
  keys.sort();
  EXPECT_EQ(keys, QStringList({QStringLiteral("p1|empty"), QStringLiteral("p1|live_1"),
                               QStringLiteral("p1|not a list"), QStringLiteral("p1|unreadable")}));

  // Every start prunes on its own.
  runTask(storage.guideCache().saveEpg(p1, QStringLiteral("live_2"), stale));
  restart();
  ASSERT_TRUE(testkit::spinUntil([] {
    return !BoxStore::instance()
                .box(QStringLiteral("epg_cache"))
                ->containsKey(QStringLiteral("p1|live_2"));
  }));
  EXPECT_EQ(storage_->guideCache().loadEpg(p1, QStringLiteral("live_1")), fresh);

  runTask(storage_->clearAllCaches());
  EXPECT_EQ(BoxStore::instance().box(QStringLiteral("epg_cache"))->size(), 0);
}

// A guide kept again while the start's prune is under way is the new list, not the ended one the
// prune judged: it stays, in memory and on disk.
TEST_F(AppStorageTest, AGuideKeptDuringThePruneSurvivesIt) {
  AppStorage& storage = start();
  const DateTime now = DateTime::now();
  const QList<EpgProgram> ended = {program(now.addSeconds(-60 * 3600), now.addSeconds(-59 * 3600))};
  const QList<EpgProgram> fresh = {program(now.addSeconds(-600), now.addSeconds(3000))};
  const QString p1 = QStringLiteral("p1");
  QStringList channels;
  for (int i = 0; i < 40; ++i) channels.append(QStringLiteral("live_%1").arg(i));
  for (const QString& channel : channels) runTask(storage.guideCache().saveEpg(p1, channel, ended));

  QCoro::Task<void> prune = storage.guideCache().pruneExpiredEpg();
  std::vector<QCoro::Task<void>> kept;
  for (const QString& channel : channels)
    kept.push_back(storage.guideCache().saveEpg(p1, channel, fresh));
  runTask(std::move(prune));
  for (auto& save : kept) runTask(std::move(save));

  const auto lost = [&] {
    QStringList out;
    for (const QString& channel : channels)
      if (storage_->guideCache().loadEpg(p1, channel) != fresh) out.append(channel);
    return out.join(u' ').toStdString();
  };
  EXPECT_EQ(lost(), "");
  restart();
  EXPECT_EQ(lost(), "") << "on disk";
}

TEST_F(AppStorageTest, EpgListsArePerProfile) {
  AppStorage& storage = start();
  const DateTime now = DateTime::now();
  const QList<EpgProgram> panelShow = {program(now, now.addSeconds(3600))};
  runTask(storage.guideCache().saveEpg(QStringLiteral("x1"), QStringLiteral("m3u_0"), panelShow));
  EXPECT_EQ(storage.guideCache().loadEpg(QStringLiteral("x1"), QStringLiteral("m3u_0")), panelShow);
  EXPECT_TRUE(
      storage.guideCache().loadEpg(QStringLiteral("m1"), QStringLiteral("m3u_0")).isEmpty());
}

// Kept under UTC, read in New York: the same instants, handed out in the new local time. A list in
// the older zone-less form would be read hours off: it reads as none and the next start drops it.
TEST_F(AppStorageTest, EpgTimesAreInstantsAcrossAZoneChange) {
  testkit::ScopedTimeZone zone("UTC");
  AppStorage& storage = start();
  const DateTime now = DateTime::now();
  const QList<EpgProgram> kept = {program(now.addSeconds(-600), now.addSeconds(1200)),
                                  program(now.addSeconds(1200), now.addSeconds(3000))};
  const QString p1 = QStringLiteral("p1");
  runTask(storage.guideCache().saveEpg(p1, QStringLiteral("live_5"), kept));
  auto epg = BoxStore::instance().box(QStringLiteral("epg_cache"));
  runTask(epg->put(QStringLiteral("live_5"), zonelessList(kept)));
  runTask(epg->put(QStringLiteral("p1|live_6"), zonelessList(kept)));
  // A kept time names its zone, so the text alone tells the instant.
  const boost::json::object first = epg->get(QStringLiteral("p1|live_5"))->at(0).as_object();
  EXPECT_EQ(first.at("start").as_string().back(), 'Z');

  for (const char* other : {"America/New_York", "America/Sao_Paulo", "Asia/Kolkata"}) {
    SCOPED_TRACE(other);
    zone.set(other);
    const QList<EpgProgram> read = storage.guideCache().loadEpg(p1, QStringLiteral("live_5"));
    ASSERT_EQ(read.size(), kept.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
      EXPECT_TRUE(read[i].start.isAtSameMomentAs(kept[i].start));
      EXPECT_TRUE(read[i].end.isAtSameMomentAs(kept[i].end));
      EXPECT_FALSE(read[i].start.isUtc());
    }
    EXPECT_TRUE(read[0].isNowAt(DateTime::now()));
    EXPECT_NE(read[0].start.hour(), kept[0].start.toUtc().hour());
    EXPECT_TRUE(storage.guideCache().loadEpg(p1, QStringLiteral("live_6")).isEmpty());
  }

  restart();
  ASSERT_TRUE(testkit::spinUntil([] {
    const auto box = BoxStore::instance().box(QStringLiteral("epg_cache"));
    return !box->containsKey(QStringLiteral("live_5")) &&
           !box->containsKey(QStringLiteral("p1|live_6"));
  }));
  EXPECT_EQ(storage_->guideCache().loadEpg(p1, QStringLiteral("live_5")).size(), kept.size());
}
