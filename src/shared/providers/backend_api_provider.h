#pragma once

#include <memory>

#include "core/backend/backend_api.h"
#include "shared/providers/app_scope.h"

namespace orvane {

// The app's one backend client, made on first read with the configured origins and kept for the
// life of the scope.
extern const Provider<ValueNode<std::shared_ptr<BackendApi>>> backendApiProvider;

}  // namespace orvane
