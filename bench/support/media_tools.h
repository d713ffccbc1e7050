#pragma once

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "run_to_end.h"

namespace orvane::bench {

// An MPEG-TS clip of a coloured picture and a tone that ffmpeg makes; empty when it fails.
// MPEG-2 video and MP2 sound, or with `h264` H.264 and AAC as most panels send.
inline QByteArray makeTsClip(int seconds, const char* color, bool h264 = false) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("%1-%2-%3.ts")
                                        .arg(seconds)
                                        .arg(QString::fromLatin1(color))
                                        .arg(h264 ? "h264" : "mpeg2"));
  QStringList args = {
      QStringLiteral("-hide_banner"),
      QStringLiteral("-loglevel"),
      QStringLiteral("error"),
      QStringLiteral("-f"),
      QStringLiteral("lavfi"),
      QStringLiteral("-i"),
      QStringLiteral("color=c=%1:s=640x360:r=25:d=%2").arg(QString::fromLatin1(color)).arg(seconds),
      QStringLiteral("-f"),
      QStringLiteral("lavfi"),
      QStringLiteral("-i"),
      QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds)};
  if (h264) {
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
         << QStringLiteral("veryfast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
         << QStringLiteral("-g") << QStringLiteral("25") << QStringLiteral("-c:a")
         << QStringLiteral("aac");
  } else {
    args << QStringLiteral("-c:v") << QStringLiteral("mpeg2video") << QStringLiteral("-g")
         << QStringLiteral("25") << QStringLiteral("-b:v") << QStringLiteral("1500k")
         << QStringLiteral("-c:a") << QStringLiteral("mp2");
  }
  args << QStringLiteral("-f") << QStringLiteral("mpegts") << QStringLiteral("-y") << path;
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), args);
  if (!ffmpeg.waitForFinished(120'000) || ffmpeg.exitCode() != 0) return {};
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the colour at the image's centre is near `expected`.
inline bool centreIs(const QImage& image, QColor expected) {
  if (image.isNull()) return false;
  const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
  return std::abs(c.red() - expected.red()) < 60 && std::abs(c.green() - expected.green()) < 60 &&
         std::abs(c.blue() - expected.blue()) < 60;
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

// A number field of /proc/self/status ("VmRSS:", "Threads:"), 0 when it is missing.
inline double statusField(const char* name) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray key(name);
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
  }
  return 0;
}

// CPU time of the whole process so far (every thread), in seconds.
inline double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Resident memory of the process now (VmRSS), in MiB.
inline double residentMb() { return statusField("VmRSS:") / 1024; }

// Threads of the process now whose name begins with `prefix` (libmpv names its own "mpv/...").
inline int threadCount(const QByteArray& prefix) {
  const QDir tasks(QStringLiteral("/proc/self/task"));
  int count = 0;
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile name(tasks.filePath(task) + QStringLiteral("/comm"));
    if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith(prefix)) ++count;
  }
  return count;
}

}  // namespace orvane::bench
