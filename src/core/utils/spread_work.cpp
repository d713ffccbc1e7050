/*
 * Runs indexed tasks on the calling thread plus a private pool of helpers. Spread holds the shared
 * index counter and the first error; each Helper runs Spread::run on a pool thread and then
 * releases `ended`, and spreadWork acquires one release per helper the pool did not give back.
 */
#include "core/utils/spread_work.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane {

namespace {

// Enough to outrun a single-threaded reader severalfold without taking a shared machine over.
constexpr int kMaxWorkers = 4;

// Its own pool: the shared one may be busy with the very jobs that wait on this work.
QThreadPool& helperPool() {
  static QThreadPool pool;
  // Sized once, on first use: spreadWorkers() less the calling thread, at least one, e.g. 4
  // workers give 3 helpers.
  static const bool sized = [] {
    pool.setMaxThreadCount(std::max(1, spreadWorkers() - 1));
    return true;
  }();
  Q_UNUSED(sized);
  return pool;
}

class Spread {
 public:
  Spread(const std::function<void(qsizetype, int)>& task, qsizetype count)
      : task_(task), count_(count) {}

  void run(int worker) {
    // After a failure no further index is claimed; tasks already running finish.
    while (!failed_.load(std::memory_order_relaxed)) {
      // fetch_add hands each index to exactly one worker; a worker whose index reaches count
      // stops.
      const qsizetype index = next_.fetch_add(1, std::memory_order_relaxed);
      if (index >= count_) return;
      try {
        task_(index, worker);
      } catch (...) {
        const std::lock_guard lock(errorLock_);
        if (!error_) error_ = std::current_exception();
        failed_.store(true, std::memory_order_relaxed);
      }
    }
  }

  QSemaphore ended;

  void rethrow() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  // A reference to the caller's function; it outlives every use because spreadWork waits for all
  // started helpers before returning.
  const std::function<void(qsizetype, int)>& task_;
  const qsizetype count_;
  std::atomic<qsizetype> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex errorLock_;
  std::exception_ptr error_;
};

class Helper final : public QRunnable {
 public:
  // Owned by `queued`, not the pool, so tryTake can hand an unstarted helper back without it being
  // deleted.
  Helper(Spread& spread, int worker) : spread_(spread), worker_(worker) { setAutoDelete(false); }
  void run() override {
    spread_.run(worker_);
    spread_.ended.release();
  }

 private:
  Spread& spread_;
  const int worker_;
};

}  // namespace

int spreadWorkers() { return std::clamp(QThread::idealThreadCount(), 1, kMaxWorkers); }

void spreadWork(qsizetype count, const std::function<void(qsizetype, int)>& task) {
  if (count <= 0) return;
  Spread spread(task, count);
  // No more helpers than indexes beyond the first: with 4 workers and count 2, min(3, 1) gives 1
  // helper.
  const int helpers = int(std::min<qsizetype>(spreadWorkers() - 1, count - 1));
  QThreadPool& pool = helperPool();
  std::vector<std::unique_ptr<Helper>> queued;
  for (int worker = 1; worker <= helpers; ++worker) {
    queued.push_back(std::make_unique<Helper>(spread, worker));
    pool.start(queued.back().get());
  }
  spread.run(0);
  int running = 0;
  for (const auto& helper : queued)
    if (!pool.tryTake(helper.get())) ++running;  // started (or done): it will say when it ends
  // Blocks until every helper the pool started has released once.
  spread.ended.acquire(running);
  spread.rethrow();
}

void waitForWorkers() {
  // The shared pool's jobs may use the helpers: they end first.
  QThreadPool::globalInstance()->waitForDone();
  helperPool().waitForDone();
}

void touchInParallel(void* room, std::size_t bytes) {
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kChunk = 2u << 20;
  // Below two chunks (4 MiB) nothing is touched.
  if (bytes < 2 * kChunk) return;
  auto* const begin = static_cast<volatile char*>(room);
  // One task per 2 MiB chunk, rounded up: 5 MiB gives 3 chunks, the last covering 1 MiB.
  spreadWork(qsizetype((bytes + kChunk - 1) / kChunk), [&](qsizetype chunk, int) {
    const std::size_t from = std::size_t(chunk) * kChunk;
    const std::size_t to = std::min(bytes, from + kChunk);
    // One write per 4096-byte step; volatile keeps the writes from being dropped.
    for (std::size_t at = from; at < to; at += kPage) begin[at] = 0;
  });
}

}  // namespace orvane
