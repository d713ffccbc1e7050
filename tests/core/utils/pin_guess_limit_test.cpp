#include "core/utils/pin_guess_limit.h"

#include <gtest/gtest.h>

#include "manual_clock.h"

using namespace orvane;
using namespace std::chrono_literals;

TEST(PinGuessLimit, FiveFreeGuessesThenAWaitThatDoublesUpToAQuarterHour) {
  testkit::ManualClock clock;
  PinGuessLimit limit(clock);
  // The wait after each wrong PIN in a row.
  const std::chrono::seconds waits[] = {0s, 0s, 0s, 0s, 30s, 60s, 120s, 240s, 480s, 900s, 900s};
  for (std::size_t i = 0; i < std::size(waits); ++i) {
    limit.wrongGuess();
    EXPECT_EQ(limit.waitLeft().count(), std::chrono::milliseconds(waits[i]).count())
        << "wrong PIN " << i + 1;
    if (waits[i] == 0s) continue;
    clock.advance(waits[i] - 1ms);
    EXPECT_EQ(limit.waitLeft().count(), 1) << "wrong PIN " << i + 1;
    clock.advance(1ms);
    EXPECT_EQ(limit.waitLeft().count(), 0);
  }
  limit.rightGuess();
  for (int i = 0; i < 4; ++i) limit.wrongGuess();
  EXPECT_EQ(limit.waitLeft().count(), 0);
  limit.wrongGuess();
  EXPECT_EQ(limit.waitLeft().count(), 30'000);
}
