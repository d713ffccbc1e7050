/*
 * Tests CatalogSnapshot's two JSON routes: writing text directly against serialising the built
 * map, and reading text directly against reading a map parsed first. A sample snapshot with
 * quotes, a tab and non-ASCII names is written, read back and written again. A table of texts
 * holds both readers to the same accept-or-throw answer, where a refusal must be a ParseException.
 * The last test pins down equality, copyWith, the single shared empty snapshot, and copies sharing
 * list storage while several threads read them.
 */
#include "models/catalog_snapshot.h"
#include "core/errors/parse_exception.h"
#include "core/utils/json_rules.h"

#include <gtest/gtest.h>

#include <QtConcurrent>

using namespace orvane;
namespace json = boost::json;

namespace {

// Names carry a quote, a tab and non-ASCII letters so the writer's escaping is exercised;
// fetchedAt sets all eight parts, so the read-back must keep every one of them.
CatalogSnapshot sample() {
  CatalogSnapshot s;
  s.liveCategories = {{QStringLiteral("1"), QStringLiteral("Haber \"TR\""), std::nullopt}};
  MediaItem live;
  live.id = QStringLiteral("live_10");
  live.name = QStringLiteral("TRT 1\tHD");
  live.streamId = QStringLiteral("10");
  live.epgChannelId = QStringLiteral("trt1.tr");
  live.tvArchive = true;
  live.tvArchiveDuration = 7;
  s.liveStreams = {live};
  MediaItem movie;
  movie.id = QStringLiteral("vod_5");
  movie.name = QStringLiteral("Film — Ü");
  movie.type = ContentType::vod;
  movie.containerExtension = QStringLiteral("mkv");
  s.vodStreams = {movie};
  s.seriesCategories = {{QStringLiteral("s"), QStringLiteral("Dizi"), QStringLiteral("0")}};
  s.fetchedAt = DateTime::utc(2024, 2, 3, 4, 5, 6, 7, 8);
  s.playlistId = QStringLiteral("p-1");
  return s;
}

}  // namespace

TEST(CatalogSnapshot, DirectTextEqualsTheSerialisedMapAndReadsBack) {
  const CatalogSnapshot s = sample();
  const std::string text = s.toJsonText();
  // The direct writer must give byte for byte what boost::json::serialize gives of the map, so key
  // order and escaping agree.
  EXPECT_EQ(text, json::serialize(s.toJson()));
  const CatalogSnapshot back = CatalogSnapshot::fromJsonText(text);
  EXPECT_EQ(back, s);
  // fetchedAt is compared on its own because snapshot equality leaves it out, as the equality test
  // below shows.
  EXPECT_EQ(back.fetchedAt, s.fetchedAt);
  EXPECT_EQ(back.liveStreams[0].tvArchiveDuration, 7);
  // Writing the read-back snapshot gives the same text, so a save and load cycle changes nothing.
  EXPECT_EQ(back.toJsonText(), text);
  EXPECT_EQ(CatalogSnapshot::empty().toJsonText(),
            R"({"liveCategories":[],"liveStreams":[],"vodCategories":[],"vodStreams":[],)"
            R"("seriesCategories":[],"seriesList":[],"fetchedAt":null,"playlistId":null})");
}

