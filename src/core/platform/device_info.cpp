/*
 * Reads the host and product names from QSysInfo and names the OS family, fixed at compile time
 * for Windows, macOS and Linux.
 */
#include "core/platform/device_info.h"

#include <QSysInfo>

namespace orvane {

DeviceInfo readDeviceInfo() { return {QSysInfo::machineHostName(), QSysInfo::prettyProductName()}; }

QString platformFamilyName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
  return QStringLiteral("Linux");
#else
  const QString kernel = QSysInfo::kernelType();
  // Elsewhere the kernel type is capitalised, so "freebsd" becomes "Freebsd"; an empty one reads
  // "Unknown".
  return kernel.isEmpty() ? QStringLiteral("Unknown") : kernel.left(1).toUpper() + kernel.mid(1);
#endif
}

}  // namespace orvane
