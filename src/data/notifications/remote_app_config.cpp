/*
 * Wraps the backend's app-config call so that a null client or any exception yields an empty
 * object.
 */
#include "data/notifications/remote_app_config.h"

#include "backend/backend_api.h"

namespace orvane {

QCoro::Task<boost::json::object> fetchRemoteAppConfig(BackendApi* api) {
  if (!api) co_return boost::json::object();
  try {
    co_return co_await api->appConfig();
  } catch (...) {
    co_return boost::json::object();
  }
}

}  // namespace orvane
