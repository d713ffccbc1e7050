/*
 * Tests the global boot progress value: it only moves forward, in steps large enough to see, and
 * stays within its range. Show resets it after hide only when it was near the end.
 */
#include "core/utils/boot_progress.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using orvane::BootProgress;

namespace {

// The progress is shared global state, so each test resets it before and after running.
class BootProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { BootProgress::reset(); }
  void TearDown() override { BootProgress::reset(); }
  // Resets first, because set never moves the value backwards.
  void forceTo(double v) {
    BootProgress::reset();
    BootProgress::set(v);
  }
};

TEST_F(BootProgressTest, MovesForwardOnlyInVisibleSteps) {
  forceTo(0.5);
  QSignalSpy spy(&BootProgress::instance(), &BootProgress::progressChanged);
  struct Case { double set; double expected; };
  // From 0.5, a 0.001 step and any step back are ignored, and 0.002 is taken, so the signal fires
  // once.
  for (const Case c : {Case{0.501, 0.5}, Case{0.4, 0.5}, Case{0.49995, 0.5}, Case{0.502, 0.502}}) {
    BootProgress::set(c.set);
    EXPECT_DOUBLE_EQ(BootProgress::progress(), c.expected) << "set " << c.set;
  }
  EXPECT_EQ(spy.count(), 1);
}

// The range runs from 0.08 to 1.0.
TEST_F(BootProgressTest, ClampsToItsRange) {
  BootProgress::set(0.0);
  EXPECT_DOUBLE_EQ(BootProgress::progress(), 0.08);
  BootProgress::set(2.0);
  EXPECT_DOUBLE_EQ(BootProgress::progress(), 1.0);
}

// From 0.82, the lower marks 0.72 and 0.78 are ignored.
TEST_F(BootProgressTest, CatalogueMarksBelowTheGateAreIgnored) {
  forceTo(0.82);
  BootProgress::set(0.72);
  BootProgress::set(0.78);
  EXPECT_DOUBLE_EQ(BootProgress::progress(), 0.82);
  BootProgress::set(0.9);
  EXPECT_DOUBLE_EQ(BootProgress::progress(), 0.9);
}

// After hide, show resets 0.995 to 0.48 but leaves 0.97 as it is.
TEST_F(BootProgressTest, ShowResetsOnlyNearTheEnd) {
  forceTo(0.995);
  BootProgress::hide();
  BootProgress::show();
  EXPECT_DOUBLE_EQ(BootProgress::progress(), 0.48);
  EXPECT_TRUE(BootProgress::cover());

  forceTo(0.97);
  BootProgress::hide();
  EXPECT_FALSE(BootProgress::cover());
  BootProgress::show();
  EXPECT_DOUBLE_EQ(BootProgress::progress(), 0.97);
  EXPECT_TRUE(BootProgress::cover());
}

}  // namespace
