/*
 * Fetches the remote app config at most once per provider, stores it and emits configChanged when
 * the result is not empty.
 */
#include "features/notifications/providers/remote_app_config_provider.h"

#include <QPointer>

#include "features/notifications/data/remote_app_config.h"

namespace orvane {

RemoteAppConfigProvider::RemoteAppConfigProvider(BackendApi* backend, QObject* parent)
    : QObject(parent), backend_(backend) {}

QCoro::Task<void> RemoteAppConfigProvider::load() {
  // The flag is set before awaiting, so calls made during or after the fetch return at once, even
  // when the fetch came back empty.
  if (requested_) co_return;
  requested_ = true;
  QPointer<RemoteAppConfigProvider> self(this);
  QCoro::Task<boost::json::object> fetch = fetchRemoteAppConfig(backend_);
  boost::json::object config = co_await std::move(fetch);
  // The provider may be destroyed while awaiting; an empty result keeps the previous state.
  if (!self || config.empty()) co_return;
  self->state_ = std::move(config);
  Q_EMIT self->configChanged();
}

}  // namespace orvane
