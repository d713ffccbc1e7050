/*
 * Checks how XtreamMapping turns Xtream panel answers into catalog records: categories, live,
 * movie and series lists, movie and series details, and guide programs. Input reaches the mappers
 * in up to three ways: decoded by XtreamJson::decodeText, round-tripped through toValue/fromValue,
 * or as raw bytes to overloads that read the body in slices. Many tests run more than one path and
 * expect the same records from each. The cases cover trimming and bounding of names, tolerance of
 * single bad values and repeated keys, base64 guide texts, epoch stamps against local time texts,
 * and the AppException raised for wrong shapes or cut bodies.
 */
#include "data/catalog/xtream_mapping.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/errors/app_exception.h"
#include "core/utils/text_rules.h"

using namespace orvane;

namespace {

using Text = std::optional<QString>;

// The path is built from this source file's directory plus "fixtures/", so the tests depend on the
// source tree layout and not on the working directory. EXPECT rather than ASSERT means a file that
// fails to open logs its name, and decodeText then gets whatever readAll returns.
XtreamJson fixture(const char* name) {
  QFile file(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/fixtures/") +
             QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return XtreamJson::decodeText(file.readAll());
}

// Shorthand that decodes inline JSON text as if it were a panel answer.
XtreamJson xtreamJson(const char* text) { return XtreamJson::decodeText(QByteArray(text)); }

TEST(XtreamMappingTest, Categories) {
  // The bare 7 is not an object and must be dropped. The second object has no category_id and a
  // null name, which tests the fallbacks.
  const auto answer = xtreamJson(R"([{"category_id":12,"category_name":"TR| Spor","parent_id":0},
      {"category_name":null},7])");
  const QList<Category> live = XtreamMapping::categories(answer, true);
  ASSERT_EQ(live.size(), 2);
  EXPECT_EQ(live[0], (Category{"12", "TR| Spor", "0"}));
  // A missing id comes out as the text "null", a null name as an empty text, and a missing
  // parent_id as no value.
  EXPECT_EQ(live[1], (Category{"null", "", std::nullopt}));
  // With false as the second argument the same answer yields no parentId, even where parent_id is
  // present.
  EXPECT_EQ(XtreamMapping::categories(answer, false)[0].parentId, std::nullopt);
  // An object or a plain string at the top gives an empty list instead of throwing.
  EXPECT_TRUE(XtreamMapping::categories(xtreamJson(R"({"a":1})"), true).isEmpty());
  EXPECT_TRUE(XtreamMapping::categories(xtreamJson(R"("text")"), true).isEmpty());
}

TEST(XtreamMappingTest, LiveChannels) {
  const QList<MediaItem> items = XtreamMapping::liveStreams(fixture("live_streams.json"));
  ASSERT_EQ(items.size(), 4);  // entries that are no objects are skipped, duplicates stay

  // A live entry never fills cover or containerExtension; those stay unset even though it has a
  // logo and an archive.
  const MediaItem& trt = items[0];
  EXPECT_EQ(trt.id, "live_1201");
  EXPECT_EQ(trt.name, "TR: TRT 1 HD");
  EXPECT_EQ(trt.type, ContentType::live);
  EXPECT_EQ(trt.streamId, "1201");
  EXPECT_EQ(trt.categoryId, "12");
  EXPECT_EQ(trt.logo, "http://img.panel.example/trt1.png");
  EXPECT_EQ(trt.epgChannelId, "trt1.tr");
  EXPECT_TRUE(trt.tvArchive);
  EXPECT_EQ(trt.tvArchiveDuration, 3);
  EXPECT_EQ(trt.cover, std::nullopt);
  EXPECT_EQ(trt.containerExtension, std::nullopt);

  const MediaItem& erste = items[1];
  EXPECT_EQ(erste.streamId, "1202");
  // An empty stream_icon stays an empty text; it does not turn into no value.
  EXPECT_EQ(erste.logo, "");
  EXPECT_EQ(erste.epgChannelId, std::nullopt);
  EXPECT_TRUE(erste.tvArchive);  // the text "1" counts like the number
  EXPECT_EQ(erste.tvArchiveDuration, std::nullopt);

  const MediaItem& bare = items[2];
  // Without a stream_id, the "live_" prefix is joined to the "null" text, so several such entries
  // would share an id.
  EXPECT_EQ(bare.id, "live_null");
  EXPECT_EQ(bare.streamId, "null");
  EXPECT_EQ(bare.name, "");
  EXPECT_EQ(bare.categoryId, std::nullopt);
  EXPECT_TRUE(bare.tvArchive);
  EXPECT_EQ(bare.tvArchiveDuration, 7);

  // The repeated entry keeps its own tv_archive value, so the two records with one id differ in
  // fields.
  EXPECT_EQ(items[3].id, "live_1201");
  EXPECT_EQ(items[3].categoryId, "12");
  EXPECT_FALSE(items[3].tvArchive);
}

// Panels pad names with blanks and byte-order marks; every kind of list trims them.
TEST(XtreamMappingTest, NamesAreTrimmed) {
  // The JSON string holds a leading blank and the raw UTF-8 bytes of a byte-order mark at its end.
  const QByteArray padded = "\" TR: Kanal 7\xEF\xBB\xBF\"";
  const QByteArray list = R"([{"stream_id":1,"series_id":1,"category_id":2,"name":)" + padded +
                          R"(,"category_name":)" + padded + R"(,"tv_archive":"1"}])";
  // Each mapper runs once on the raw bytes and once on a decoded document, and both must trim the
  // same way.
  for (const bool fromBody : {true, false}) {
    SCOPED_TRACE(fromBody);
    // The lambda makes a new decoded answer for each mapper call, so no two calls share one
    // document.
    const auto answer = [&] { return XtreamJson::decodeText(list); };
    const QList<QList<MediaItem>> kinds = {
        fromBody ? XtreamMapping::liveStreams(list) : XtreamMapping::liveStreams(answer()),
        fromBody ? XtreamMapping::vodStreams(list) : XtreamMapping::vodStreams(answer()),
        fromBody ? XtreamMapping::series(list) : XtreamMapping::series(answer())};
    for (const QList<MediaItem>& items : kinds) {
      ASSERT_EQ(items.size(), 1);
      EXPECT_EQ(items[0].name, "TR: Kanal 7");
    }
    // A tv_archive sent as the text "1" must still switch the archive on in the trimmed record.
    EXPECT_TRUE(kinds[0][0].tvArchive);
    const QList<Category> categories = fromBody ? XtreamMapping::categories(list, true)
                                                : XtreamMapping::categories(answer(), true);
    ASSERT_EQ(categories.size(), 1);
    EXPECT_EQ(categories[0].name, "TR: Kanal 7");
  }
  // In series details the name from "info" replaces the listed "Show", and a no-break space and a
  // BOM escape are trimmed from it.
  MediaItem show{"series_1", "Show", ContentType::series};
  const SeriesInfo info =
      XtreamMapping::seriesInfo(xtreamJson(R"({"info":{"name":"\u00a0Show 2\ufeff"}})"), show);
  EXPECT_EQ(info.item.name, "Show 2");
}

// Names are outside text, made safe where they enter: direction controls are dropped (an
// override turns nothing around) and a name of a megabyte is cut to the bound, in every kind of
// list, in the guide and on the details pages, read from a body or from a document.
TEST(XtreamMappingTest, NamesAreMadeSafeAsTheyEnter) {
  // 1 << 20 is 1,048,576 UTF-16 units, far past any bound.
  const QString huge = QString(1 << 20, u'N');
  // The cut form is kNameLength - 1 units plus an ellipsis, so a cut name is exactly kNameLength
  // units long.
  const QString cut = QString(kNameLength - 1, u'N') + QChar(0x2026);
  // Each row pairs a sent name with the kept name. In the surrogate row, kNameLength - 2 x's plus
  // two emoji make kNameLength + 2 units, and keeping kNameLength - 1 would end on a lone high
  // surrogate, so only the x's and the ellipsis remain. The last row is exactly kNameLength units
  // and comes back uncut, so the bound is inclusive.
  const struct {
    QString sent;
    QString kept;
  } names[] = {
      {QStringLiteral("\u202Eexe.evil"), QStringLiteral("exe.evil")},
      {QStringLiteral("A\u2066B\u2069\u200F C\u061C"), QStringLiteral("AB C")},
      {huge, cut},
      {QStringLiteral("\u202E") + huge, cut},
      // A bound that falls inside a pair of surrogates keeps the pair out whole.
      {QString(kNameLength - 2, u'x') + QStringLiteral("\U0001F600\U0001F600"),
       QString(kNameLength - 2, u'x') + QChar(0x2026)},
      {QString(kNameLength, u'x'), QString(kNameLength, u'x')},
  };
  for (const auto& n : names) {
    // Only the first 40 characters go into the trace, so the megabyte name does not flood the
    // output.
    SCOPED_TRACE(n.sent.left(40).toStdString());
    // The name is pasted into the JSON without escaping, which works because no test name holds a
    // quote or a backslash.
    const QByteArray quoted = "\"" + n.sent.toUtf8() + "\"";
    const QByteArray list = R"([{"stream_id":1,"series_id":1,"category_id":2,"name":)" + quoted +
                            R"(,"category_name":)" + quoted + "}]";
    for (const bool fromBody : {true, false}) {
      SCOPED_TRACE(fromBody);
      const auto answer = [&] { return XtreamJson::decodeText(list); };
      for (const QList<MediaItem>& items :
           {fromBody ? XtreamMapping::liveStreams(list) : XtreamMapping::liveStreams(answer()),
            fromBody ? XtreamMapping::vodStreams(list) : XtreamMapping::vodStreams(answer()),
            fromBody ? XtreamMapping::series(list) : XtreamMapping::series(answer())}) {
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].name, n.kept);
      }
      const QList<Category> categories = fromBody ? XtreamMapping::categories(list, false)
                                                  : XtreamMapping::categories(answer(), false);
      ASSERT_EQ(categories.size(), 1);
      EXPECT_EQ(categories[0].name, n.kept);
    }
    // Guide titles go through the same cleaning and bound as list names.
    const QByteArray listings = R"({"epg_listings":[{"title":)" + quoted +
                                R"(,"start_timestamp":1700000000,"stop_timestamp":1700003600}]})";
    const QList<EpgProgram> guide =
        XtreamMapping::epgListings(XtreamJson::decodeText(listings), QStringLiteral("1"));
    ASSERT_EQ(guide.size(), 1);
    EXPECT_EQ(guide[0].title, n.kept);
  }
  // The details pages keep a long name whole, up to their own, larger bound.
  const QString longName = QString(1000, u'L') + QStringLiteral("\u202E");
  const QByteArray info =
      R"({"info":{"name":")" + longName.toUtf8() + R"("},"movie_data":{"name":"x"}})";
  const MediaItem movie{"vod_1", "Short", ContentType::vod};
  EXPECT_EQ(XtreamMapping::vodInfo(XtreamJson::decodeText(info), movie).name, QString(1000, u'L'));
  const MediaItem show{"series_1", "Short", ContentType::series};
  EXPECT_EQ(XtreamMapping::seriesInfo(XtreamJson::decodeText(info), show).item.name,
            QString(1000, u'L'));
  // A megabyte name on a details page is cut to exactly kDetailNameLength units.
  const QByteArray hugeInfo = R"({"info":{"name":")" + huge.toUtf8() + R"("}})";
  EXPECT_EQ(XtreamMapping::vodInfo(XtreamJson::decodeText(hugeInfo), movie).name.size(),
            kDetailNameLength);
}

