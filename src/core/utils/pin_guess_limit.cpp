/*
 * Holds the parental PIN back-off on the injected clock's steady time. wrongGuess counts misses in
 * a row and sets the next allowed time. waitLeft reads that time back. rightGuess clears both.
 */
#include "core/utils/pin_guess_limit.h"

#include <algorithm>

#include "core/utils/clock.h"

namespace orvane {

PinGuessLimit::PinGuessLimit(Clock& clock) : clock_(clock) {}

std::chrono::milliseconds PinGuessLimit::waitLeft() const {
  const std::chrono::microseconds left = nextTryAt_ - clock_.steadyNow();
  if (left <= std::chrono::microseconds::zero()) return std::chrono::milliseconds::zero();
  // Rounded up: a wait never ends early.
  return std::chrono::ceil<std::chrono::milliseconds>(left);
}

void PinGuessLimit::wrongGuess() {
  ++wrongInARow_;
  const int over = wrongInARow_ - kFreeGuesses;
  if (over < 0) return;
  std::chrono::seconds wait = kLongestWait;
  // Worked example: the fifth miss gives over 0 and a 30 s wait, then 60, 120, 240 and 480 s. The
  // tenth would be 960 s and is capped at 900. From over 16 the shift is skipped, so 1 << over
  // cannot overflow.
  if (over < 16) wait = std::min<std::chrono::seconds>(kFirstWait * (1 << over), kLongestWait);
  nextTryAt_ = clock_.steadyNow() + wait;
}

void PinGuessLimit::rightGuess() {
  wrongInARow_ = 0;
  nextTryAt_ = std::chrono::microseconds::zero();
}

}  // namespace orvane
