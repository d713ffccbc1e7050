#pragma once

#include <QCoroTask>

#include <boost/json/fwd.hpp>

namespace orvane {

class BackendApi;

// The backend's remote app configuration; an empty object when there is no backend client or the
// call fails in any way (it is a background fetch with nothing to show on failure).
// `api` must outlive the returned task.
QCoro::Task<boost::json::object> fetchRemoteAppConfig(BackendApi* api);

}  // namespace orvane
