/*
 * Unit tests for PlayerSession's static helpers, run against FakeMediaEngine, which records each
 * property set on it in order and can be told to refuse chosen names. They pin the buffer size for
 * each profile name, the exact order and values of the property table that configureNative writes
 * for two kinds of stream, the quiet stop at a refused property, volume scaling, and how engine
 * error texts map to localised messages.
 */
#include "engine/player_session.h"

#include <gtest/gtest.h>

#include "engine/fake_media_engine.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::runTask;

namespace {

// Profile names match exactly and case-sensitively. "HIGH", "Low" and the empty name all fall back
// to the same size as "normal".
TEST(PlayerSession, BufferBytesByExactProfileName) {
  const std::pair<const char*, qint64> cases[] = {{"low", 16777216},   {"normal", 67108864},
                                                  {"high", 134217728}, {"HIGH", 67108864},
                                                  {"Low", 67108864},   {"", 67108864}};
  // The profile is streamed after each failure so that the failing case can be told apart.
  for (const auto& [profile, bytes] : cases)
    EXPECT_EQ(PlayerSession::bufferBytesFor(QString::fromLatin1(profile)), bytes) << profile;
}

// Keeps the property names in the order they were set, so comparing the lists checks the order as
// well as the names.
QStringList namesOf(const QList<QPair<QString, QString>>& table) {
  QStringList names;
  for (const auto& row : table) names << row.first;
  return names;
}

// The two calls use opposite flag pairs and profiles, so each table is checked against the other's
// values (7 against 2 readahead seconds, 15 against 3 cache seconds, auto-copy against no hwdec).
TEST(PlayerSession, LiveHighAndOnDemandLowTables) {
  FakeMediaEngine live;
  runTask(PlayerSession::configureNative(live, true, false, QStringLiteral("high")));
  // The whole list is compared, so any reordering, addition or dropped property in the live table
  // fails here.
  EXPECT_EQ(namesOf(live.properties), QStringList({"user-agent",
                                                   "tls-verify",
                                                   "network-timeout",
                                                   "demuxer-readahead-secs",
                                                   "cache",
                                                   "cache-secs",
                                                   "demuxer-lavf-analyzeduration",
                                                   "demuxer-lavf-probesize",
                                                   "cache-pause",
                                                   "cache-pause-initial",
                                                   "demuxer-max-bytes",
                                                   "demuxer-max-back-bytes",
                                                   "demuxer-lavf-o",
                                                   "framedrop",
                                                   "video-sync",
                                                   "interpolation",
                                                   "video-latency-hacks",
                                                   "audio-buffer",
                                                   "hwdec",
                                                   "volume-max"}));
  EXPECT_EQ(live.property("demuxer-readahead-secs"), "7");
  EXPECT_EQ(live.property("cache-secs"), "15");
  EXPECT_EQ(live.property("demuxer-max-bytes"), "50331648");
  EXPECT_EQ(live.property("network-timeout"), "15");
  EXPECT_EQ(live.property("hwdec"), "auto-copy");
  // One demuxer option value: the whitelist travels with the reconnect options.
  EXPECT_EQ(
      live.property("demuxer-lavf-o"),
      "protocol_whitelist=[udp,rtp,tcp,tls,http,https,crypto],reconnect=1,reconnect_streamed=1,"
      "reconnect_delay_max=5");

  // A fresh fake is used so that no property from the live call can leak into the on-demand
  // checks.
  FakeMediaEngine onDemand;
  runTask(PlayerSession::configureNative(onDemand, false, true, QStringLiteral("low")));
  EXPECT_EQ(onDemand.property("demuxer-readahead-secs"), "2");
  EXPECT_EQ(onDemand.property("cache-secs"), "3");
  EXPECT_EQ(onDemand.property("demuxer-max-bytes"), "64000000");
  EXPECT_EQ(onDemand.property("hr-seek"), "no");
  EXPECT_EQ(onDemand.property("hwdec"), "no");
  // Only the prefix is fixed: the whitelist comes first and seekable=1 follows directly, and the
  // rest of the options string may vary.
  EXPECT_TRUE(
      onDemand.property("demuxer-lavf-o")
          .startsWith("protocol_whitelist=[udp,rtp,tcp,tls,http,https,crypto],seekable=1,"));
  // The whitelist is checked to have no "file" protocol anywhere in the option string.
  EXPECT_FALSE(onDemand.property("demuxer-lavf-o").contains("file"));
}

// The refusal must not surface as an exception. The recorded names show that configureNative stops
// at the first refused property: "cache" itself is missing, and so is everything that would follow
// it.
TEST(PlayerSession, TheFirstRefusedPropertyEndsTheCallQuietly) {
  FakeMediaEngine engine;
  engine.refusedProperties = {QStringLiteral("cache")};
  EXPECT_NO_THROW(runTask(PlayerSession::configureNative(engine, true)));
  EXPECT_EQ(namesOf(engine.properties),
            QStringList({"user-agent", "tls-verify", "network-timeout", "demuxer-readahead-secs"}));
}

// The cases fit volume times boost over 100, with boost held between 100 and 200 and a result no
// lower than 0. For example, 150 and 80 give 120, 250 is capped so 100 gives 200, 50 counts as
// 100, and -5 gives 0.
TEST(PlayerSession, EffectiveVolume) {
  struct Case {
    int boost;
    double volume;
    double expected;
  };
  const Case cases[] = {{150, 80, 120}, {250, 100, 200}, {50, 100, 100},
                        {200, 0, 0},    {200, -5, 0},    {125, 100, 125}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(PlayerSession::effectiveVolume(c.boost, c.volume), c.expected)
        << c.boost << " " << c.volume;
}

// The table holds only the keys the groups use. A group whose key were missing would show up as a
// mismatch rather than a crash in these checks.
TEST(PlayerSession, FriendlyErrorGroupsInOrder) {
  const L10n l10n({{"player_err_403", "Access denied"},
                   {"player_err_401", "Sign-in needed"},
                   {"player_err_format", "Unknown format"},
                   {"player_err_open", "Could not open"},
                   {"player_err_audio", "No sound device"},
                   {"error_connection", "Cannot reach"},
                   {"player_err_failed", "Stream failed"}});
  // The groups are tried in a fixed order and the first match wins: "401 and 403" resolves to the
  // 403 text. Matching is by substring and ignores case, as "4031" and "FAILED TO RECOGNIZE" show.
  const std::pair<const char*, const char*> cases[] = {
      {"HTTP error 4031 Something", "Access denied"},  // inside a longer number too
      {"Forbidden", "Access denied"},
      {"401 and 403", "Access denied"},  // the first group wins
      {"HTTP error 401 Unauthorized", "Sign-in needed"},
      {"FAILED TO RECOGNIZE file format", "Unknown format"},
      {"unrecognized file format", "Unknown format"},
      {"Failed to open http://h/x.ts", "Could not open"},
      {"stream unavailable", "Could not open"},
      // The engine's texts for a sound device it cannot open.
      {"audio output initialization failed", "No sound device"},
      {"loadfile: audio output initialization failed", "No sound device"},
      {"Could not open/initialize audio device -> no sound.", "No sound device"},
      // Never the engine's own words: a sentence of a known kind gets its text, any other the
      // text of a failed stream.
      {"Connection refused", "Cannot reach"},
      {"Broken frame", "Stream failed"},
  };
  // The text is converted from UTF-8 on both sides so that the comparison is between QStrings.
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(PlayerSession::friendlyError(QString::fromUtf8(text), l10n),
              QString::fromUtf8(expected))
        << text;
}

}  // namespace
