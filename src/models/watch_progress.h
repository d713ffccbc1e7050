#pragma once

#include <QString>
#include <QtGlobal>
#include <boost/json/fwd.hpp>
#include <optional>

#include "core/utils/date_time.h"
#include "models/content_type.h"
#include "models/profile_scoped_key.h"

namespace orvane {

// One entry of the viewing history, with what is needed to resume it.
struct WatchProgress {
  QString id{};  // the MediaItem id ("ep_" + id for an episode)
  ContentType type = ContentType::live;
  QString title{};
  qint64 positionMs = 0;
  qint64 durationMs = 0;  // 0 stands for a missing duration
  DateTime updatedAt{};
  std::optional<QString> imageUrl{};
  std::optional<QString> streamUrl{};
  std::optional<QString> streamId{};
  std::optional<QString> containerExtension{};
  std::optional<qint64> seasonNumber{};
  std::optional<qint64> episodeNumber{};
  std::optional<QString> categoryId{};
  // The profile it was watched under. Ids repeat across profiles (two playlists both have
  // "m3u_1"), so only this tells whose entry it is. None for entries older versions stored.
  std::optional<QString> playlistId{};
  // The item's address without the profile's account (savedAddressKey): what names a playlist
  // row beside its name. None in older entries.
  std::optional<QString> addressKey{};

  // Strict on id, type and title and on value types; an "updatedAt" that does
  // not read gives the Unix epoch in local time. Throws ParseException.
  static WatchProgress fromJson(const boost::json::object& json);
  // "playlistId" and "addressKey" are written only when present and not empty, so older readers
  // see what they always saw.
  boost::json::object toJson() const;

  // The key the entry is stored under: its id, behind its profile when it has one, so that two
  // profiles' entries for the same id do not overwrite each other.
  QString storageKey() const { return profileScopedKey(id, playlistId); }
  // Whether the entry may be offered while `activeId` is the active profile: its own, or one
  // stored without a profile.
  bool visibleTo(const std::optional<QString>& activeId) const {
    return shownToProfile(playlistId, activeId);
  }

  // From this watched share on an item counts as watched to its end: it leaves the history and
  // no longer offers a resume. The one home of the number; the player's watch rules
  // (WatchHistory) and every list that shows progress read it from here.
  static constexpr double kFinishedFraction = 0.92;

  // Watched share 0..1; 0 without a duration.
  double fraction() const;
  // Watched to its end (kFinishedFraction of a known duration).
  bool finished() const { return fraction() >= kFinishedFraction; }
  // streamId when present and not empty, else id without a leading "ep_".
  QString resolvedStreamId() const;

  bool operator==(const WatchProgress& o) const {
    return id == o.id && type == o.type && positionMs == o.positionMs && updatedAt == o.updatedAt;
  }
};

size_t qHash(const WatchProgress& progress, size_t seed = 0) noexcept;

}  // namespace orvane
