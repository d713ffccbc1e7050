#pragma once

#include <QString>

namespace orvane {

// What the operating system tells about this computer; either part may be empty.
struct DeviceInfo {
  QString computerName;
  QString productName;
};

// Reads the computer's name and the operating system's product name.
DeviceInfo readDeviceInfo();

// The bare name of the operating system family: "Windows" on Windows, else its own name
// ("Linux", "macOS", ...).
QString platformFamilyName();

}  // namespace orvane
