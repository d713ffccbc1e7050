#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace orvane {

class ProcessLauncher;

// Opens the Windows projection settings so the screen can be mirrored to a television: first the
// settings page through the shell, waited for; when that fails or ends with a code other than 0,
// the display switcher, not waited for. True when either started; never throws.
QCoro::Task<bool> openPhoneToTvMirror(ProcessLauncher& launcher);

// The same with the system's launcher on Windows. Other systems have no projection settings:
// screen mirroring is not available there and the answer is false.
QCoro::Task<bool> openPhoneToTvMirror();

// The programs used, for callers that log or test them.
struct ProjectionPrograms {
  static QString settingsOpener();
  static QStringList settingsArguments();
  static QString displaySwitch();
};

}  // namespace orvane
