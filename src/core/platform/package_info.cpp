/*
 * Returns the version and build number compiled in as generated Latin-1 constants.
 */
#include "core/platform/package_info.h"

#include "core/platform/app_version.h"

namespace orvane {

PackageInfo PackageInfo::current() {
  return {QString::fromLatin1(generated::kAppVersion),
          QString::fromLatin1(generated::kAppBuildNumber)};
}

}  // namespace orvane
