#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <optional>

namespace orvane {

// The kind of source of a playlist profile.
enum class PlaylistType { xtream, m3uUrl, m3uFile };

// Member name as stored in JSON ("xtream", "m3uUrl", "m3uFile").
const char* playlistTypeName(PlaylistType type) noexcept;
std::optional<PlaylistType> playlistTypeFromName(QStringView name) noexcept;
// Text form "PlaylistType.<member>".
QString playlistTypeText(PlaylistType type);

inline size_t qHash(PlaylistType type, size_t seed = 0) noexcept {
  return ::qHash(static_cast<int>(type), seed);
}

}  // namespace orvane
