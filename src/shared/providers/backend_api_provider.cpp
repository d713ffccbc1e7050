/*
 * Registers the provider of the scope's single shared BackendApi, built with its default
 * constructor when first read.
 */
#include "shared/providers/backend_api_provider.h"

namespace orvane {

const Provider<ValueNode<std::shared_ptr<BackendApi>>> backendApiProvider =
    valueProvider<std::shared_ptr<BackendApi>>(
        "backendApi", [](ProviderRef&) { return std::make_shared<BackendApi>(); });

}  // namespace orvane
