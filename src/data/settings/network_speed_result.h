#pragma once

namespace orvane {

// Grades of a measured connection, best first.
enum class SpeedQuality { excellent, good, fair, poor };

// The grade of a connection from its main figure (download, else upload) and its latency.
SpeedQuality speedQualityFor(double primaryMbps, int latencyMs);

// The outcome of one speed test.
struct NetworkSpeedResult {
  double downloadMbps = 0;  // 0 when the download measured nothing
  double uploadMbps = 0;    // 0 when the upload measured nothing
  int latencyMs = 999;      // 999 when no probe answered
  SpeedQuality quality = SpeedQuality::poor;

  bool operator==(const NetworkSpeedResult&) const = default;
};

}  // namespace orvane
