#include "core/utils/clock.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

#include "core/utils/guarded_task.h"
#include "manual_clock.h"
#include "run_task.h"

using namespace orvane;
using namespace std::chrono_literals;

namespace {

QCoro::Task<void> sleepAndMark(Clock& clock, const QObject* owner, bool* woke) {
  co_await clock.sleep(1s, owner);
  *woke = true;
}

}  // namespace

// A sleep on behalf of an owner ends with the owner, even on a clock that never moves again: the
// waiting frame is not left behind.
TEST(ClockSleep, ASleepForAnOwnerEndsWithOwnerGoneWhenTheOwnerGoes) {
  testkit::ManualClock clock;
  bool woke = false;
  auto owner = std::make_unique<QObject>();
  QCoro::Task<void> sleeping = sleepAndMark(clock, owner.get(), &woke);
  owner.reset();
  EXPECT_THROW(testkit::runTask(std::move(sleeping), orvane::testkit::kLongWait), OwnerGone);
  EXPECT_FALSE(woke);
  EXPECT_EQ(clock.pending(), 0);
}

TEST(ClockSleep, ASleepForALiveOwnerWakesOnTime) {
  testkit::ManualClock clock;
  bool woke = false;
  QObject owner;
  QCoro::Task<void> sleeping = sleepAndMark(clock, &owner, &woke);
  clock.advance(999ms);
  EXPECT_FALSE(woke);
  clock.advance(1ms);
  EXPECT_TRUE(woke);
  testkit::runTask(std::move(sleeping), orvane::testkit::kLongWait);
}
