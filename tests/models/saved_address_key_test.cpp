#include "models/saved_address_key.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// The key keeps what tells an address apart and nothing of the profile's account.
TEST(SavedAddressKeyTest, TakesTheAccountOutOfEveryPlaceItStands) {
  const AddressAccount panel{QStringLiteral("alice"), QStringLiteral("s3cret")};
  const AddressAccount encoded{QStringLiteral("bob smith"), QStringLiteral("p@ss&w=rd+1")};
  struct Case {
    const char* what;
    const char* address;
    AddressAccount account;
    const char* key;
  } cases[] = {
      {"a channel's path", "http://127.0.0.1:8080/live/alice/s3cret/123.ts", panel,
       "http://127.0.0.1:8080/live/123.ts"},
      {"a film's path", "http://127.0.0.1:8080/movie/alice/s3cret/77.mkv", panel,
       "http://127.0.0.1:8080/movie/77.mkv"},
      {"the short path", "http://127.0.0.1:8080/alice/s3cret/123", panel,
       "http://127.0.0.1:8080/123"},
      {"a playlist query", "http://127.0.0.1:8080/get.php?username=alice&password=s3cret&type=m3u",
       panel, "http://127.0.0.1:8080/get.php?type=m3u"},
      {"the query in another order",
       "http://127.0.0.1:8080/get.php?type=m3u&password=s3cret&username=alice", panel,
       "http://127.0.0.1:8080/get.php?type=m3u"},
      {"other pairs sorted", "http://127.0.0.1:8080/play?stream=9&b=2&user=alice&a=1", panel,
       "http://127.0.0.1:8080/play?a=1&b=2&stream=9"},
      {"a percent-encoded account in the path",
       "http://127.0.0.1:8080/live/bob%20smith/p%40ss%26w%3Drd%2B1/5.ts", encoded,
       "http://127.0.0.1:8080/live/5.ts"},
      {"a percent-encoded account in the query",
       "http://127.0.0.1:8080/s?id=5&u=bob+smith&p=p%40ss%26w%3Drd%2B1", encoded,
       "http://127.0.0.1:8080/s?id=5"},
      {"user information, scheme and host case", "HTTP://alice:s3cret@Example.TEST:81/a/B.ts",
       panel, "http://example.test:81/a/B.ts"},
      {"no account at all", "http://127.0.0.1:9/films/a.mp4?x=1#t=5", panel,
       "http://127.0.0.1:9/films/a.mp4?x=1"},
      {"an address of another account still masked", "http://127.0.0.1:9/live/carol/hidden/1.ts",
       panel, "http://127.0.0.1:9/live/***/***/1.ts"},
      {"no account known", "http://127.0.0.1:9/films/a.mp4", AddressAccount{},
       "http://127.0.0.1:9/films/a.mp4"},
      {"a file path", " /media/films/a.mp4 ", panel, "/media/films/a.mp4"},
      {"empty", "", panel, ""},
      {"blank", "   ", panel, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(savedAddressKey(QString::fromUtf8(c.address), c.account), QString::fromUtf8(c.key))
        << c.what;
}

TEST(SavedAddressKeyTest, AProfileNamesItsAccount) {
  PlaylistProfile xtream;
  xtream.username = QStringLiteral("alice");
  xtream.password = QStringLiteral("s3cret");
  PlaylistProfile byQuery;
  byQuery.type = PlaylistType::m3uUrl;
  byQuery.m3uUrl = QStringLiteral("http://127.0.0.1:9/get.php?username=bob%20s&password=a%2Bb");
  PlaylistProfile byPath;
  byPath.type = PlaylistType::m3uUrl;
  byPath.m3uUrl = QStringLiteral("http://127.0.0.1:9/live/carol/pw/list.m3u");
  PlaylistProfile none;
  none.type = PlaylistType::m3uUrl;
  none.m3uUrl = QStringLiteral("http://127.0.0.1:9/list.m3u");
  const struct {
    const PlaylistProfile* profile;
    const char* username;
    const char* password;
  } cases[] = {{&xtream, "alice", "s3cret"},
               {&byQuery, "bob s", "a+b"},
               {&byPath, "carol", "pw"},
               {&none, "", ""}};
  for (const auto& c : cases) {
    const AddressAccount account = addressAccountOf(*c.profile);
    EXPECT_EQ(account.username, QString::fromUtf8(c.username));
    EXPECT_EQ(account.password, QString::fromUtf8(c.password));
  }
}

}  // namespace
