#pragma once

#include "shared/providers/app_scope.h"

namespace orvane {

class AppRouter;

// The app's router, set by the root once it exists; screens navigate through it.
extern const Provider<FixedNode<AppRouter*>> routerProvider;

// The router of the scope, or null when none was set.
AppRouter* routerOf(AppScope& scope) noexcept;

}  // namespace orvane
