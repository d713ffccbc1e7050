/*
 * Maps a route pattern to its page. The two browse routes need no item; the two detail routes need
 * the resolved item and return null without it. Any other route returns null.
 */
#include "features/vod/vod_routes.h"

#include "features/series/series_detail_screen.h"
#include "features/vod/poster_browse_screen.h"
#include "features/vod/vod_detail_screen.h"

namespace orvane {

QWidget* makeVodRoutePage(const VodScreenDeps& deps, const QString& route,
                          const std::optional<MediaItem>& item) {
  if (route == QLatin1String("/movies"))
    return new PosterBrowseScreen(PosterPageKind::movies(), deps);
  if (route == QLatin1String("/series"))
    return new PosterBrowseScreen(PosterPageKind::series(), deps);
  if (!item) return nullptr;
  if (route == QLatin1String("/movies/:id")) return new VodDetailScreen(*item, deps);
  if (route == QLatin1String("/series/:id")) return new SeriesDetailScreen(*item, deps);
  return nullptr;
}

}  // namespace orvane
