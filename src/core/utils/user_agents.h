#pragma once

namespace orvane {

// Sent to IPTV panels, URL shorteners and stream servers: many panels only answer players they
// recognise by this user agent.
inline constexpr const char* kPanelUserAgent = "VLC/3.0.20 LibVLC/3.0.20";

}  // namespace orvane
