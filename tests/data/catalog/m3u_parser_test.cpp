/*
 * Tests the M3U playlist parser, which turns playlist text or UTF-8 bytes into a CatalogSnapshot
 * of live, VOD and series entries with their sorted categories, and which can also load a playlist
 * from a URL or a file. The free tests call the parser directly. They compare whole results
 * through fullForm, which is the snapshot's JSON without its fetch time. The M3uParserSources
 * fixture pairs a LoopbackServer and a temporary directory with runTask to drive the coroutine
 * loaders, and reads their error messages through failure<E>. On Linux builds without sanitizers,
 * one test caps the address space to show that blank lines make the parser reserve no memory.
 */
#include "data/catalog/m3u_parser.h"
#include "test_texts.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json/serialize.hpp>

#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/utils/text_rules.h"
#include "loopback_server.h"
#include "run_task.h"
#include "models/catalog_text_reader.h"
#include "temp_dir.h"

using namespace orvane;
using namespace orvane::testkit;

namespace {

// Every field of every entry and category, so that two parses can be compared whole.
std::string fullForm(const CatalogSnapshot& s) {
  // Each parse stamps its own fetchedAt, so two parses of the same text would never compare equal
  // if that field were kept.
  boost::json::object o = s.toJson();
  o.erase("fetchedAt");
  return boost::json::serialize(o);
}

// Keeps the categories' order, so a comparison checks both which categories exist and how they are
// sorted.
QStringList names(const QList<Category>& categories) {
  QStringList out;
  for (const Category& c : categories) out << c.name;
  return out;
}

// A new parser for each call, so nothing left from an earlier parse can affect the result.
CatalogSnapshot parse(const QString& text) { return M3uParser().parse(text); }

// Five entries covering upper- and mixed-case attribute names, a name containing commas, an
// explicit :443 on https, an empty logo attribute, an episode-style name, and an empty group with
// an empty name. Entries are numbered m3u_0 to m3u_4 in playlist order.
const char* const kPlaylist =
    "#EXTM3U x-tvg-url=\"http://epg.example/guide.xml\"\n"
    "#EXTINF:-1 TVG-ID=\"news.tr\" Tvg-Logo=\"http://img.example/n.png\" "
    "GROUP-TITLE=\"Haber\",TR: News, Weather, Sport\n"
    "http://panel.example:8080/live/u/p/101.ts\n"
    "#EXTINF:-1 channel-logo=\"http://img.example/c.png\",Fallback Logo\n"
    "https://panel.example:443/live/u/p/7.M3U8?token=1\n"
    "#EXTINF:-1 group-title=\"Film Arşivi\" tvg-logo=\"\",Some Movie (2020)\n"
    "http://panel.example/movie/u/p/55.mkv\n"
    "#EXTINF:-1 group-title=\"Entertainment\",Show S01 E02\n"
    "http://panel.example/stream/abc\n"
    "#EXTINF:-1 group-title=\"\",\n"
    "http://panel.example/play?id=9\n";

TEST(M3uParser, ReadsEntriesAttributesAndCategories) {
  const CatalogSnapshot s = parse(QString::fromUtf8(kPlaylist));
  // Ids follow the position in the playlist across all three lists: entries 0, 1 and 4 are live,
  // entry 2 (a /movie/ path) is VOD, and entry 3 (the name "S01 E02") is a series.
  ASSERT_EQ(ids(s.liveStreams), (QStringList{"m3u_0", "m3u_1", "m3u_4"}));
  ASSERT_EQ(ids(s.vodStreams), (QStringList{"m3u_2"}));
  ASSERT_EQ(ids(s.seriesList), (QStringList{"m3u_3"}));
  EXPECT_TRUE(s.fetchedAt.has_value());
  EXPECT_FALSE(s.playlistId.has_value());

  const MediaItem& news = s.liveStreams[0];
  EXPECT_EQ(news.name, "Sport");  // the part after the last comma
  EXPECT_EQ(news.categoryId, "Haber");
  EXPECT_EQ(news.logo, "http://img.example/n.png");
  EXPECT_EQ(news.cover, news.logo);
  EXPECT_EQ(news.epgChannelId, "news.tr");
  // The id "101" and the extension "ts" both come from the last path segment "101.ts".
  EXPECT_EQ(news.streamId, "101");
  EXPECT_EQ(news.containerExtension, "ts");
  EXPECT_EQ(news.streamUrl, "http://panel.example:8080/live/u/p/101.ts");
  EXPECT_FALSE(news.tvArchive);
  EXPECT_FALSE(news.plot.has_value());

  const MediaItem& fallback = s.liveStreams[1];
  EXPECT_EQ(fallback.logo, "http://img.example/c.png");  // "logo" also ends longer names
  // An entry without group-title falls into the category "All".
  EXPECT_EQ(fallback.categoryId, "All");
  EXPECT_EQ(fallback.epgChannelId, std::nullopt);
  EXPECT_EQ(fallback.containerExtension, "m3u8");
  EXPECT_EQ(fallback.streamId, "7");
  // The https URL loses its explicit default port 443, but keeps its path, the upper-case
  // extension and the query.
  EXPECT_EQ(fallback.streamUrl, "https://panel.example/live/u/p/7.M3U8?token=1");

  const MediaItem& movie = s.vodStreams[0];
  EXPECT_EQ(movie.name, "Some Movie (2020)");
  EXPECT_EQ(movie.logo, "");  // an empty attribute is present
  EXPECT_EQ(movie.categoryId, QStringLiteral("Film Arşivi"));
  EXPECT_EQ(movie.containerExtension, "mkv");
  EXPECT_EQ(movie.streamId, "55");

  const MediaItem& show = s.seriesList[0];
  EXPECT_EQ(show.containerExtension, "ts");
  // The series URL has no numbered file, so streamId falls back to the entry id "m3u_3", and the
  // missing extension defaults to "ts".
  EXPECT_EQ(show.streamId, "m3u_3");
  // A missing logo attribute gives nullopt, while the movie's empty attribute gave "".
  EXPECT_EQ(show.logo, std::nullopt);

  const MediaItem& unnamed = s.liveStreams[2];
  // An empty name after the comma becomes "Unknown", but an empty group-title stays "" and does
  // not become "All".
  EXPECT_EQ(unnamed.name, "Unknown");
  EXPECT_EQ(unnamed.categoryId, "");

  // The empty category sorts first, ahead of "All" and "Haber".
  EXPECT_EQ(names(s.liveCategories), (QStringList{"", "All", "Haber"}));
  // A category's id and name are both the group text, and its third field is empty.
  EXPECT_EQ(s.liveCategories[2], (Category{"Haber", "Haber", std::nullopt}));
  EXPECT_EQ(names(s.vodCategories), (QStringList{QStringLiteral("Film Arşivi")}));
  EXPECT_EQ(names(s.seriesCategories), (QStringList{"Entertainment"}));
}

TEST(M3uParser, ClassifiesByUrlGroupAndName) {
  struct Case {
    const char* extinf;
    const char* url;
    ContentType type;
  };
  // Without a panel path, the group words Dizi, Sezon, Sinema and VOD and episode-style names such
  // as S01E01 choose series or VOD. "Season s01" alone stays live. A movie file extension (mkv or
  // mp4, in any case, before a query) turns a "Live" group into VOD. A /series/ path beats the
  // group "Movies".
  const Case cases[] = {
      {"group-title=\"Sports\",Match", "http://h/live/1.ts", ContentType::live},
      {"group-title=\"Film\",Show S01E01", "http://h/x/1.ts", ContentType::series},
      {"group-title=\"Yerli DIZI\",Episode", "http://h/x/2.ts", ContentType::series},
      {"group-title=\"2. Sezon\",Episode", "http://h/x/2.ts", ContentType::series},
      {"group-title=\"Movies\",Thing", "http://h/series/u/p/3.mp4", ContentType::series},
      {"group-title=\"News\",Season s01", "http://h/x/4.ts", ContentType::live},
      {"group-title=\"Sinema\",Thing", "http://h/x/5.ts", ContentType::vod},
      {"group-title=\"VOD | EN\",Thing", "http://h/x/6.ts", ContentType::vod},
      {"group-title=\"Live\",Thing", "http://h/VOD/u/p/7.ts", ContentType::vod},
      {"group-title=\"Live\",Thing", "http://h/x/8.MKV?x=1", ContentType::vod},
      {"group-title=\"Live\",Thing", "http://h/x/9.mp4", ContentType::vod},
      // A panel's stream path decides before any group or name word.
      {"group-title=\"TR | SINEMA\",Kanal", "http://h/live/u/p/1000.ts", ContentType::live},
      {"group-title=\"Yerli Dizi\",Kanal", "http://h/LIVE/u/p/1001.m3u8", ContentType::live},
      {"group-title=\"Canli\",Show S01E01", "http://h/live/u/p/1002.ts", ContentType::live},
      {"group-title=\"Film\",Clip", "http://h/live/u/p/1003.mp4", ContentType::live},
      {"group-title=\"Dizi\",Thing", "http://h/movie/u/p/55.mp4", ContentType::vod},
  };
  for (const Case& c : cases) {
    // Each case is a one-entry playlist without a #EXTM3U header, so a header is not required.
    const QString text = QStringLiteral("#EXTINF:-1 %1\n%2\n").arg(c.extinf, c.url);
    const CatalogSnapshot s = parse(text);
    // If the entry lands in a different list, the expected list is empty, and the size check
    // reports the case that failed.
    const auto& list = c.type == ContentType::live  ? s.liveStreams
                       : c.type == ContentType::vod ? s.vodStreams
                                                    : s.seriesList;
    EXPECT_EQ(list.size(), 1) << c.extinf << " " << c.url;
  }
}

TEST(M3uParser, ExtensionAndStreamIdFromTheUrl) {
  struct Case {
    const char* url;
    const char* extension;
    const char* streamId;
  };
  // The extension is taken from the last file name and lower-cased, and "ts" is used when there is
  // no dot. The number is not always kept as the id: "8" without a dot, "12.flv" and "9.tsx" all
  // fall back to the entry id m3u_0, while "34.avi" keeps 34.
  const Case cases[] = {
      {"http://h/movie/u/p/55.mkv", "mkv", "55"}, {"http://h/live/u/p/7.M3U8?token=1", "m3u8", "7"},
      {"http://h/live/u/p/8", "ts", "m3u_0"},     {"http://h/get.php?username=u", "php", "m3u_0"},
      {"http://h/a.b/12.flv", "flv", "m3u_0"},    {"http://h/12.mp4x/34.avi?x", "avi", "34"},
      {"http://h.example/9.tsx", "tsx", "m3u_0"},
  };
  for (const Case& c : cases) {
    const CatalogSnapshot s = parse(QStringLiteral("#EXTINF:-1,x\n%1\n").arg(c.url));
    // Classification does not matter here, so the three lists are joined and only the fields taken
    // from the URL are checked.
    QList<MediaItem> all = s.liveStreams + s.vodStreams + s.seriesList;
    ASSERT_EQ(all.size(), 1) << c.url;
    EXPECT_EQ(all[0].containerExtension, c.extension) << c.url;
    EXPECT_EQ(all[0].streamId, c.streamId) << c.url;
  }
}

TEST(M3uParser, LinesAndPendingEntries) {
  // The text includes a byte-order mark and CRLF endings. It has a URL with no #EXTINF before it
  // (dropped), two #EXTINF lines in a row (the later one wins), a blank line, padding around
  // lines, an #EXTVLCOPT line between info and URL, a lower-case #extinf that does not start an
  // entry (so Third stays pending), a URL with a trailing no-break space that is trimmed, and a
  // final #EXTINF with no URL (dropped).
  const char* text =
      "\xEF\xBB\xBF#EXTM3U\r\n"
      "http://h/orphan.ts\r\n"
      "#EXTINF:-1 group-title=\"A\",First\r\n"
      "#EXTINF:-1 group-title=\"B\",Second\r\n"
      "http://h/1.ts\r\n"
      "\r\n"
      "  #EXTINF:-1,Third  \r\n"
      "#EXTVLCOPT:http-user-agent=Player\r\n"
      "#extinf:-1,not an entry line\r\n"
      "  http://h/2.ts\u00A0\r\n"
      "#EXTINF:-1,Dangling\r\n";
  const QString crlf = QString::fromUtf8(text);
  const CatalogSnapshot s = parse(crlf);
  // The dropped orphan URL and the replaced "First" consume no numbers, so the two entries are
  // m3u_0 and m3u_1.
  ASSERT_EQ(ids(s.liveStreams), (QStringList{"m3u_0", "m3u_1"}));
  EXPECT_EQ(s.liveStreams[0].name, "Second");
  EXPECT_EQ(s.liveStreams[0].categoryId, "B");
  EXPECT_EQ(s.liveStreams[1].name, "Third");
  EXPECT_EQ(s.liveStreams[1].streamUrl, "http://h/2.ts");
  // Category "A" never appears because its entry was replaced before it got a URL. "All" comes
  // from Third.
  EXPECT_EQ(names(s.liveCategories), (QStringList{"All", "B"}));

  QString lf = crlf;
  lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Plain LF endings must give exactly the same snapshot as CRLF.
  EXPECT_EQ(fullForm(parse(lf)), fullForm(s));
}

// The catalogue cache gives back exactly what a fresh parse made, byte-order marks included.
TEST(M3uParser, GroupsKeepTheirTextThroughTheCache) {
  // The group title starts with two byte-order marks. Both are kept as text in the id rather than
  // stripped.
  const QByteArray playlist =
      "#EXTINF:-1 group-title=\"\xEF\xBB\xBF\xEF\xBB\xBFSpor\",Kanal\nhttp://h/live/u/p/1.ts\n";
  const CatalogSnapshot fresh = M3uParser().parseUtf8(playlist);
  ASSERT_EQ(fresh.liveCategories.size(), 1);
  EXPECT_EQ(fresh.liveCategories[0].id, QStringLiteral("\uFEFF\uFEFFSpor"));
  // Both cache readers must rebuild the snapshot field for field, including the marks inside the
  // id.
  EXPECT_EQ(fullForm(readCatalogText(fresh.toJsonText())), fullForm(fresh));
  EXPECT_EQ(fullForm(CatalogSnapshot::fromJsonText(fresh.toJsonText())), fullForm(fresh));
}

// Address sanitizer builds reserve terabytes of shadow memory up front; a cap would stop them.
#if defined(Q_OS_LINUX) && !defined(ORVANE_SANITIZE)
// Room for the entries is set aside by what the text can hold, not by its lines: 64 MB of blank
// lines once reserved a gigabyte. Run with the address space capped just above what is in use.
TEST(M3uParser, BlankLinesReserveNothing) {
  // 64 MiB of newlines. A reservation sized by line count would be large enough to break the cap
  // set below.
  const QByteArray blank(64 << 20, '\n');
  M3uParser parser;
  QFile statm(QStringLiteral("/proc/self/statm"));
  ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
  // The first field of /proc/self/statm is the process's total virtual size in pages.
  const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
  rlimit capped = before;
  // The cap is the current virtual size plus 256 MiB, so any large up-front reservation throws
  // bad_alloc.
  capped.rlim_cur = rlim_t(pages * sysconf(_SC_PAGESIZE) + (256 << 20));
  ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
  bool parsed = false;
  try {
    // On bad_alloc, parsed stays false and the expectation fails instead of the test crashing.
    parsed = parser.parseUtf8(blank).liveStreams.isEmpty();
  } catch (const std::bad_alloc&) {
  }
  // The limit is restored before the expectation, so the rest of the test run is not bound by the
  // cap.
  setrlimit(RLIMIT_AS, &before);
  EXPECT_TRUE(parsed);
}
#endif

TEST(M3uParser, CategoriesSortByCodeUnits) {
  QString text;
  // Duplicates collapse into one category. Sorting compares UTF-16 code units, so upper-case ASCII
  // comes before lower-case and "Ö" (U+00D6) comes after all of them.
  for (const char* group : {"Zeta", "alpha", "Beta", "Zeta", "Ölçü", "alpha"})
    text += QStringLiteral("#EXTINF:-1 group-title=\"%1\",x\nhttp://h/1.ts\n")
                .arg(QString::fromUtf8(group));
  EXPECT_EQ(names(parse(text).liveCategories),
            (QStringList{"Beta", "Zeta", "alpha", QStringLiteral("Ölçü")}));
}

TEST(M3uParser, HtmlIsRefused) {
  // Leading blank lines and a byte-order mark are skipped, tag case is ignored, and a
  // challenge-page title counts as HTML. The provider word inside a real playlist, or after a
  // lower-case header, does not count. XML and an empty text are not HTML.
  const std::pair<const char*, bool> cases[] = {
      {"\n\n  <!DOCTYPE HTML><html><body>x</body></html>", true},
      {"\xEF\xBB\xBF<HTML lang=en>", true},
      {"Attention Required! | CloudFlare", true},
      {"#EXTM3U\n#EXTINF:-1,Cloudflare News\nhttp://h/1.ts\n", false},
      {"#extm3u\ncloudflare", false},
      {"<?xml version=\"1.0\"?>", false},
      {"", false},
  };
  for (const auto& [text, html] : cases) {
    EXPECT_EQ(M3uParser::looksLikeHtml(QString::fromUtf8(text)), html) << text;
    // Every case flagged as HTML must also make parse throw a ParseException with this fixed
    // message.
    if (html) {
      try {
        parse(QString::fromUtf8(text));
        ADD_FAILURE() << text << " was parsed";
      } catch (const ParseException& e) {
        EXPECT_EQ(e.message(), "Playlist was HTML, not M3U");
      }
    }
  }
  // A real playlist that mentions the provider's name still parses to its one entry.
  const CatalogSnapshot cloudflareNews =
      parse("#EXTM3U\n#EXTINF:-1,Cloudflare News\nhttp://h/1.ts\n");
  EXPECT_EQ(cloudflareNews.liveStreams.size(), 1);
}

TEST(M3uParser, EmptyTextGivesEmptyCatalogue) {
  // A null text gives a snapshot equal to CatalogSnapshot::empty() rather than an error.
  const CatalogSnapshot s = parse(QString());
  EXPECT_EQ(s, CatalogSnapshot::empty());
}

TEST(M3uParser, TextAndBytesReadAlike) {
  // The added entry has a name wrapped in Unicode spaces, which both paths must trim, and a URL
  // with a non-ASCII path.
  const QByteArray utf8 = QByteArray(kPlaylist) +
                          "#EXTINF:-1 group-title=\"Çocuk\",\xE2\x80\x83Ünlü Kanal\xE3\x80\x80\n"
                          "http://h/ç/1.ts\n";
  M3uParser parser;
  const CatalogSnapshot fromBytes = parser.parseUtf8(utf8);
  // Decoding the bytes inside the parser and decoding them first with QString must agree in every
  // field.
  EXPECT_EQ(fullForm(fromBytes), fullForm(parser.parse(QString::fromUtf8(utf8))));
  EXPECT_EQ(fromBytes.liveStreams.last().name, QStringLiteral("Ünlü Kanal"));
}

// Names and groups are outside text, made safe where they enter: direction controls dropped, a
// name of a megabyte cut to the bound; a group's id follows its name.
TEST(M3uParser, NamesAndGroupsAreMadeSafeAsTheyEnter) {
  const QByteArray huge(1 << 20, 'N');
  // The expected cut keeps kNameLength - 1 characters and adds an ellipsis, so the result is
  // kNameLength characters long.
  const QString cut = QString(kNameLength - 1, u'N') + QChar(0x2026);
  // The first group and name each start with a direction-control character, which must be dropped.
  // The second entry uses the 1 MiB text as both group and name.
  const QByteArray playlist =
      "#EXTM3U\n"
      "#EXTINF:-1 group-title=\"\xE2\x80\xAE"
      "sweN\",\xE2\x80\xAE"
      "exe.evil\n"
      "http://h/live/u/p/1.ts\n"
      "#EXTINF:-1 group-title=\"" +
      huge + "\"," + huge +
      "\n"
      "http://h/live/u/p/2.ts\n";
  M3uParser parser;
  for (const CatalogSnapshot& s :
       {parser.parseUtf8(playlist), parser.parse(QString::fromUtf8(playlist))}) {
    ASSERT_EQ(s.liveStreams.size(), 2);
    EXPECT_EQ(s.liveStreams[0].name, QStringLiteral("exe.evil"));
    EXPECT_EQ(s.liveStreams[0].categoryId, QStringLiteral("sweN"));
    EXPECT_EQ(s.liveStreams[1].name, cut);
    EXPECT_EQ(s.liveStreams[1].categoryId, cut);
    // The cut text starts with 'N' (0x4E), which sorts before 's' (0x73).
    EXPECT_EQ(names(s.liveCategories), (QStringList{cut, QStringLiteral("sweN")}));
  }
}

// ---- downloads and files

class M3uParserSources : public TempDirTest {
 protected:
  // Runs the task to completion and returns the message of an E. Any other exception propagates.
  // Success records a test failure and returns an empty string.
  template <typename E>
  QString failure(QCoro::Task<CatalogSnapshot> task) {
    try {
      runTask(std::move(task));
    } catch (const E& e) {
      return e.message();
    }
    ADD_FAILURE() << "did not fail as expected";
    return {};
  }

