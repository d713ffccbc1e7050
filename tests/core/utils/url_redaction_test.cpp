#include "core/utils/url_redaction.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

struct RedactionCase {
  const char* text;
  const char* redacted;
};

TEST(UrlRedaction, HidesCredentialsOfStreamAddresses) {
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
    EXPECT_EQ(redactUrlSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.redacted)) << c.text;
  }
}

}  // namespace
