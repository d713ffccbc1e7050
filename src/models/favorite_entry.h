#pragma once

#include <QString>
#include <boost/json/fwd.hpp>
#include <optional>

#include "core/utils/date_time.h"
#include "models/content_type.h"
#include "models/profile_scoped_key.h"

namespace orvane {

// One entry of the favourites or of the watchlist.
struct FavoriteEntry {
  QString id{};  // the MediaItem id
  ContentType type = ContentType::live;
  DateTime addedAt{};
  std::optional<QString> folder{};
  // The profile it was added under: a refresh of another profile's catalogue never prunes it.
  // None for entries older versions stored, which no refresh prunes.
  std::optional<QString> playlistId{};
  // What names the item beside its id (a playlist's ids are positions): its name, and its address
  // unless the address carries an account (this box is never sealed). None in older entries.
  std::optional<QString> name{};
  std::optional<QString> streamUrl{};
  // Its address without the profile's account (savedAddressKey). None in older entries.
  std::optional<QString> addressKey{};

  // Strict: throws ParseException on a missing id, type or addedAt, or a wrong
  // type.
  static FavoriteEntry fromJson(const boost::json::object& json);
  // "folder", "playlistId", "name", "streamUrl" and "addressKey" are written only when present
  // and not empty.
  boost::json::object toJson() const;

  // The key it is stored under (profileScopedKey).
  QString storageKey() const { return profileScopedKey(id, playlistId); }

  // With a non-empty folder the copy is filed there; with clearFolder it has no
  // folder.
  FavoriteEntry copyWith(std::optional<QString> folder = std::nullopt,
                         bool clearFolder = false) const;

  bool operator==(const FavoriteEntry& o) const {
    return id == o.id && type == o.type && folder == o.folder;
  }
};

size_t qHash(const FavoriteEntry& entry, size_t seed = 0) noexcept;

}  // namespace orvane
