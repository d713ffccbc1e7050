#include "core/utils/playlist_url_resolver.h"

#include <QNetworkProxy>

#include <gtest/gtest.h>

#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "loopback_server.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testkit;

namespace orvane {
void PrintTo(const ResolvedPlaylistUrl& r, std::ostream* os) {
  *os << "{" << r.host.toStdString() << " | " << r.m3uUrl.toStdString() << " | "
      << r.password.toStdString() << " | " << r.username.toStdString() << "}";
}
}  // namespace orvane

namespace {

using R = PlaylistUrlResolver;

struct TextCase {
  QString input;
  QString expected;
};

TEST(PlaylistUrlResolverText, NormalizeXtreamHost) {
  const TextCase cases[] = {
      {"host", "http://host"},
      {"HOST:8080/", "http://HOST:8080"},
      {"://host", "http://host"},
      {"//host", "http://host"},
      {"http://host:80", "http://host"},
      {"https://host:443", "https://host"},
      {"https://host:8443", "https://host:8443"},
      {"HTTPS://host:443/panel/player_api.php", "https://host/panel"},
      {"http://host/sub/get.php?type=m3u", "http://host/sub"},
      {"http://host/A/Get.PHP", "http://host/A"},
      {"http://host/sub/?x=1#f", "http://host/sub"},
      {"http://host//", "http://host"},
      {"http://us:p@ss@host:8080/x", "http://host:8080/x"},
      {"http://host:abc/x", "http://host/x"},
      {"http://host:08080", "http://host:8080"},
      {"http://", ""},
      {QStringLiteral(" \uFEFFhost:25461\u00A0"), "http://host:25461"},
      {"   ", ""},
      // A "/" in the query or fragment (a password) is no path.
      {"http://panel.example?password=a/b&username=alice", "http://panel.example"},
      {"panel.example:8080#x/y", "http://panel.example:8080"},
      {"http://panel.example/sub?password=a/b", "http://panel.example/sub"},
      // Never a trailing "/", so a base read again comes out the same.
      {"http://host/a//", "http://host/a"},
      {"http://host/a///get.php", "http://host/a"},
      {"http://host/a /\t?x=1", "http://host/a"},
      {"host:8080 #x", "http://host:8080"},
      // An IPv6 literal keeps its brackets, and a port after them is the port.
      {"http://[::1]:25461", "http://[::1]:25461"},
      {"[::1]:25461/get.php?username=u", "http://[::1]:25461"},
      {"http://u:p@[2001:db8::7]:80/panel/", "http://[2001:db8::7]/panel"},
      {"https://[::1]:443", "https://[::1]"},
      {"http://[]:80", ""},
      // A bare IPv6 address, as servers report themselves, is that address, bracketed.
      {"::1", "http://[::1]"},
      {"http://::1", "http://[::1]"},
      {"2001:db8::7/panel/get.php", "http://[2001:db8::7]/panel"},
      // Brackets that hold no IPv6 address, or text after them that is no port: no host.
      {"/ [ ]x", ""},
      {QStringLiteral("[\r]x"), ""},
      {"/ [::1]x", ""},
      {"http://[::1]x/get.php", ""},
      {"http://[panel.example]", ""},
      {"http://[::1 ]", ""},
      {"http://pa[nel.example", ""},
      // An IPv6 host with a zone makes no base, in any spelling: never the name before its colon.
      {"fe80::1%25lo", ""},
      {"fe80::1%lo:8080", ""},
      {"http://fe80::1%lo:8080/get.php?username=u&password=p", ""},
      {"http://[fe80::1%25lo]:8080", ""},
      {"u@[fe80::1%25lo@]:8080", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(R::normalizeXtreamHost(c.input), c.expected) << c.input.toStdString();
    // A base read again comes out the same.
    EXPECT_EQ(R::normalizeXtreamHost(c.expected), c.expected) << c.input.toStdString();
  }
}

// What a panel's login answer names as its own address, in every form servers use.
TEST(PlaylistUrlResolverText, AnnouncedHost) {
  const TextCase cases[] = {
      {"panel.example", "panel.example"},
      {" Panel.Example:8080 ", "panel.example"},
      {"https://panel.example:443/x", "panel.example"},
      {"::1", "[::1]"},
      {"[::1]", "[::1]"},
      {"[::1]:25461", "[::1]"},
      {"http://[::1]:25461/", "[::1]"},
      {"2001:DB8::7", "[2001:db8::7]"},
      {"127.0.0.1", "127.0.0.1"},
      // Nothing a request could reach as written.
      {"1", ""},
      {"0x7f.1", ""},
      {"[::1]x", ""},
      {"[host]", ""},
      {"", ""},
      {"http://", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(R::announcedHost(c.input), c.expected) << c.input.toStdString();
}

TEST(PlaylistUrlResolverText, ForceHttp) {
  const TextCase cases[] = {
      {"  https://host:443/live/1.ts \n", "https://host/live/1.ts"},
      {"HTTPS://host:443", "HTTPS://host"},
      {"https://host:4433/x", "https://host:4433/x"},
      {"https://host:443?x=1", "https://host:443?x=1"},
      {" http://host:443/x ", "http://host:443/x"},
      {" https://bit.ly:443/abc ", "https://bit.ly:443/abc"},
      {"https://[::1]:443/live/1.ts", "https://[::1]/live/1.ts"},
      {"https://[::443]:8443/x", "https://[::443]:8443/x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(R::forceHttp(c.input), c.expected) << c.input.toStdString();
}

TEST(PlaylistUrlResolverText, ShortenerHostsAndMentions) {
  const std::pair<const char*, bool> hosts[] = {
      {"bit.ly", true},
      {" BIT.LY ", true},
      {"https://www.tinyurl.com/x", true},
      {"www.cutt.ly", true},
      {"www.bit.ly", false},
      {"go.short.gy", true},
      {"short.gy", true},
      {"xshort.gy", false},
      {"http://:bit.ly", true},
      {"//t.co/abc", true},
      {"t.co.example.com", false},
      {"is.gd:80/x", true},
      {"panel.example", false},
      {"", false},
  };
  for (const auto& [text, expected] : hosts) EXPECT_EQ(R::isShortenerHost(text), expected) << text;

  const std::pair<const char*, bool> mentions[] = {
      {"see bit.ly/abc", true},   {"HTTP://CUTT.LY/x", true},
      {"https://t.co/abc", true}, {"http://host.com/live", false},  // "t.co" inside a longer name
      {"http://t.co", false},     {"http://panel.example/get.php", false},
  };
  for (const auto& [text, expected] : mentions) EXPECT_EQ(R::isShortener(text), expected) << text;
}

TEST(PlaylistUrlResolverText, QueryParam) {
  struct Case {
    QString text, name, expected;
  };
  const Case cases[] = {
      {"http://h/get.php?USERNAME=a+b&password=x", "username", "a b"},
      {"http://h/get.php?username=a&PassWord=p%40ss%2B1", "password", "p@ss+1"},
      {"http://h/?password=%C3%A9t%C3%A9", "password", QStringLiteral("été")},
      {"http://h/?password=100%zz+x&u=1", "password", "100%zz+x"},
      {"http://h/?password=%C3%28", "password", "%C3%28"},
      {"http://h/?password=abc%", "password", "abc%"},
      {"http://h/?username=a&username=b", "username", "a"},
      {"http://h/?xusername=a", "username", ""},
      {"http://h/?username=&password=p", "username", ""},
      {"http://h/get.php", "username", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(R::queryParam(c.text, c.name), c.expected) << c.text.toStdString();
}

TEST(PlaylistUrlResolverText, LooksLikeXtreamPortal) {
  const std::pair<const char*, bool> cases[] = {
      {"http://h/get.php?username=u&password=", false},
      {"http://h/get.php?username=u&password=p", true},
      {"http://h/player_api.php?username=u&password=p", true},
      {"http://h/list?username=u&password=p&type=m3u_plus", true},
      {"http://h/list?username=u&password=p", false},
      {"http://bit.ly/abc?username=u&password=p", true},
      {"  ", false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(R::looksLikeXtreamPortal(text), expected) << text;
}

TEST(PlaylistUrlResolverText, TryParseCredentials) {
  EXPECT_EQ(R::tryParseCredentials("just some words"), std::nullopt);
  EXPECT_EQ(R::tryParseCredentials("bit.ly/abc"), std::nullopt);
  EXPECT_EQ(R::tryParseCredentials(""), std::nullopt);

  EXPECT_EQ(R::tryParseCredentials(" http://Panel.example:8080/get.php?username=u&password=p%2B1"
                                   "&type=m3u&output=m3u8&x=1 "),
            (ResolvedPlaylistUrl{"http://panel.example:8080",
                                 "http://panel.example:8080/get.php?username=u&password=p%2B1"
                                 "&type=m3u&output=m3u8",
                                 "p+1", "u"}));
  EXPECT_EQ(R::tryParseCredentials("panel.example/sub/player_api.php?username=u&password=p"),
            (ResolvedPlaylistUrl{
                "http://panel.example/sub",
                "http://panel.example/sub/get.php?username=u&password=p&type=m3u_plus&output=ts",
                "p", "u"}));
  // A short link keeps its text: the panel behind it is only known after resolving.
  EXPECT_EQ(R::tryParseCredentials("bit.ly/abc?username=u&password=p"),
            (ResolvedPlaylistUrl{"", "http://bit.ly/abc?username=u&password=p", "p", "u"}));
  EXPECT_EQ(R::tryParseCredentials("https://bit.ly/abc"), std::nullopt);
  // Parameter names in other cases are still found.
  EXPECT_EQ(R::tryParseCredentials("https://host:443/get.php?UserName=u&PASSWORD=p"),
            (ResolvedPlaylistUrl{"https://host",
                                 "https://host/get.php?username=u&password=p&type=m3u_plus"
                                 "&output=ts",
                                 "p", "u"}));
}

TEST(PlaylistUrlResolverText, FromResolved) {
  EXPECT_EQ(R::fromResolved("http://h:8080/panel/", "p&1 +", "u"),
            (ResolvedPlaylistUrl{
                "http://h:8080",
                "http://h:8080/get.php?username=u&password=p%261%20%2B&type=m3u_plus&output=ts",
                "p&1 +", "u"}));
  EXPECT_EQ(
      R::fromResolved("https://h:443", "", ""),
      (ResolvedPlaylistUrl{"https://h", "https://h/get.php?type=m3u_plus&output=ts", "", ""}));
  EXPECT_EQ(R::fromResolved("  ", "p", "u"), (ResolvedPlaylistUrl{"", "", "p", "u"}));
  // An IPv6 panel round-trips: its base and its export keep the bracketed host and the port.
  EXPECT_EQ(
      R::fromResolved("http://[::1]:25461", "p", "u"),
      (ResolvedPlaylistUrl{
          "http://[::1]:25461",
          "http://[::1]:25461/get.php?username=u&password=p&type=m3u_plus&output=ts", "p", "u"}));
  EXPECT_EQ(R::tryParseCredentials("http://[::1]:25461/get.php?username=u&password=p"),
            R::fromResolved("http://[::1]:25461", "p", "u"));
}

TEST(PlaylistUrlResolverText, LoginHostCandidates) {
  struct Case {
    QString host;
    QStringList expected;
  };
  const Case cases[] = {
      {"http://host", {"http://host:8080", "http://host:8880", "http://host"}},
      {"host:443", {"http://host:8080", "http://host:8880", "http://host", "http://host:443"}},
      {"http://host/panel",
       {"http://host:8080", "http://host:8880", "http://host", "http://host/panel"}},
      {"http://host:8880/x", {"http://host:8880"}},
      {"host:8080", {"http://host:8080"}},
      {"http://host:25461", {"http://host:25461", "http://host:8080"}},
      {"https://host:8443/p", {"https://host:8443/p"}},
      {"http://[::1]:25461", {"http://[::1]:25461", "http://[::1]:8080"}},
      {"[::1]", {"http://[::1]:8080", "http://[::1]:8880", "http://[::1]"}},
      {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(R::loginHostCandidates(c.host), c.expected) << c.host.toStdString();
}

TEST(PlaylistUrlResolverText, AbsoluteRedirect) {
  const QUrl from("http://bit.ly/a/b");
  const TextCase cases[] = {
      {"http://panel.example:8080/get.php?x=1", "http://panel.example:8080/get.php?x=1"},
      {" //panel.example/x ", "http://panel.example/x"},
      {"://panel.example/x", "http://panel.example/x"},
      {"/other", "http://bit.ly/other"},
      {"c?d=1", "http://bit.ly/a/c?d=1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(R::absoluteRedirect(from, c.input).toString(), c.expected) << c.input.toStdString();
}

// Short links are followed against the loopback server standing in as the HTTP proxy of every
// non-loopback host, so requests for bit.ly and the like reach it with their full URL.
class PlaylistUrlResolverShortLinks : public ::testing::Test {
 protected:
  void SetUp() override { useProxyPort(server.port()); }
  void TearDown() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

  static void useProxyPort(quint16 port) {
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
  }

  QString resolve(const QString& url) {
    PlaylistUrlResolver resolver;
    return runTask(resolver.resolve(url)).toString();
  }

  template <typename E>
  QString failure(const QString& url) {
    try {
      resolve(url);
    } catch (const E& e) {
      return e.message();
    }
    ADD_FAILURE() << url.toStdString() << " did not fail as expected";
    return {};
  }

  QList<QByteArray> targets() const {
    QList<QByteArray> out;
    for (const auto& r : server.requests()) out << r.target;
    return out;
  }

  LoopbackServer server;
};

TEST_F(PlaylistUrlResolverShortLinks, FollowsTheTargetHeadersOfAShortener) {
  server.route("http://bit.ly/moved",
               ScriptedResponse::redirect(301, "http://panel.example:8080/get.php?username=u"));
  server.route("http://bit.ly/tiny", ScriptedResponse::text(200, "hi").header(
                                         "X-Tinyurl-Target", " http://other.example/live "));
  server.route("http://bit.ly/failing",
               ScriptedResponse::text(503, "busy").header("Location", "http://panel.example/x"));
  server.route("http://bit.ly/blank", ScriptedResponse::redirect(302, " ").header(
                                          "X-Lighttpd-Longurl", "http://third.example/"));

  EXPECT_EQ(resolve("http://bit.ly/moved"), "http://panel.example:8080/get.php?username=u");
  EXPECT_EQ(resolve("bit.ly/tiny"), "http://other.example/live");
  EXPECT_EQ(resolve("http://bit.ly/failing"), "http://panel.example/x");
  EXPECT_EQ(resolve("http://bit.ly/blank"), "http://third.example/");

  const RecordedRequest first = server.requests().first();
  EXPECT_EQ(first.header("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");
  EXPECT_EQ(first.header("accept"), "*/*");
  // Only the shortener is asked; the panel it points at is never contacted.
  EXPECT_EQ(targets(), (QList<QByteArray>{"http://bit.ly/moved", "http://bit.ly/tiny",
                                          "http://bit.ly/failing", "http://bit.ly/blank"}));
}

TEST_F(PlaylistUrlResolverShortLinks, TakesOneMoreHopThroughASecondShortener) {
  server.route("http://bit.ly/a", ScriptedResponse::redirect(302, "http://tinyurl.com/b"));
  server.route("http://tinyurl.com/b",
               ScriptedResponse::redirect(301, "http://panel.example/get.php?username=u"));
  EXPECT_EQ(resolve("http://bit.ly/a"), "http://panel.example/get.php?username=u");
  EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(PlaylistUrlResolverShortLinks, FailsWhenTheChainEndsOnAShortener) {
  server.route("http://bit.ly/a", ScriptedResponse::redirect(302, "http://tinyurl.com/b"));
  server.route("http://tinyurl.com/b", ScriptedResponse::text(404, "gone"));
  server.route("http://bit.ly/nothing", ScriptedResponse::text(404, "gone"));
  // Which of two targets is meant cannot be told.
  server.route("http://bit.ly/twice", ScriptedResponse::text(200, "")
                                          .header("X-Tinyurl-Target", "http://panel.example/a")
                                          .header("X-Tinyurl-Target", "http://panel.example/b"));
  for (const char* link : {"http://bit.ly/a", "http://bit.ly/nothing", "http://bit.ly/twice"})
    EXPECT_EQ(failure<NetworkException>(link), "Could not resolve short URL") << link;
}

TEST_F(PlaylistUrlResolverShortLinks, FailsWhenTheShortenerCannotBeReached) {
  useProxyPort(LoopbackServer::closedPort());
  EXPECT_EQ(failure<NetworkException>("https://bit.ly/abc"), "Could not resolve short URL");
}

TEST_F(PlaylistUrlResolverShortLinks, PastedPortPathAndQueryComeBackOntoTheTarget) {
  server.route("http://bit.ly/abc", ScriptedResponse::redirect(301, "http://panel.example/"));
  server.route("http://www.cutt.ly/k9",
               ScriptedResponse::redirect(302, "http://panel.example:25461/x?a=1"));

  EXPECT_EQ(resolve(" http://bit.ly/abc:8080/get.php?username=u&password=p "),
            "http://panel.example:8080/get.php?username=u&password=p");
  EXPECT_EQ(resolve("http://bit.ly/abc:443/player_api.php"),
            "https://panel.example/player_api.php");
  EXPECT_EQ(resolve("http://bit.ly/abc:80"), "http://panel.example/");
  // A port the target names itself wins over the pasted one; an empty pasted query is dropped.
  EXPECT_EQ(resolve("HTTP://WWW.CUTT.LY/k9:8080?"), "http://panel.example:25461/x");
  EXPECT_EQ(resolve("http://www.cutt.ly/k9"), "http://panel.example:25461/x?a=1");

  // The shortener only ever sees its short code: the pasted query may hold the panel login.
  for (const RecordedRequest& r : server.requests()) {
    EXPECT_TRUE(r.query.isEmpty()) << r.target.toStdString();
    EXPECT_FALSE(r.target.contains("get.php")) << r.target.toStdString();
  }
}

TEST_F(PlaylistUrlResolverShortLinks, ParsedShortLinkSendsOnlyItsCode) {
  // Not the paste form (a port on the shortener host), so the link is parsed as a URL.
  server.route("http://bit.ly:81/abc",
               ScriptedResponse::redirect(302, "http://panel.example/home"));
  EXPECT_EQ(resolve("http://user:secret@bit.ly:81/abc/get.php?username=u&password=p"),
            "http://panel.example/get.php?username=u&password=p");
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests().first().target, "http://bit.ly:81/abc");
  EXPECT_TRUE(server.requests().first().header("authorization").isEmpty());
}

TEST_F(PlaylistUrlResolverShortLinks, OrdinaryUrlsAndEmptyTexts) {
  EXPECT_EQ(resolve(" panel.example:8080/get.php?username=u "),
            "http://panel.example:8080/get.php?username=u");
  EXPECT_EQ(resolve("//sub.short.gy/x"), "http://sub.short.gy/x");
  EXPECT_TRUE(server.requests().isEmpty());
  EXPECT_EQ(failure<ParseException>(" \t"), "Empty URL");
  EXPECT_FALSE(failure<ParseException>("http://panel.example:99999/x").isEmpty());
}

// A link to an IPv6 host with a zone, or a short link that leads to one, is refused for that, in
// every spelling, and nobody but the shortener is asked.
TEST_F(PlaylistUrlResolverShortLinks, ZonedHostsAreRefusedInEverySpelling) {
  const struct {
    const char* link;
    bool redirect;  // also a short link's target
  } spellings[] = {
      {"fe80::1%25lo", false},
      {"fe80::1%lo:8080/get.php?username=u&password=p", false},
      {"u@[fe80::1%25lo]:8080/list.m3u", false},
      {"http://fe80::1%lo:8080/get.php?username=u&password=p", true},
      {"http://u@[fe80::1%25lo@]:8080/list.m3u", true},
      {"http://[fe80::1%25l\x01o]:8080/list.m3u", false},
  };
  int n = 0;
  QList<QByteArray> shortLinks;
  for (const auto& c : spellings) {
    SCOPED_TRACE(c.link);
    QStringList links{QString::fromUtf8(c.link)};
    if (c.redirect) {
      const QByteArray shortLink = "http://bit.ly/z" + QByteArray::number(++n);
      server.route(shortLink, ScriptedResponse::redirect(301, c.link));
      links << QString::fromLatin1(shortLink);
      shortLinks << shortLink;
    }
    for (const QString& link : links) {
      PlaylistUrlResolver resolver;
      try {
        runTask(resolver.resolveXtreamOrM3u(link));
        ADD_FAILURE() << link.toStdString() << " was taken";
      } catch (const AppException& e) {
        EXPECT_EQ(e.kind(), ErrorKind::zonedAddress)
            << link.toStdString() << ": " << e.message().toStdString();
      }
    }
  }
  EXPECT_EQ(targets(), shortLinks);
}

TEST_F(PlaylistUrlResolverShortLinks, ResolveXtreamOrM3u) {
  server.route("http://bit.ly/abc",
               ScriptedResponse::redirect(301, "http://panel.example:8080/sub/get.php?type=m3u"));
  PlaylistUrlResolver resolver;
  server.route("http://bit.ly/home", ScriptedResponse::redirect(301, "http://panel.example/"));
  EXPECT_EQ(
      runTask(resolver.resolveXtreamOrM3u("bit.ly/abc")),
      (ResolvedPlaylistUrl{"http://panel.example:8080/sub",
                           "http://panel.example:8080/sub/get.php?type=m3u&output=ts", "", ""}));
  EXPECT_EQ(runTask(resolver.resolveXtreamOrM3u("http://bit.ly/abc?username=u&password=p%2B")),
            (ResolvedPlaylistUrl{"http://panel.example:8080/sub",
                                 "http://panel.example:8080/sub/get.php?username=u&password=p%2B"
                                 "&type=m3u_plus&output=ts",
                                 "p+", "u"}));
  // Credentials that only the pasted text holds reach the record, not the export URL.
  EXPECT_EQ(runTask(resolver.resolveXtreamOrM3u("http://bit.ly/home#x?username=u")),
            (ResolvedPlaylistUrl{"http://panel.example",
                                 "http://panel.example/get.php?type=m3u_plus&output=ts", "", "u"}));
}

TEST_F(PlaylistUrlResolverShortLinks, ResolutionOutlivesItsResolver) {
  server.route("http://bit.ly/slow",
               ScriptedResponse::redirect(301, "http://panel.example/").header("X", "1"));
  auto resolver = std::make_unique<PlaylistUrlResolver>();
  QCoro::Task<QUrl> task = resolver->resolve("http://bit.ly/slow");
  resolver.reset();
  EXPECT_EQ(runTask(std::move(task)).toString(), "http://panel.example/");
}

}  // namespace
