/*
 * Checks that readCatalogText, the direct text reader, agrees with boost::json parsing followed by
 * CatalogSnapshot::fromJson. Each input goes through both paths, and each result is rewritten with
 * toJsonText so whole snapshots compare as text. A refusal on either side becomes nullopt, so both
 * paths must accept the same texts and produce the same fields. Cases cover unknown and repeated
 * keys, strings shared between fields, byte order marks, and multi-megabyte texts that the reader
 * splits into pieces.
 */
#include "models/catalog_text_reader.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// What the record readers make of the text parsed to a map first, as a comparable text (all
// fields).
std::optional<std::string> viaRecords(const std::string& text) {
  // Any exception, from the parser or from fromJson, becomes nullopt, so only the fact of a
  // refusal is compared, not its kind.
  try {
    const boost::json::value root = boost::json::parse(text);
    // fromJson takes an object, so a root of any other kind is a refusal here.
    if (!root.is_object()) return std::nullopt;
    return CatalogSnapshot::fromJson(root.get_object()).toJsonText();
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> viaReader(const std::string& text) {
  try {
    // Like viaRecords, the reader's result is rewritten as text and any exception counts as a
    // refusal.
    return readCatalogText(text).toJsonText();
  } catch (...) {
    return std::nullopt;
  }
}

// Every MediaItem field is set. Names hold an emoji, a control character, a backslash and a
// newline, and the plot is 3000 characters long. The movie appears twice and the series is a copy
// of it, so identical strings repeat across entries.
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
  MediaItem series = movie;
  series.id = QStringLiteral("series_4");
  series.type = ContentType::series;
  s.liveStreams = {live};
  s.vodStreams = {movie, movie};
  s.seriesCategories = {Category{QStringLiteral("s"), QStringLiteral("Dizi"), std::nullopt}};
  s.seriesList = {series};
  s.fetchedAt = DateTime::utc(2024, 2, 29, 23, 59, 58, 123, 456);
  s.playlistId = QStringLiteral("p-1");
  return s;
}

// `fields` must start with a comma and lands after a minimal valid vod entry; since later keys
// win, a field given here overrides id, name or type.
std::string itemJson(const std::string& fields) {
  return R"({"vodStreams":[{"id":"vod_1","name":"N","type":"vod")" + fields + "}]}";
}

// Same as itemJson, for one live category with only id and name.
std::string categoryJson(const std::string& fields) {
  return R"({"liveCategories":[{"id":"1","name":"N")" + fields + "}]}";
}

}  // namespace

TEST(CatalogTextAgreement, ReaderAcceptsAndRefusesExactlyWhatTheMapReadersDo) {
  const std::string rich = richSnapshot().toJsonText();
  // Texts above the "refused" mark are meant to be read and those below to be refused, but the
  // loop checks only that both paths agree. Acceptance itself is checked just for the rich text
  // and one refusal after the loop.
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
  for (const std::string& text : cases) {
    // Only the first 200 characters are printed, which keeps the rich text from flooding a failure
    // message.
    EXPECT_EQ(viaReader(text), viaRecords(text)) << text.substr(0, 200);
  }
  ASSERT_TRUE(viaReader(rich).has_value());
  // The rich snapshot must survive the reader unchanged, proving the agreement is not a shared
  // failure.
  EXPECT_EQ(*viaReader(rich), rich);
  EXPECT_FALSE(viaReader(R"({"liveStreams":[1]})").has_value());
}

// A text that starts with U+FEFF is stored and read back as it is: a decoder that drops one mark
// per read would change a category id at every restart, and locks filed under it stop matching.
TEST(CatalogTextAgreement, LeadingByteOrderMarksSurviveTheCache) {
  const QString bom(QChar(0xFEFF));
  CatalogSnapshot s;
  // The mark appears once in the id and twice in the name, so a decoder dropping one mark per read
  // would change both.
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
  EXPECT_EQ(viaReader(text), text);
  EXPECT_EQ(viaRecords(text), text);
}

namespace {

// About `bytes` of entries of one list, as the cache writes them.
std::string bigEntries(const std::string& type, std::size_t bytes, int from = 0) {
  // Appends entries until `bytes` is reached, so the result runs slightly over. Ids are numbered
  // from `from`, so vodB's entries start at vod_1000000 and differ from vodA's. The brackets
  // around the list are left to the caller.
  std::string out;
  for (int i = from; out.size() < bytes; ++i) {
    if (i > from) out += ',';
    const std::string n = std::to_string(i);
    out += R"({"id":")" + type + "_" + n + R"(","name":"Kanal )" + n + R"(","type":")" + type +
           R"(","categoryId":")" + std::to_string(i % 40) + R"(","logo":"http://127.0.0.1/l/)" + n +
           R"(.png","cover":"http://127.0.0.1/l/)" + n + R"(.png","tvArchive":false,)" +
           R"("tvArchiveDuration":null,"plot":"Konu \")" + n + R"(\" )" +
           std::string(90, 'p') + "\"}";
  }
  return out;
}

