/*
 * Checks the JSON form of the stored records: exact key order and text for media items and guide
 * entries, round trips that keep every field, which fields take part in equality, strict readers
 * that throw ParseException on a wrongly typed value, and the lenient readers for profiles and
 * history. It also covers the derived values on history and guide records. These are the watched
 * fraction, the resolved stream id, and progress and on-air tests at the outer limits of the time
 * range.
 */
#include "core/errors/parse_exception.h"
#include "core/utils/json_rules.h"
#include "models/catalog_snapshot.h"
#include "models/epg_program.h"
#include "models/favorite_entry.h"
#include "models/playlist_profile.h"
#include "models/watch_progress.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;
namespace json = boost::json;

namespace {

// Writes a record, reads the text back and writes it again: the texts must be
// the same.
template <typename T>
T roundTrip(const T& record, std::string* text = nullptr) {
  // Comparing the second serialization with the first catches a field that reads back differently
  // even when record equality ignores it.
  const std::string first = json::serialize(record.toJson());
  const T back = T::fromJson(json::parse(first).as_object());
  EXPECT_EQ(json::serialize(back.toJson()), first);
  if (text) *text = first;
  return back;
}

// Every field is set. plot holds an empty text rather than staying unset, so the round trip must
// keep empty apart from absent.
MediaItem fullItem() {
  MediaItem m;
  m.id = QStringLiteral("vod_77");
  m.name = QStringLiteral("Çok \"Güzel\" Film\n");
  m.type = ContentType::vod;
  m.streamId = QStringLiteral("77");
  m.categoryId = QStringLiteral("5");
  m.logo = QStringLiteral("http://img/l.png");
  m.containerExtension = QStringLiteral("mkv");
  m.plot = QString();
  m.rating = QStringLiteral("7.5");
  m.releaseDate = QStringLiteral("2020");
  m.duration = QStringLiteral("01:40:00");
  m.genre = QStringLiteral("Drama");
  m.cover = QStringLiteral("http://img/c.png");
  m.director = QStringLiteral("D");
  m.cast = QStringLiteral("A, B");
  m.tvArchive = true;
  m.tvArchiveDuration = 3;
  return m;
}

// The 10 ms and 11 µs parts make the written time end in ".010011Z", which shows that microseconds
// survive.
const DateTime kWhen = DateTime::utc(2024, 5, 6, 7, 8, 9, 10, 11);

}  // namespace

TEST(RecordsJson, MediaItemWritesAllKeysInOrder) {
  MediaItem m;
  m.id = QStringLiteral("live_1");
  m.name = QStringLiteral("One");
  // A default item writes its type as "live", writes each unset optional as null rather than
  // leaving the key out, and writes tvArchive as false.
  EXPECT_EQ(json::serialize(m.toJson()),
            R"({"id":"live_1","name":"One","type":"live","streamId":null,"categoryId":null,)"
            R"("logo":null,"streamUrl":null,"containerExtension":null,"plot":null,"rating":null,)"
            R"("releaseDate":null,"duration":null,"genre":null,"cover":null,"director":null,)"
            R"("cast":null,"epgChannelId":null,"tvArchive":false,"tvArchiveDuration":null})");
  std::string direct;
  // The direct text writer must produce byte for byte what serializing toJson produces.
  fullItem().appendJsonText(direct);
  EXPECT_EQ(direct, json::serialize(fullItem().toJson()));
}

