/*
 * Tests the repository's guide paths against a FakePanel: the short list and the day table, how
 * long a cached list is reused, the day filter across midnight, catch-up addresses, one profile's
 * guide never reaching another's panel or cache keys, and kept instants across a zone change. The
 * same fixture also covers details for playlist and panel items and the reachability probe. Before
 * each test, CatalogGuideTest stores panel profile p1 as active and caches a catalogue holding
 * kChannel and kNoStreamId, because the guide only serves channels of the active profile's
 * catalogue. Helpers build panel-style guide JSON and read or write the guide cache by playlist
 * and key.
 */
#include "data/catalog/catalog_repository.h"

#include "catalog_repository_fixture.h"
#include "run_task.h"
#include "spy_wait.h"
#include "storage/catalog_cache.h"
#include "storage/guide_cache.h"
#include "time_zone.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::runTask;

namespace {

// One scripted programme; guideJson turns it into panel JSON and programs turns it into cache
// entries.
struct Slot {
  const char* title;
  DateTime start;
  DateTime end;
};

// A guide answer as panels send it: base64 titles, Unix seconds.
QByteArray guideJson(const QList<Slot>& slots) {
  // Titles go out base64-encoded and times as quoted whole Unix seconds; a start 90,500 ms after
  // the epoch is written as "90" because the division drops the remainder.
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

// Builds the same slots as EpgProgram values, for seeding the cache directly without a panel
// answer.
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
  // Truncates to whole seconds, for example 1,234,567 ms becomes 1,234,000 ms, so times sent as
  // seconds and read back compare equal to the ones the test built.
  return DateTime::fromMillisecondsSinceEpoch(DateTime::now().millisecondsSinceEpoch() / 1000 *
                                              1000);
}

// Its id is the cache key of its short list; the same id with "_full" appended is the key of its
// day table.
const MediaItem kChannel{
    .id = "live_5", .name = "Five", .type = ContentType::live, .streamId = "5"};
// Built from an id and a name only, so it has no stream id.
const MediaItem kNoStreamId{"live_x", "X"};

class CatalogGuideTest : public CatalogRepositoryTest {
 protected:
  void SetUp() override {
    CatalogRepositoryTest::SetUp();
    // Profile p1 on the fake panel is stored and made active; the cached catalogue is what lets
    // the guide serve both channels.
    storeProfiles({panel.profile("p1")}, "p1");
    holdCatalog("p1", {kChannel, kNoStreamId});
  }
  // The catalogue a profile shows: the guide serves its channels only.
  void holdCatalog(const QString& playlistId, const QList<MediaItem>& live) {
    CatalogSnapshot snapshot;
    snapshot.liveStreams = live;
    snapshot.playlistId = playlistId;
    // Stamped now, so the cached catalogue counts as current.
    snapshot.fetchedAt = DateTime::now();
    runTask(storage_->catalogCache().saveCatalog(std::move(snapshot)));
  }
  void cache(const QString& key, const QList<Slot>& slots, const QString& playlistId = "p1") {
    // Writes straight into the guide cache under the playlist id and key, bypassing the panel;
    // kept reads the same slot back.
    runTask(storage_->guideCache().saveEpg(playlistId, key, programs(slots)));
  }
  QList<EpgProgram> kept(const QString& key, const QString& playlistId = "p1") const {
    return storage_->guideCache().loadEpg(playlistId, key);
  }

  FakePanel panel;
};

}  // namespace

// ---- short guide

TEST_F(CatalogGuideTest, ShortGuideComesFromTheCacheUntilAllItsProgrammesEnded) {
  // The panel answers a current and a next programme. A cached list with one programme still
  // running is served without a request, even if it began days ago. A list in which every
  // programme has ended, or an empty one, costs one request, and the answer replaces the cache.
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
    // Clears the recorded requests so each case counts only its own hits.
    panel.server.clearRequests();
    EXPECT_EQ(titlesOf(runTask(repo->loadShortEpg(kChannel))), k.titles);
    ASSERT_EQ(panel.actionHits("get_short_epg"), k.requests);
    if (k.requests == 0) continue;
    const RecordedRequest asked = panel.apiRequests().last();
    EXPECT_EQ(asked.queryValue("stream_id"), "5");
    // The short list is asked for with a limit of 4.
    EXPECT_EQ(asked.queryValue("limit"), "4");
    EXPECT_EQ(titlesOf(kept(kChannel.id)), k.titles);
  }
}

