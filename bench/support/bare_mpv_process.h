#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSocketNotifier>
#include <QStringList>

#include <unistd.h>

#include <memory>

#include "bare_mpv_window.h"

namespace orvane::bench {

// Bare libmpv in a window and a process of its own, as a viewer's other player would be: the
// benchmark program started again with kBareMpvFlag, driven by lines on its standard input and
// by keys from the window system, so that neither side's drawing waits for the other's UI thread
// and each has its own CPU time.
inline constexpr const char* kBareMpvFlag = "--bare-mpv-window";

// The child's side, run by main() when started with kBareMpvFlag: one command a line,
//   start X Y W H      answered "ok <window id>" once the window shows and the engine runs,
//                      else "fail"
//   channels URL...    what the Up key steps through (the first is the one shown at the start)
//   load URL | pause 0|1 | stop
// Ends when its input closes.
inline int runBareMpvChild() {
  auto window = std::make_unique<BareMpvWindow>();
  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  const auto answer = [](const char* text) {
    const QByteArray line = QByteArray(text) + '\n';
    (void)!::write(STDOUT_FILENO, line.constData(), size_t(line.size()));
  };
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    pending.append(buffer, n);
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
      const QByteArray line = pending.left(end).trimmed();
      pending.remove(0, end + 1);
      const QList<QByteArray> words = line.split(' ');
      const QByteArray& verb = words.first();
      if (verb == "start" && words.size() == 5) {
        const QRect geometry(words[1].toInt(), words[2].toInt(), words[3].toInt(),
                             words[4].toInt());
        const QByteArray ok = "ok " + QByteArray::number(qulonglong(window->winId()));
        answer(window->start(geometry) ? ok.constData() : "fail");
      } else if (verb == "channels" && words.size() > 1) {
        QStringList urls;
        for (qsizetype i = 1; i < words.size(); ++i) urls.append(QString::fromUtf8(words[i]));
        window->setChannels(urls);
      } else if (verb == "load" && words.size() == 2) {
        window->load(QString::fromUtf8(words[1]));
      } else if (verb == "pause" && words.size() == 2) {
        window->setPaused(words[1] == "1");
      } else if (verb == "stop") {
        window->stop();
      }
    }
  });
  const int code = QCoreApplication::exec();
  window.reset();
  return code;
}

// The parent's side: starts and drives the child.
class BareMpvProcess {
 public:
  BareMpvProcess() = default;
  ~BareMpvProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  BareMpvProcess(const BareMpvProcess&) = delete;
  BareMpvProcess& operator=(const BareMpvProcess&) = delete;

  // Starts the child with its window at `geometry`; false when its engine does not start.
  bool start(QRect geometry) {
    geometry_ = geometry;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kBareMpvFlag)});
    if (!process_.waitForStarted(30'000)) return false;
    send(QStringLiteral("start %1 %2 %3 %4")
             .arg(geometry.x())
             .arg(geometry.y())
             .arg(geometry.width())
             .arg(geometry.height()));
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(30'000)) return false;
    }
    const QList<QByteArray> words = process_.readLine().trimmed().split(' ');
    if (words.size() != 2 || words[0] != "ok") return false;
    windowId_ = words[1].toULongLong();
    return windowId_ != 0;
  }
  void setChannels(const QStringList& urls) {
    send(QStringLiteral("channels ") + urls.join(u' '));
  }
  void load(const QString& url) { send(QStringLiteral("load ") + url); }
  void setPaused(bool paused) { send(QStringLiteral("pause ") + (paused ? u'1' : u'0')); }
  void stop() { send(QStringLiteral("stop")); }

  // The child's window, for the window system's keys.
  quint32 windowId() const { return windowId_; }
  // The window's centre on the screen (no window manager moves it).
  QPoint centre() const { return geometry_.center(); }
  // The child's CPU time so far, in seconds.
  double cpuSeconds() const {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process_.processId()));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
  }

 private:
  void send(const QString& line) {
    process_.write(line.toUtf8() + '\n');
    process_.waitForBytesWritten(5000);
  }

  QProcess process_;
  QRect geometry_;
  quint32 windowId_ = 0;
};

}  // namespace orvane::bench