// One value the strict parser refuses spoils only itself, never the whole list.
TEST(XtreamMappingTest, ABadValueSpoilsOnlyItsOwnField) {
  // Each entry holds one value the strict parser refuses: a lone high surrogate, a number that
  // overflows a double, a duration that overflows to minus infinity, and a lone low surrogate. The
  // third entry also has a valid surrogate pair that must survive.
  const QByteArray list = R"([{"stream_id":1,"name":"Bad \ud800 text"},
      {"stream_id":1e400,"name":"Huge id","tv_archive_duration":"2"},
      {"stream_id":3,"name":"Fine \ud83d\ude00","tv_archive_duration":-1e999},
      {"stream_id":4,"name":"Lone low \udc00"}])";
  for (const bool fromBody : {true, false}) {
    SCOPED_TRACE(fromBody);
    const QList<MediaItem> items = fromBody
                                       ? XtreamMapping::liveStreams(list)
                                       : XtreamMapping::liveStreams(XtreamJson::decodeText(list));
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].name, QStringLiteral("Bad \uFFFD text"));
    // The overflowing id becomes "null", but the duration sent as the text "2" in the same entry
    // still reads as 2.
    EXPECT_EQ(items[1].streamId, "null");
    EXPECT_EQ(items[1].tvArchiveDuration, 2);
    EXPECT_EQ(items[2].name, QStringLiteral("Fine \U0001F600"));
    // The infinite duration gives no value rather than a number.
    EXPECT_EQ(items[2].tvArchiveDuration, std::nullopt);
    EXPECT_EQ(items[3].name, QStringLiteral("Lone low \uFFFD"));
  }
  // A relay that read such a number as infinity passes it on as it can.
  const boost::json::value relayed = boost::json::parse(R"([{"stream_id":1e400,"name":"R"}])");
  EXPECT_EQ(XtreamMapping::liveStreams(XtreamJson::fromValue(relayed))[0].name, "R");
}

