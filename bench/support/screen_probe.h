#pragma once

#include <QColor>
#include <QPoint>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvane::bench {

// What the X server shows at one point of the screen, read on a thread of its own over a
// connection of its own every `period`: the screen as the viewer sees it, whoever drew it (a
// window composed by Qt or a window that an engine draws into itself). Records each change of the
// colour there with its time on the steady clock.
class ScreenProbe {
 public:
  using Clock = std::chrono::steady_clock;
  struct Change {
    Clock::time_point at;
    QColor colour;
  };

  explicit ScreenProbe(std::chrono::microseconds period = std::chrono::microseconds(1000))
      : period_(period) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    thread_ = std::thread([this] { run(); });
  }
  ~ScreenProbe() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(connection_);
  }
  ScreenProbe(const ScreenProbe&) = delete;
  ScreenProbe& operator=(const ScreenProbe&) = delete;

  bool valid() const { return thread_.joinable(); }
  // The CPU time the probe's own thread has taken, in seconds (apart from what it measures).
  double cpuSeconds() const { return double(cpuNs_.load()) / 1e9; }

  // Watches `point` (root coordinates) from now on; forgets the changes seen so far.
  void watch(QPoint point) {
    std::lock_guard lock(mutex_);
    point_ = point;
    changes_.clear();
    last_.reset();
  }

  // When the point first showed a colour near `colour` at or after `since`.
  std::optional<Clock::time_point> firstShown(QColor colour, Clock::time_point since) const {
    std::lock_guard lock(mutex_);
    for (const Change& c : changes_) {
      if (c.at >= since && near(c.colour, colour)) return c.at;
    }
    return std::nullopt;
  }

  // Changes of the colour within [from, to): each is one new picture on screen when every
  // picture of the clip differs from the one before at the point.
  int changesBetween(Clock::time_point from, Clock::time_point to) const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(changes_.begin(), changes_.end(),
                             [&](const Change& c) { return c.at >= from && c.at < to; }));
  }

  static bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
           std::abs(a.blue() - b.blue()) < 60;
  }

 private:
  void run() {
    while (!stop_) {
      QPoint point;
      {
        std::lock_guard lock(mutex_);
        point = point_;
      }
      const auto cookie = xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                                        int16_t(point.x()), int16_t(point.y()), 1, 1, ~0u);
      xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, nullptr);
      const Clock::time_point at = Clock::now();
      if (reply) {
        // A 24-bit depth screen holds each pixel as 32-bit BGRX.
        const uint8_t* data = xcb_get_image_data(reply);
        const QColor colour(data[2], data[1], data[0]);
        std::free(reply);
        std::lock_guard lock(mutex_);
        if (point == point_ && (!last_ || *last_ != colour)) {
          last_ = colour;
          changes_.push_back({at, colour});
        }
      }
      timespec cpu{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
      cpuNs_ = qint64(cpu.tv_sec) * 1'000'000'000 + cpu.tv_nsec;
      std::this_thread::sleep_for(period_);
    }
  }

  std::chrono::microseconds period_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<qint64> cpuNs_{0};
  mutable std::mutex mutex_;
  QPoint point_;
  std::optional<QColor> last_;
  std::vector<Change> changes_;
};

}  // namespace orvane::bench
