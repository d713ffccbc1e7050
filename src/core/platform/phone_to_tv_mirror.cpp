#include "core/platform/phone_to_tv_mirror.h"

#include <QtGlobal>

#include "core/platform/process_launcher.h"

namespace orvane {
namespace {
constexpr const char* kProjectionUri = "ms-settings:project";
}

// explorer.exe also opens the URI but ends with code 1 even on success, which would open the
// display switcher as well; PowerShell's Start-Process reports the outcome in its exit code.
QString ProjectionPrograms::settingsOpener() { return QStringLiteral("powershell.exe"); }

QStringList ProjectionPrograms::settingsArguments() {
  return {QStringLiteral("-NoProfile"),
          QStringLiteral("-NonInteractive"),
          QStringLiteral("-WindowStyle"),
          QStringLiteral("Hidden"),
          QStringLiteral("-Command"),
          QStringLiteral("Start-Process '%1'").arg(QLatin1String(kProjectionUri))};
}

QString ProjectionPrograms::displaySwitch() { return QStringLiteral("DisplaySwitch.exe"); }

QCoro::Task<bool> openPhoneToTvMirror(ProcessLauncher& launcher) {
  std::optional<int> code;
  try {
    code = co_await launcher.run(ProjectionPrograms::settingsOpener(),
                                 ProjectionPrograms::settingsArguments());
  } catch (...) {
    code.reset();  // any failure of the first way leads to the second
  }
  if (code == 0) co_return true;
  try {
    co_return launcher.startDetached(ProjectionPrograms::displaySwitch(), {});
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<bool> openPhoneToTvMirror() {
#ifdef Q_OS_WIN
  SystemProcessLauncher launcher;
  co_return co_await openPhoneToTvMirror(launcher);
#else
  co_return false;
#endif
}

}  // namespace orvane
