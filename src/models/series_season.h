#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace orvane {

// One season of a series; held in memory only.
struct SeriesSeason {
  int number = 0;  // 0 when the panel gives none that reads as a number
  std::optional<QString> name{};
  std::optional<QString> cover{};
  std::optional<int> episodeCount{};

  bool operator==(const SeriesSeason& o) const { return number == o.number && name == o.name; }
};

size_t qHash(const SeriesSeason& season, size_t seed = 0) noexcept;

}  // namespace orvane