TEST(CatalogSnapshot, ReadingRules) {
  struct Case {
    const char* json;
    bool ok;
  };
  // A string fetchedAt that is no date is read as no time, but a number or object is refused.
  // Integers must be written as integers: 3.0, 1e2 and a value past the int64 range are refused.
  // Unknown keys may hold any nesting, and a known key nested inside one of them does not count.
  const Case cases[] = {
      {R"({})", true},
      {R"({"liveStreams":null,"fetchedAt":null,"playlistId":null})", true},
      {R"({"fetchedAt":"whenever"})", true},
      {R"({"fetchedAt":1700000000})", false},
      {R"({"playlistId":5})", false},
      {R"({"vodStreams":{}})", false},
      {R"({"vodStreams":[1]})", false},
      {R"({"seriesList":[{"id":"a","name":"b","type":"film"}]})", false},
      {R"({"liveCategories":[{"id":"a"}]})", false},
      {R"([])", false},
      {R"({"liveStreams":[)", false},
      {R"({} x)", false},
      {R"({}{})", false},
      {" {}\n ", true},
      {R"({"vodStreams":[{"type":"vod","name":"n","id":"a","extra":[1,{"k":null}]}]})", true},
      {R"({"vodStreams":[{"id":"a","name":"n","type":"vod","tvArchiveDuration":3.0}]})", false},
      {R"({"vodStreams":[{"id":"a","name":"n","type":"vod","tvArchiveDuration":1e2}]})", false},
      {R"({"vodStreams":[{"id":"a","name":"n","type":"vod","tvArchive":0}]})", false},
      {R"({"vodStreams":[{"id":"a","name":"n","type":"vod","plot":["x"]}]})", false},
      {R"({"vodStreams":[{"id":"a","name":"n","type":"vod",)"
       R"("tvArchiveDuration":9223372036854775808}]})",
       false},
      {"{\"playlistId\":\"\xC3\x28\"}", false},  // not UTF-8
      {R"({"x":{"liveStreams":5,"y":[[{}]]},"liveStreams":[]})", true},
      {R"({"liveCategories":[{"id":"a","name":"b","extra":{"id":5}}]})", true},
      {R"({"liveStreams":[{"id":"a","name":"n","type":"live","logo":{"u":1}}]})", false},
      {R"({"liveStreams":[{"id":"a","name":"n","type":"live","logo":["u"]}]})", false},
      {R"({"liveStreams":[[]]})", false},
      {R"({"liveStreams":[null]})", false},
      {R"({"liveStreams":5})", false},
      {R"({"fetchedAt":{}})", false},
      {R"(5)", false},
  };
  // The direct text reader and the reader over a parsed map follow the same rules.
  const auto viaMap = [](const char* text) {
    // parseJsonText and requireObject must throw ParseException as well, for broken text and for a
    // root that is no object such as [] or 5.
    CatalogSnapshot::fromJson(requireObject(parseJsonText(text), "catalog"));
  };
  for (const Case& c : cases) {
    if (c.ok) {
      EXPECT_NO_THROW(CatalogSnapshot::fromJsonText(c.json)) << c.json;
      EXPECT_NO_THROW(viaMap(c.json)) << c.json;
    } else {
      EXPECT_THROW(CatalogSnapshot::fromJsonText(c.json), ParseException) << c.json;
      EXPECT_THROW(viaMap(c.json), ParseException) << c.json;
    }
  }
  const CatalogSnapshot reordered = CatalogSnapshot::fromJsonText(
      R"({"playlistId":"p\u00e7\n","vodStreams":[{"type":"series","n\u0061me":"x\"y","id":"a","id":"b",)"
      R"("tvArchiveDuration":-4,"logo":null}]})");
  ASSERT_EQ(reordered.vodStreams.size(), 1);
  EXPECT_EQ(reordered.vodStreams[0].id, QStringLiteral("b"));  // the last of repeated keys
  EXPECT_EQ(reordered.vodStreams[0].name, QStringLiteral("x\"y"));
  EXPECT_EQ(reordered.vodStreams[0].type, ContentType::series);
  EXPECT_EQ(reordered.vodStreams[0].tvArchiveDuration, -4);
  EXPECT_EQ(reordered.playlistId, QStringLiteral("p\u00e7\n"));

  // An unreadable date string gives an absent fetchedAt, not an error; the equality check alone
  // could not tell this apart.
  const CatalogSnapshot loose = CatalogSnapshot::fromJsonText(R"({"fetchedAt":"whenever"})");
  EXPECT_EQ(loose, CatalogSnapshot::empty());
  EXPECT_FALSE(loose.fetchedAt);
}

TEST(CatalogSnapshot, EqualityCopiesAndTheSharedEmptySnapshot) {
  const CatalogSnapshot s = sample();
  CatalogSnapshot other = s;
  // With fetchedAt cleared the copy still compares equal, so operator== ignores the fetch time.
  other.fetchedAt.reset();
  EXPECT_EQ(s, other);
  EXPECT_NE(s.copyWith(QStringLiteral("p-2")), s);
  // copyWith(nullopt) keeps the current playlistId; only a given value replaces it.
  EXPECT_EQ(s.copyWith(std::nullopt).playlistId, QStringLiteral("p-1"));
  EXPECT_EQ(&CatalogSnapshot::empty(), &CatalogSnapshot::empty());
  EXPECT_EQ(CatalogSnapshot::empty(), CatalogSnapshot());
  EXPECT_TRUE(CatalogSnapshot::empty().vodStreams.isEmpty());

  // Copies share their lists and can be read from other threads at once.
  const CatalogSnapshot copy = s;
  // Equal data pointers show that copying shares the list storage instead of duplicating it.
  EXPECT_EQ(copy.liveStreams.constData(), s.liveStreams.constData());
  // Four pool threads read the same shared list at once through the captured copy.
  auto names = QtConcurrent::blockingMapped(
      QList<int>{0, 1, 2, 3}, [copy](int) { return copy.liveStreams.constFirst().name; });
  EXPECT_EQ(names.size(), 4);
}
