/*
 * Checks that the direct catalog text reader and the path that parses to a JSON object and then
 * runs CatalogSnapshot::fromJson accept and refuse the same texts. Both paths end in toJsonText,
 * so agreeing means the same fields and values come out. Any thrown error becomes nullopt, so a
 * refusal only matches another refusal. A rich snapshot covers escapes, non-ASCII text, duplicate
 * keys and shared strings. A second test checks that leading byte order marks survive a write and
 * read.
 */
#include "shared/models/catalog_text_reader.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// What the record readers make of the text parsed to a map first, as a comparable text (all
// fields).
std::optional<std::string> viaRecords(const std::string& text) {
  // Parse errors and anything fromJson throws both end as nullopt, so this path refuses exactly
  // where it fails.
  try {
    const boost::json::value root = boost::json::parse(text);
    // Valid JSON whose root is not an object, such as "[]", "\"text\"" or "null", is refused here
    // and must be refused by the reader as well.
    if (!root.is_object()) return std::nullopt;
    return CatalogSnapshot::fromJson(root.get_object()).toJsonText();
  } catch (...) {
    return std::nullopt;
  }
}

// Mirrors viaRecords: the reader's snapshot is written back with toJsonText, and any exception
// becomes nullopt.
std::optional<std::string> viaReader(const std::string& text) {
  try {
    return readCatalogText(text).toJsonText();
  } catch (...) {
    return std::nullopt;
  }
}

// Values picked to stress writing and reading: a quote and a backslash-newline in names, an emoji
// plus the control character U+0001 that must be escaped, a query string with non-ASCII, a
// 3000-character plot, a negative archive duration and a 29 February timestamp.
CatalogSnapshot richSnapshot() {
  CatalogSnapshot s;
  s.liveCategories = {
      Category{QStringLiteral("1"), QStringLiteral("Haber \"TR\""), QStringLiteral("0")},
      Category{QStringLiteral("2"), QStringLiteral("Çocuk\\\n"), std::nullopt}};
  MediaItem live;
  live.id = QStringLiteral("live_1");
  live.name = QStringLiteral("TRT 1 HD 📺 \u0001");
  live.type = ContentType::live;
  live.streamId = QStringLiteral("1");
  live.categoryId = QStringLiteral("1");
  live.logo = QStringLiteral("http://x/logo.png?a=1&b=ş");
  live.epgChannelId = QStringLiteral("trt1.tr");
  live.tvArchive = true;
  live.tvArchiveDuration = 7;
  MediaItem movie;
  movie.id = QStringLiteral("vod_9");
  movie.name = QStringLiteral("Film");
  movie.type = ContentType::vod;
  movie.containerExtension = QStringLiteral("mkv");
  movie.plot = QString(3000, QLatin1Char('p'));
  movie.rating = QStringLiteral("7.1");
  movie.releaseDate = QStringLiteral("2020");
  movie.duration = QStringLiteral("01:40:00");
  movie.genre = QStringLiteral("Drama");
  movie.cover = QStringLiteral("http://c");
  movie.director = QStringLiteral("D");
  movie.cast = QStringLiteral("A, B");
  movie.streamUrl = QStringLiteral("http://s/movie/u/p/9.mkv");
  movie.tvArchiveDuration = -3;
  // The series entry copies every movie field, long plot and URLs included, then only the id and
  // type change.
  MediaItem series = movie;
  series.id = QStringLiteral("series_4");
  series.type = ContentType::series;
  s.liveStreams = {live};
  // The same movie twice: both entries must survive, so equal entries are never merged.
  s.vodStreams = {movie, movie};
  s.seriesCategories = {Category{QStringLiteral("s"), QStringLiteral("Dizi"), std::nullopt}};
  s.seriesList = {series};
  s.fetchedAt = DateTime::utc(2024, 2, 29, 23, 59, 58, 123, 456);
  s.playlistId = QStringLiteral("p-1");
  return s;
}

// The fields must start with a comma. For example, itemJson(R"(,"id":5)") gives
// {"vodStreams":[{"id":"vod_1","name":"N","type":"vod","id":5}]}, where the later id wins and
// makes the entry refused.
std::string itemJson(const std::string& fields) {
  return R"({"vodStreams":[{"id":"vod_1","name":"N","type":"vod")" + fields + "}]}";
}

// Same idea for a single live category: the extra fields follow id and name.
std::string categoryJson(const std::string& fields) {
  return R"({"liveCategories":[{"id":"1","name":"N")" + fields + "}]}";
}

}  // namespace

