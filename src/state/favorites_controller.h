#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "state/saved_list_controller.h"

namespace orvane {

// The favourites, newest first, optionally filed into folders.
class FavoritesController : public SavedListController {
  Q_OBJECT
 public:
  explicit FavoritesController(std::shared_ptr<AppStorage> storage, Clock& clock = Clock::system(),
                               QObject* parent = nullptr);

  // Adds the item, or removes it when it is already a favourite (whatever folder is given).
  QCoro::Task<void> toggle(MediaItem item, std::optional<QString> folder = std::nullopt);
  bool isFavorite(const QString& id) const { return contains(id); }
  // A none or empty folder clears it; an unknown id changes nothing.
  QCoro::Task<void> setFolder(QString id, std::optional<QString> folder);
};

}  // namespace orvane
