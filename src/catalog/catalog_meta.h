#pragma once

#include "models/media_item.h"

#include <QString>

#include <optional>

// The one-line meta text of a movie, series or episode.
namespace orvane {

// The first year 19xx or 20xx in the text; none for an absent or blank text.
std::optional<QString> catalogYear(const std::optional<QString>& releaseDate);

// A duration as "1 sa 45 dk" with the caller's unit words: plain digits are minutes, "h:mm" and
// "h:mm:ss" hours and minutes ("0:00:75" the whole minutes in the seconds). Any other text comes
// back as it is; none for absent or blank text or less than a minute.
std::optional<QString> catalogDuration(const std::optional<QString>& duration,
                                       const QString& hourLabel, const QString& minuteLabel);

// The genre text up to its first ",", "/" or "|", trimmed; none for absent or blank text.
std::optional<QString> catalogFirstGenre(const std::optional<QString>& genre);

// Year and duration joined by " · " when either exists; else the first genre; else the rating
// unless it is "0"; else none.
std::optional<QString> catalogMetaLine(const MediaItem& item, const QString& hourLabel,
                                       const QString& minuteLabel);

}  // namespace orvane
