/*
 * Checks buildInboxItems, which turns one InboxSources bundle (changelog entries, remote config, a
 * playlist alert snapshot, watch history, acknowledgements and an adult-hiding flag) into a single
 * ordered list of InboxItem values. Each test starts from sources(), which supplies a
 * placeholder-echoing translation table and the Turkish language code, then fills only the sources
 * under test, so every item in the result comes from them. Item ids carry their kind as a prefix
 * (update:, store:, playlist:, resume:), which lets ids() compare a whole result as one string
 * list. The changelog readers and hidesAdultResume are exercised alongside.
 */
#include "data/notifications/inbox_items.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "core/platform/package_info.h"
#include "data/notifications/changelog.h"

using namespace orvane;

namespace {

namespace json = boost::json;

// Templates that show every placeholder, so the tests see what was put in.
L10n testL10n() {
  // Each body or versioned title keeps its placeholder in braces, so an expectation such as "3 say
  // down" shows exactly the value put in for {n}.
  return L10n(TranslationTable{
      {QStringLiteral("notif_update_title"), QStringLiteral("New in {version}")},
      {QStringLiteral("notif_store_title"), QStringLiteral("Update")},
      {QStringLiteral("notif_store_body"), QStringLiteral("Get {version}")},
      {QStringLiteral("notif_playlist_title"), QStringLiteral("Alert")},
      {QStringLiteral("notif_playlist_down"), QStringLiteral("{n} say down")},
      {QStringLiteral("notif_playlist_elsewhere"), QStringLiteral("{n} say elsewhere")},
      {QStringLiteral("notif_resume_movie"), QStringLiteral("Movie {title}")},
      {QStringLiteral("notif_resume_series"), QStringLiteral("Series {title}")},
      {QStringLiteral("notif_resume_body"), QStringLiteral("{pct}%/{mins}m")},
      {QStringLiteral("notif_resume_body_short"), QStringLiteral("Resume")},
  });
}

InboxSources sources() {
  InboxSources s;
  s.l10n = testL10n();
  // A language other than English lets the changelog test tell a language's own notes from the
  // English ones standing in for them.
  s.languageCode = QStringLiteral("tr");
  return s;
}

// as_object throws when the text is not a JSON object, so every config string given here must be
// an object literal.
json::object entry(std::string_view text) { return json::parse(text).as_object(); }

QStringList ids(const QList<InboxItem>& items) {
  QStringList out;
  for (const InboxItem& item : items) out << item.id;
  return out;
}

// The title is "Title " plus the id, and updatedAt lies minutesAgo minutes before one fixed UTC
// instant, so a larger minutesAgo makes an older entry; the ordering tests rely on this.
WatchProgress watched(const QString& id, qint64 positionMs, qint64 durationMs,
                      ContentType type = ContentType::vod, qint64 minutesAgo = 0) {
  WatchProgress p;
  p.id = id;
  p.type = type;
  p.title = QStringLiteral("Title ") + id;
  p.positionMs = positionMs;
  p.durationMs = durationMs;
  p.updatedAt = DateTime::utc(2024, 5, 1, 12).addSeconds(-60 * minutesAgo);
  return p;
}

// Kept are 110, 119 and 120; dropped are 121 (newer than this build), the string, 115 (only blank
// notes), build 0, the entry without a build and 118, whose "en" is not a list. Notes are trimmed
// and blank ones skipped.
TEST(InboxItemsTest, ChangelogEntriesUpToThisBuildWithEnglishNotesStandingIn) {
  InboxSources s = sources();
  s.changelog = parseChangelogEntries(R"({"entries":[
      {"build":110,"version":"1.1.0","date":"2024-02-01","en":["Faster guide"," "]},
      {"build":121,"version":"1.2.1","en":["Later"]},
      "not an entry",
      {"build":120,"version":"1.2.0","date":"2024-03-01T10:00:00Z","en":[" Search ","Alerts"],
       "tr":null},
      {"build":115,"version":"1.1.5","en":["  ",""]},
      {"build":0,"en":["No build"]},
      {"version":"none","en":["Missing build"]},
      {"build":119,"tr":["Yeni"],"en":["New"]},
      {"build":118,"en":"not a list"}]})");
  // The cap is inclusive: 120 itself is listed, 121 is not.
  s.appBuild = 120;

  const QList<InboxItem> items = buildInboxItems(s);
  // Updates come newest build first, whatever order the entries had in the file.
  ASSERT_EQ(ids(items), (QStringList{"update:120", "update:119", "update:110"}));
  EXPECT_EQ(items[0].title, QStringLiteral("New in 1.2.0"));
  // "tr" is null for 120, so the English notes stand in, each trimmed and prefixed with a middle
  // dot on its own line.
  EXPECT_EQ(items[0].body, QStringLiteral("· Search\n· Alerts"));
  EXPECT_EQ(items[0].sortValue, 120);
  // A full timestamp keeps its hour; the 110 entry carries only a day.
  EXPECT_EQ(items[0].date, DateTime::utc(2024, 3, 1, 10));
  EXPECT_EQ(items[1].body, QStringLiteral("· Yeni"));  // the language's own notes win
  // Entry 119 has no version, so {version} is replaced by nothing and the title ends in a space.
  EXPECT_EQ(items[1].title, QStringLiteral("New in "));
  EXPECT_EQ(items[1].date, DateTime());  // no date: the epoch
  EXPECT_EQ(items[2].body, QStringLiteral("· Faster guide"));

  // While this app's build is unknown, every entry with a build and notes is listed.
  s.appBuild = 0;
  // Only the cap is lifted: 115, 118, build 0 and the build-less entry are still left out.
  EXPECT_EQ(ids(buildInboxItems(s)),
            (QStringList{"update:121", "update:120", "update:119", "update:110"}));
}

