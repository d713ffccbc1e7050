/*
 * Tests mergePlaylists, which joins the local profiles with those from the cloud under a set of
 * tombstones. Local profiles keep their order and values; a cloud profile for the same source only
 * fills fields the local one left empty, and other cloud profiles are appended unless they are
 * file profiles or their source is tombstoned. A tombstone may be the hashed form from
 * ProfileStore::tombstoneOf or a source key stored as it was, and either stops the append.
 */
#include <gtest/gtest.h>

#include "storage/profile_store.h"
#include "data/auth/playlist_cloud_sync.h"
#include "test_texts.h"

using namespace orvane;

namespace {

// Builds an xtream profile named after its id; the password is left empty unless one is given.
PlaylistProfile xtream(QString id, QString host, QString user, QString password = {}) {
  PlaylistProfile p;
  p.id = std::move(id);
  p.name = QStringLiteral("Panel ") + p.id;
  p.type = PlaylistType::xtream;
  p.host = std::move(host);
  p.username = std::move(user);
  p.password = std::move(password);
  return p;
}

// The conditional picks the field to assign: the path for file profiles, the URL for every other
// type.
PlaylistProfile m3u(QString id, PlaylistType type, QString where) {
  PlaylistProfile p;
  p.id = std::move(id);
  p.name = QStringLiteral("List ") + p.id;
  p.type = type;
  (type == PlaylistType::m3uFile ? p.m3uPath : p.m3uUrl) = std::move(where);
  return p;
}


TEST(MergePlaylistsTest, CloudSourcesAreAppendedUnlessFilesOrTombstoned) {
  const QList<PlaylistProfile> local{xtream("l1", "http://a.example", "ann"),
                                     m3u("l2", PlaylistType::m3uFile, "/home/x/tv.m3u")};
  const QList<PlaylistProfile> cloud{
      m3u("c1", PlaylistType::m3uFile, "/home/x/other.m3u"),  // files never come from the cloud
      xtream("c2", "http://gone.example", "bob"),             // deleted here
      m3u("c3", PlaylistType::m3uUrl, "http://lists.example/a.m3u"),
      xtream("c4", "HTTP://A.example/", " ANN "),  // same source as l1
      xtream("c5", "http://new.example", "cat"),
  };
  // Tombstones in the type|host|user form, with the host bare and lowered; the second names l1's
  // source.
  const QSet<QString> tombstones{QStringLiteral("xtream|gone.example|bob"),
                                 QStringLiteral("xtream|a.example|ann")};
  const QList<PlaylistProfile> merged = mergePlaylists(local, cloud, tombstones);
  // A tombstone only stops an append: l1 matches and stays merged in place.
  EXPECT_EQ(ids(merged), (QStringList{"l1", "l2", "c3", "c5"}));
  // The local file profile comes through unchanged.
  EXPECT_EQ(merged[1], local[1]);
}

TEST(MergePlaylistsTest, AnAddressWithAPasswordStaysDeletedThroughItsHashedTombstone) {
  const PlaylistProfile gone =
      m3u("c1", PlaylistType::m3uUrl, "http://lists.example/get.php?username=u&password=Pw1");
  const PlaylistProfile other =
      m3u("c2", PlaylistType::m3uUrl, "http://lists.example/get.php?username=u&password=Pw2");
  // The tombstone comes from the source key of the deleted address; the next check shows the
  // password, lowered as in the key, does not appear in it.
  const QSet<QString> tombstones{ProfileStore::tombstoneOf(*gone.sourceKey())};
  ASSERT_FALSE(tombstones.begin()->contains(QStringLiteral("pw1")));
  // Only c1 is dropped: c2 differs just in its password, so the password is part of the source.
  EXPECT_EQ(ids(mergePlaylists({}, {gone, other}, tombstones)), (QStringList{"c2"}));
  // A key an older version stored as it was still counts.
  EXPECT_EQ(ids(mergePlaylists({}, {gone, other}, {*other.sourceKey()})), (QStringList{"c1"}));
}

TEST(MergePlaylistsTest, CloudFileProfileNeverFillsALocalFile) {
  PlaylistProfile local = m3u("l", PlaylistType::m3uFile, "/tv.m3u");
  // A cleared name would be a gap, yet a cloud file profile must not fill it.
  local.name.clear();
  PlaylistProfile cloud = m3u("c", PlaylistType::m3uFile, "/tv.m3u");
  const QList<PlaylistProfile> merged = mergePlaylists({local}, {cloud}, {});
  ASSERT_EQ(merged.size(), 1);
  EXPECT_TRUE(merged[0].name.isEmpty());
}

TEST(MergePlaylistsTest, LocalWinsAndOnlyGapsAreFilled) {
  const DateTime made = DateTime::utc(2024, 5, 1);
  const DateTime expires = DateTime::utc(2026, 1, 1);
  PlaylistProfile cloud = xtream("cloud-id", "http://panel.example", "ann", "cloud-pw");
  cloud.name = QStringLiteral("Cloud name");
  cloud.m3uUrl = QStringLiteral("http://panel.example/get.php");
  cloud.createdAt = made;
  cloud.panelExpiresAt = expires;
  cloud.panelUnlimited = true;

  // Each case edits the local profile, sets the cloud password and checks the single merged
  // profile.
  struct Case {
    const char* name;
    std::optional<QString> cloudPassword;
    std::function<void(PlaylistProfile&)> local;
    std::function<void(const PlaylistProfile&)> check;
  };
  const Case cases[] = {
      {"gaps filled", QStringLiteral("cloud-pw"),
       [](PlaylistProfile& p) {
         p.name.clear();
         // An empty password counts as a gap just like an absent one.
         p.password = QString();
         p.m3uUrl.reset();
       },
       [&](const PlaylistProfile& m) {
         EXPECT_EQ(m.id, QStringLiteral("local-id"));
         EXPECT_EQ(m.name, QStringLiteral("Cloud name"));
         EXPECT_EQ(m.password, QStringLiteral("cloud-pw"));
         EXPECT_EQ(m.m3uUrl, cloud.m3uUrl);
         EXPECT_EQ(m.createdAt, made);
         EXPECT_EQ(m.panelExpiresAt, expires);
         EXPECT_TRUE(m.panelUnlimited);
       }},
      {"local values win", QStringLiteral("cloud-pw"),
       [&](PlaylistProfile& p) {
         p.name = QStringLiteral("Mine");
         p.password = QStringLiteral("local-pw");
         p.m3uUrl = QStringLiteral("http://mine/get.php");
         p.createdAt = DateTime::utc(2020, 1, 1);
       },
       [&](const PlaylistProfile& m) {
         EXPECT_EQ(m.name, QStringLiteral("Mine"));
         EXPECT_EQ(m.password, QStringLiteral("local-pw"));
         EXPECT_EQ(m.m3uUrl, QStringLiteral("http://mine/get.php"));
         EXPECT_EQ(m.createdAt, DateTime::utc(2020, 1, 1));
         // The host stays as typed locally, not rewritten to the cloud's spelling.
         EXPECT_EQ(m.host, QStringLiteral("http://PANEL.example/"));
       }},
      {"blank url taken, no password anywhere gives the empty text", std::nullopt,
       [&](PlaylistProfile& p) {
         // A URL of only spaces counts as a gap.
         p.m3uUrl = QStringLiteral("  ");
         p.password.reset();
       },
       [&](const PlaylistProfile& m) {
         EXPECT_EQ(m.m3uUrl, cloud.m3uUrl);
         // With no password on either side the merge gives the empty text, not an absent value.
         EXPECT_EQ(m.password, QString(""));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The upper-case host, trailing slash and capitalized user still match the cloud profile's
    // source.
    PlaylistProfile local = xtream("local-id", "http://PANEL.example/", "Ann");
    c.local(local);
    PlaylistProfile remote = cloud;
    // Each case sets the cloud password, absent in the last one.
    remote.password = c.cloudPassword;
    const QList<PlaylistProfile> merged = mergePlaylists({local}, {remote}, {});
    ASSERT_EQ(merged.size(), 1);
    c.check(merged[0]);
  }
}

}  // namespace
