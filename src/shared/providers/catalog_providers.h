#pragma once

#include <memory>

#include "core/backend/backend_api.h"
#include "features/auth/data/catalog_repository.h"
#include "features/auth/data/xtream_client.h"
#include "shared/providers/app_scope.h"
#include "shared/providers/catalog_controller.h"

namespace orvane {

// Panel calls relayed through the maker's backend.
XtreamRelay backendXtreamRelay(std::shared_ptr<BackendApi> api);

// The catalogue repository, wired to the backend's M3U proxy and Xtream relay, to the stream
// format setting (read at each use) and to the playlists controller (reloaded when a refresh
// rewrote the stored profiles).
extern const Provider<ValueNode<std::shared_ptr<CatalogRepository>>> catalogRepositoryProvider;

// The active profile's catalogue; its bootstrap starts when first read.
extern const Provider<NotifierNode<CatalogController>> catalogProvider;

}  // namespace orvane
