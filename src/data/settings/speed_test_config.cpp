#include "data/settings/speed_test_config.h"

#include <QtGlobal>

#include "backend/backend_config.h"
#include "core/utils/text_rules.h"
#include "core/utils/log.h"

namespace orvane {

SpeedTestConfig SpeedTestConfig::defaults() {
  return SpeedTestConfig{QString::fromLatin1(kDefaultOrigin)};
}

SpeedTestConfig SpeedTestConfig::fromEnvironment() {
  const QString raw = qEnvironmentVariable(kOriginVariable);
  if (isBlankText(raw)) return defaults();
  // Same acceptance as the backend's origins: HTTPS, or HTTP to a loopback host.
  if (auto origin = BackendConfig::parseOrigin(raw)) return SpeedTestConfig{*origin};
  qCWarning(lcPanel, "%s is not an acceptable speed-test origin; the default is used", kOriginVariable);
  return defaults();
}

}  // namespace orvane
