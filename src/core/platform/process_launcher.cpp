#include "core/platform/process_launcher.h"

#include <QProcess>

#include <functional>

#include "core/utils/clock.h"
#include "core/utils/signal_wait.h"

namespace orvane {

namespace {

// Waits for the process's signal through a direct connection: QCoro's signal wait queues the
// call, which copies the signal's private tag argument as a null reference. The wait ends inside
// the signal, so the caller goes on one turn later: the process lives in the caller's frame and
// must not be destroyed while it is still emitting.
template <typename Signal>
QCoro::Task<bool> processSignal(QProcess& process, Signal signal, std::function<bool()> ready,
                                std::chrono::milliseconds limit) {
  const bool result = co_await waitFor(&process, signal, std::move(ready), limit, Clock::system());
  co_await Clock::system().sleep(std::chrono::milliseconds(0));
  co_return result;
}

}  // namespace

QCoro::Task<std::optional<int>> SystemProcessLauncher::run(QString program, QStringList arguments) {
  QProcess process;  // lives in this coroutine's frame until the program has ended
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, arguments);
  // A failed start ends the Starting state as well; waiting for `started` alone would sit out the
  // whole time-out.
  if (process.state() == QProcess::Starting) {
    co_await processSignal(
        process, &QProcess::stateChanged,
        [&process] { return process.state() != QProcess::Starting; }, timeout_);
  }
  if (process.error() == QProcess::FailedToStart) co_return std::nullopt;
  if (process.state() != QProcess::NotRunning &&
      !co_await processSignal(
          process, &QProcess::finished,
          [&process] { return process.state() == QProcess::NotRunning; }, timeout_)) {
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