TEST(RecordsJson, RoundTripsKeepEveryField) {
  const MediaItem item = fullItem();
  const MediaItem itemBack = roundTrip(item);
  EXPECT_EQ(itemBack, item);
  EXPECT_EQ(itemBack.cast, item.cast);
  EXPECT_EQ(itemBack.plot, QString());
  EXPECT_EQ(itemBack.tvArchiveDuration, 3);

  const Category category{QStringLiteral("1"), QStringLiteral("News"), QStringLiteral("0")};
  EXPECT_EQ(roundTrip(category), category);

  PlaylistProfile profile{QStringLiteral("id-1"), QStringLiteral("Home"), PlaylistType::m3uUrl};
  profile.host = QStringLiteral("http://h:8080");
  profile.username = QStringLiteral("u");
  profile.password = QStringLiteral("p&=+");
  profile.m3uUrl = QStringLiteral("http://h/get.php");
  // A local creation time must read back equal to the one written.
  profile.createdAt = kWhen.toLocal();
  profile.panelExpiresAt = kWhen;
  profile.panelUnlimited = true;
  const PlaylistProfile profileBack = roundTrip(profile);
  EXPECT_EQ(profileBack, profile);
  EXPECT_EQ(profileBack.password, profile.password);
  EXPECT_EQ(profileBack.createdAt, profile.createdAt);

  const EpgProgram program{QStringLiteral("News"), kWhen, kWhen.addSeconds(1800),
                           QStringLiteral("d"), QStringLiteral("ch.1")};
  std::string programText;
  EXPECT_EQ(roundTrip(program, &programText), program);
  EXPECT_EQ(programText,
            R"({"title":"News","start":"2024-05-06T07:08:09.010011Z",)"
            R"("end":"2024-05-06T07:38:09.010011Z","description":"d","channelId":"ch.1"})");

  const FavoriteEntry favorite{QStringLiteral("live_1"), ContentType::live, kWhen,
                               QStringLiteral("Sports")};
  EXPECT_EQ(roundTrip(favorite), favorite);

  WatchProgress progress{
      QStringLiteral("ep_9"), ContentType::series, QStringLiteral("S — E1"), 1000, 5000, kWhen};
  progress.seasonNumber = 2;
  progress.episodeNumber = 3;
  progress.streamUrl = QStringLiteral("http://s/9.mkv");
  const WatchProgress progressBack = roundTrip(progress);
  EXPECT_EQ(progressBack, progress);
  EXPECT_EQ(progressBack.episodeNumber, 3);
  EXPECT_EQ(progressBack.streamUrl, progress.streamUrl);
}

TEST(RecordsJson, EqualityCoversOnlyTheListedFields) {
  MediaItem a = fullItem();
  MediaItem b = a;
  b.plot = QStringLiteral("other");
  b.tvArchive = false;
  // plot and tvArchive take no part in equality or the hash, so these two items compare equal and
  // hash alike. Unsetting categoryId makes them differ.
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  b.categoryId.reset();
  EXPECT_NE(a, b);

  PlaylistProfile p{QStringLiteral("1"), QStringLiteral("n")};
  PlaylistProfile q = p;
  q.password = QStringLiteral("secret");
  q.createdAt = kWhen;
  // Password and creation time are ignored by profile equality; panelUnlimited is not.
  EXPECT_EQ(p, q);
  q.panelUnlimited = true;
  EXPECT_NE(p, q);
}

TEST(RecordsJson, StrictReadersRejectBrokenValues) {
  struct Case {
    const char* what;
    std::function<void(const json::object&)> read;
    const char* json;
    bool ok;
  };
  auto item = [](const json::object& o) { MediaItem::fromJson(o); };
  auto category = [](const json::object& o) { Category::fromJson(o); };
  auto program = [](const json::object& o) { EpgProgram::fromJson(o); };
  auto favorite = [](const json::object& o) { FavoriteEntry::fromJson(o); };
  auto progress = [](const json::object& o) { WatchProgress::fromJson(o); };
  auto profile = [](const json::object& o) { PlaylistProfile::fromJson(o); };
  // Null stands in for an absent optional. A present key of the wrong JSON type throws, including
  // a fractional day count and the text "1" for a flag. A guide time must parse as a date, and a
  // date with no time is accepted. An empty object is a valid profile.
  const Case cases[] = {
      {"item minimal", item, R"({"id":"a","name":"b","type":"vod"})", true},
      {"item nulls", item, R"({"id":"a","name":"b","type":"vod","logo":null,"tvArchive":null})",
       true},
      {"item no type", item, R"({"id":"a","name":"b"})", false},
      {"item unknown type", item, R"({"id":"a","name":"b","type":"movie"})", false},
      {"item numeric id", item, R"({"id":1,"name":"b","type":"live"})", false},
      {"item numeric streamId", item, R"({"id":"a","name":"b","type":"live","streamId":5})", false},
      {"item archive text", item, R"({"id":"a","name":"b","type":"live","tvArchive":"1"})", false},
      {"item fractional archive days", item,
       R"({"id":"a","name":"b","type":"live","tvArchiveDuration":2.5})", false},
      {"category null name", category, R"({"id":"a","name":null})", false},
      {"category numeric parent", category, R"({"id":"a","name":"b","parentId":3})", false},
      {"program", program, R"({"title":"t","start":"2024-01-01","end":"2024-01-01T01:00"})", true},
      {"program bad start", program, R"({"title":"t","start":"soon","end":"2024-01-01"})", false},
      {"program numeric end", program, R"({"title":"t","start":"2024-01-01","end":1})", false},
      {"favorite", favorite, R"({"id":"a","type":"series","addedAt":"2024-01-01"})", true},
      {"favorite no date", favorite, R"({"id":"a","type":"series"})", false},
      {"favorite numeric folder", favorite,
       R"({"id":"a","type":"live","addedAt":"2024-01-01","folder":1})", false},
      {"progress minimal", progress, R"({"id":"a","type":"vod","title":"t"})", true},
      {"progress no title", progress, R"({"id":"a","type":"vod"})", false},
      {"progress text position", progress,
       R"({"id":"a","type":"vod","title":"t","positionMs":"5"})", false},
      {"profile empty", profile, R"({})", true},
      {"profile numeric host", profile, R"({"host":8080})", false},
      {"profile numeric name", profile, R"({"name":1})", false},
  };
  for (const Case& c : cases) {
    const json::object o = json::parse(c.json).as_object();
    if (c.ok)
      EXPECT_NO_THROW(c.read(o)) << c.what;
    else
      EXPECT_THROW(c.read(o), ParseException) << c.what;
  }
}

