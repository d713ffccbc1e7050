#include "catalog/playlist_fingerprint.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

PlaylistProfile xtream(const QString& host) {
  PlaylistProfile p;
  p.id = QStringLiteral("x");
  p.type = PlaylistType::xtream;
  p.host = host;
  p.username = QStringLiteral("joe");
  p.password = QStringLiteral("s3cret");
  return p;
}

PlaylistProfile m3u(const QString& url) {
  PlaylistProfile p;
  p.id = QStringLiteral("m");
  p.type = PlaylistType::m3uUrl;
  p.m3uUrl = url;
  return p;
}

}  // namespace

TEST(PlaylistFingerprint, CanonicalSources) {
  struct Case {
    PlaylistProfile profile;
    std::optional<QString> canonical;
  };
  const Case cases[] = {
      {xtream("http://panel.example:8080"), "panel.example:8080"},
      {xtream("HTTP://Panel.Example:8080/"), "panel.example:8080"},
      {xtream("panel.example:8080/get.php?username=joe&password=s3cret"), "panel.example:8080"},
      {xtream("http://joe:s3cret@panel.example/tv/player_api.php"), "panel.example/tv"},
      {xtream("https://panel.example:443"), "panel.example"},
      {xtream(""), std::nullopt},
      {xtream("http://"), std::nullopt},
      {m3u("HTTPS://Lists.Example:443/IPTV/tv.m3u?user=a&region=TR&pass=b"),
       "lists.example/iptv/tv.m3u?region=tr"},
      {m3u("http://lists.example:8080/a/b/?b=2&a=1&Token=t&KEY=k&pwd=p&auth=z"),
       "lists.example:8080/a/b?a=1&b=2"},
      {m3u("http://lists.example/x.m3u?q=a+b%26c&e=&f=%20&q2=%C3%A7"),
       "lists.example/x.m3u?q2=ç&q=a b&c"},
      {m3u("http://lists.example/x.m3u?a=1&a=2"), "lists.example/x.m3u?a=2"},
      {m3u("http://lists.example:80/"), "lists.example"},
      {m3u("http://joe:s3cret@lists.example/tv.m3u#frag"), "lists.example/tv.m3u"},
      {m3u("http://lists.example/a/../tv.m3u"), "lists.example/tv.m3u"},
      {m3u("lists.example/tv.m3u"), std::nullopt},
      {m3u("   "), std::nullopt},
      {m3u("http://panel.example:8080/get.php?username=joe&password=s3cret&type=m3u_plus"),
       "panel.example:8080"},
  };
  for (const Case& c : cases) {
    const auto canonical = playlistAlertCanonical(c.profile);
    EXPECT_EQ(canonical, c.canonical)
        << c.profile.host.value_or(c.profile.m3uUrl.value_or("")).toStdString();
    if (canonical) {
      EXPECT_FALSE(canonical->contains(QStringLiteral("joe")));
      EXPECT_FALSE(canonical->contains(QStringLiteral("s3cret")));
    }
  }

  PlaylistProfile file;
  file.type = PlaylistType::m3uFile;
  file.m3uPath = QStringLiteral("/tmp/list.m3u");
  EXPECT_EQ(playlistAlertCanonical(file), std::nullopt);
  EXPECT_EQ(playlistAlertFingerprint(file), std::nullopt);
  EXPECT_EQ(playlistAlertFingerprint(xtream("")), std::nullopt);
}

TEST(PlaylistFingerprint, DigestFormAndSameness) {
  const auto panel = playlistAlertFingerprint(xtream("http://panel.example:8080"));
  ASSERT_TRUE(panel);
  // SHA-256 of "orv.plist.v1|panel.example:8080".
  EXPECT_EQ(*panel, "39e9ad80cdabc15b3c4f611462e3d8436fd0973818d287dce53b976cca8da2f4");
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(*panel).hasMatch());

  // Two accounts on one panel.
  PlaylistProfile other = xtream("panel.example:8080/");
  other.username = QStringLiteral("ann");
  other.password = QStringLiteral("pw2");
  EXPECT_EQ(playlistAlertFingerprint(other), panel);
  // A panel's M3U export fingerprints like the panel.
  EXPECT_EQ(playlistAlertFingerprint(
                m3u("http://panel.example:8080/get.php?username=ann&password=pw2&type=m3u")),
            panel);
  // Another panel differs.
  EXPECT_NE(playlistAlertFingerprint(xtream("http://panel.example:8081")), panel);
  EXPECT_NE(playlistAlertFingerprint(xtream("http://other.example:8080")), panel);

  // One M3U address under different credentials, case, order, default port and slashes.
  const auto list = playlistAlertFingerprint(m3u("http://lists.example/tv/list.m3u?region=tr"));
  for (const char* variant :
       {"https://LISTS.example:443/TV/list.m3u/?user=a&region=tr&pass=b",
        "http://lists.example:80/tv/list.m3u//?token=x&region=TR",
        "http://u:p@lists.example/tv/list.m3u?username=a&password=b&region=tr&key=k"}) {
    EXPECT_EQ(playlistAlertFingerprint(m3u(variant)), list) << variant;
  }
  EXPECT_NE(playlistAlertFingerprint(m3u("http://lists.example/tv/list.m3u?region=de")), list);
  EXPECT_NE(playlistAlertFingerprint(m3u("http://lists.example:8080/tv/list.m3u?region=tr")), list);
}