// A key written twice counts with its last value everywhere, as it does once the backend has
// relayed the answer as a map.
TEST(XtreamMappingTest, RepeatedKeysTakeTheirLastValue) {
  const MediaItem movie{"vod_1", "Listed", ContentType::vod};
  // "info" is sent twice. The last copy has a plot but no name, so the listed name stays and the
  // inner repeated name of the first copy is lost with it.
  const QByteArray details = R"({"info":{"name":"First","name":"Last"},"info":{"plot":"P"},
      "movie_data":{"container_extension":"mkv"}})";
  // The later "a" is a string, so the list under the first "a" is gone. Only b's entry remains,
  // with the later of its two names.
  const QByteArray lists = R"({"a":[{"name":"Old"}],"a":"gone","b":[{"name":"X","name":"Y"}]})";
  // Season "1" is sent twice, so its episode list must be the later one, with id "11".
  const QByteArray episodes =
      R"({"episodes":{"1":[{"id":"10"}],"2":[{"id":"20"}],"1":[{"id":"11"}]}})";
  for (const bool relayed : {false, true}) {
    SCOPED_TRACE(relayed);
    const auto answer = [&](const QByteArray& body) {
      XtreamJson decoded = XtreamJson::decodeText(body);
      // The relayed path round-trips the decoded answer through a boost value, like a backend that
      // passes it on as a map.
      return relayed ? XtreamJson::fromValue(decoded.toValue()) : std::move(decoded);
    };
    const MediaItem detailed = XtreamMapping::vodInfo(answer(details), movie);
    EXPECT_EQ(detailed.name, "Listed");  // the last "info" has no name
    EXPECT_EQ(detailed.plot, "P");
    const QList<MediaItem> items = XtreamMapping::liveStreams(answer(lists));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].name, "Y");
    const SeriesInfo info = XtreamMapping::seriesInfo(
        answer(episodes), MediaItem{"series_1", "S", ContentType::series});
    EXPECT_EQ(info.episodes.keys(), (QStringList{"1", "2"}));
    EXPECT_EQ(info.episodes.value("1").value(0).id, "11");
    ASSERT_EQ(info.seasons.size(), 2);
  }
}

