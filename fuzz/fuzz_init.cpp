// Every harness starts with a Qt application for the whole run.

#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvane::fuzz::startQt();
  return 0;
}
