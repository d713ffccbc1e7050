#include "data/catalog/catalog_repository.h"

#include "catalog_repository_fixture.h"
#include "storage/guide_cache.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::runTask;

namespace {

struct Slot {
  const char* title;
  DateTime start;
  DateTime end;
};

// A guide answer as panels send it: base64 titles, Unix seconds.
QByteArray guideJson(const QList<Slot>& slots) {
  QByteArray out = R"({"epg_listings":[)";
  for (qsizetype i = 0; i < slots.size(); ++i) {
    if (i > 0) out += ',';
    out += R"({"title":")" + QByteArray(slots[i].title).toBase64() + R"(","start_timestamp":")" +
           QByteArray::number(slots[i].start.millisecondsSinceEpoch() / 1000) +
           R"(","stop_timestamp":")" +
           QByteArray::number(slots[i].end.millisecondsSinceEpoch() / 1000) + R"("})";
  }
  return out + "]}";
}

QList<EpgProgram> programs(const QList<Slot>& slots) {
  QList<EpgProgram> out;
  for (const Slot& s : slots) out.append(EpgProgram{s.title, s.start, s.end});
  return out;
}

QStringList titlesOf(const QList<EpgProgram>& list) {
  QStringList titles;
  for (const EpgProgram& p : list) titles << p.title;
  return titles;
}

// Whole seconds: the panel's timestamps carry no more.
DateTime nowSeconds() {
  return DateTime::fromMillisecondsSinceEpoch(DateTime::now().millisecondsSinceEpoch() / 1000 *
                                              1000);
}

const MediaItem kChannel{
    .id = "live_5", .name = "Five", .type = ContentType::live, .streamId = "5"};

class CatalogGuideTest : public CatalogRepositoryTest {
 protected:
  void SetUp() override {
    CatalogRepositoryTest::SetUp();
    storeProfiles({panel.profile("p1")}, "p1");
  }
  void cache(const QString& key, const QList<Slot>& slots) {
    runTask(storage_->guideCache().saveEpg(key, programs(slots)));
  }

  FakePanel panel;
};

}  // namespace

// ---- short guide