TEST_F(CatalogGuideTest, EmptyShortAnswerIsStoredAndAskedForAgain) {
  // The unscripted panel answers this action with an empty list. The empty result is kept, yet the
  // second call asks again, so two hits are expected; an empty cached list is not treated as a
  // fresh guide.
  runTask(repo->loadShortEpg(kChannel));
  EXPECT_TRUE(runTask(repo->loadShortEpg(kChannel)).isEmpty());
  EXPECT_EQ(panel.actionHits("get_short_epg"), 2);

  // A channel without a stream id has nothing to ask for.
  EXPECT_TRUE(runTask(repo->loadShortEpg(kNoStreamId)).isEmpty());
  // Still two hits: the channel with no stream id produced no further get_short_epg request.
  EXPECT_EQ(panel.actionHits("get_short_epg"), 2);
}

// ---- day view

TEST_F(CatalogGuideTest, FullTableIsReusedWhileAProgrammeEndedUnderSixHoursAgo) {
  // Ten half-hour slots. Slot i runs from now + (i·1800 − 3600) to now + (i·1800 − 1800) seconds,
  // so slot 0 ended 30 minutes ago and slot 2 starts now.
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
  // The cached table's programme ended 7 h ago, which is past the six-hour limit and triggers a
  // fetch, or 5 h ago, which is within it and reuses the table.
  const Case cases[] = {{"ended 7 h ago", 7 * 3600, true}, {"ended 5 h ago", 5 * 3600, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const DateTime end = now.addSeconds(-k.endedSecondsAgo);
    // The cached day table holds one 30-minute programme ending at `end`. The short list is
    // emptied so the test can see whether a fetch renewed it.
    cache(kChannel.id + "_full", {{"Cached", end.addSeconds(-1800), end}});
    cache(kChannel.id, {});
    panel.server.clearRequests();
    // The day asked for is the day of `end`, the day the cached programme belongs to.
    runTask(repo->loadEpgForDay(kChannel, end));
    EXPECT_EQ(panel.actionHits("get_simple_data_table"), k.fetches ? 1 : 0);
    // A fetch replaces the one cached programme with the panel's ten; otherwise the single cached
    // entry stays.
    EXPECT_EQ(kept(kChannel.id + "_full").size(), k.fetches ? 10 : 1);
    // One full answer also renews the short list: its first 8 programmes.
    EXPECT_EQ(kept(kChannel.id).size(), k.fetches ? 8 : 0);
  }
}

TEST_F(CatalogGuideTest, DayFilterKeepsProgrammesOverMidnightOnBothDays) {
  const DateTime tomorrow = DateTime::now().addSeconds(86400);
  // Builds a local time on tomorrow's date with dayOffset days added: offset 0 is tomorrow and
  // offset 1 is the day after.
  const auto at = [&tomorrow](int dayOffset, int hour, int minute) {
    return DateTime::local(tomorrow.year(), tomorrow.month(), tomorrow.day() + dayOffset, hour,
                           minute);
  };
  // Sent out of order; the results come back ordered by start. Late runs from 23:30 to 00:30, so
  // it belongs to both days.
  panel.answerJson("get_simple_data_table", guideJson({{"Late", at(0, 23, 30), at(1, 0, 30)},
                                                       {"Evening", at(0, 20, 0), at(0, 21, 0)},
                                                       {"Night", at(1, 1, 0), at(1, 2, 0)},
                                                       {"Midnight", at(1, 0, 0), at(1, 0, 30)},
                                                       {"Dawn", at(0, 0, 0), at(0, 6, 0)}}));
  // Tomorrow holds Dawn at 00:00, Evening at 20:00 and Late at 23:30; Midnight and Night begin the
  // next day and are left out.
  EXPECT_EQ(titlesOf(runTask(repo->loadEpgForDay(kChannel, at(0, 12, 0)))),
            (QStringList{"Dawn", "Evening", "Late"}));
  EXPECT_EQ(titlesOf(runTask(repo->loadEpgForDay(kChannel, at(1, 23, 59)))),
            (QStringList{"Late", "Midnight", "Night"}));
  // Both days are cut from a single fetched table.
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
    // The 60 passed here appears in the address right after the credentials.
    const std::optional<QString> url = runTask(repo->catchUpUrl(archive, 60, p.start));
    if (QLatin1String(p.title) == u"Future") {
      EXPECT_EQ(url, std::nullopt);
    } else {
      ASSERT_TRUE(url.has_value());
      // The address starts at the panel's timeshift path, with the profile's credentials u and p
      // and then 60.
      EXPECT_TRUE(url->startsWith(panel.server.base() + "/timeshift/u/p/60/"));
    }
  }
}

