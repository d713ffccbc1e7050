#pragma once

#include <QString>

namespace orvane {

// Where the public speed-test service lives: "/__down?bytes=N" answers N bytes and "/__up"
// takes an upload body. HTTPS only; plain HTTP is accepted for loopback hosts alone, so tests
// and local development can run a stand-in.
struct SpeedTestConfig {
  // "scheme://host[:port][/path]", without a trailing slash.
  QString origin;

  static constexpr const char* kDefaultOrigin = "https://speed.cloudflare.com";
  static constexpr const char* kOriginVariable = "ORVANE_SPEED_TEST_ORIGIN";

  static SpeedTestConfig defaults();
  // The default, replaced by the environment variable when that is set and acceptable.
  static SpeedTestConfig fromEnvironment();
};

}  // namespace orvane
