/*
 * Tests BackendConfig, which turns origin text into a normalized origin and falls back to built-in
 * defaults when the environment holds a value it rejects. parseOrigin trims the text, assumes
 * https when no scheme is given, lowercases the scheme and host, and drops trailing slashes. It
 * rejects plain HTTP unless the host is loopback, any other scheme, user info, a query and an
 * empty host. fromEnvironment reads kOriginVariable and kHealthHostVariable, and the health URL is
 * the health origin with the path /health.
 */
#include "backend/backend_config.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

TEST(BackendConfigTest, ParseOrigin) {
  struct Case {
    const char* text;
    std::optional<QString> origin;
  };
  const Case cases[] = {
      {"example.org", QStringLiteral("https://example.org")},
      {"  HTTPS://Example.org:8443/api// ", QStringLiteral("https://example.org:8443/api")},
      {"http://127.0.0.1:5000", QStringLiteral("http://127.0.0.1:5000")},
      {"http://localhost:5000/", QStringLiteral("http://localhost:5000")},
      {"http://[::1]:5000", QStringLiteral("http://[::1]:5000")},
      {"http://example.org", std::nullopt},  // plain HTTP off the machine
      {"http://10.0.0.2", std::nullopt},
      {"ftp://example.org", std::nullopt},
      {"https://user:pw@example.org", std::nullopt},
      {"https://example.org/?a=1", std::nullopt},
      {"https://", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& c : cases) {
    // Streaming c.text names the failing input, because the optionals alone would not show which
    // row failed.
    EXPECT_EQ(BackendConfig::parseOrigin(QString::fromUtf8(c.text)), c.origin) << c.text;
  }
}

TEST(BackendConfigTest, EnvironmentOverridesOnlyWithAcceptableValues) {
  // The test main points both at loopback; put that back afterwards.
  const QByteArray savedOrigin = qgetenv(BackendConfig::kOriginVariable);
  // Both variables are read before this test overwrites them, so that the restore at the end puts
  // back what the test main set.
  const QByteArray savedHealth = qgetenv(BackendConfig::kHealthHostVariable);
  const BackendConfig defaults = BackendConfig::defaults();
  EXPECT_TRUE(defaults.origin.startsWith(QLatin1String("https://")));
  EXPECT_EQ(defaults.healthUrl().path(), QStringLiteral("/health"));

  qputenv(BackendConfig::kOriginVariable, "http://127.0.0.1:7001");
  qputenv(BackendConfig::kHealthHostVariable, "status.example.org");
  BackendConfig config = BackendConfig::fromEnvironment();
  EXPECT_EQ(config.origin, QStringLiteral("http://127.0.0.1:7001"));
  EXPECT_EQ(config.healthUrl(), QUrl(QStringLiteral("https://status.example.org/health")));

  // An HTTP origin off the machine is rejected, so the origin falls back to the default. With the
  // health variable unset, the health origin falls back as well.
  qputenv(BackendConfig::kOriginVariable, "http://example.org");
  qunsetenv(BackendConfig::kHealthHostVariable);
  config = BackendConfig::fromEnvironment();
  EXPECT_EQ(config.origin, defaults.origin);
  EXPECT_EQ(config.healthOrigin, defaults.healthOrigin);
  qputenv(BackendConfig::kOriginVariable, savedOrigin);
  qputenv(BackendConfig::kHealthHostVariable, savedHealth);
}

}  // namespace
