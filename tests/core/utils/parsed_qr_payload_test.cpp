#include "core/utils/parsed_qr_payload.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/utils/query_text.h"

using namespace orvane;

namespace orvane {
void PrintTo(const ParsedQrPayload& p, std::ostream* os) {
  const auto text = [](const std::optional<QString>& v) {
    return v ? "\"" + v->toStdString() + "\"" : std::string("-");
  };
  *os << "{xtream " << p.isXtream << " m3u " << p.isM3u << " link " << p.isLink
      << " host " << text(p.host) << " user " << text(p.username) << " pass "
      << text(p.password) << " m3uUrl " << text(p.m3uUrl) << " raw " << text(p.raw) << "}";
}
}  // namespace orvane

namespace {

using Text = std::optional<QString>;

ParsedQrPayload xtream(Text host, Text user, Text pass, Text m3uUrl = std::nullopt) {
  ParsedQrPayload p;
  p.isXtream = true;
  p.host = std::move(host);
  p.username = std::move(user);
  p.password = std::move(pass);
  p.m3uUrl = std::move(m3uUrl);
  return p;
}

ParsedQrPayload link(const QString& raw) {
  ParsedQrPayload p;
  p.isLink = true;
  p.raw = raw;
  return p;
}

ParsedQrPayload m3u(const QString& url) {
  ParsedQrPayload p;
  p.isM3u = true;
  p.m3uUrl = url;
  p.raw = url;
  return p;
}

ParsedQrPayload plain(const QString& raw) {
  ParsedQrPayload p;
  p.raw = raw;
  return p;
}

struct Case {
  const char* name;
  QString input;
  ParsedQrPayload expected;
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParsedQrPayload::parse(c.input), c.expected) << c.input.toStdString();
  }
}

TEST(ParsedQrPayload, JsonObjects) {
  runCases({
      {"all three keys", R"({"host":"http://panel.test:8000","username":"ayla","password":"s3"})",
       xtream("http://panel.test:8000", "ayla", "s3")},
      {"only a user name", R"({"username":"ayla"})", xtream(std::nullopt, "ayla", std::nullopt)},
      {"null values read as absent", R"({"host":null,"username":"u","password":null})",
       xtream(std::nullopt, "u", std::nullopt)},
      {"a key present with null still counts", R"({"host":null})",
       xtream(std::nullopt, std::nullopt, std::nullopt)},
      {"blanks around the object", "  \n{\"host\":\"h\"}\t ", xtream("h", std::nullopt, std::nullopt)},
      {"a numeric host falls through to plain text", R"({"host":8080,"username":"u"})",
       plain(R"({"host":8080,"username":"u"})")},
      {"a numeric password falls through", R"({"host":"h","password":1234})",
       plain(R"({"host":"h","password":1234})")},
      {"neither key", R"({"server":"h","user":"u"})", plain(R"({"server":"h","user":"u"})")},
      {"malformed JSON", R"({"host":"h",})", plain(R"({"host":"h",})")},
      {"a list is no object", R"([{"host":"h"}])", plain(R"([{"host":"h"}])")},
  });
}

TEST(ParsedQrPayload, LocalAndPortalAddressesAreLinks) {
  runCases({
      {"home network with get.php and credentials",
       "http://192.168.1.20/get.php?username=u&password=p",
       link("http://192.168.1.20/get.php?username=u&password=p")},
      {"ten network", "http://10.0.0.7:8081/", link("http://10.0.0.7:8081/")},
      {"every 172 address", "http://172.99.1.1/get.php?username=u&password=p",
       link("http://172.99.1.1/get.php?username=u&password=p")},
      {"localhost", "https://localhost/x", link("https://localhost/x")},
      {"port 8080 wins over get.php", "http://panel.test:8080/get.php?username=u&password=p",
       link("http://panel.test:8080/get.php?username=u&password=p")},
      {"port 8787", "http://panel.test:8787/", link("http://panel.test:8787/")},
      {"any scheme", "ftp://192.168.0.2/list", link("ftp://192.168.0.2/list")},
  });
}

TEST(ParsedQrPayload, SignInLinksNeverCarryAPassword) {
  runCases({
      {"host and user name",
       "https://orvane.app/login/xtream?host=http%3A%2F%2Fpanel.test%3A8000&username=ayla",
       xtream("http://panel.test:8000", "ayla", std::nullopt)},
      {"a password in the query is dropped",
       "https://panel.test/login/xtream?host=h&username=u&password=secret",
       xtream("h", "u", std::nullopt)},
      {"the maker's site without a scheme", "orvane.app/login/xtream?username=a+b",
       xtream(std::nullopt, "a b", std::nullopt)},
  });
}

