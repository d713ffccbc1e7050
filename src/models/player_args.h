#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "models/media_item.h"

namespace orvane {

// What the player route is opened with (the route's extra value).
struct PlayerArgs {
  QString title{};
  MediaItem item{};
  // Overrides item.streamUrl (resume from history, catch-up).
  std::optional<QString> streamUrl{};
  // The list to zap through, or the season's episodes.
  std::optional<QList<MediaItem>> playlist{};
  int index = 0;  // position of item in playlist; 0 without one
  std::optional<qint64> startPositionMs{};
  bool catchUp = false;  // a guide catch-up URL, which makes a live entry seekable
};

}  // namespace orvane