  // The file is opened in the temporary directory, and QFile's destructor closes it when the
  // function returns, so later reads see every byte.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(tempPath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }

  LoopbackServer server;
  M3uParser parser;
};

// A lone 0xFF in the group and a lead byte with no continuation at the end of the name.
const QByteArray kInvalidUtf8 =
    "#EXTM3U\n#EXTINF:-1 group-title=\"Bad\xFF\",Caf\xC3\n"
    "http://h/1.ts\n";

TEST_F(M3uParserSources, DownloadsAndParses) {
  // /get.php answers with a 302 to /real.m3u, which serves kPlaylist.
  server.redirectChain("/get.php", {"/real.m3u"},
                       ScriptedResponse::text(200, QByteArray(kPlaylist)), 302);
  const CatalogSnapshot s = runTask(parser.fromUrl(server.base() + "/get.php?username=u"));
  EXPECT_EQ(fullForm(s), fullForm(parser.parse(QString::fromUtf8(kPlaylist))));
  const RecordedRequest first = server.requests().first();
  // The first request carries a media-player user agent and accepts any type, and its query
  // reaches the server unchanged.
  EXPECT_EQ(first.header("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");
  EXPECT_EQ(first.header("accept"), "*/*");
  EXPECT_EQ(first.queryValue("username"), "u");
}

TEST_F(M3uParserSources, FollowsARedirectFromHttpsToHttp) {
  // An HTTPS loopback server redirects to the plain-HTTP one, so the download must follow a
  // redirect to a weaker scheme.
  LoopbackServer tls(LoopbackServer::Scheme::Https);
  tls.route("/get.php", ScriptedResponse::redirect(302, (server.base() + "/real.m3u").toUtf8()));
  server.route("/real.m3u", ScriptedResponse::text(200, QByteArray(kPlaylist)));
  const CatalogSnapshot s = runTask(parser.fromUrl(tls.base() + "/get.php?username=u"));
  EXPECT_EQ(fullForm(s), fullForm(parser.parse(QString::fromUtf8(kPlaylist))));
}

TEST_F(M3uParserSources, DownloadedBytesAreReadLeniently) {
  // Downloaded bytes are decoded leniently, with each invalid sequence becoming U+FFFD, whereas
  // files are read strictly.
  server.route("/bad.m3u", ScriptedResponse::text(200, kInvalidUtf8));
  const CatalogSnapshot s = runTask(parser.fromUrl(server.base() + "/bad.m3u"));
  ASSERT_EQ(s.liveStreams.size(), 1);
  EXPECT_EQ(s.liveStreams[0].name, QStringLiteral("Caf\uFFFD"));
  EXPECT_EQ(s.liveStreams[0].categoryId, QStringLiteral("Bad\uFFFD"));
}

TEST_F(M3uParserSources, DownloadFailures) {
  // A body of only spaces, CRLF and a byte-order mark counts as empty.
  server.route("/empty", ScriptedResponse::text(200, " \r\n\xEF\xBB\xBF "));
  server.route("/html", ScriptedResponse::text(200, "<!doctype html><p>Just a moment</p>"));
  server.route("/missing", ScriptedResponse::text(404, "nope"));
  EXPECT_EQ(failure<NetworkException>(parser.fromUrl(server.base() + "/empty")),
            "Empty playlist from panel");
  EXPECT_EQ(failure<NetworkException>(parser.fromUrl(server.base() + "/html")),
            "Cloudflare HTML from IPTV panel instead of M3U.");
  // Panel-style texts the sign-in screens recognise, never the URL (its query holds the password).
  EXPECT_EQ(failure<NetworkException>(parser.fromUrl(server.base() + "/missing?password=secret")),
            "Server error (404)");
  // closedPort gives a port with no listener, so the connection is refused.
  const QString refused = failure<NetworkException>(
      parser.fromUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(LoopbackServer::closedPort())));
  EXPECT_EQ(refused, "Cannot reach server. Check URL/port and internet connection.");
}

TEST_F(M3uParserSources, ReadsFilesStrictly) {
  // A file with a leading byte-order mark reads exactly like the bare text.
  const QString good = writeFile("good.m3u", QByteArray("\xEF\xBB\xBF") + kPlaylist);
  EXPECT_EQ(fullForm(runTask(parser.fromFile(good))),
            fullForm(parser.parse(QString::fromUtf8(kPlaylist))));

  const QString bad = writeFile("bad.m3u", kInvalidUtf8);
  const QString html = writeFile("page.html", "<html><body>login</body></html>");
  // Invalid UTF-8, an HTML page and a missing file all end in the same generic message.
  for (const QString& path : {bad, html, tempPath("absent.m3u")})
    EXPECT_EQ(failure<ParseException>(parser.fromFile(path)), "Could not read M3U file")
        << path.toStdString();
}

// Files are read in pieces of 1 MiB, twice: lines, entries and checks that straddle pieces must
// read exactly as they do in one text.
TEST_F(M3uParserSources, LargeFilesReadAsOneText) {
  QByteArray entries;
  entries.reserve(2 << 20);
  const QByteArray padding(400, 'p');  // long lines: few entries fill the pieces
  // Entries are added until they reach 5 << 18 = 1,310,720 bytes. At about 500 bytes each, that is
  // roughly 2,500 entries, enough for the check of more than 2000 below.
  for (int i = 0; entries.size() < (5 << 18); ++i) {
    const QByteArray n = QByteArray::number(i);
    entries += "#EXTINF:-1 tvg-id=\"c" + n + "\" tvg-name=\"" + padding +
               "\" group-title=\"Grup \xC3\x87" + QByteArray::number(i % 7) + "\",Kanal \xC3\x9C " +
               n + "\r\n";
    // Every third entry has an #EXTVLCOPT line and a blank line between its info line and its URL.
    if (i % 3 == 0) entries += "#EXTVLCOPT:http-user-agent=Player\r\n\r\n";
    // Odd numbers get a /live/ path and even numbers a /movie/ path. The check on type below
    // relies on this.
    entries += "http://h/" + QByteArray(i % 2 ? "live" : "movie") + "/u/p/" + n + ".ts\n";
  }
  // A logo of 3 << 19 = 1,572,864 bytes puts one line across a piece boundary, and 65,536 blank
  // lines separate the entry from its URL.
  const QByteArray longEntry = "#EXTINF:-1 tvg-logo=\"http://img/" + QByteArray(3 << 19, 'x') +
                               ".png\",Long S01 E01\n\n" + QByteArray(1 << 16, '\n') +
                               "http://h/stream/1.mkv\n";
  // Three layouts: a header first; the long entry first with a last URL that has no newline; the
  // long entry last followed by an #EXTINF with no URL.
  const QByteArray files[] = {
      "\xEF\xBB\xBF#EXTM3U\r\n" + entries,
      longEntry + entries + "#EXTINF:-1,Last\nhttp://h/last.ts",
      entries + longEntry + "#EXTINF:-1,Dangling",
  };
  for (const QByteArray& bytes : files) {
    CatalogSnapshot fromFile = runTask(parser.fromFile(writeFile("big.m3u", bytes)));
    const CatalogSnapshot inMemory = parser.parseUtf8(bytes);
    EXPECT_GT(fromFile.liveStreams.size() + fromFile.vodStreams.size(), 2000);
    // Each parse stamps its own time, so the file result takes the in-memory one before the whole
    // JSON texts are compared.
    fromFile.fetchedAt = inMemory.fetchedAt;
    EXPECT_TRUE(fromFile.toJsonText() == inMemory.toJsonText());  // every field of every entry

    // The pieces are read on several threads: every entry still has its number in playlist
    // order, its own name and its kind, and none is lost or made twice.
    QList<MediaItem> all = fromFile.liveStreams + fromFile.vodStreams + fromFile.seriesList;
    // Joining the three lists loses playlist order, so entries are sorted back by the number after
    // the four characters "m3u_".
    std::sort(all.begin(), all.end(), [](const MediaItem& a, const MediaItem& b) {
      return a.id.mid(4).toLongLong() < b.id.mid(4).toLongLong();
    });
    // When the long entry comes first it takes m3u_0, so "Kanal Ü n" has the number n + 1.
    const int offset = bytes.startsWith("#EXTINF:-1 tvg-logo") ? 1 : 0;  // the long entry first
    int checked = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
      ASSERT_EQ(all[i].id, QStringLiteral("m3u_%1").arg(i));
      if (!all[i].name.startsWith(QStringLiteral("Kanal Ü "))) continue;
      // mid(8) skips the eight characters "Kanal Ü ", leaving the entry's own number.
      const int n = all[i].name.mid(8).toInt();
      ASSERT_EQ(n, i - offset) << all[i].name.toStdString();
      EXPECT_EQ(all[i].type, n % 2 ? ContentType::live : ContentType::vod);
      EXPECT_EQ(all[i].streamId, QString::number(n));
      ++checked;
    }
    // Each "Kanal Ü" entry in the bytes is seen exactly once.
    EXPECT_EQ(checked, bytes.count("Kanal \xC3\x9C "));
  }

