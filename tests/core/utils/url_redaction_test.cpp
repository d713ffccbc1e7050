/*
 * Checks that redactUrlSecrets masks the account parts of addresses inside free text with "***",
 * and that carriesUrlSecrets reports a secret for exactly the addresses the redaction changes. The
 * cases cover path forms with a kind segment, the kind-less panel form, user info before the host,
 * and credential query parameters, beside addresses and texts that must pass through untouched.
 * Ambiguous CDN paths are listed with the answer the scan gives, so a change to the matching rules
 * shows up here first.
 */
#include "core/utils/url_redaction.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// One input text and the exact text expected once the secrets are masked.
struct RedactionCase {
  const char* text;
  const char* redacted;
};

TEST(UrlRedaction, HidesCredentialsOfStreamAddresses) {
  // Both segments after the kind are masked, timeshift keeps its duration and time segments, user
  // and password before "@" become one mask, and the username, password, u, access_token and
  // device_id values are masked; the last two rows carry no secret and come out unchanged.
  const RedactionCase cases[] = {
      {"Failed to open http://panel.test:8080/live/alice/s3cret/1234.ts.",
       "Failed to open http://panel.test:8080/live/***/***/1234.ts."},
      {"http://panel.test/movie/alice/s3cret/77.mkv", "http://panel.test/movie/***/***/77.mkv"},
      {"http://panel.test/timeshift/alice/s3cret/60/2024-05-01:12-00/5.ts",
       "http://panel.test/timeshift/***/***/60/2024-05-01:12-00/5.ts"},
      // The extension-less panel form and its ".m3u8" twin.
      {"open http://panel.test/alice/s3cret/1234 failed",
       "open http://panel.test/***/***/1234 failed"},
      {"http://panel.test/alice/s3cret/1234.m3u8", "http://panel.test/***/***/1234.m3u8"},
      {"http://bob:pw@cdn.test/a.m3u8", "http://***@cdn.test/a.m3u8"},
      {"http://panel.test/get.php?username=alice&password=s3cret&type=m3u",
       "http://panel.test/get.php?username=***&password=***&type=m3u"},
      {"https://relay.test/proxy/stream?u=b64.aHR0cDovL3g&access_token=tok&device_id=dev1",
       "https://relay.test/proxy/stream?u=***&access_token=***&device_id=***"},
      {"HTTP error 404 Not Found", "HTTP error 404 Not Found"},
      {"http://cdn.test/hls/seg/index.m3u8", "http://cdn.test/hls/seg/index.m3u8"},
  };
  for (const RedactionCase& c : cases) {
    // The failing input is streamed so the row can be found.
    EXPECT_EQ(redactUrlSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.redacted)) << c.text;
  }
}

// One address at a time, the scan agrees with what the redaction hides.
TEST(UrlRedaction, TellsWhichAddressesCarryASecret) {
  // An address and whether the scan must report a secret in it.
  const struct {
    const char* url;
    bool carries;
  } cases[] = {
      {"http://panel.test:8080/live/alice/s3cret/1234.ts", true},
      {"http://panel.test/LIVE/alice/s3cret/1234.m3u8", true},
      {"http://panel.test/movie/alice/s3cret/77.mkv", true},
      {"http://panel.test/series/alice/s3cret/9.mp4", true},
      {"http://panel.test/timeshift/alice/s3cret/60/2024-05-01:12-00/5.ts", true},
      {"http://panel.test/alice/s3cret/1234", true},  // as panels emit, without a kind
      {"http://panel.test/alice/s3cret/1234.ts", true},
      {"http://bob:pw@cdn.test/a.m3u8", true},
      {"http://panel.test/get.php?username=alice&password=s3cret&type=m3u", true},
      {"https://relay.test/stream?token=abc", true},
      {"http://cdn.test/hls/seg/index.m3u8", false},
      // Two segments and a number cannot be told apart from a panel's account: taken as one.
      {"http://cdn.test/hls/seg/1234.ts", true},
      {"http://cdn.test/a/b/c/d/1.ts", false},
      {"http://cdn.test/live/stream.m3u8", false},
      {"http://cdn.test/channels/1234", false},
      {"http://cdn.test/x.m3u8?type=m3u&output=ts", false},
      {"not a url /live/a/b/c", false},
  };
  for (const auto& c : cases) {
    const QString url = QString::fromUtf8(c.url);
    EXPECT_EQ(carriesUrlSecrets(url), c.carries) << c.url;
    // Redaction is compared only where the text holds a scheme, so the last row is checked by the
    // scan alone; for the rest a changed text must mean exactly that a secret was found.
    if (url.contains(QLatin1String("://")))
      EXPECT_EQ(redactUrlSecrets(url) != url, c.carries) << c.url;
  }
}

}  // namespace