TEST(InboxItemsTest, UnreadableChangelogsGiveNoEntries) {
  // In turn: empty text, a top-level array, "entries" that is not an array, an array holding no
  // objects, and malformed JSON.
  for (const char* text : {"", "[]", "{\"entries\":{}}", "{\"entries\":[1,\"a\"]}", "{bad"}) {
    EXPECT_TRUE(parseChangelogEntries(text).empty()) << text;
  }
  EXPECT_TRUE(loadChangelogEntries(QStringLiteral(":/missing.json")).empty());
}

// Reads the changelog that ships with the app and the package's own build number, and requires
// that in each of four languages the newest item is this build's update.
TEST(InboxItemsTest, TheShippedChangelogDescribesThisBuild) {
  InboxSources s = sources();
  s.changelog = loadChangelogEntries();
  s.appBuild = buildNumberFromText(PackageInfo::current().buildNumber);
  // With build 0 every entry would be listed, so the first-item check below would prove nothing.
  ASSERT_GT(s.appBuild, 0);
  for (const char* language : {"en", "tr", "de", "ar"}) {
    s.languageCode = QString::fromLatin1(language);
    const QList<InboxItem> items = buildInboxItems(s);
    ASSERT_FALSE(items.isEmpty()) << language;
    EXPECT_EQ(items.first().id, QStringLiteral("update:") + QString::number(s.appBuild));
    EXPECT_EQ(items.first().title, QStringLiteral("New in ") + PackageInfo::current().version);
  }
}

