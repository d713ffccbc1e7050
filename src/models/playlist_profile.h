#pragma once

#include <QString>
#include <boost/json/fwd.hpp>
#include <optional>

#include "core/utils/date_time.h"
#include "models/playlist_type.h"

namespace orvane {

// One saved playlist source.
struct PlaylistProfile {
  QString id{};
  QString name{};
  PlaylistType type = PlaylistType::xtream;
  std::optional<QString> host{};
  std::optional<QString> username{};
  std::optional<QString> password{};
  std::optional<QString> m3uUrl{};
  std::optional<QString> m3uPath{};
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> panelExpiresAt{};
  bool panelUnlimited = false;

  // Lenient: missing keys, an unknown type or a bad date never fail; only a
  // non-text value for a text field throws ParseException.
  static PlaylistProfile fromJson(const boost::json::object& json);
  boost::json::object toJson() const;

  // A value given replaces the field; std::nullopt keeps it.
  PlaylistProfile copyWith(std::optional<QString> host = std::nullopt,
                           std::optional<QString> m3uUrl = std::nullopt) const;

  // Trimmed, lower-cased, without a leading "http://" or "https://" or trailing
  // "/".
  static QString canonicalXtreamHost(const std::optional<QString>& host);
  // Stable key of the source, or nothing when the profile lacks the parts that
  // name it.
  std::optional<QString> sourceKey() const;
  bool sameSourceAs(const PlaylistProfile& other) const;

  // Leaves out password and createdAt.
  bool operator==(const PlaylistProfile& other) const;
};

size_t qHash(const PlaylistProfile& profile, size_t seed = 0) noexcept;

}  // namespace orvane