// ---- one guide per profile

// A panel and a playlist bound in turn, as the catalogue controller binds them. The playlist's
// first row has no stream id in its address (its id "m3u_0" stands in for one); its second has a
// guide id and the panel's stream id 5 in its own address.
TEST_F(CatalogGuideTest, EachProfileAsksOnlyForItsOwnItemsAndKeepsItsOwnLists) {
  const DateTime now = nowSeconds();
  const QByteArray show = guideJson({{"Panel show", now.addSeconds(-600), now.addSeconds(1200)}});
  // Panel x1 lists stream 5 and answers one programme to both guide actions.
  panel.answerJson("get_live_streams", R"([{"stream_id":5,"name":"Five","category_id":"1"}])");
  panel.answerJson("get_short_epg", show);
  panel.answerJson("get_simple_data_table", show);
  FakePanel otherPanel;
  // Panel x2 lists only stream 6 and has no guide scripted, so any guide request to it would be
  // counted.
  otherPanel.answerJson("get_live_streams", R"([{"stream_id":6,"name":"Six","category_id":"1"}])");
  LoopbackServer playlistHost;
  // Two rows: the first address holds no numeric stream id; the second ends in 5.ts, the same
  // stream id as panel x1's channel.
  playlistHost.route("/list.m3u",
                     ScriptedResponse::text(200,
                                            "#EXTM3U\n#EXTINF:-1,Alfa Kanal\n"
                                            "http://127.0.0.1:9/alfa/kanal\n"
                                            "#EXTINF:-1 tvg-id=\"beta.tr\",Beta Kanal\n"
                                            "http://127.0.0.1:9/live/a/b/5.ts\n"));
  PlaylistProfile playlist;
  playlist.id = "m1";
  playlist.name = "List";
  playlist.type = PlaylistType::m3uUrl;
  playlist.m3uUrl = playlistHost.base() + "/list.m3u";
  storeProfiles({panel.profile("x1"), otherPanel.profile("x2", "v", "w"), playlist}, "m1");

  // Makes the profile active and drops the held panel client, then loads that profile's catalogue
  // from the cache or, on its first bind, by a refresh.
  const auto bind = [this](const QString& id) {
    runTask(storage_->profiles().setActivePlaylistId(id));
    repo->resetXtream();
    std::optional<CatalogSnapshot> catalog = runTask(repo->loadCachedAsync(id));
    if (!catalog) catalog = refresh();
    return catalog.value_or(CatalogSnapshot());
  };
  const auto itemOf = [](const CatalogSnapshot& catalog, const QString& id) {
    for (const MediaItem& item : catalog.liveStreams)
      if (item.id == id) return item;
    ADD_FAILURE() << "no " << id.toStdString();
    return MediaItem{};
  };
  // Short-list titles followed by day-view titles, so one programme on a panel shows as its title
  // twice.
  const auto programmes = [this, &now](const MediaItem& item) {
    const QStringList shortList = titlesOf(runTask(repo->loadShortEpg(item)));
    return shortList + titlesOf(runTask(repo->loadEpgForDay(item, now)));
  };

  const CatalogSnapshot rows = bind("m1");
  const MediaItem alfa = itemOf(rows, "m3u_0");
  const MediaItem beta = itemOf(rows, "m3u_1");
  // With no numeric id in its address, the row's stream id is its own id.
  ASSERT_EQ(alfa.streamId, "m3u_0");
  ASSERT_EQ(beta.streamId, "5");
  const MediaItem five = itemOf(bind("x1"), "live_5");
  bind("x2");
  // The second round runs with every list already cached and must give the same answers.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    bind("m1");
    // A playlist has no panel: no programme, with or without a guide id.
    for (const MediaItem& item : {alfa, beta, five}) EXPECT_TRUE(programmes(item).isEmpty());
    bind("x1");
    // The playlist's rows, still on a page or in the player, are no items of the panel's profile.
    EXPECT_TRUE(programmes(alfa).isEmpty());
    EXPECT_TRUE(programmes(beta).isEmpty());
    EXPECT_EQ(programmes(five), (QStringList{"Panel show", "Panel show"}));
    bind("x2");
    // Under x2, live_5 is not a channel of the active catalogue, so it gets nothing even with x1's
    // list in the cache.
    EXPECT_TRUE(programmes(five).isEmpty());
  }

  // Asked once each (then kept), for the panel's own stream, with its own account.
  EXPECT_EQ(panel.actionHits("get_short_epg"), 1);
  EXPECT_EQ(panel.actionHits("get_simple_data_table"), 1);
  for (const RecordedRequest& asked : panel.apiRequests()) {
    const QString action = asked.queryValue("action");
    if (action != "get_short_epg" && action != "get_simple_data_table") continue;
    EXPECT_EQ(asked.queryValue("stream_id"), "5");
    EXPECT_EQ(asked.queryValue("username"), "u");
  }
  EXPECT_EQ(otherPanel.actionHits("get_short_epg") + otherPanel.actionHits("get_simple_data_table"),
            0);
  // Guide cache keys start with the owning profile id and "|"; only x1 ever stored a list.
  for (const QString& key : BoxStore::instance().box(QStringLiteral("epg_cache"))->keys())
    EXPECT_TRUE(key.startsWith("x1|")) << key.toStdString();
}

