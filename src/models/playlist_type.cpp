/*
 * Maps the three playlist kinds to the names stored in JSON and back, and to a
 * "PlaylistType.<member>" text. playlistTypeFromName tries each member's name in turn, so a name
 * matches only when it is exact and in the same case.
 */
#include "models/playlist_type.h"

namespace orvane {

const char* playlistTypeName(PlaylistType type) noexcept {
  switch (type) {
    case PlaylistType::xtream:
      return "xtream";
    case PlaylistType::m3uUrl:
      return "m3uUrl";
    case PlaylistType::m3uFile:
      return "m3uFile";
  }
  // Reached only for a value outside the three enumerators.
  return "xtream";
}

std::optional<PlaylistType> playlistTypeFromName(QStringView name) noexcept {
  for (auto t : {PlaylistType::xtream, PlaylistType::m3uUrl, PlaylistType::m3uFile})
    if (name == QLatin1String(playlistTypeName(t))) return t;
  return std::nullopt;
}

QString playlistTypeText(PlaylistType type) {
  return QStringLiteral("PlaylistType.") + QLatin1String(playlistTypeName(type));
}

}  // namespace orvane
