#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "models/media_item.h"
#include "models/series_episode.h"
#include "models/series_season.h"

namespace orvane {

// The details of one series; held in memory only.
struct SeriesInfo {
  MediaItem item{};               // the series entry, enriched with the details
  QList<SeriesSeason> seasons{};  // ascending number
  // By the panel's season key (the season number as text); each list in
  // ascending episodeNum.
  QMap<QString, QList<SeriesEpisode>> episodes{};

  bool operator==(const SeriesInfo& o) const {
    return item == o.item && seasons == o.seasons && episodes == o.episodes;
  }
};

}  // namespace orvane
