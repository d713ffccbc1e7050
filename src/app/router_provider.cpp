#include "app/router_provider.h"

namespace orvane {

const Provider<FixedNode<AppRouter*>> routerProvider = fixedProvider<AppRouter*>("router");

AppRouter* routerOf(AppScope& scope) noexcept {
  try {
    return scope.read(routerProvider);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace orvane
