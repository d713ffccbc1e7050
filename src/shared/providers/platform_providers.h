#pragma once

#include <memory>

#include "core/platform/app_lifecycle.h"
#include "shared/providers/app_scope.h"

namespace orvane {

// The app's lifecycle notifications, reported by whoever watches the app's window.
extern const Provider<ValueNode<std::shared_ptr<AppLifecycle>>> appLifecycleProvider;

}  // namespace orvane
