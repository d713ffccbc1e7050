/*
 * A SavedListController fixed to the watchlist, whose toggle goes to toggleEntry with no folder.
 */
#include "state/watchlist_controller.h"

namespace orvane {

WatchlistController::WatchlistController(std::shared_ptr<AppStorage> storage, Clock& clock,
                                         QObject* parent)
    : SavedListController(SavedList::watchlist, std::move(storage), clock, parent) {}

QCoro::Task<void> WatchlistController::toggle(MediaItem item) {
  return toggleEntry(std::move(item), std::nullopt);
}

}  // namespace orvane