TEST(XtreamMappingTest, Movies) {
  // The vod_streams.json fixture has three entries; a movie's cover always mirrors its logo,
  // including when both are missing.
  const QList<MediaItem> items = XtreamMapping::vodStreams(fixture("vod_streams.json"));
  ASSERT_EQ(items.size(), 3);
  struct Expect {
    QString id;
    Text logo, ext, rating, release;
  };
  const Expect expected[] = {
      {"vod_5001", "http://img.panel.example/5001.jpg", "mkv", "3.5", "2019"},
      {"vod_5002", std::nullopt, "mp4", "7.2", "2019-05-01"},
      {"vod_5003", std::nullopt, "mp4", std::nullopt, "2001"},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].id, expected[i].id);
    EXPECT_EQ(items[i].type, ContentType::vod);
    EXPECT_EQ(items[i].logo, expected[i].logo);
    EXPECT_EQ(items[i].cover, expected[i].logo);
    EXPECT_EQ(items[i].containerExtension, expected[i].ext);
    EXPECT_EQ(items[i].rating, expected[i].rating);
    EXPECT_EQ(items[i].releaseDate, expected[i].release);
    EXPECT_FALSE(items[i].tvArchive);
  }
  // The category is checked on the second movie only.
  EXPECT_EQ(items[1].categoryId, "31");
}

TEST(XtreamMappingTest, Series) {
  // The series.json fixture; a series list entry copies cover into logo and has no duration.
  const QList<MediaItem> items = XtreamMapping::series(fixture("series.json"));
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].id, "series_701");
  EXPECT_EQ(items[0].name, "Şehir Gölgesi");
  EXPECT_EQ(items[0].type, ContentType::series);
  // Here a "0" rating is kept as a value, unlike the details answer, where a "0" duration is
  // ignored.
  EXPECT_EQ(items[0].rating, "0");  // the list keeps a "0" rating
  EXPECT_EQ(items[0].cover, "http://img.panel.example/s701.jpg");
  EXPECT_EQ(items[0].logo, items[0].cover);
  EXPECT_EQ(items[0].releaseDate, "2021-02-03");
  EXPECT_EQ(items[0].genre, "Drama");
  EXPECT_EQ(items[0].duration, std::nullopt);
  EXPECT_EQ(items[1].streamId, "702");
  EXPECT_EQ(items[1].rating, "8");
  EXPECT_EQ(items[1].releaseDate, "2020");
  EXPECT_EQ(items[1].logo, std::nullopt);
  EXPECT_EQ(items[1].categoryId, std::nullopt);
}

TEST(XtreamMappingTest, SeriesDetails) {
  // The details are merged over the first listed series, so fields the answer leaves null or
  // absent keep the list values.
  const MediaItem series = XtreamMapping::series(fixture("series.json"))[0];
  const SeriesInfo info = XtreamMapping::seriesInfo(fixture("series_info.json"), series);

  const MediaItem& item = info.item;
  EXPECT_EQ(item.id, "series_701");
  EXPECT_EQ(item.streamId, "701");
  EXPECT_EQ(item.categoryId, "50");
  EXPECT_EQ(item.name, "Şehir Gölgesi (Full)");
  EXPECT_EQ(item.cover, "http://img.panel.example/s701-big.jpg");
  EXPECT_EQ(item.logo, item.cover);
  EXPECT_EQ(item.plot, "");        // an empty text is a value
  EXPECT_EQ(item.genre, "Drama");  // null falls back to the list entry
  EXPECT_EQ(item.releaseDate, "2021");
  EXPECT_EQ(item.rating, "7.9");
  EXPECT_EQ(item.duration, "45 min");  // "0" says nothing
  EXPECT_EQ(item.director, std::nullopt);
  EXPECT_EQ(item.cast, "A, B, C");

  // Without a seasons list in the answer, the three seasons come one per episodes key, ordered by
  // number.
  ASSERT_EQ(info.seasons.size(), 3);
  EXPECT_EQ(info.seasons[0].number, 0);  // from the key that is no number
  EXPECT_EQ(info.seasons[1].number, 1);
  EXPECT_EQ(info.seasons[2].number, 2);
  EXPECT_EQ(info.episodes.keys(), (QStringList{"1", "2", "extras"}));

  // Season "2" holds three episodes whose fields differ in which optional values are present.
  const QList<SeriesEpisode>& second = info.episodes["2"];
  ASSERT_EQ(second.size(), 3);
  EXPECT_EQ(second[0].id, "9001");
  EXPECT_EQ(second[0].title, "Episode 1");
  EXPECT_EQ(second[0].season, 2);
  EXPECT_EQ(second[0].containerExtension, "mkv");
  EXPECT_EQ(second[0].image, "http://img.panel.example/e1.jpg");
  EXPECT_EQ(second[1].episodeNum, 2);
  EXPECT_EQ(second[1].containerExtension, "mp4");
  EXPECT_EQ(second[1].plot, std::nullopt);
  EXPECT_EQ(second[2].title, "Third");
  EXPECT_EQ(second[2].plot, "p3");
  EXPECT_EQ(second[2].duration, "00:44:10");
  EXPECT_EQ(second[2].image, "http://img.panel.example/e3.jpg");
  // Episodes under the "extras" key get season 0, and an episode number that does not read as a
  // number becomes 0.
  EXPECT_EQ(info.episodes["extras"][0].episodeNum, 0);
  EXPECT_EQ(info.episodes["extras"][0].season, 0);
}

