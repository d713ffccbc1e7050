#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace orvane::bench {

// Median, 95th percentile and maximum of a run of zap times in milliseconds; a negative time is
// a zap that showed no picture within `limit` (a miss).
struct ZapSpread {
  double median = 0;
  double p95 = 0;
  double max = 0;
  int misses = 0;
};

// Over the zaps that showed their picture; a miss counts as the limit in the maximum.
inline ZapSpread zapSpreadOf(const std::vector<double>& values, std::chrono::milliseconds limit) {
  ZapSpread s;
  std::vector<double> shown;
  for (double v : values) {
    if (v < 0) {
      ++s.misses;
    } else {
      shown.push_back(v);
    }
  }
  std::sort(shown.begin(), shown.end());
  if (!shown.empty()) {
    s.median = shown[shown.size() / 2];
    s.p95 = shown[std::min(shown.size() - 1, size_t(std::ceil(0.95 * double(shown.size())) - 1))];
    s.max = shown.back();
  }
  if (s.misses > 0) s.max = double(limit.count());
  return s;
}

}  // namespace orvane::bench