TEST(ParsedQrPayload, PlaylistAddressesGiveThePanelAndCredentials) {
  const QString sub = "http://Panel.Test:8000/iptv/v2/get.php?username=u&password=p&type=m3u";
  const QString https = "https://panel.test:443/get.php?username=u&password=p";
  const QString plus = "http://panel.test/get.php?username=a+b&password=p%2Bq+r";
  runCases({
      {"a sub-folder is not part of the host", sub,
       xtream("http://panel.test:8000", "u", "p", sub)},
      {"default https port", https, xtream("https://panel.test", "u", "p", https)},
      {"default http port", "http://panel.test:80/get.php",
       xtream("http://panel.test", std::nullopt, std::nullopt, "http://panel.test:80/get.php")},
      {"both credentials without get.php", "http://panel.test:2095/?username=u&password=",
       xtream("http://panel.test:2095", "u", "", "http://panel.test:2095/?username=u&password=")},
      {"plus reads as a blank, an escaped plus stays", plus,
       xtream("http://panel.test", "a b", "p+q r", plus)},
      {"a malformed escape keeps its raw text",
       "http://panel.test/get.php?username=u%zz&password=p",
       xtream("http://panel.test", "u%zz", "p",
              "http://panel.test/get.php?username=u%zz&password=p")},
      {"an IPv6 host keeps its brackets", "http://[2001:db8::5]:8000/get.php",
       xtream("http://[2001:db8::5]:8000", std::nullopt, std::nullopt,
              "http://[2001:db8::5]:8000/get.php")},
  });
}

TEST(ParsedQrPayload, OtherAddressesAreM3uAndTheRestPlainText) {
  runCases({
      {"ends in .m3u", "https://lists.test/tv.m3u", m3u("https://lists.test/tv.m3u")},
      {"no playlist name at all", "https://lists.test/share/abc",
       m3u("https://lists.test/share/abc")},
      {"only one credential", "http://panel.test/list?username=u",
       m3u("http://panel.test/list?username=u")},
      {"trimmed", " \r\nhttps://lists.test/a.m3u8\n ", m3u("https://lists.test/a.m3u8")},
      {"words", "just some words", plain("just some words")},
      {"empty", "", plain("")},
      {"blank", " \n\t ", plain("")},
  });
}

// An address pasted or scanned without its scheme reads as a web address; a panel is read only
// from http and https addresses.
TEST(ParsedQrPayload, SchemelessAddressesAndOddSchemes) {
  const QString exported = "http://panel.test/get.php?username=u&password=p";
  runCases({
      {"without a port", "panel.test/get.php?username=u&password=p",
       xtream("http://panel.test", "u", "p", exported)},
      {"with a panel port", "panel.test:2095/get.php?username=u&password=p",
       xtream("http://panel.test:2095", "u", "p",
              "http://panel.test:2095/get.php?username=u&password=p")},
      {"an address with a port only", "1.2.3.4:25461/get.php?username=u&password=p",
       xtream("http://1.2.3.4:25461", "u", "p",
              "http://1.2.3.4:25461/get.php?username=u&password=p")},
      {"the default port", "panel.test:80/get.php",
       xtream("http://panel.test", std::nullopt, std::nullopt, "http://panel.test:80/get.php")},
      // Port 8080 makes a link, as it does with a scheme; the link is the web address.
      {"on port 8080", "panel.test:8080/get.php?username=u&password=p",
       link("http://panel.test:8080/get.php?username=u&password=p")},
      {"a local address", "192.168.1.20:8080/?k=abc", link("http://192.168.1.20:8080/?k=abc")},
      {"a list", "lists.test/tv.m3u", m3u("http://lists.test/tv.m3u")},
      {"a word stays text", "plainword", plain("plainword")},
      {"a odd scheme is no panel", "ht://pan80/get.php", m3u("ht://pan80/get.php")},
      {"another scheme with credentials", "rtmp://panel.test:80/get.php?username=u&password=p",
       m3u("rtmp://panel.test:80/get.php?username=u&password=p")},
      {"a short odd scheme before a port", "hpt:4//panel.test/get.php?username=u&password=p",
       m3u("hpt:4//panel.test/get.php?username=u&password=p")},
      {"a web scheme without a host", "http:get.php?username=u&password=p",
       m3u("http:get.php?username=u&password=p")},
  });
}

TEST(QueryText, ParametersDecodeAsFormsWriteThem) {
  const QString query = "a=1&name=x+y%26z&flag&name=second&bad=%E0%A4";
  EXPECT_EQ(decodedQueryValue(query, u"name"), QString("x y&z"));
  EXPECT_EQ(decodedQueryValue(query, u"flag"), QString(""));
  EXPECT_EQ(decodedQueryValue(query, u"missing"), std::nullopt);
  EXPECT_EQ(decodedQueryValue(query, u"bad"), std::nullopt);
  EXPECT_EQ(rawQueryValue(query, u"bad"), QStringView(u"%E0%A4"));
}

}  // namespace
