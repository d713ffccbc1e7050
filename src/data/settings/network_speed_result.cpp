/*
 * Grades a speed test's main figure and latency into a SpeedQuality.
 */
#include "data/settings/network_speed_result.h"

namespace orvane {

SpeedQuality speedQualityFor(double primaryMbps, int latencyMs) {
  if (primaryMbps >= 40 && latencyMs < 80) return SpeedQuality::excellent;
  // For example, 40 Mbps at 100 ms grades good.
  if (primaryMbps >= 15 && latencyMs < 150) return SpeedQuality::good;
  if (primaryMbps >= 5) return SpeedQuality::fair;
  return SpeedQuality::poor;
}

}  // namespace orvane
