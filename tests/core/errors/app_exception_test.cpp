#include "core/errors/auth_exception.h"
#include "core/errors/network_exception.h"
#include "core/errors/parse_exception.h"
#include "core/errors/playback_exception.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;

TEST(AppException, EachKindFixesItsCodeAndIsCaughtAsTheRoot) {
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[] { throw ParseException(QStringLiteral("m")); }, "parse"},
      {[] { throw NetworkException(QStringLiteral("m")); }, "network"},
      {[] { throw AuthException(QStringLiteral("m")); }, "auth"},
      {[] { throw PlaybackException(QStringLiteral("m")); }, "playback"},
      {[] { throw AppException(kMaxPlaylistsMessage, kMaxPlaylistsCode); }, "max_playlists"},
  };
  for (const auto& [raise, code] : cases) {
    try {
      raise();
      FAIL() << code;
    } catch (const AppException& e) {
      EXPECT_EQ(e.code(), QLatin1String(code));
      EXPECT_FALSE(e.message().isEmpty());
      EXPECT_STREQ(e.what(), e.message().toUtf8().constData());
    }
  }
}
