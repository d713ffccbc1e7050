#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "features/vod/vod_screen_deps.h"
#include "models/media_item.h"

namespace orvane {

// The page of a movie or series route: "/movies" and "/series" (no item), "/movies/:id" and
// "/series/:id" with the resolved item.
QWidget* makeVodRoutePage(const VodScreenDeps& deps, const QString& route,
                          const std::optional<MediaItem>& item);

}  // namespace orvane