TEST(RecordsJson, ProfileReadsLeniently) {
  const auto read = [](const char* text) {
    return PlaylistProfile::fromJson(json::parse(text).as_object());
  };
  // An unknown type text falls back to xtream, and the text "true" does not set the flag. A
  // numeric id is turned into its decimal text.
  const PlaylistProfile blank = read(R"({"type":"m3u","panelUnlimited":"true"})");
  EXPECT_EQ(blank.type, PlaylistType::xtream);
  EXPECT_FALSE(blank.panelUnlimited);
  EXPECT_EQ(blank.id, QString());
  EXPECT_EQ(read(R"({"name":"x"})").type, PlaylistType::xtream);
  EXPECT_EQ(read(R"({"type":"m3uFile"})").type, PlaylistType::m3uFile);
  EXPECT_EQ(read(R"({"id":42})").id, QStringLiteral("42"));
  // 1700000000 is read as seconds and 1700000000123 as milliseconds, while 999999999 and the
  // double 1.7e9 give no time at all. An unreadable panelExpiresAt does not make the read throw.
  EXPECT_EQ(read(R"({"createdAt":1700000000})").createdAt,
            DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000));
  EXPECT_EQ(read(R"({"createdAt":1700000000123})").createdAt,
            DateTime::fromMillisecondsSinceEpoch(1'700'000'000'123));
  EXPECT_EQ(read(R"({"createdAt":999999999})").createdAt, std::nullopt);
  EXPECT_EQ(read(R"({"createdAt":1.7e9,"panelExpiresAt":"never"})").createdAt, std::nullopt);
  EXPECT_TRUE(read(R"({"panelUnlimited":true})").panelUnlimited);
}

TEST(RecordsJson, FavoriteFolderAndHistoryFallbacks) {
  const FavoriteEntry filed{QStringLiteral("a"), ContentType::vod, kWhen, QString()};
  const json::object written = filed.toJson();
  // An empty folder is left out of the written object and reads back as absent.
  EXPECT_FALSE(written.contains("folder"));
  EXPECT_EQ(FavoriteEntry::fromJson(written).folder, std::nullopt);
  // A given folder replaces the old one, no argument keeps it, and a true second argument clears
  // it.
  const FavoriteEntry moved = filed.copyWith(QStringLiteral("Kids"));
  EXPECT_EQ(moved.folder, QStringLiteral("Kids"));
  EXPECT_EQ(moved.copyWith().folder, QStringLiteral("Kids"));
  EXPECT_EQ(moved.copyWith(std::nullopt, true).folder, std::nullopt);

  // Numbers are cut toward zero (1234.9 gives 1234, 2.7 gives 2), and a null duration becomes 0.
  // An unreadable update time becomes epoch zero as a non-UTC time.
  const WatchProgress p = WatchProgress::fromJson(
      json::parse(
          R"({"id":"a","type":"vod","title":"t","positionMs":1234.9,"durationMs":null,
                      "updatedAt":"last week","seasonNumber":2.7})")
          .as_object());
  EXPECT_EQ(p.positionMs, 1234);
  EXPECT_EQ(p.durationMs, 0);
  EXPECT_EQ(p.seasonNumber, 2);
  EXPECT_EQ(p.updatedAt, DateTime::fromMillisecondsSinceEpoch(0, false));
  EXPECT_FALSE(p.updatedAt.isUtc());
}

