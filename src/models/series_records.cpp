/*
 * Season and episode hashes over exactly the fields their operator== compares.
 */
#include <QHashFunctions>

#include "models/series_episode.h"
#include "models/series_season.h"

namespace orvane {

size_t qHash(const SeriesSeason& s, size_t seed) noexcept {
  // has_value keeps an absent name apart from an empty one, as the optional comparison does.
  return qHashMulti(seed, s.number, s.name.value_or(QString()), s.name.has_value());
}

size_t qHash(const SeriesEpisode& e, size_t seed) noexcept {
  return qHashMulti(seed, e.id, e.season, e.episodeNum);
}

}  // namespace orvane
