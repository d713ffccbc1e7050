/*
 * An in-memory episode record, compared and hashed by id, season and episode number alone.
 */
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace orvane {

// One episode of a series; held in memory only.
struct SeriesEpisode {
  QString id{};
  QString title{};
  int season = 0;
  int episodeNum = 0;
  QString containerExtension = QStringLiteral("mp4");
  std::optional<QString> plot{};
  std::optional<QString> duration{};
  std::optional<QString> image{};

  // Title, extension and the optional details are ignored, so records differing only there compare
  // equal.
  bool operator==(const SeriesEpisode& o) const {
    return id == o.id && season == o.season && episodeNum == o.episodeNum;
  }
};

size_t qHash(const SeriesEpisode& episode, size_t seed = 0) noexcept;

}  // namespace orvane
