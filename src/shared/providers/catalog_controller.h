#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

#include "core/storage/app_storage.h"
#include "core/utils/clock.h"
#include "features/auth/data/catalog_repository.h"
#include "shared/models/catalog_snapshot.h"
#include "shared/providers/app_scope.h"
#include "shared/providers/async_value.h"

namespace orvane {

// The active profile's catalogue. At creation it shows the cached copy at once (checking its
// freshness 8 s later, put off in steps of 25 s while a player exists) or, without one, loads it
// from the source with partial results. Reads its sibling providers through the scope.
class CatalogController : public QObject {
  Q_OBJECT
 public:
  using State = AsyncValue<CatalogSnapshot>;
  static constexpr std::chrono::milliseconds kBackgroundRefreshDelay{8'000};
  static constexpr std::chrono::milliseconds kSessionRetryDelay{25'000};

  // Starts the bootstrap at once.
  CatalogController(std::shared_ptr<CatalogRepository> repo, AppScope& scope,
                    Clock& clock = Clock::system(), QObject* parent = nullptr);

  const State& state() const { return state_; }
  // The profile whose catalogue the state shows.
  const std::optional<QString>& boundPlaylistId() const { return boundPlaylistId_; }

  // The first load; does nothing while one runs. Failures become the error state.
  QCoro::Task<void> bootstrap();
  // Reloads the active profile's catalogue from its source. A visible catalogue of the same
  // profile stays visible (also when the reload fails); the failure is not passed on.
  QCoro::Task<void> forceRefresh();
  // Shows another profile's cached catalogue, or loading when it has none; downloads nothing.
  QCoro::Task<void> bindPlaylist(QString playlistId);

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<void> backgroundRefreshIfNeeded();
  QCoro::Task<void> pruneFavorites(CatalogSnapshot catalog);
  void scheduleBackgroundRefresh(std::chrono::milliseconds delay);
  void publish(State state);
  CatalogPartial partialPublisher();
  void reloadPlaylists();
  void setExtrasLoading(bool loading);

  std::shared_ptr<CatalogRepository> repo_;
  AppScope& scope_;
  Clock& clock_;
  std::shared_ptr<AppStorage> storage_;
  State state_;
  bool bootstrapping_ = false;
  std::optional<QString> boundPlaylistId_;
};

}  // namespace orvane