// A default MediaItem filled by hand: only id, name and type are set, so the details answer alone
// supplies the rest.
TEST(XtreamMappingTest, SeriesDetailsSeasonsFromTheAnswerComeFirst) {
  MediaItem series;
  series.id = "series_1";
  series.name = "S";
  series.type = ContentType::series;
  const SeriesInfo info = XtreamMapping::seriesInfo(
      xtreamJson(R"({"seasons":[{"season_number":2,"name":"Two","episode_count":"8"},{"id":"1"}],
               "episodes":{"2":[{"id":1,"episode_num":1}]}})"),
      series);
  ASSERT_EQ(info.seasons.size(), 2);
  // Seasons come back ordered by number, so the one built from "id" comes first.
  EXPECT_EQ(info.seasons[0].number, 1);
  EXPECT_EQ(info.seasons[1].name, "Two");
  EXPECT_EQ(info.seasons[1].episodeCount, 8);
  // The answer has no "info", so the name given by the caller stays.
  EXPECT_EQ(info.item.name, "S");

  // Unlike stream lists, which skip entries that are not objects, these shapes throw: a top-level
  // array, a season that is a number, and a null episode.
  for (const char* bad : {"[]", R"({"seasons":[1]})", R"({"episodes":{"1":[null]}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(XtreamMapping::seriesInfo(xtreamJson(bad), series), AppException);
  }
}

// The first listed movie is merged with the vod_info.json fixture; the details answer overrides
// logo, cover, extension and category.
TEST(XtreamMappingTest, MovieDetails) {
  const MediaItem movie = XtreamMapping::vodStreams(fixture("vod_streams.json"))[0];
  const MediaItem m = XtreamMapping::vodInfo(fixture("vod_info.json"), movie);
  EXPECT_EQ(m.id, "vod_5001");
  EXPECT_EQ(m.streamId, "5001");
  EXPECT_EQ(m.name, "Dark River");
  EXPECT_EQ(m.logo, "http://img.panel.example/bd1.jpg");
  EXPECT_EQ(m.cover, "http://img.panel.example/bd1.jpg");
  EXPECT_EQ(m.plot, "A river runs dark.");
  EXPECT_EQ(m.rating, "4.1");
  EXPECT_EQ(m.genre, "Thriller");
  EXPECT_EQ(m.releaseDate, "2019-05-01");
  EXPECT_EQ(m.director, "D");
  EXPECT_EQ(m.cast, "E, F");
  EXPECT_EQ(m.duration, "6120");
  EXPECT_EQ(m.containerExtension, "mp4");
  EXPECT_EQ(m.categoryId, "33");

  // Nothing known keeps the movie as it was.
  const MediaItem same = XtreamMapping::vodInfo(xtreamJson(R"({"info":[],"movie_data":null})"), movie);
  EXPECT_EQ(same.logo, movie.logo);
  EXPECT_EQ(same.rating, movie.rating);
  EXPECT_EQ(same.containerExtension, "mkv");
  // A top-level array likewise returns the movie unchanged instead of throwing.
  EXPECT_EQ(XtreamMapping::vodInfo(xtreamJson("[1]"), movie).name, movie.name);
}

TEST(XtreamMappingTest, GuideTimesAndTexts) {
  // Programs without a usable time get the current time; before and after bracket the call so such
  // times can be checked.
  const DateTime before = DateTime::now();
  // In order, the four entries carry local time texts, a seconds stamp in text with a millisecond
  // stop number, a bare seconds "stop", and null or garbage times. Every title reads as base64, so
  // the whole answer is decoded.
  const QList<EpgProgram> programs = XtreamMapping::epgListings(xtreamJson(R"({"epg_listings":[
      {"title":"U3BvciBNZXJrZXpp","start":"2024-03-05 20:00:00","end":"2024-03-05 21:30:00",
       "description":"QWvFn2FtIEhhYmVybGVyaQ"},
      {"title":"SGFiZXI","start_timestamp":"1700000000","stop_timestamp":1700003600000},
      {"title":"TWHDpyDDlm7DvCB-fn4_Pj4","stop":1700003600},
      {"title":"ICAg","start":null,"end":"garbage"}]})"),
                                                                "ch9");
  const DateTime after = DateTime::now();
  ASSERT_EQ(programs.size(), 4);

  EXPECT_EQ(programs[0].title, "Spor Merkezi");
  EXPECT_EQ(programs[0].description, QStringLiteral("Akşam Haberleri"));
  EXPECT_EQ(programs[0].start, DateTime::local(2024, 3, 5, 20, 0));
  EXPECT_EQ(programs[0].end, DateTime::local(2024, 3, 5, 21, 30));
  EXPECT_EQ(programs[0].channelId, "ch9");

  EXPECT_EQ(programs[1].title, "Haber");
  EXPECT_EQ(programs[1].description, "");
  // A text stamp is read as seconds, while a stop number as large as 1700003600000 is taken as
  // milliseconds.
  EXPECT_EQ(programs[1].start, DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000, false));
  EXPECT_EQ(programs[1].end, DateTime::fromMillisecondsSinceEpoch(1'700'003'600'000, false));

  EXPECT_EQ(programs[2].title, QStringLiteral("Maç Önü ~~~?>>"));  // URL-safe, no padding
  // The entry's only time is the "stop" number, read as seconds; its missing start falls back to
  // now.
  EXPECT_EQ(programs[2].end.millisecondsSinceEpoch(), 1'700'003'600'000);

  EXPECT_EQ(programs[3].title, "ICAg");  // decodes to blanks only
  // Each missing or unreadable time falls in the window around the call and is a local time, not
  // UTC.
  for (const DateTime& t : {programs[2].start, programs[3].start, programs[3].end}) {
    EXPECT_FALSE(t.isBefore(before));
    EXPECT_FALSE(t.isAfter(after));
    EXPECT_FALSE(t.isUtc());
  }
}

