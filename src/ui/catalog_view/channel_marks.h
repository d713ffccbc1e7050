#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace orvane {

struct MediaItem;

// What a channel row or tile shows beside its item: the screens pass these per row.
struct ChannelMarks {
  bool isCurrent = false;  // the channel playing now
  bool isFavorite = false;
  bool locked = false;
  bool removable = false;  // shows the remove button
  std::optional<QString> subtitle;  // muted line (programme on air)
  std::optional<QString> overline;  // accent line (pack)
};

using ChannelMarksFn = std::function<ChannelMarks(const MediaItem& item, int row)>;

}  // namespace orvane
