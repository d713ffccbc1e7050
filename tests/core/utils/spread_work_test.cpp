#include "core/utils/spread_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace orvane;

// Every index runs exactly once, each worker runs one task at a time (its scratch needs no lock),
// and work started from inside a task finishes although every helper is then busy.
TEST(SpreadWork, RunsEveryIndexOnceWithOneTaskPerWorkerAtATime) {
  spreadWork(0, [](qsizetype, int) { FAIL() << "no index to run"; });

  const int workers = spreadWorkers();
  std::vector<std::atomic<int>> runs(5000);
  std::vector<std::atomic<bool>> busy(size_t(workers) + 1);
  std::atomic<int> overlaps{0};
  std::atomic<long> nested{0};
  spreadWork(qsizetype(runs.size()), [&](qsizetype i, int worker) {
    ASSERT_GE(worker, 0);
    ASSERT_LT(worker, workers);
    if (busy[size_t(worker)].exchange(true)) ++overlaps;
    ++runs[size_t(i)];
    if (i % 1000 == 0) spreadWork(100, [&](qsizetype, int) { ++nested; });
    busy[size_t(worker)] = false;
  });
  for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(nested.load(), 500);
}

TEST(SpreadWork, RethrowsTheFirstFailureOnceEveryStartedTaskHasEnded) {
  std::atomic<int> running{0};
  const auto spread = [&] {
    spreadWork(10'000, [&](qsizetype i, int) {
      ++running;
      if (i == 3) {
        --running;
        throw std::runtime_error("slice 3");
      }
      --running;
    });
  };
  EXPECT_THROW(spread(), std::runtime_error);
  EXPECT_EQ(running.load(), 0);  // nothing still runs once the failure is reported
}