// The loop checks only that the two paths agree, so the assertions after it pin the rich text's
// exact round trip and one refusal.
TEST(CatalogTextAgreement, ReaderAcceptsAndRefusesExactlyWhatTheMapReadersDo) {
  const std::string rich = richSnapshot().toJsonText();
  const std::string cases[] = {
      rich,
      "{}",
      " {\"liveStreams\":null,\"vodCategories\":null,\"fetchedAt\":null,\"playlistId\":null} ",
      R"({"extra":{"a":[1,{"b":[]}]},"more":[[],{}],"n":1.5,"t":true,"s":"x","z":null,"liveStreams":[]})",
      itemJson(R"(,"unknown":{"deep":[1,2,{"x":null}]},"also":[true],"n":-1e9)"),
      itemJson(R"(,"tvArchive":null,"tvArchiveDuration":null,"plot":null)"),
      itemJson(R"(,"tvArchive":false,"tvArchiveDuration":9223372036854775807)"),
      itemJson(R"(,"name":"second name wins")"),
      R"({"fetchedAt":"not a date"})",
      R"({"fetchedAt":"2024-01-02"})",
      R"({"fetchedAt":"2024-01-02T03:04:05+02:00","playlistId":"\u00e7\ud83d\ude00"})",
      categoryJson(R"(,"parentId":null,"type":5,"x":{})"),
      // a key given twice counts with its last value, a broken first one included
      itemJson(R"(,"type":"movie","type":"vod")"),
      itemJson(R"(,"logo":{},"logo":"x","id":5,"id":"v")"),
      R"({"liveStreams":[1],"liveStreams":[]})",
      R"({"fetchedAt":5,"fetchedAt":null,"playlistId":{},"playlistId":"p"})",
      R"({"liveCategories":[{"id":"1"}],"liveCategories":null})",
      categoryJson(R"(,"parentId":3,"parentId":null)"),
      itemJson(R"(,"type":"vod","type":"movie")"),
      // covers that repeat the logo and short texts that repeat across entries are shared
      itemJson(R"(,"logo":"http://l","cover":"http://l")"),
      itemJson(R"(,"cover":"http://l","logo":"http://l")"),
      itemJson(R"(,"logo":"http:\/\/l","cover":"http://l","streamUrl":"http://l")"),
      itemJson(R"(,"logo":"a","logo":"b","cover":"a")"),
      itemJson(R"(,"logo":"a","logo":null,"cover":"a")"),
      itemJson(R"(,"logo":"","cover":"")"),
      R"({"vodStreams":[{"id":"v1","name":"A","type":"vod","categoryId":"7","rating":"7.5",)"
      R"("genre":"Dram","containerExtension":"mkv","releaseDate":"2020"},)"
      R"({"id":"v2","name":"B","type":"vod","categoryId":"7","rating":"7.5 ","genre":"Dram",)"
      R"("containerExtension":"mp4","duration":"01:40:00","categoryId":"a category id longer than)"
      R"( twenty-four bytes"},{"id":"v3","name":"C","type":"vod","categoryId":"7","genre":null}]})",
      R"({"liveStreams":[],"liveStreams":[1]})",
      categoryJson(R"(,"parentId":null,"parentId":3)"),
      // refused
      R"({"fetchedAt":5})",
      R"({"playlistId":1})",
      R"({"playlistId":{}})",
      R"({"liveStreams":{}})",
      R"({"liveStreams":"x"})",
      R"({"liveStreams":3})",
      R"({"liveStreams":[1]})",
      R"({"liveStreams":[[]]})",
      R"({"liveStreams":[null]})",
      R"({"vodStreams":[{"name":"N","type":"vod"}]})",
      R"({"vodStreams":[{"id":"v","type":"vod"}]})",
      R"({"vodStreams":[{"id":"v","name":"N"}]})",
      itemJson(R"(,"type":"movie")"),
      itemJson(R"(,"type":null)"),
      itemJson(R"(,"id":5)"),
      itemJson(R"(,"id":null)"),
      itemJson(R"(,"logo":5)"),
      itemJson(R"(,"logo":false)"),
      itemJson(R"(,"logo":[])"),
      itemJson(R"(,"logo":{})"),
      itemJson(R"(,"tvArchive":"true")"),
      itemJson(R"(,"tvArchive":1)"),
      itemJson(R"(,"tvArchiveDuration":1.5)"),
      itemJson(R"(,"tvArchiveDuration":9223372036854775808)"),
      itemJson(R"(,"tvArchiveDuration":"7")"),
      categoryJson(R"(,"parentId":3)"),
      R"({"liveCategories":[{"id":"1"}]})",
      "[]",
      "\"text\"",
      "null",
      "",
      "{",
      "{} x",
      "{\"a\":1,}",
      "{/* c */}",
      "{\"a\":\"\xff\"}",
      std::string(40, '[') + std::string(40, ']'),
      "{\"deep\":" + std::string(40, '[') + std::string(40, ']') + "}",
  };
  // The output is cut to 200 characters so that a failing rich case stays readable.
  for (const std::string& text : cases) {
    EXPECT_EQ(viaReader(text), viaRecords(text)) << text.substr(0, 200);
  }
  // ASSERT rather than EXPECT, because the next line dereferences the result.
  ASSERT_TRUE(viaReader(rich).has_value());
  // The reader must reproduce the rich text byte for byte, not just agree with the map path.
  EXPECT_EQ(*viaReader(rich), rich);
  // If both paths refused everything, the loop would still pass; this pins one concrete refusal.
  EXPECT_FALSE(viaReader(R"({"liveStreams":[1]})").has_value());
}

// A text that starts with U+FEFF is stored and read back as it is: a decoder that drops one mark
// per read would change a category id at every restart, and locks filed under it stop matching.
TEST(CatalogTextAgreement, LeadingByteOrderMarksSurviveTheCache) {
  // A single U+FEFF character that is put in front of text.
  const QString bom(QChar(0xFEFF));
  CatalogSnapshot s;
  // The id has one mark and the name two, so a reader that dropped one mark per read would leave
  // them different.
  s.liveCategories = {Category{bom + "Spor", bom + bom + "Spor", std::nullopt}};
  MediaItem live;
  live.id = QStringLiteral("m3u_0");
  live.name = bom + QStringLiteral("Kanal");
  live.type = ContentType::live;
  live.categoryId = bom + "Spor";
  s.liveStreams = {live};
  const std::string text = s.toJsonText();
  const CatalogSnapshot read = readCatalogText(text);
  EXPECT_EQ(read.liveCategories, s.liveCategories);
  EXPECT_EQ(read.liveStreams[0].name, live.name);
  EXPECT_EQ(read.liveStreams[0].categoryId, live.categoryId);
  // Both readers must give back the written text unchanged.
  EXPECT_EQ(viaReader(text), text);
  EXPECT_EQ(viaRecords(text), text);
}