// The texts are in the panel's zone, which the viewer's clock does not share: the epoch stamps
// name the instant wherever a panel sends them.
TEST(XtreamMappingTest, GuideStampsWinOverTexts) {
  // Entry A carries texts and stamps for nearby instants, and the stamps must win. Entry B has an
  // empty stamp and a null stamp, so its texts decide.
  const QList<EpgProgram> programs = XtreamMapping::epgListings(xtreamJson(R"([
      {"title":"A","start":"2023-11-14 22:13:20","end":"2023-11-14 23:13:20",
       "start_timestamp":"1699999999","stop_timestamp":1700003599},
      {"title":"B","start":"2024-03-05 20:00:00","stop":"2024-03-05 21:00:00",
       "start_timestamp":"","stop_timestamp":null}])"),
                                                                "1");
  ASSERT_EQ(programs.size(), 2);
  EXPECT_EQ(programs[0].start.millisecondsSinceEpoch(), 1'699'999'999'000);
  EXPECT_EQ(programs[0].end.millisecondsSinceEpoch(), 1'700'003'599'000);
  // The texts are read as local times, so this equality holds whatever the test machine's zone is.
  EXPECT_EQ(programs[1].start, DateTime::local(2024, 3, 5, 20, 0));  // no usable stamp
  EXPECT_EQ(programs[1].end, DateTime::local(2024, 3, 5, 21, 0));
}

TEST(XtreamMappingTest, GuideShapes) {
  // A bare top-level array of programs is accepted as well as one wrapped in "epg_listings".
  EXPECT_EQ(XtreamMapping::epgListings(xtreamJson(R"([{"title":"A"}])"), "1").size(), 1);
  // An "epg_listings" that is an object, and a default XtreamJson, both give an empty guide.
  EXPECT_TRUE(XtreamMapping::epgListings(xtreamJson(R"({"epg_listings":{}})"), "1").isEmpty());
  EXPECT_TRUE(XtreamMapping::epgListings(XtreamJson(), "1").isEmpty());
  // A guide entry that is not an object throws, unlike in stream lists.
  EXPECT_THROW(XtreamMapping::epgListings(xtreamJson(R"([{"title":"A"},2])"), "1"), AppException);
  // A start stamp too large to turn into a time throws; the test does not fix the exception type.
  EXPECT_ANY_THROW(XtreamMapping::epgListings(xtreamJson(R"([{"start":99999999999999999}])"), "1"));
}

TEST(XtreamMappingTest, Base64Titles) {
  // Padded and unpadded forms of the standard and URL-safe alphabets must decode alike. Plain
  // words stay as sent, whether they fail to read as base64 or read to something unfit. A
  // five-letter text can never be base64, since the length of a base64 text never leaves a
  // remainder of 1 when divided by 4.
  const std::pair<const char*, const char*> cases[] = {
      {"w4dvY3VrIFNhYXRpIMO8Pw==", "Çocuk Saati ü?"},
      {"w4dvY3VrIFNhYXRpIMO8Pw", "Çocuk Saati ü?"},
      {"QsO2bMO8bSB+Pj8=", "Bölüm ~>?"},
      {"QsO2bMO8bSB-Pj8", "Bölüm ~>?"},
      {"News", "News"},
      {"Film", "Film"},  // reads as valid UTF-8, but with a control character
      {"Ana", "Ana"},
      {"Haber Bülteni", "Haber Bülteni"},
      {"abcde", "abcde"},
      {"", ""},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(XtreamMapping::decodeMaybeBase64(QString::fromUtf8(in)), QString::fromUtf8(out))
        << in;
}

// Short plain titles can be valid base64 with a clean reading ("Sinema"), so a guide answer is
// decoded only when every text in it reads as base64.
TEST(XtreamMappingTest, GuideAnswersAreDecodedWhole) {
  // Each case pairs a guide answer with the titles expected after mapping.
  struct Case {
    const char* listings;
    QStringList titles;
  };
  // All plain words stay raw. One plain title keeps its base64 neighbour raw. A description that
  // does not qualify does the same. An empty description does not block decoding, yet "ICAg" stays
  // raw because it decodes to blanks only.
  const Case cases[] = {
      {R"([{"title":"Sinema"},{"title":"Kids"},{"title":"Film"}])", {"Sinema", "Kids", "Film"}},
      {R"([{"title":"U3BvciBNZXJrZXpp"},{"title":"Haber Saati"}])",
       {"U3BvciBNZXJrZXpp", "Haber Saati"}},
      {R"([{"title":"U3BvciBNZXJrZXpp","description":"QWvFn2FtIEhhYmVybGVyaQ"},
        {"title":"SGFiZXI"}])",
       {"Spor Merkezi", "Haber"}},
      {R"([{"title":"U3BvciBNZXJrZXpp","description":"Ana"}])", {"U3BvciBNZXJrZXpp"}},
      {R"([{"title":"SGFiZXI","description":""},{"title":"ICAg"}])", {"Haber", "ICAg"}},
  };
  for (const Case& c : cases) {
    QStringList titles;
    for (const EpgProgram& p : XtreamMapping::epgListings(xtreamJson(c.listings), "1")) titles << p.title;
    EXPECT_EQ(titles, c.titles) << c.listings;
  }
}