// An answer that arrives after another profile was bound is kept for its own profile, not shown.
TEST_F(CatalogGuideTest, AnAnswerAfterAnotherProfileIsBoundIsKeptButNotShown) {
  const DateTime now = nowSeconds();
  ScriptedResponse slow =
      ScriptedResponse::json(guideJson({{"Late", now.addSeconds(-600), now.addSeconds(1200)}}));
  // The 300 ms delay lets the active profile change while the request is still at the panel.
  slow.delayMs = 300;
  panel.answer("get_short_epg", slow);
  QCoro::Task<QList<EpgProgram>> asked = repo->loadShortEpg(kChannel);
  // Waits until the panel has recorded the request, so the switch below happens while the request
  // is in flight.
  ASSERT_TRUE(testkit::spinUntil([this] { return panel.actionHits("get_short_epg") == 1; }));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("m1")));
  // Another profile is active when the answer arrives, so the caller gets an empty list.
  EXPECT_TRUE(runTask(std::move(asked)).isEmpty());
  // The answer is still stored, under p1, the profile that asked for it.
  EXPECT_EQ(titlesOf(kept(kChannel.id)), QStringList{"Late"});
}

// A panel's first download: its channels show before the whole catalogue is saved, guide and all.
TEST_F(CatalogGuideTest, ChannelsOfAFirstDownloadStillUnderWayHaveTheirGuide) {
  const DateTime now = nowSeconds();
  panel.answerJson("get_live_streams", R"([{"stream_id":5,"name":"Five","category_id":"1"}])");
  panel.answerJson("get_short_epg",
                   guideJson({{"Now", now.addSeconds(-600), now.addSeconds(1200)}}));
  ScriptedResponse slow = ScriptedResponse::json("[]");
  // The slow series answer keeps the refresh running after the live streams have been published as
  // a partial catalogue.
  slow.delayMs = 1500;
  panel.answer("get_series", slow);
  storeProfiles({panel.profile("p2")}, "p2");
  std::optional<MediaItem> shown;
  QCoro::Task<std::optional<CatalogSnapshot>> loading =
      repo->refresh([&shown](const CatalogSnapshot& partial) {
        if (!partial.liveStreams.isEmpty()) shown = partial.liveStreams.first();
      });
  // Waits for a partial catalogue that contains a channel.
  ASSERT_TRUE(testkit::spinUntil([&shown] { return shown.has_value(); }));
  EXPECT_EQ(repo->loadCached(QStringLiteral("p2")), std::nullopt);  // not saved yet
  // The channel is not in the saved catalogue yet, but the guide still serves it, because it came
  // from the refresh under way.
  EXPECT_EQ(titlesOf(runTask(repo->loadShortEpg(*shown))), QStringList{"Now"});
  // Lets the refresh finish so no task outlives the test.
  ASSERT_TRUE(runTask(std::move(loading), orvane::testkit::kLongWait).has_value());
}

// ---- zones