// The body uses latestAndroidVersion, falling back to the build number when the version is missing
// or empty; the link prefers a non-empty apkDownloadUrl, then playStoreUrl. A build given as
// numeric text counts; an unknown app build, an equal build, non-numeric text or a missing key
// give no item.
TEST(InboxItemsTest, StoreItemOnlyForAKnownOlderBuild) {
  struct Case {
    const char* config;
    qint64 appBuild;
    const char* id;  // nullptr: no store item
    const char* body;
    // std::nullopt means the item carries no action URL.
    std::optional<QString> link;
  };
  const Case cases[] = {
      {R"({"latestAndroidBuild":125,"latestAndroidVersion":"2.0","apkDownloadUrl":"https://d.example/a",
           "playStoreUrl":"https://s.example"})",
       120, "store:125", "Get 2.0", QStringLiteral("https://d.example/a")},
      {R"({"latestAndroidBuild":"125","apkDownloadUrl":"","playStoreUrl":"https://s.example"})",
       120, "store:125", "Get 125", QStringLiteral("https://s.example")},
      {R"({"latestAndroidBuild":125,"latestAndroidVersion":""})", 120, "store:125", "Get 125",
       std::nullopt},
      {R"({"latestAndroidBuild":125})", 0, nullptr, nullptr, std::nullopt},
      {R"({"latestAndroidBuild":120})", 120, nullptr, nullptr, std::nullopt},
      {R"({"latestAndroidBuild":"soon"})", 120, nullptr, nullptr, std::nullopt},
      {R"({})", 120, nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    InboxSources s = sources();
    s.remoteConfig = entry(c.config);
    s.appBuild = c.appBuild;
    const QList<InboxItem> items = buildInboxItems(s);
    if (!c.id) {
      EXPECT_TRUE(items.isEmpty()) << c.config;
      continue;
    }
    ASSERT_EQ(items.size(), 1) << c.config;
    EXPECT_EQ(items[0].id, QString::fromLatin1(c.id));
    EXPECT_EQ(items[0].kind, InboxKind::store);
    EXPECT_EQ(items[0].body, QString::fromLatin1(c.body)) << c.config;
    EXPECT_EQ(items[0].actionUrl, c.link) << c.config;
  }
}

// An item appears only with two or more reporters, a failure headline (down or works_elsewhere,
// never working) and no vote of the viewer's own. The shown number is capped at 999, and with two
// reporters and a count of one it is still 2.
TEST(InboxItemsTest, PlaylistItemWhileTheCommunityReportsAFailureTheViewerHasNotVotedOn) {
  struct Case {
    qint64 reporters;
    const char* headline;
    qint64 count;
    const char* mine;
    const char* body;  // nullptr: no item
  };
  const Case cases[] = {
      {3, "down", 3, "down", nullptr},
      {3, "down", 3, nullptr, "3 say down"},
      {1, "down", 5, nullptr, nullptr},
      {10, "working", 10, nullptr, nullptr},
      {2, "down", 1, nullptr, "2 say down"},
      {4, "works_elsewhere", 1500, nullptr, "999 say elsewhere"},
  };
  for (const Case& c : cases) {
    InboxSources s = sources();
    PlaylistAlertSnapshot alert;
    alert.fp = QStringLiteral("f1");
    alert.reporters = c.reporters;
    alert.headline = QString::fromLatin1(c.headline);
    // All three counts get the same value, so the body does not depend on which count the headline
    // selects.
    alert.counts = {c.count, c.count, c.count};
    if (c.mine) alert.mine = QString::fromLatin1(c.mine);
    s.alert = alert;
    const QList<InboxItem> items = buildInboxItems(s);
    if (!c.body) {
      EXPECT_TRUE(items.isEmpty()) << c.reporters << c.headline;
      continue;
    }
    ASSERT_EQ(items.size(), 1);
    // The id joins fingerprint and headline, so a change of headline yields a new, unread item.
    EXPECT_EQ(items[0].id, QStringLiteral("playlist:f1:") + QString::fromLatin1(c.headline));
    EXPECT_EQ(items[0].title, QStringLiteral("Alert"));
    EXPECT_EQ(items[0].body, QString::fromLatin1(c.body));
  }
}

