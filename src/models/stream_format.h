#pragma once

namespace orvane {

// Container of live streams asked from a panel: MPEG-TS or HLS.
enum class StreamFormat { ts, m3u8 };

}  // namespace orvane