// Big bodies are read in slices; entries at the cuts, texts that look like a cut and nested
// lists of objects must all come out whole and in order.
TEST(XtreamMappingTest, BigListsMapEveryEntryInOrder) {
  // Builds 8000 live entries, each with an 80-character icon so the body passes a megabyte. The
  // tricky form puts escaped quotes and braces inside every name, mimicking an entry boundary, and
  // nests an array of objects in every entry whose index ends in 7.
  const auto body = [](bool tricky) -> QByteArray {
    QByteArray out = "[";
    for (int i = 0; i < 8000; ++i) {
      if (i) out += ',';
      out += R"({"num":)" + QByteArray::number(i) + R"(,"name":"Channel )" + QByteArray::number(i);
      if (tricky) out += R"( \"},{\" )";
      out += R"(","stream_id":)" + QByteArray::number(100000 + i);
      if (tricky && i % 10 == 7) out += R"(,"extra":[{"a":1},{"b":2}])";
      out += R"(,"stream_icon":"http://img.panel.example/)" + QByteArray(80, 'x') + R"(.png"})";
    }
    return out + "]";
  };
  for (const bool tricky : {false, true}) {
    SCOPED_TRACE(tricky);
    const QByteArray bytes = body(tricky);
    // Guards that the body really is big enough to be read in slices.
    ASSERT_GT(bytes.size(), 1'000'000);
    const QList<MediaItem> items = XtreamMapping::liveStreams(bytes);
    ASSERT_EQ(items.size(), 8000);
    for (int i = 0; i < 8000; ++i) {
      EXPECT_EQ(items[i].id, QStringLiteral("live_%1").arg(100000 + i));
      EXPECT_TRUE(items[i].name.startsWith(QStringLiteral("Channel %1").arg(i)));
    }
    // Entry 500 shows that the escaped text in the name is decoded to plain quotes and braces, not
    // split there.
    EXPECT_EQ(items[500].name, tricky ? QStringLiteral("Channel 500 \"},{\"") : "Channel 500");
    // The raw-byte path must give records equal to those from the decoded document.
    EXPECT_EQ(XtreamMapping::liveStreams(XtreamJson::decodeText(bytes)), items);

    // Dropping the last 300 bytes must raise an AppException with the expected message.
    // ADD_FAILURE reports a body that maps anyway, and any other exception type fails the test.
    try {
      XtreamMapping::liveStreams(bytes.left(bytes.size() - 300));
      ADD_FAILURE() << "a cut body mapped";
    } catch (const AppException& e) {
      EXPECT_TRUE(e.message().startsWith("Catalog download incomplete (1."))
          << e.message().toStdString();
    }
  }
}

// Slices are counted from their structure alone and parsed in full afterwards: a value that breaks
// the JSON inside an entry (the structure around it intact), in any slice, must come out as the
// whole body read at once does, never as a list with a hole or a shifted entry.
TEST(XtreamMappingTest, BadValuesInsideSlicesReadAsTheWholeBodyDoes) {
  // An outcome is the mapped list or the exception message, so the two reads can be compared in
  // one equality.
  struct Outcome {
    QList<MediaItem> items;
    QString error;
    bool operator==(const Outcome&) const = default;
  };
  // The whole read goes through decodeText; the sliced read passes 1024 as the second argument,
  // giving many slices.
  const auto read = [](const QByteArray& bytes, bool whole) {
    Outcome out;
    try {
      out.items = whole ? XtreamMapping::liveStreams(XtreamJson::decodeText(bytes))
                        : XtreamMapping::liveStreams(bytes, 1024);
    } catch (const AppException& e) {
      out.error = e.message();
    }
    return out;
  };
  // The bad token sits in the first, a middle or the last entry. Each token is invalid JSON but
  // leaves quotes and brackets balanced, so slice counting alone cannot spot it.
  for (const int badAt : {0, 1999, 3999}) {
    for (const char* bad : {"tru", "01", "-", "nul", "[1,]"}) {
      SCOPED_TRACE(badAt);
      SCOPED_TRACE(bad);
      QByteArray bytes = "[";
      for (int i = 0; i < 4000; ++i) {
        if (i) bytes.append(", ");
        bytes.append("{\"num\": ");
        bytes.append(i == badAt ? QByteArray(bad) : QByteArray::number(i));
        bytes.append(", \"name\": \"Ch ").append(QByteArray::number(i));
        bytes.append("\", \"stream_id\": ").append(QByteArray::number(100000 + i)).append("}");
      }
      bytes.append("]");
      const Outcome whole = read(bytes, true);
      const Outcome sliced = read(bytes, false);
      EXPECT_EQ(sliced.error, whole.error);
      EXPECT_EQ(sliced.items.size(), whole.items.size());
      // Beyond the message and the count, every record must match, which rules out a hole or a
      // shifted entry.
      EXPECT_TRUE(sliced == whole);
    }
  }
}

