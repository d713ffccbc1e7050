/*
 * Provides the scope's single shared AppLifecycle, built with its default constructor when first
 * read.
 */
#include "shared/providers/platform_providers.h"

namespace orvane {

const Provider<ValueNode<std::shared_ptr<AppLifecycle>>> appLifecycleProvider =
    valueProvider<std::shared_ptr<AppLifecycle>>(
        "appLifecycle", [](ProviderRef&) { return std::make_shared<AppLifecycle>(); });

}  // namespace orvane
