#include "core/utils/web_address.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

TEST(AddressReading, SchemesAreWhatAUrlParseNamesExceptHostAndPort) {
  const struct {
    const char* text;
    const char* scheme;   // what the text names
    const char* reading;  // the text read with a scheme
    bool web;             // a web address with a host
  } cases[] = {
      // No scheme: read as a web address.
      {"panel.example", "", "http://panel.example", true},
      {"panel.example/get.php?username=u&password=p", "",
       "http://panel.example/get.php?username=u&password=p", true},
      {"panel.example:8080/get.php?username=u&password=p", "",
       "http://panel.example:8080/get.php?username=u&password=p", true},
      {"panel.example:8080", "", "http://panel.example:8080", true},
      {"panel.example:2095?x=1", "", "http://panel.example:2095?x=1", true},
      {"localhost:8080/list.m3u", "", "http://localhost:8080/list.m3u", true},
      {"1.2.3.4:25461", "", "http://1.2.3.4:25461", true},
      {"[2001:db8::5]:8000/x", "", "http://[2001:db8::5]:8000/x", true},
      {"//panel.example/x", "", "http:////panel.example/x", false},
      {"plainword", "", "http://plainword", true},
      // Web schemes, in any case.
      {"http://panel.example", "http", "http://panel.example", true},
      {"HTTPS://Panel.Example:443/x", "https", "HTTPS://Panel.Example:443/x", true},
      {"http:x", "http", "http:x", false},
      // Other schemes, however short or odd, also where a port seems to follow.
      {"ht://pan80/get.php", "ht", "ht://pan80/get.php", false},
      {"hpt:4//panel.example/x", "hpt", "hpt:4//panel.example/x", false},
      {"file:0/etc/passwd", "file", "file:0/etc/passwd", false},
      {"file:///etc/passwd", "file", "file:///etc/passwd", false},
      {"javascript:alert(1)", "javascript", "javascript:alert(1)", false},
      {"rtmp://panel.example:80/live", "rtmp", "rtmp://panel.example:80/live", false},
      {"panel.example:99999x", "panel.example", "panel.example:99999x", false},
      {"myhost:8080/get.php", "myhost", "myhost:8080/get.php", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(AddressReading::schemeOf(text), QString::fromUtf8(c.scheme));
    EXPECT_EQ(AddressReading::withScheme(text), QString::fromUtf8(c.reading));
    EXPECT_EQ(AddressReading::webAddress(text).has_value(), c.web);
  }
  const std::optional<QUrl> url =
      AddressReading::webAddress(QStringLiteral("panel.example:8080/get.php"));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host(), QStringLiteral("panel.example"));
  EXPECT_EQ(url->port(), 8080);
}

// An IPv6 host with a zone is found in every spelling a viewer, a code or a phone may give, and
// nothing else is taken for one (a "%" in a path, a query or a name).
TEST(AddressReading, ZonedIpv6HostsAreFoundInEverySpelling) {
  const struct {
    const char* text;
    bool zoned;
  } cases[] = {
      {"http://[fe80::1%25lo]:8080/get.php?username=u&password=p", true},
      {"http://[fe80::1%lo]:8080/get.php", true},
      {"HTTPS://[FE80::1%25eth0]/", true},
      {"[fe80::1%lo]:8080/list.m3u", true},
      {"[fe80::1%25lo]", true},
      {" http://u:p@[fe80::1%lo]:80 ", true},
      {"//[fe80::1%lo]/x", true},
      {"fe80::1%lo", true},
      {"fe80::1%25lo", true},
      {"fe80::1%lo:8080", true},
      {"http://fe80::1%25lo:8080/get.php", true},
      // A "@" in the zone: the request's URL parser ends the user info at the first "@".
      {"http://u@[fe80::1%25lo@]:8080/list.m3u", true},
      {"https://u:p@[fe80::1%lo@x]/", true},
      // User info without a scheme.
      {"u@[fe80::1%25lo]:8080/list.m3u", true},
      {"u:p@fe80::1%lo:8080", true},
      {"u@fe80::1%25lo/list.m3u", true},
      // Control characters in or after the host.
      {"http://[fe80::1%25l\x01o]:8080/", true},
      {"http://[fe80::1%25lo]\x01:8080/", true},
      {"fe80::1%lo\x7f:8080", true},
      {"http://[::1]:8080/get.php", false},
      {"http://[fe80::1]:8080/", false},
      {"http://panel.example/a%25b?p=%lo", false},
      {"http://panel.example/[fe80::1%lo]", false},
      {"http://panel.example?h=[fe80::1%lo]", false},
      {"http://pan%25el.example/", false},
      {"panel.example:8080", false},
      {"http://u@[::1]:8080/list.m3u", false},
      {"http://a@b@127.0.0.1/", false},
      {"http://fe80::1%25@panel.example/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AddressReading::hasZonedHost(QString::fromUtf8(c.text)), c.zoned);
    // A URL that takes the text reads its host alike.
    const QUrl url(AddressReading::withScheme(QString::fromUtf8(c.text).trimmed()),
                   QUrl::TolerantMode);
    if (url.isValid() && !url.host().isEmpty())
      EXPECT_EQ(AddressReading::hasZonedHost(url), c.zoned);
  }
}

}  // namespace
