/*
 * Tests the URL helpers that player code uses before a stream starts: the ordered list of URLs
 * tried for one source, the swap between MPEG-TS and HLS forms, the HTTP headers sent with a
 * stream, and the MIME type and URL chosen for casting. Every case checks a pure function of its
 * input string, so no state passes between them. The final test drives the native player's casting
 * entry points through testkit::runTask and expects casting to be reported unavailable.
 */
#include "data/player/playback_urls.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "data/player/player_native.h"
#include "run_task.h"

using namespace orvane;

namespace {

using U = PlaybackUrls;

QStringList list(std::initializer_list<const char*> items) {
  QStringList out;
  for (const char* i : items) out << QString::fromUtf8(i);
  return out;
}

// The given URL always comes first; .ts and .m3u8 swap into each other whatever their case,
// keeping the query string, and an empty URL yields no candidate at all.
TEST(PlaybackUrls, CandidatesOfEachKindOfUrl) {
  struct Case {
    const char* url;
    QStringList candidates;
  };
  const Case cases[] = {
      // Extension-less panel live URL: itself, then the live and plain forms with their twins.
      {"http://panel.test:8080/alice/pw/123",
       list({"http://panel.test:8080/alice/pw/123", "http://panel.test:8080/live/alice/pw/123.ts",
             "http://panel.test:8080/live/alice/pw/123.m3u8",
             "http://panel.test:8080/alice/pw/123.ts", "http://panel.test:8080/alice/pw/123.m3u8",
             "http://panel.test:8080/live/alice/pw/123"})},
      {"http://panel.test/live/alice/pw/123.ts",
       list(
           {"http://panel.test/live/alice/pw/123.ts", "http://panel.test/live/alice/pw/123.m3u8"})},
      {"http://cdn.test/x/index.M3U8?t=1",
       list({"http://cdn.test/x/index.M3U8?t=1", "http://cdn.test/x/index.ts?t=1"})},
      // No variants: a dot in the number, letters, four segments.
      {"http://panel.test/alice/pw/123.ts",
       list({"http://panel.test/alice/pw/123.ts", "http://panel.test/alice/pw/123.m3u8"})},
      {"http://panel.test/alice/pw/abc", list({"http://panel.test/alice/pw/abc"})},
      {"http://panel.test/a/alice/pw/123", list({"http://panel.test/a/alice/pw/123"})},
      {"http://panel.test/movie.mp4", list({"http://panel.test/movie.mp4"})},
      {"", QStringList()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U::playCandidates(QString::fromUtf8(c.url)), c.candidates) << c.url;
  }
}

TEST(PlaybackUrls, CandidatesNeverRepeatAUrl) {
  // forceHttp drops ":443", so the given URL and its cleaned form are one candidate.
  const QStringList candidates =
      U::playCandidates(QStringLiteral(" https://cdn.test:443/a/b/7.ts "));
  // Surrounding spaces are trimmed before the candidates are built.
  EXPECT_EQ(candidates, list({"https://cdn.test/a/b/7.ts", "https://cdn.test/a/b/7.m3u8"}));
  EXPECT_EQ(QSet<QString>(candidates.begin(), candidates.end()).size(), candidates.size());
}

// Path case and the query survive the swap; a URL with no path or with another extension gives
// std::nullopt.
TEST(PlaybackUrls, SwapTsHls) {
  EXPECT_EQ(U::swapTsHls(QStringLiteral("http://h/Path/Clip.TS?k=v")),
            QStringLiteral("http://h/Path/Clip.m3u8?k=v"));
  EXPECT_EQ(U::swapTsHls(QStringLiteral("http://h/a.m3u8")), QStringLiteral("http://h/a.ts"));
  EXPECT_EQ(U::swapTsHls(QStringLiteral("http://h")), std::nullopt);
  EXPECT_EQ(U::swapTsHls(QStringLiteral("http://h/a.mp4")), std::nullopt);
}

// Referer and Origin are built from scheme, host and port only, the Referer ending in a slash; the
// https relay URL and unparsable text get the base headers alone.
TEST(PlaybackUrls, HeadersNeverCarryUserInformation) {
  const U::Headers base = {
      {"User-Agent", "VLC/3.0.20 LibVLC/3.0.20"}, {"Accept", "*/*"}, {"Connection", "keep-alive"}};
  U::Headers withOrigin = base;
  withOrigin += {{"Referer", "http://panel.test:8080/"}, {"Origin", "http://panel.test:8080"}};
  EXPECT_EQ(U::httpHeaders(QStringLiteral("http://alice:pw@panel.test:8080/live/a/b/1.ts")),
            withOrigin);
  EXPECT_EQ(U::httpHeaders(QStringLiteral("https://relay.test/Proxy/Stream?u=b64.x")), base);
  EXPECT_EQ(U::httpHeaders(QStringLiteral("not a url")), base);
}

// The type comes from the path's extension, not the query, and a URL with no extension is cast as
// HLS; preferredCastUrl turns only .ts into .m3u8.
TEST(PlaybackUrls, CastTypeAndUrl) {
  EXPECT_EQ(U::castContentType(QStringLiteral("http://h/a.m3u8?x=.mp4")),
            QStringLiteral("application/x-mpegurl"));
  EXPECT_EQ(U::castContentType(QStringLiteral("http://h/a.MKV")),
            QStringLiteral("video/x-matroska"));
  EXPECT_EQ(U::castContentType(QStringLiteral("http://h/a.ts")), QStringLiteral("video/mp2t"));
  EXPECT_EQ(U::castContentType(QStringLiteral("http://h/a")),
            QStringLiteral("application/x-mpegurl"));
  EXPECT_EQ(U::preferredCastUrl(QStringLiteral("http://h/live/a/b/1.ts")),
            QStringLiteral("http://h/live/a/b/1.m3u8"));
  EXPECT_EQ(U::preferredCastUrl(QStringLiteral("http://h/film.MP4")),
            QStringLiteral("http://h/film.MP4"));
  EXPECT_EQ(U::preferredCastUrl(QStringLiteral("http://h/a/b/1")),
            QStringLiteral("http://h/a/b/1"));
}

TEST(PlayerNative, CastingIsNotOfferedAndTheChannelIsShared) {
  EXPECT_FALSE(testkit::runTask(PlayerNative::castAvailable()));
  EXPECT_FALSE(testkit::runTask(PlayerNative::showCastPicker(
      true, QStringLiteral("http://h/a.m3u8"), QStringLiteral("application/x-mpegurl"),
      QStringLiteral("Test Channel"))));
  // events() hands back the same object on each call, so every listener shares one channel.
  EXPECT_EQ(&PlayerNative::events(), &PlayerNative::events());
}

}  // namespace