TEST_F(CatalogGuideTest, ShortGuideComesFromTheCacheUntilAllItsProgrammesEnded) {
  const DateTime now = nowSeconds();
  panel.answerJson("get_short_epg",
                   guideJson({{"Now", now.addSeconds(-600), now.addSeconds(1200)},
                              {"Next", now.addSeconds(1200), now.addSeconds(3000)}}));
  struct Case {
    const char* name;
    QList<Slot> cached;
    QStringList titles;
    int requests;
  };
  const Case cases[] = {
      {"old but still running",
       {{"Marathon", now.addSeconds(-3 * 86400), now.addSeconds(3600)}},
       {"Marathon"},
       0},
      {"all ended", {{"Old", now.addSeconds(-7200), now.addSeconds(-60)}}, {"Now", "Next"}, 1},
      {"nothing cached", {}, {"Now", "Next"}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cache(kChannel.id, k.cached);
    panel.server.clearRequests();
    EXPECT_EQ(titlesOf(runTask(repo->loadShortEpg(kChannel))), k.titles);
    ASSERT_EQ(panel.actionHits("get_short_epg"), k.requests);
    if (k.requests == 0) continue;
    const RecordedRequest asked = panel.apiRequests().last();
    EXPECT_EQ(asked.queryValue("stream_id"), "5");
    EXPECT_EQ(asked.queryValue("limit"), "4");
    EXPECT_EQ(titlesOf(storage_->guideCache().loadEpg(kChannel.id)), k.titles);
  }
}

TEST_F(CatalogGuideTest, EmptyShortAnswerIsStoredAndAskedForAgain) {
  runTask(repo->loadShortEpg(kChannel));
  EXPECT_TRUE(runTask(repo->loadShortEpg(kChannel)).isEmpty());
  EXPECT_EQ(panel.actionHits("get_short_epg"), 2);

  // A channel without a stream id has nothing to ask for.
  EXPECT_TRUE(runTask(repo->loadShortEpg(MediaItem{"live_x", "X"})).isEmpty());
  EXPECT_EQ(panel.actionHits("get_short_epg"), 2);
}

// ---- day view

TEST_F(CatalogGuideTest, FullTableIsReusedWhileAProgrammeEndedUnderSixHoursAgo) {
  const DateTime now = nowSeconds();
  QList<Slot> answer;
  for (int i = 0; i < 10; ++i) {
    answer.append({"Show", now.addSeconds(i * 1800 - 3600), now.addSeconds(i * 1800 - 1800)});
  }
  panel.answerJson("get_simple_data_table", guideJson(answer));
  struct Case {
    const char* name;
    qint64 endedSecondsAgo;
    bool fetches;
  };
  const Case cases[] = {{"ended 7 h ago", 7 * 3600, true}, {"ended 5 h ago", 5 * 3600, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const DateTime end = now.addSeconds(-k.endedSecondsAgo);
    cache(kChannel.id + "_full", {{"Cached", end.addSeconds(-1800), end}});
    cache(kChannel.id, {});
    panel.server.clearRequests();
    runTask(repo->loadEpgForDay(kChannel, end));
    EXPECT_EQ(panel.actionHits("get_simple_data_table"), k.fetches ? 1 : 0);
    EXPECT_EQ(storage_->guideCache().loadEpg(kChannel.id + "_full").size(), k.fetches ? 10 : 1);
    // One full answer also renews the short list: its first 8 programmes.
    EXPECT_EQ(storage_->guideCache().loadEpg(kChannel.id).size(), k.fetches ? 8 : 0);
  }
}

TEST_F(CatalogGuideTest, DayFilterKeepsProgrammesOverMidnightOnBothDays) {
  const DateTime tomorrow = DateTime::now().addSeconds(86400);
  const auto at = [&tomorrow](int dayOffset, int hour, int minute) {
    return DateTime::local(tomorrow.year(), tomorrow.month(), tomorrow.day() + dayOffset, hour,
                           minute);
  };
  panel.answerJson("get_simple_data_table", guideJson({{"Late", at(0, 23, 30), at(1, 0, 30)},
                                                       {"Evening", at(0, 20, 0), at(0, 21, 0)},
                                                       {"Night", at(1, 1, 0), at(1, 2, 0)},
                                                       {"Midnight", at(1, 0, 0), at(1, 0, 30)},
                                                       {"Dawn", at(0, 0, 0), at(0, 6, 0)}}));
  EXPECT_EQ(titlesOf(runTask(repo->loadEpgForDay(kChannel, at(0, 12, 0)))),
            (QStringList{"Dawn", "Evening", "Late"}));
  EXPECT_EQ(titlesOf(runTask(repo->loadEpgForDay(kChannel, at(1, 23, 59)))),
            (QStringList{"Late", "Midnight", "Night"}));
  EXPECT_EQ(panel.actionHits("get_simple_data_table"), 1);
}

// A day of past, current and future programmes on an archive channel: an archive address for
// what has begun, none for what has not: no timeshift with a future start is ever asked for.
TEST_F(CatalogGuideTest, NoCatchUpAddressForAProgrammeThatHasNotBegun) {
  const DateTime now = nowSeconds();
  MediaItem archive = kChannel;
  archive.tvArchive = true;
  // Starts as the guide gives them; asked directly, as a day's view of the guide would drop the
  // future one late in the evening.
  const struct {
    const char* title;
    DateTime start;
  } programmes[] = {{"Past", now.addSeconds(-7200)},
                    {"Current", now.addSeconds(-1800)},
                    {"Future", now.addSeconds(3600)}};
  for (const auto& p : programmes) {
    SCOPED_TRACE(p.title);
    const std::optional<QString> url = runTask(repo->catchUpUrl(archive, 60, p.start));
    if (QLatin1String(p.title) == u"Future") {
      EXPECT_EQ(url, std::nullopt);
    } else {
      ASSERT_TRUE(url.has_value());
      EXPECT_TRUE(url->startsWith(panel.server.base() + "/timeshift/u/p/60/"));
    }
  }
}

// ---- playlists without a panel

TEST_F(CatalogGuideTest, PlaylistProfileGetsCachedOrMinimalAnswers) {
  PlaylistProfile m3u;
  m3u.id = "m1";
  m3u.type = PlaylistType::m3uUrl;
  m3u.m3uUrl = panel.server.base() + "/list.m3u";
  storeProfiles({m3u}, "m1");
  const DateTime noon = DateTime::local(2024, 5, 1, 12);
  cache(kChannel.id, {{"Lunch", noon, noon.addSeconds(3600)},
                      {"Tomorrow", noon.addSeconds(86400), noon.addSeconds(90000)}});
  EXPECT_EQ(titlesOf(runTask(repo->loadEpgForDay(kChannel, noon))), QStringList{"Lunch"});

  MediaItem series{"m3u_4", "Show S01E01", ContentType::series};
  series.containerExtension = "mkv";
  const SeriesInfo info = runTask(repo->loadSeriesInfo(series));
  EXPECT_EQ(info.item, series);
  ASSERT_EQ(info.seasons.size(), 1);
  EXPECT_EQ(info.seasons[0].number, 1);
  EXPECT_EQ(info.seasons[0].name, "Season 1");
  ASSERT_EQ(info.episodes.keys(), QStringList{"1"});
  const SeriesEpisode episode = info.episodes.value("1").value(0);
  EXPECT_EQ(episode.id, "m3u_4");
  EXPECT_EQ(episode.title, "Show S01E01");
  EXPECT_EQ(episode.episodeNum, 1);
  EXPECT_EQ(episode.containerExtension, "mkv");

  MediaItem movie{"m3u_5", "Film", ContentType::vod};
  movie.plot = "As listed";
  EXPECT_EQ(runTask(repo->loadVodInfo(movie)).plot, "As listed");
  EXPECT_TRUE(panel.server.requests().isEmpty());
}

TEST_F(CatalogGuideTest, PanelDetailsEnrichOrFail) {
  MediaItem movie{.id = "vod_7", .name = "Film", .type = ContentType::vod, .streamId = "7"};
  panel.answerJson("get_vod_info", R"({"info":{"plot":"From the panel"},"movie_data":{}})");
  EXPECT_EQ(runTask(repo->loadVodInfo(movie)).plot, "From the panel");
  panel.answer("get_vod_info", ScriptedResponse::text(200, "<html>down</html>", "text/html"));
  EXPECT_EQ(runTask(repo->loadVodInfo(movie)).plot, std::nullopt);

  panel.answer("get_series_info", ScriptedResponse::text(200, "<html>down</html>", "text/html"));
  EXPECT_TRUE(
      failureOf(repo->loadSeriesInfo(MediaItem{
                    .id = "series_9", .name = "S", .type = ContentType::series, .streamId = "9"}))
          .startsWith("parse: "));
}

// ---- reachability probe

TEST_F(CatalogGuideTest, ProbeFollowsRedirectsAndReadsTypesAndFirstBytes) {
  LoopbackServer streams;
  const QByteArray ts = QByteArray("\x47\x40\x00\x10", 4) + QByteArray(600, '\xff');
  const QByteArray mp4 = QByteArray("\x00\x00\x00\x18", 4) + "ftypisom" + QByteArray(64, '\0');
  streams.redirectChain("/moved", {"/final.ts"}, ScriptedResponse::text(200, ts, "video/mp2t"));
  streams.route("/forbidden", ScriptedResponse::text(403, "no", "text/plain"));
  streams.route("/page-ts", ScriptedResponse::text(200, ts, "text/html"));
  streams.route("/page", ScriptedResponse::text(200, "<html>offline</html>", "text/html"));
  streams.route("/hls-as-text", ScriptedResponse::text(200, "#EXTM3U\n#EXT-X-VERSION:3\n"));
  streams.route("/empty-octets", ScriptedResponse::text(200, "", "application/octet-stream"));
  streams.route("/empty-hls", ScriptedResponse::text(200, "", "application/vnd.apple.mpegurl"));
  streams.route("/flv", ScriptedResponse::text(200, "FLV\x01\x05", "application/json"));
  streams.route("/mp4", ScriptedResponse::text(200, mp4, "application/x-unknown"));
  streams.route("/json", ScriptedResponse::text(200, R"({"error":1})", "application/json"));
  streams.route("/broken", ScriptedResponse::text(500, "", "video/mp2t"));
  streams.route("/nowhere", ScriptedResponse::text(302, ""));
  streams.route("/relative", ScriptedResponse::redirect(301, "final.ts"));
  streams.redirectChain("/r0", {"/r1", "/r2", "/r3", "/r4", "/r5", "/r6"},
                        ScriptedResponse::text(200, ts, "video/mp2t"));
  struct Case {
    const char* path;
    bool reachable;
  };
  const Case cases[] = {
      {"/moved", true},       {"/forbidden", false},    {"/page-ts", true},   {"/page", false},
      {"/hls-as-text", true}, {"/empty-octets", false}, {"/empty-hls", true}, {"/flv", true},
      {"/mp4", true},         {"/json", false},         {"/broken", false},   {"/nowhere", false},
      {"/relative", true},    {"/r0", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    MediaItem item{"m3u_1", "Stream", ContentType::live};
    item.streamUrl = " " + streams.base() + k.path + " ";
    EXPECT_EQ(runTask(repo->probeReachable(item), orvane::testkit::kLongWait), k.reachable);
  }
  EXPECT_EQ(streams.hits("/r5"), 1);
  EXPECT_EQ(streams.hits("/r6"), 0);
  const RecordedRequest first = streams.requests().first();
  EXPECT_EQ(first.header("range"), "bytes=0-4095");
  EXPECT_EQ(first.header("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");
  EXPECT_EQ(first.header("accept"), "*/*");
}

TEST_F(CatalogGuideTest, ProbeBuildsThePanelUrlWhenTheItemHasNone) {
  panel.server.route("/live/u/p/5.ts",
                     ScriptedResponse::text(200, QByteArray(188, '\x47'), "video/mp2t"));
  EXPECT_TRUE(runTask(repo->probeReachable(kChannel)));
  EXPECT_FALSE(runTask(repo->probeReachable(MediaItem{"live_x", "No id"})));
  MediaItem refused{"m3u_1", "Closed", ContentType::live};
  refused.streamUrl = QStringLiteral("http://127.0.0.1:%1/x.ts").arg(LoopbackServer::closedPort());
  EXPECT_FALSE(runTask(repo->probeReachable(refused)));
}
