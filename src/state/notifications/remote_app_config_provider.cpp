/*
 * Fetches the backend's remote configuration once and publishes it only when it arrives non-empty.
 */
#include "state/notifications/remote_app_config_provider.h"

#include "core/utils/guarded_task.h"
#include "data/notifications/remote_app_config.h"

namespace orvane {

RemoteAppConfigProvider::RemoteAppConfigProvider(BackendApi* backend, QObject* parent)
    : QObject(parent), backend_(backend) {}

QCoro::Task<void> RemoteAppConfigProvider::load() {
  // Set before awaiting, so a call made during the fetch also returns at once.
  if (requested_) co_return;
  requested_ = true;
  boost::json::object config = co_await guarded(this, fetchRemoteAppConfig(backend_));
  if (config.empty()) co_return;
  state_ = std::move(config);
  Q_EMIT configChanged();
}

}  // namespace orvane
