#pragma once

#include <QString>

namespace orvane {

// This app's own version information, fixed when it was built.
struct PackageInfo {
  QString version;      // "1.0.0"
  QString buildNumber;  // decimal text

  static PackageInfo current();
};

}  // namespace orvane