TEST(RecordsJson, ProgressGetters) {
  struct Case {
    qint64 position, duration;
    double fraction;
  };
  // The fraction is kept within 0..1: 2000 of 1000 gives 1, and a negative position gives 0. A
  // zero or negative duration gives 0.
  for (const Case& c : {Case{500, 1000, 0.5}, Case{10, 0, 0}, Case{2000, 1000, 1},
                        Case{-5, 1000, 0}, Case{7, -1, 0}}) {
    WatchProgress p;
    p.positionMs = c.position;
    p.durationMs = c.duration;
    EXPECT_DOUBLE_EQ(p.fraction(), c.fraction) << c.position << "/" << c.duration;
  }
  WatchProgress p;
  p.id = QStringLiteral("ep_123");
  // The text after "ep_" is used when streamId is unset or empty, and a non-empty streamId wins.
  // An id without "ep_" is returned whole.
  EXPECT_EQ(p.resolvedStreamId(), QStringLiteral("123"));
  p.streamId = QString();
  EXPECT_EQ(p.resolvedStreamId(), QStringLiteral("123"));
  p.streamId = QStringLiteral("9");
  EXPECT_EQ(p.resolvedStreamId(), QStringLiteral("9"));
  p.id = QStringLiteral("vod_1");
  p.streamId.reset();
  EXPECT_EQ(p.resolvedStreamId(), QStringLiteral("vod_1"));
}

TEST(RecordsJson, GuideProgressAndOnAir) {
  const DateTime start = DateTime::utc(2024, 1, 1, 20);
  const EpgProgram show{QStringLiteral("t"), start, start.addSeconds(100)};
  // Progress counts whole seconds, so 25.9 s into a 100 s show gives 0.25. It is 0 before the
  // start and 1 from the end on. On air covers the start but not the end, whichever zone the
  // instant is given in.
  EXPECT_DOUBLE_EQ(show.progressAt(start.addSeconds(-1)), 0);
  EXPECT_DOUBLE_EQ(show.progressAt(start.addMilliseconds(25'900)), 0.25);
  EXPECT_DOUBLE_EQ(show.progressAt(start.addSeconds(100)), 1);
  EXPECT_DOUBLE_EQ(show.progressAt(start.addSeconds(101)), 1);
  EXPECT_TRUE(show.isNowAt(start));
  EXPECT_TRUE(show.isNowAt(start.addSeconds(99).toLocal()));
  EXPECT_FALSE(show.isNowAt(start.addSeconds(100)));

  const EpgProgram instant{QStringLiteral("t"), start, start};
  // A zero-length show is at 0 up to its start and at 1 one microsecond after, and it is never on
  // air.
  EXPECT_DOUBLE_EQ(instant.progressAt(start.addMicroseconds(-1)), 0);
  EXPECT_DOUBLE_EQ(instant.progressAt(start), 0);
  EXPECT_DOUBLE_EQ(instant.progressAt(start.addMicroseconds(1)), 1);
  EXPECT_FALSE(instant.isNowAt(start));

  // A start and an end each in range whose distance in microseconds is not.
  const DateTime first = DateTime::fromMicrosecondsSinceEpoch(-DateTime::kMaxMicroseconds, true);
  // The span between the two extremes overflows a 64-bit microsecond count, yet the midpoint reads
  // as 0.5 because whole seconds are used.
  const DateTime last = DateTime::fromMicrosecondsSinceEpoch(DateTime::kMaxMicroseconds, true);
  const EpgProgram ages{QStringLiteral("t"), first, last};
  EXPECT_NEAR(ages.progressAt(DateTime()), 0.5, 1e-9);
  EXPECT_NEAR(ages.progressAt(last.addSeconds(-1)), 1, 1e-9);
  EXPECT_EQ(first.wholeSecondsTo(last), 2 * (DateTime::kMaxMicroseconds / 1'000'000));
  // Whole seconds are cut toward zero: minus 1.5 s gives -1.
  EXPECT_EQ(start.wholeSecondsTo(start.addMicroseconds(-1'500'000)), -1);
}