std::string bigCategories(std::size_t bytes) {
  std::string out;
  // Entries are appended until the size passes `bytes`, without surrounding brackets.
  for (int i = 0; out.size() < bytes; ++i) {
    if (i > 0) out += ',';
    out += R"({"id":")" + std::to_string(i) + R"(","name":"Kategori )" + std::to_string(i) +
           R"(","parentId":null})";
  }
  return out;
}

constexpr std::size_t kMiB = 1u << 20;

}  // namespace

// Texts of several megabytes are read in pieces cut between two entries, several at once. Each
// layout below puts the place where a cut is sought (the middle of a five-megabyte text) where
// a piece would go wrong: inside a text that holds "},{", inside a category list, inside a list
// nobody reads or a nested one, in a list given twice, next to a broken entry. Every reading must
// still be exactly the whole one.
TEST(CatalogTextAgreement, LargeTextsReadInPiecesAgreeWithTheWholeReading) {
  const std::string live = bigEntries("live", kMiB);
  const std::string vodA = bigEntries("vod", 3 * kMiB);
  const std::string vodB = bigEntries("vod", 2 * kMiB, 1'000'000);
  std::string braces;
  // In C++ the piece is },{\\\"x\\\":[, which the JSON text holds as },{\"x\":[ inside a string.
  // The escaped quotes do not end the string, so every },{ in it lies within a name.
  for (std::size_t i = 0; braces.size() < 3 * kMiB; ++i) braces += "},{\\\"x\\\":[";
  std::string objects;
  // Small objects separated by commas; the closing {} keeps the list from ending on a comma.
  for (std::size_t i = 0; objects.size() < 3 * kMiB; ++i) objects += R"({"a":1},)";
  objects += "{}";
  const struct {
    const char* what;
    std::string text;
    bool readable;
  } cases[] = {
      {"three lists over many pieces",
       R"({"liveCategories":[{"id":"1","name":"Haber","parentId":null}],"liveStreams":[)" +
           bigEntries("live", 3 * kMiB) + R"(],"vodStreams":[)" + bigEntries("vod", 8 * kMiB) +
           R"(],"seriesList":[)" + bigEntries("series", 3 * kMiB) +
           R"(],"fetchedAt":"2024-02-29T23:59:58.123456Z","playlistId":"p-1"})",
       true},
      {"middle inside a name full of },{",
       R"({"liveStreams":[)" + live + R"(,{"id":"x","name":")" + braces +
           R"(","type":"live"},)" + live + "]}",
       true},
      {"middle inside a category list",
       R"({"liveCategories":[)" + bigCategories(5 * kMiB) + R"(],"liveStreams":[)" + live + "]}",
       true},
      {"middle inside a list nobody reads",
       R"({"liveStreams":[)" + live + R"(],"extra":[)" + objects + R"(],"vodStreams":[)" + live +
           "]}",
       true},
      {"middle inside an entry's nested list",
       R"({"liveStreams":[)" + live + R"(,{"id":"x","name":"n","type":"live","extra":[)" +
           objects + R"(]},)" + live + "]}",
       true},
      {"a list given twice",
       R"({"vodStreams":[)" + vodA + R"(],"vodStreams":[)" + vodB + "]}", true},
      {"an entry list given twice, a broken first one replaced",
       R"({"vodStreams":[)" + vodA + R"(,{"id":"b","name":"n","type":"vod","tvArchive":"yes"}],)" +
           R"("vodStreams":[)" + vodB + "]}",
       true},
      {"a broken entry after the middle",
       R"({"vodStreams":[)" + vodA + R"(,{"id":"b","name":"n","type":"vod","tvArchive":"yes"},)" +
           vodB + "]}",
       false},
      {"an entry without its type after the middle",
       R"({"vodStreams":[)" + vodA + R"(,{"id":"b","name":"n"},)" + vodB + "]}", false},
      {"a text cut short after the middle",
       R"({"vodStreams":[)" + vodA + "," + vodB.substr(0, vodB.size() / 2), false},
  };
  // Each case must match its expected readability and also agree with the map path; EXPECT_TRUE on
  // the comparison avoids printing megabyte texts when it fails.
  for (const auto& c : cases) {
    const std::optional<std::string> reader = viaReader(c.text);
    EXPECT_EQ(reader.has_value(), c.readable) << c.what;
    EXPECT_TRUE(reader == viaRecords(c.text)) << c.what;
  }
}
