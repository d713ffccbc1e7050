/*
 * Tests how a playlist alert answer is read from JSON and judged: which values fall back to
 * defaults, which make the whole answer unreadable, when the community banner shows and with what
 * number, and how the dismissal key and vote kinds are formed. Each test reads its own JSON
 * through read() or fills a snapshot by hand.
 */
#include "data/playlist_alerts/playlist_alert_snapshot.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "core/errors/parse_exception.h"

using namespace orvane;

namespace {

// as_object throws unless the text is a JSON object.
PlaylistAlertSnapshot read(std::string_view json) {
  return PlaylistAlertSnapshot::fromJson(boost::json::parse(json).as_object());
}

TEST(PlaylistAlertSnapshotTest, ReadsAnswersWithTheirDefaults) {
  struct Case {
    const char* json;
    PlaylistAlertSnapshot expected;
  };
  // Counts list works_elsewhere, down, working in that order; reals are cut towards zero, so -1.5
  // becomes -1 and 2.9 becomes 2.
  const Case cases[] = {
      {R"({"fp":"ab","counts":{"works_elsewhere":1,"down":4,"working":2},"mine":"down",
           "headline":"down","reporters":5,"cooldown":true})",
       {"ab", {1, 4, 2}, QStringLiteral("down"), QStringLiteral("down"), 5, true}},
      // Nothing given: every default.
      {R"({})", {}},
      // Nulls read as absent; reals are cut towards zero; "cooldown" must be the literal true.
      {R"({"fp":null,"counts":{"down":2.9,"working":null,"works_elsewhere":-1.5},"mine":null,
           "headline":null,"reporters":3.99,"cooldown":"true"})",
       {"", {-1, 2, 0}, std::nullopt, std::nullopt, 3, false}},
      // Counts that are not an object count nothing; other values give their text form.
      {R"({"fp":7,"counts":[1,2,3],"headline":true,"cooldown":1})",
       {"7", {}, std::nullopt, QStringLiteral("true"), 0, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.json), c.expected) << c.json;
}

// Counts given as strings or arrays, or a real beyond the 64-bit range, throw ParseException
// instead of falling back to a default.
TEST(PlaylistAlertSnapshotTest, CountsOfTheWrongKindMakeTheAnswerUnreadable) {
  for (const char* json : {R"({"reporters":"2"})", R"({"counts":{"down":"5"}})",
                           R"({"counts":{"working":[1]}})", R"({"reporters":1e300})"}) {
    EXPECT_THROW(read(json), ParseException) << json;
  }
}

// Two reporters of down or works_elsewhere show the banner; the number shown is never below the
// reporters and is capped at 999. The shown value is checked only where the banner appears.
TEST(PlaylistAlertSnapshotTest, BannerShowsForTwoReportersOfAFailureWithTheCountLimited) {
  struct Case {
    qint64 reporters;
    const char* headline;
    PlaylistAlertCounts counts;
    bool banner;
    qint64 shown;
  };
  const Case cases[] = {
      {1, "down", {0, 5, 0}, false, 5},      {2, "down", {0, 1, 0}, true, 2},
      {2, "down", {0, 1500, 0}, true, 999},  {2, "works_elsewhere", {7, 1, 0}, true, 7},
      {10, "working", {0, 0, 10}, false, 2}, {4, nullptr, {0, 4, 0}, false, 2},
  };
  for (const Case& c : cases) {
    PlaylistAlertSnapshot s;
    s.fp = QStringLiteral("f1");
    s.reporters = c.reporters;
    if (c.headline) s.headline = QString::fromLatin1(c.headline);
    s.counts = c.counts;
    EXPECT_EQ(s.showCommunityBanner(), c.banner) << c.reporters << " " << c.headline;
    if (c.banner) {
      EXPECT_EQ(s.shownCount(), c.shown) << c.reporters << " " << c.headline;
    }
  }
}

TEST(PlaylistAlertSnapshotTest, DismissalKeyJoinsFingerprintAndHeadline) {
  EXPECT_EQ(read(R"({"fp":"ab","headline":"down"})").dismissalKey(), QStringLiteral("ab:down"));
  // Without a fingerprint the key begins with the colon.
  EXPECT_EQ(read(R"({"headline":"works_elsewhere"})").dismissalKey(),
            QStringLiteral(":works_elsewhere"));
}

TEST(PlaylistAlertSnapshotTest, OnlyTheThreeVoteKindsAreKinds) {
  EXPECT_TRUE(playlist_vote::isKind(u"works_elsewhere"));
  EXPECT_TRUE(playlist_vote::isKind(u"down"));
  EXPECT_TRUE(playlist_vote::isKind(u"working"));
  // Matching is exact: no case folding and no trimming.
  for (QStringView other : {u"", u"Down", u"down ", u"up"}) {
    EXPECT_FALSE(playlist_vote::isKind(other)) << other.toString().toStdString();
  }
}

}  // namespace
