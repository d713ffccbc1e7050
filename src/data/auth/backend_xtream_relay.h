#pragma once

#include <memory>

#include "data/catalog/xtream_client.h"

namespace orvane {

class BackendApi;

// Panel calls relayed through the maker's backend; an empty answer counts as no answer.
XtreamRelay backendXtreamRelay(std::shared_ptr<BackendApi> api);

}  // namespace orvane