  // Refused cases: entries ending in invalid UTF-8; 1.5 MiB of newlines and then an HTML page, so
  // the HTML starts past the first piece; and entries renamed so none is an entry line, followed
  // by a challenge-page title at the end.
  const QByteArray refused[] = {
      entries + "#EXTINF:-1,Caf\xC3\n",
      QByteArray(3 << 19, '\n') + "<!DOCTYPE html><p>Just a moment</p>",
      QByteArray(entries).replace("#EXTINF", "#EXTIMG") + "Attention Required! | Cloudflare\n",
  };
  for (const QByteArray& bytes : refused)
    EXPECT_EQ(failure<ParseException>(parser.fromFile(writeFile("bad.m3u", bytes))),
              "Could not read M3U file")
        << bytes.right(40).toStdString();
}

TEST_F(M3uParserSources, DownloadOutlivesItsParser) {
  server.route("/slow.m3u", [](const RecordedRequest&) {
    // A 50 ms delay keeps the download in flight after the parser is destroyed.
    ScriptedResponse r = ScriptedResponse::text(200, "#EXTINF:-1,x\nhttp://h/1.ts\n");
    r.delayMs = 50;
    return r;
  });
  auto owner = std::make_unique<M3uParser>();
  QCoro::Task<CatalogSnapshot> task = owner->fromUrl(server.base() + "/slow.m3u");
  // The parser is gone before the task first runs, and the task must still complete with its
  // entry.
  owner.reset();
  EXPECT_EQ(runTask(std::move(task)).liveStreams.size(), 1);
}

}  // namespace
