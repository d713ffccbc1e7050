#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace orvane::bench {

// An MPEG-TS clip of a coloured picture and a tone that ffmpeg makes; empty when it fails.
inline QByteArray makeTsClip(int seconds, const char* color) {
  static QTemporaryDir dir;
  const QString path =
      dir.filePath(QStringLiteral("%1-%2.ts").arg(seconds).arg(QString::fromLatin1(color)));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-hide_banner"),
                QStringLiteral("-loglevel"),
                QStringLiteral("error"),
                QStringLiteral("-f"),
                QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("color=c=%1:s=640x360:r=25:d=%2")
                    .arg(QString::fromLatin1(color))
                    .arg(seconds),
                QStringLiteral("-f"),
                QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                QStringLiteral("-c:v"),
                QStringLiteral("mpeg2video"),
                QStringLiteral("-g"),
                QStringLiteral("25"),
                QStringLiteral("-b:v"),
                QStringLiteral("1500k"),
                QStringLiteral("-c:a"),
                QStringLiteral("mp2"),
                QStringLiteral("-f"),
                QStringLiteral("mpegts"),
                QStringLiteral("-y"),
                path});
  if (!ffmpeg.waitForFinished(60'000) || ffmpeg.exitCode() != 0) return {};
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until `done` holds or `limit` passes; returns done().
inline bool spinUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < limit.count()) {
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

// Runs a task to its end on this thread's event loop.
inline void runToEnd(QCoro::Task<void> task) {
  bool done = false;
  auto drive = [](QCoro::Task<void> t, bool& finished) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (...) {
    }
    finished = true;
  };
  auto driver = drive(std::move(task), done);
  spinUntil([&] { return done; });
}

// Resident memory of the process now (VmRSS), in MiB.
inline double residentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  }
  return 0;
}

}  // namespace orvane::bench
