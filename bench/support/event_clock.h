#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>

#include <algorithm>
#include <ctime>
#include <vector>

namespace orvane::bench {

// Times every event the UI thread delivers (each outermost QCoreApplication::notify: a paint, a
// timer, a socket's data, a queued call), which is what a viewer waits on before the next frame
// or key can be handled. Each event is timed in wall time and in the UI thread's own CPU time (on
// a busy machine a wall time also holds the time the thread waited for a core). One clock runs
// at a time; the benchmark program's application reports to it (bench_main.cpp).
class EventClock {
 public:
  EventClock() = default;
  EventClock(const EventClock&) = delete;
  EventClock& operator=(const EventClock&) = delete;
  ~EventClock() { stop(); }

  void start() {
    times_.clear();
    longest_ = longestCpu_ = cpuTotal_ = 0;
    longestWhat_.clear();
    current() = this;
  }
  void stop() {
    if (current() == this) current() = nullptr;
  }
  // Leaves out what runs until resume() (a stretch timed as one frame by the caller).
  void pause() { stop(); }
  void resume() { current() = this; }

  double longestMs() const { return double(longest_) / 1e6; }
  double longestCpuMs() const { return double(longestCpu_) / 1e6; }
  // The UI thread's CPU time over every event timed since start().
  double cpuTotalMs() const { return double(cpuTotal_) / 1e6; }
  // The time under which `share` (0..1) of the events finished.
  double percentileMs(double share) const {
    if (times_.empty()) return 0;
    std::vector<qint64> sorted = times_;
    const auto at = sorted.begin() + std::min<std::ptrdiff_t>(
                                         std::ptrdiff_t(share * double(sorted.size())),
                                         std::ptrdiff_t(sorted.size()) - 1);
    std::nth_element(sorted.begin(), at, sorted.end());
    return double(*at) / 1e6;
  }
  int count() const { return int(times_.size()); }
  // The kind of the longest event and the class of its receiver.
  const QByteArray& longestWhat() const { return longestWhat_; }

  // Called by the application around each outermost delivery.
  static EventClock*& current() {
    static EventClock* clock = nullptr;
    return clock;
  }
  static qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  }
  void record(qint64 ns, qint64 cpuNs, QEvent::Type type, const char* receiverClass) {
    times_.push_back(ns);
    cpuTotal_ += cpuNs;
    longestCpu_ = std::max(longestCpu_, cpuNs);
    if (ns <= longest_) return;
    longest_ = ns;
    const char* kind = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    longestWhat_ = QByteArray(kind ? kind : "event") + " to " + receiverClass;
  }

 private:
  std::vector<qint64> times_;
  qint64 longest_ = 0;
  qint64 longestCpu_ = 0;
  qint64 cpuTotal_ = 0;
  QByteArray longestWhat_;
};

}  // namespace orvane::bench
