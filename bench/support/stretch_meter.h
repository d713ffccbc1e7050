#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace orvane::bench {

// Records the longest gap between two turns of the UI thread's event loop, in wall time and in
// the UI thread's own CPU time (a gap the thread spent descheduled on a busy machine is not work
// of ours).
class StretchMeter {
 public:
  StretchMeter() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  }
  void start() {
    longestWall_ = longestCpu_ = 0;
    clock_.start();
    lastWall_ = 0;
    lastCpu_ = threadCpuNs();
    timer_.start();
  }
  void stop() {
    tick();
    timer_.stop();
  }
  double longestWallMs() const { return double(longestWall_) / 1e6; }
  double longestCpuMs() const { return double(longestCpu_) / 1e6; }
  // The calling thread's CPU time so far.
  static double threadCpuMs() { return double(threadCpuNs()) / 1e6; }

 private:
  static qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  }
  void tick() {
    const qint64 wall = clock_.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    longestWall_ = std::max(longestWall_, wall - lastWall_);
    longestCpu_ = std::max(longestCpu_, cpu - lastCpu_);
    lastWall_ = wall;
    lastCpu_ = cpu;
  }

  QTimer timer_;
  QElapsedTimer clock_;
  qint64 lastWall_ = 0;
  qint64 lastCpu_ = 0;
  qint64 longestWall_ = 0;
  qint64 longestCpu_ = 0;
};

}  // namespace orvane::bench
