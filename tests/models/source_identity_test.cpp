#include "models/playlist_profile.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

PlaylistProfile xtream(std::optional<QString> host, std::optional<QString> user) {
  PlaylistProfile p;
  p.type = PlaylistType::xtream;
  p.host = std::move(host);
  p.username = std::move(user);
  return p;
}

PlaylistProfile m3u(PlaylistType type, std::optional<QString> where) {
  PlaylistProfile p;
  p.type = type;
  (type == PlaylistType::m3uUrl ? p.m3uUrl : p.m3uPath) = std::move(where);
  return p;
}

}  // namespace

TEST(SourceIdentity, CanonicalHost) {
  const std::pair<std::optional<QString>, QString> cases[] = {
      {QStringLiteral("HTTP://Host:8080//"), QStringLiteral("host:8080")},
      {QStringLiteral("host:8080"), QStringLiteral("host:8080")},
      {QStringLiteral("\uFEFF https://Panel.TV/path/ "), QStringLiteral("panel.tv/path")},
      {QStringLiteral("http://"), QString()},
      {QStringLiteral("   "), QString()},
      {std::nullopt, QString()},
      {QStringLiteral("ftp://h/"), QStringLiteral("ftp://h")},
  };
  for (const auto& [host, canonical] : cases)
    EXPECT_EQ(PlaylistProfile::canonicalXtreamHost(host), canonical)
        << host.value_or("<null>").toStdString();
}

TEST(SourceIdentity, SourceKeys) {
  EXPECT_EQ(xtream(QStringLiteral("HTTP://Host:8080//"), QStringLiteral(" Bob ")).sourceKey(),
            QStringLiteral("xtream|host:8080|bob"));
  EXPECT_EQ(xtream(QStringLiteral("http://"), QStringLiteral("bob")).sourceKey(), std::nullopt);
  EXPECT_EQ(xtream(QStringLiteral("h"), std::nullopt).sourceKey(), std::nullopt);
  EXPECT_EQ(m3u(PlaylistType::m3uUrl, QStringLiteral(" HTTP://X/List.m3u ")).sourceKey(),
            QStringLiteral("m3u|http://x/list.m3u"));
  EXPECT_EQ(m3u(PlaylistType::m3uUrl, std::nullopt).sourceKey(), std::nullopt);
  EXPECT_EQ(m3u(PlaylistType::m3uFile, QStringLiteral("C:\\TV\\A.m3u")).sourceKey(),
            QStringLiteral("file|c:\\tv\\a.m3u"));
  EXPECT_EQ(m3u(PlaylistType::m3uFile, QStringLiteral(" ")).sourceKey(), std::nullopt);
}

TEST(SourceIdentity, SameSource) {
  struct Case {
    PlaylistProfile a, b;
    bool same;
  };
  const Case cases[] = {
      {xtream(QStringLiteral("HTTP://Host:8080//"), QStringLiteral("Bob")),
       xtream(QStringLiteral("host:8080"), QStringLiteral(" bob")), true},
      {xtream(QStringLiteral("host:8080"), QStringLiteral("bob")),
       xtream(QStringLiteral("host:8081"), QStringLiteral("bob")), false},
      {xtream(QStringLiteral("h"), std::nullopt), xtream(QStringLiteral("h"), QString()), true},
      {xtream(std::nullopt, QStringLiteral("bob")), xtream(QString(), QStringLiteral("bob")),
       false},
      {m3u(PlaylistType::m3uUrl, std::nullopt), m3u(PlaylistType::m3uUrl, QString()), true},
      {m3u(PlaylistType::m3uUrl, QStringLiteral("U")),
       m3u(PlaylistType::m3uFile, QStringLiteral("u")), false},
      {m3u(PlaylistType::m3uFile, QStringLiteral("/a.m3u")),
       m3u(PlaylistType::m3uFile, QStringLiteral("/A.M3U ")), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.sameSourceAs(c.b), c.same);
    EXPECT_EQ(c.b.sameSourceAs(c.a), c.same);
  }
}

TEST(SourceIdentity, CopyWithKeepsOtherFields) {
  PlaylistProfile p = xtream(QStringLiteral("old"), QStringLiteral("u"));
  p.password = QStringLiteral("pw");
  p.m3uUrl = QStringLiteral("link");
  const PlaylistProfile moved = p.copyWith(QStringLiteral("new"));
  EXPECT_EQ(moved.host, QStringLiteral("new"));
  EXPECT_EQ(moved.m3uUrl, QStringLiteral("link"));
  EXPECT_EQ(moved.password, QStringLiteral("pw"));
  EXPECT_EQ(p.copyWith(std::nullopt, QStringLiteral("l2")).m3uUrl, QStringLiteral("l2"));
}
