#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace orvane {

// Starts programs of the operating system. Arguments go to the program as a list, never through
// a shell command line.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  // Runs the program and waits for it to end without blocking the UI thread. The exit code, or
  // none when it could not start, crashed or did not end in time.
  virtual QCoro::Task<std::optional<int>> run(QString program, QStringList arguments) = 0;
  // Starts the program without waiting for it; false when it could not start.
  virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

// The launcher over QProcess.
class SystemProcessLauncher : public ProcessLauncher {
 public:
  explicit SystemProcessLauncher(std::chrono::milliseconds timeout = std::chrono::seconds(30))
      : timeout_(timeout) {}

  QCoro::Task<std::optional<int>> run(QString program, QStringList arguments) override;
  bool startDetached(const QString& program, const QStringList& arguments) override;

 private:
  std::chrono::milliseconds timeout_;
};

}  // namespace orvane
