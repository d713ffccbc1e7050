#include "core/platform/process_launcher.h"

#include <qcoro/qcorosignal.h>

#include <QProcess>

namespace orvane {

QCoro::Task<std::optional<int>> SystemProcessLauncher::run(QString program, QStringList arguments) {
  QProcess process;  // lives in this coroutine's frame until the program has ended
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, arguments);
  // A failed start ends the Starting state as well; waiting for `started` alone would sit out the
  // whole time-out.
  if (process.state() == QProcess::Starting) {
    co_await qCoro(&process, &QProcess::stateChanged, timeout_);
  }
  if (process.error() == QProcess::FailedToStart) co_return std::nullopt;
  if (process.state() != QProcess::NotRunning &&
      !co_await qCoro(&process, &QProcess::finished, timeout_)) {
    process.kill();
    process.waitForFinished(1000);
    co_return std::nullopt;
  }
  if (process.exitStatus() != QProcess::NormalExit) co_return std::nullopt;
  co_return process.exitCode();
}

bool SystemProcessLauncher::startDetached(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

}  // namespace orvane
