#pragma once

#include <QString>

#include <optional>

#include "models/playlist_type.h"

namespace orvane {

// One submission accepted by the local web portal. An Xtream payload carries host, username and
// password (each possibly absent or empty) and no m3uUrl; an M3U payload carries only m3uUrl.
struct TvPortalPayload {
  PlaylistType type = PlaylistType::xtream;  // xtream or m3uUrl, never m3uFile
  QString name;                              // never empty
  std::optional<QString> host;
  std::optional<QString> username;
  std::optional<QString> password;
  std::optional<QString> m3uUrl;

  bool operator==(const TvPortalPayload&) const = default;
};

}  // namespace orvane