// Kept while the device was on UTC, read after it moved to New York: what is on now is still on
// now. A list an older version kept with zone-less times is dropped at start and asked for again.
TEST_F(CatalogGuideTest, KeptGuideKeepsItsInstantsWhenTheDeviceChangesZone) {
  // Sets the device zone to UTC for the first half of the test.
  testkit::ScopedTimeZone zone("UTC");
  const DateTime now = nowSeconds();
  const QList<Slot> slots = {{"Now", now.addSeconds(-600), now.addSeconds(1200)},
                             {"Next", now.addSeconds(1200), now.addSeconds(3000)}};
  panel.answerJson("get_short_epg", guideJson(slots));
  panel.answerJson("get_simple_data_table", guideJson(slots));
  // The first read fetches from the panel and keeps the list in the current storage form.
  const QList<EpgProgram> shown = runTask(repo->loadShortEpg(kChannel));
  ASSERT_EQ(titlesOf(shown), (QStringList{"Now", "Next"}));
  // As versions before this one kept a channel's lists: under its bare id, zone-less.
  boost::json::array zoneless;
  for (const EpgProgram& p : programs(slots)) zoneless.emplace_back(p.toJson());
  // Confirms the seeded copy really is zone-less: its start text does not end in 'Z'.
  ASSERT_NE(zoneless.at(0).as_object().at("start").as_string().back(), 'Z');
  auto epg = BoxStore::instance().box(QStringLiteral("epg_cache"));
  // The bare channel id is the old key; the key below uses the current profile-prefixed form for
  // the day table.
  runTask(epg->put(QStringLiteral("live_5"), zoneless));
  runTask(epg->put(QStringLiteral("p1|live_5_full"), zoneless));

  // The zone moves to New York, then storage and the repository start again; this repository is
  // built without a rewrite counter.
  zone.set("America/New_York");
  repo.reset();
  restart();
  repo = std::make_unique<CatalogRepository>(
      [this] { return format; }, [this](QString url) { return proxyFetch(std::move(url)); },
      XtreamRelay(), storage_);
  holdCatalog("p1", {kChannel});
  // Start-up must remove both zone-less entries; the wait gives that cleanup time to run.
  ASSERT_TRUE(testkit::spinUntil([] {
    const auto box = BoxStore::instance().box(QStringLiteral("epg_cache"));
    return !box->containsKey(QStringLiteral("live_5")) &&
           !box->containsKey(QStringLiteral("p1|live_5_full"));
  }));
  panel.server.clearRequests();

  const QList<EpgProgram> read = runTask(repo->loadShortEpg(kChannel));
  // The list stored before the restart still serves, so the panel is not asked.
  EXPECT_EQ(panel.actionHits("get_short_epg"), 0);
  ASSERT_EQ(read.size(), shown.size());
  for (qsizetype i = 0; i < read.size(); ++i) {
    EXPECT_TRUE(read[i].start.isAtSameMomentAs(shown[i].start));
    EXPECT_TRUE(read[i].end.isAtSameMomentAs(shown[i].end));
  }
  EXPECT_TRUE(read[0].isNowAt(DateTime::now()));
  // An offset of −4 h or less shows the read times are expressed in New York's zone, whose offset
  // is −4 h or −5 h.
  EXPECT_LE(read[0].start.offsetFromUtcSeconds(), -4 * 3600);

  EXPECT_TRUE(titlesOf(runTask(repo->loadEpgForDay(kChannel, now))).contains("Now"));
  // The zone-less day table was dropped at start, so the day view fetches it once.
  EXPECT_EQ(panel.actionHits("get_simple_data_table"), 1);
}

// ---- playlists without a panel

TEST_F(CatalogGuideTest, PlaylistProfileGetsCachedOrMinimalAnswers) {
  PlaylistProfile m3u;
  m3u.id = "m1";
  m3u.type = PlaylistType::m3uUrl;
  // The playlist address points at the fake panel, so any request it caused would show up in the
  // recorded requests at the end.
  m3u.m3uUrl = panel.server.base() + "/list.m3u";
  storeProfiles({m3u}, "m1");
  holdCatalog("m1", {kChannel});
  const DateTime noon = DateTime::local(2024, 5, 1, 12);
  cache(kChannel.id,
        {{"Lunch", noon, noon.addSeconds(3600)},
         {"Tomorrow", noon.addSeconds(86400), noon.addSeconds(90000)}},
        "m1");
  // The guide comes from the cache only, filtered to the day of noon: Lunch is kept and Tomorrow,
  // one day later, is dropped.
  EXPECT_EQ(titlesOf(runTask(repo->loadEpgForDay(kChannel, noon))), QStringList{"Lunch"});

  MediaItem series{"m3u_4", "Show S01E01", ContentType::series};
  series.containerExtension = "mkv";
  // Without a panel, series info is built from the item alone: one season, "Season 1", holding one
  // episode 1 that carries the item's id, title and container extension.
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
  // Movie details are the item's own, plot included.
  EXPECT_EQ(runTask(repo->loadVodInfo(movie)).plot, "As listed");
  // None of these calls sent anything to the server.
  EXPECT_TRUE(panel.server.requests().isEmpty());
}