// Panels write the same list compact, with blanks after commas and colons, pretty-printed with
// line breaks (LF or CRLF) and indents, and with escaped slashes; every form maps to the same
// records, read in many slices.
TEST(XtreamMappingTest, BigListsMapAlikeInEveryJsonFormatting) {
  // The separators put before and after the entries, between fields and around colons;
  // escapedSlashes writes "\/" in the icon URLs.
  struct Style {
    const char* name;
    QByteArray open, entrySep, close, fieldSep, colon;
    bool escapedSlashes;
  };
  const Style styles[] = {
      {"compact", "[", ",", "]", ",", ":", false},
      {"spaced", "[", ", ", "]", ", ", ": ", false},
      {"spaced entries only", "[", ", ", "]", ",", ":", false},
      {"pretty", "[\n    ", ",\n    ", "\n]\n", ",\n        ", ": ", false},
      {"pretty CRLF", "[\r\n\t", "\r\n\t,\r\n\t", "\r\n]", ",\r\n\t\t", " : ", false},
      {"escaped slashes", "[", ",", "]", ",", ":", true},
      {"spaced, escaped slashes", " [ ", " , ", " ] ", ", ", ": ", true},
  };
  const auto body = [](const Style& st) {
    const auto quoted = [](const QByteArray& text) -> QByteArray { return '"' + text + '"'; };
    QByteArray out = st.open;
    for (int i = 0; i < 3000; ++i) {
      // Categories cycle through 0 to 6; every third stream_id is quoted, so number and text ids
      // mix in one list.
      const QByteArray n = QByteArray::number(i), category = QByteArray::number(i % 7);
      QByteArray icon = "http://img.panel.example/p/" + n + ".jpg";
      if (st.escapedSlashes) icon.replace("/", "\\/");
      const std::pair<const char*, QByteArray> fields[] = {
          {"num", n},
          {"name", quoted("Film " + n + " (20" + QByteArray::number(i % 25) + ")")},
          {"stream_id", i % 3 ? n : quoted(n)},
          {"stream_icon", quoted(icon)},
          {"category_ids", "[" + category + "]"},
          {"direct_source", "{\"a\"" + st.colon + "null}"},
          {"category_id", quoted(category)},
      };
      if (i) out += st.entrySep;
      out += '{';
      for (const auto& [key, value] : fields) {
        // A separator goes before every field but the first, which is spotted by the output still
        // ending in '{'.
        if (out.back() != '{') out += st.fieldSep;
        out += quoted(key);
        out += st.colon;
        out += value;
      }
      out += '}';
    }
    out += st.close;
    return out;
  };
  // The compact body read in 4096-byte slices is the reference. Entry 1234 has category 1234 % 7 =
  // 2.
  const QList<MediaItem> compact = XtreamMapping::vodStreams(body(styles[0]), 4096);
  ASSERT_EQ(compact.size(), 3000);
  EXPECT_EQ(compact[1234].logo, "http://img.panel.example/p/1234.jpg");
  EXPECT_EQ(compact[1234].categoryId, "2");
  for (const Style& st : styles) {
    SCOPED_TRACE(st.name);
    const QByteArray bytes = body(st);
    EXPECT_EQ(XtreamMapping::vodStreams(bytes, 4096), compact);
    // A slice size of 1 forces the smallest slices, so every formatting must also survive cuts at
    // almost any byte.
    EXPECT_EQ(XtreamMapping::vodStreams(bytes, 1), compact);
  }
}

// Panels write ids and numbers either way; huge integers and broken UTF-8 must not lose a list.
TEST(XtreamMappingTest, ToleratesOddJson) {
  // The id has 24 digits, past any 64-bit integer, and the second name holds a raw 0xFF byte,
  // which is never valid UTF-8.
  const QByteArray body =
      QByteArray(R"([{"stream_id":123456789012345678901234,"name":"Big"},{"name":"Bad )") + "\xff" +
      R"("}])";
  const QList<MediaItem> items = XtreamMapping::liveStreams(XtreamJson::decodeText(body));
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].name, "Big");
  // The broken byte becomes U+FFFD and both entries are kept.
  EXPECT_EQ(items[1].name, QStringLiteral("Bad \uFFFD"));
}

}  // namespace
