#pragma once

#include <QCoroTask>

#include <memory>

#include "state/saved_list_controller.h"

namespace orvane {

// The watchlist, newest first (entries have no folder).
class WatchlistController : public SavedListController {
  Q_OBJECT
 public:
  explicit WatchlistController(std::shared_ptr<AppStorage> storage, Clock& clock = Clock::system(),
                               QObject* parent = nullptr);

  // Adds the item, or removes it when it is already on the list.
  QCoro::Task<void> toggle(MediaItem item);
};

}  // namespace orvane
