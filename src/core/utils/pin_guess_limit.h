#pragma once

#include <chrono>

namespace orvane {

class Clock;

// How fast parental PINs may be guessed. A four-digit PIN falls to a script in minutes, so after
// five wrong PINs in a row each further try waits: 30 seconds, then twice as long after every
// further wrong PIN, at most 15 minutes. The right PIN starts the count again. Kept in memory
// for the run (leaving and reopening the PIN dialog does not end a wait; a restart does).
class PinGuessLimit {
 public:
  static constexpr int kFreeGuesses = 5;
  static constexpr std::chrono::seconds kFirstWait{30};
  static constexpr std::chrono::seconds kLongestWait{15 * 60};

  explicit PinGuessLimit(Clock& clock);

  Clock& clock() const { return clock_; }
  // How long until the next PIN may be tried; zero when it may be now.
  std::chrono::milliseconds waitLeft() const;
  void wrongGuess();
  void rightGuess();

 private:
  Clock& clock_;
  int wrongInARow_ = 0;
  std::chrono::microseconds nextTryAt_{0};
};

}  // namespace orvane