TEST_F(CatalogGuideTest, PanelDetailsEnrichOrFail) {
  MediaItem movie{.id = "vod_7", .name = "Film", .type = ContentType::vod, .streamId = "7"};
  panel.answerJson("get_vod_info", R"({"info":{"plot":"From the panel"},"movie_data":{}})");
  // Panel details fill in the plot from the panel's info object.
  EXPECT_EQ(runTask(repo->loadVodInfo(movie)).plot, "From the panel");
  panel.answer("get_vod_info", ScriptedResponse::text(200, "<html>down</html>", "text/html"));
  // An HTML answer gives the movie with no plot instead of a failure.
  EXPECT_EQ(runTask(repo->loadVodInfo(movie)).plot, std::nullopt);

  panel.answer("get_series_info", ScriptedResponse::text(200, "<html>down</html>", "text/html"));
  // The same HTML answer fails series info with a parse-coded AppException.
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
  // /moved redirects once to /final.ts, which answers 200 with the ts body.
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
  // A chain of redirects from /r0 through /r6; the checks below show the probe requests /r5 and
  // does not follow its redirect to /r6, so /r0 counts as unreachable.
  streams.redirectChain("/r0", {"/r1", "/r2", "/r3", "/r4", "/r5", "/r6"},
                        ScriptedResponse::text(200, ts, "video/mp2t"));
  struct Case {
    const char* path;
    bool reachable;
  };
  // The body decides as well as the type: a ts body labelled text/html passes, while an HTML page
  // or a JSON object fails. An empty body passes with the HLS type but fails as octet-stream.
  // Status 403 or 500 fails, and so does a 302 with no location; a relative location is resolved
  // against the request.
  const Case cases[] = {
      {"/moved", true},       {"/forbidden", false},    {"/page-ts", true},   {"/page", false},
      {"/hls-as-text", true}, {"/empty-octets", false}, {"/empty-hls", true}, {"/flv", true},
      {"/mp4", true},         {"/json", false},         {"/broken", false},   {"/nowhere", false},
      {"/relative", true},    {"/r0", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    MediaItem item{"m3u_1", "Stream", ContentType::live};
    // Spaces around the address are trimmed before the probe uses it.
    item.streamUrl = " " + streams.base() + k.path + " ";
    EXPECT_EQ(runTask(repo->probeReachable(item), orvane::testkit::kLongWait), k.reachable);
  }
  EXPECT_EQ(streams.hits("/r5"), 1);
  EXPECT_EQ(streams.hits("/r6"), 0);
  const RecordedRequest first = streams.requests().first();
  // The range asks for the first 4096 bytes, offsets 0 through 4095 inclusive.
  EXPECT_EQ(first.header("range"), "bytes=0-4095");
  EXPECT_EQ(first.header("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");
  EXPECT_EQ(first.header("accept"), "*/*");
}

TEST_F(CatalogGuideTest, ProbeBuildsThePanelUrlWhenTheItemHasNone) {
  // The address the probe builds: profile credentials u and p, stream id 5, and the ts extension
  // of the default format.
  panel.server.route("/live/u/p/5.ts",
                     ScriptedResponse::text(200, QByteArray(188, '\x47'), "video/mp2t"));
  EXPECT_TRUE(runTask(repo->probeReachable(kChannel)));
  // An item with no address and no stream id is reported unreachable.
  EXPECT_FALSE(runTask(repo->probeReachable(MediaItem{"live_x", "No id"})));
  MediaItem refused{"m3u_1", "Closed", ContentType::live};
  // A port nobody listens on refuses the connection; the probe reports false instead of throwing.
  refused.streamUrl = QStringLiteral("http://127.0.0.1:%1/x.ts").arg(LoopbackServer::closedPort());
  EXPECT_FALSE(runTask(repo->probeReachable(refused)));
}