// Live entries never remind; 92% watched is already finished while one millisecond less is not.
// Without a duration, 10 s is too little and 15 s earns the short body. The percentage shows at
// least 1 and the minutes at most 999.
TEST(InboxItemsTest, ResumeRemindersForUnfinishedMoviesAndEpisodes) {
  constexpr qint64 kHour = 3'600'000;
  struct Case {
    WatchProgress entry;
    const char* body;  // nullptr: left out
  };
  // Half of an hour-long episode with season and episode numbers, which add the "S2E5 · " prefix
  // to the body.
  WatchProgress episode = watched(QStringLiteral("ep_9"), kHour / 2, kHour, ContentType::series);
  episode.seasonNumber = 2;
  episode.episodeNumber = 5;
  const Case cases[] = {
      {watched(QStringLiteral("live_1"), 60'000, kHour, ContentType::live), nullptr},
      {watched(QStringLiteral("at_cutoff"), 92'000, 100'000), nullptr},
      {watched(QStringLiteral("just_under"), 91'999, 100'000), "92%/1m"},
      {watched(QStringLiteral("ten_s_no_duration"), 10'000, 0), nullptr},
      {watched(QStringLiteral("fifteen_s_no_duration"), 15'000, 0), "Resume"},
      {watched(QStringLiteral("ten_s_of_40_min"), 10'000, 40 * 60'000), "1%/40m"},
      {watched(QStringLiteral("long"), 0, 5000 * 60'000), "1%/999m"},
      {episode, "S2E5 · 50%/30m"},
  };
  for (const Case& c : cases) {
    InboxSources s = sources();
    s.history = {c.entry};
    const QList<InboxItem> items = buildInboxItems(s);
    if (!c.body) {
      EXPECT_TRUE(items.isEmpty()) << c.entry.id.toStdString();
      continue;
    }
    ASSERT_EQ(items.size(), 1) << c.entry.id.toStdString();
    EXPECT_EQ(items[0].id, QStringLiteral("resume:") + c.entry.id);
    EXPECT_EQ(items[0].body, QString::fromUtf8(c.body)) << c.entry.id.toStdString();
    EXPECT_EQ(items[0].progress, c.entry);
    // The reminder carries the whole history entry and is dated by its updatedAt.
    EXPECT_EQ(items[0].date, c.entry.updatedAt);
  }
  InboxSources s = sources();
  s.history = {episode, watched(QStringLiteral("m"), 1, 10, ContentType::vod, 1)};
  // Titles are wrapped in Unicode first-strong-isolate and pop-directional-isolate marks, so a
  // right-to-left title cannot reorder the template text around it; the series template is chosen
  // by the content type.
  EXPECT_EQ(buildInboxItems(s)[0].title, QStringLiteral("Series \u2068Title ep_9\u2069"));
  EXPECT_EQ(buildInboxItems(s)[1].title, QStringLiteral("Movie \u2068Title m\u2069"));
}

// Of the first eleven entries, eight are unfinished; m11 would pass too but falls past the cap of
// eight.
TEST(InboxItemsTest, ResumeTakesTheFirstEightThatPassInHistoryOrder) {
  InboxSources s = sources();
  for (int i = 0; i < 12; ++i) {
    // Every third entry is finished and does not count.
    const qint64 position = i % 3 == 2 ? 99'000 : 50'000;
    s.history.append(watched(QStringLiteral("m%1").arg(i), position, 100'000, ContentType::vod, i));
  }
  EXPECT_EQ(ids(buildInboxItems(s)),
            (QStringList{"resume:m0", "resume:m1", "resume:m3", "resume:m4", "resume:m6",
                         "resume:m7", "resume:m9", "resume:m10"}));
}

// Entry a is both read and dismissed at its exact updatedAt, and b is hidden as adult because
// hideAdultResume is set, so nothing is listed.
TEST(InboxItemsTest, DismissedAndAdultRemindersStayAwayUntilTheyShouldReturn) {
  InboxSources s = sources();
  const WatchProgress plain = watched(QStringLiteral("a"), 50'000, 100'000);
  WatchProgress adult = watched(QStringLiteral("b"), 50'000, 100'000, ContentType::vod, 1);
  adult.title = QStringLiteral("XXX Night");
  s.history = {plain, adult};
  // The second argument maps a history id to the updatedAt, in milliseconds since the epoch, at
  // which its reminder was dismissed.
  s.ack = InboxAck({QStringLiteral("resume:a")},
                   {{QStringLiteral("a"), plain.updatedAt.millisecondsSinceEpoch()}});
  s.hideAdultResume = true;
  EXPECT_TRUE(buildInboxItems(s).isEmpty());

  // Watched further: a new updatedAt brings the reminder back, still read under the same id.
  s.history[0].updatedAt = plain.updatedAt.addSeconds(30);
  s.hideAdultResume = false;
  const QList<InboxItem> items = buildInboxItems(s);
  ASSERT_EQ(ids(items), (QStringList{"resume:a", "resume:b"}));
  EXPECT_FALSE(items[0].unread);
  EXPECT_TRUE(items[1].unread);
}

// Only hideAdult, lockAdult and a present catalog together hide; a locked list that does not name
// the adult category still hides, and with no catalog nothing is hidden.
TEST(InboxItemsTest, AdultRemindersHideOnlyWhileTheAdultLockIsInForce) {
  CatalogSnapshot catalog;
  catalog.liveCategories = {Category{QStringLiteral("9"), QStringLiteral("XXX Adult"), {}}};
  const QStringList locked{QStringLiteral("9")};
  struct Case {
    bool hideAdult, lockAdult;
    QStringList locked;
    const CatalogSnapshot* catalog;
    bool hides;
  };
  const Case cases[] = {
      {true, true, locked, &catalog, true},   {false, true, locked, &catalog, false},
      {true, false, locked, &catalog, false}, {true, true, {QStringLiteral("1")}, &catalog, true},
      {true, true, locked, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hidesAdultResume(c.hideAdult, c.lockAdult, c.locked, c.catalog), c.hides)
        << c.hideAdult << c.lockAdult << c.locked.join(',').toStdString() << bool(c.catalog);
  }
}

// Update 100 has the later date yet follows 150, so updates sort by build alone; reminders run
// newest first, and at an equal time b_same stays ahead of a_same.
TEST(InboxItemsTest, StoreFirstThenPlaylistThenUpdatesByBuildThenRemindersNewestFirst) {
  InboxSources s = sources();
  s.appBuild = 200;
  s.changelog = parseChangelogEntries(R"({"entries":[
      {"build":100,"date":"2030-01-01","en":["old build, later date"]},
      {"build":150,"date":"2020-01-01","en":["newer build"]}]})");
  // A latest build above appBuild 200 is what makes the store item appear.
  s.remoteConfig = entry(R"({"latestAndroidBuild":300})");
  PlaylistAlertSnapshot alert;
  alert.fp = QStringLiteral("f");
  alert.headline = QStringLiteral("down");
  alert.reporters = 2;
  s.alert = alert;
  s.history = {watched(QStringLiteral("older"), 1000, 100'000, ContentType::vod, 5),
               watched(QStringLiteral("newer"), 1000, 100'000, ContentType::vod, 1),
               watched(QStringLiteral("b_same"), 1000, 100'000, ContentType::vod, 3),
               watched(QStringLiteral("a_same"), 1000, 100'000, ContentType::vod, 3)};
  EXPECT_EQ(ids(buildInboxItems(s)),
            (QStringList{"store:300", "playlist:f:down", "update:150", "update:100", "resume:newer",
                         "resume:b_same", "resume:a_same", "resume:older"}));
}

// An id with no matching item, such as resume:gone, changes nothing; items[0] is a, the newer
// entry.
TEST(InboxItemsTest, ReadIdsMarkItemsRead) {
  InboxSources s = sources();
  s.history = {watched(QStringLiteral("a"), 50'000, 100'000),
               watched(QStringLiteral("b"), 50'000, 100'000, ContentType::vod, 1)};
  s.ack = InboxAck({QStringLiteral("resume:b"), QStringLiteral("resume:gone")}, {});
  const QList<InboxItem> items = buildInboxItems(s);
  ASSERT_EQ(items.size(), 2);
  EXPECT_TRUE(items[0].unread);
  EXPECT_FALSE(items[1].unread);
}

}  // namespace
