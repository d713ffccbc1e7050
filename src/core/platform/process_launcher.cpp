#include "core/platform/process_launcher.h"

#include <QProcess>

#include <qcoro/qcoroprocess.h>

namespace orvane {

QCoro::Task<std::optional<int>> SystemProcessLauncher::run(QString program,
                                                           QStringList arguments) {
  QProcess process;  // lives in this coroutine's frame until the program has ended
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  if (!co_await qCoro(process).start(program, arguments)) co_return std::nullopt;
  if (!co_await qCoro(process).waitForFinished(timeout_)) {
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
