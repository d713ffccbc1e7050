#include "app/router_provider.h"

#include <QTimer>

#include "state/playlists_controller.h"
#include "state/session_ready_provider.h"

namespace orvane {

RouterProvider::RouterProvider(RouteDeps deps, PlaylistsController& playlists,
                               SessionReadyProvider& sessionReady, QObject* parent)
    : QObject(parent), router_(std::make_unique<AppRouter>()) {
  configureRoutes(*router_, std::move(deps));
  PlaylistsController* list = &playlists;
  SessionReadyProvider* ready = &sessionReady;
  router_->setRedirect([list, ready](const QString& path) {
    // A failed load counts as no longer loading.
    return redirectFor(path, list->state().isLoading(), ready->state());
  });
  connect(list, &PlaylistsController::playlistsChanged, this, &RouterProvider::queueRefresh);
  connect(ready, &SessionReadyProvider::sessionReadyChanged, this, &RouterProvider::queueRefresh);
}

RouterProvider::~RouterProvider() = default;

// A change of the list or of the session flag only asks for a refresh; the router evaluates the
// redirect once the current event is done.
void RouterProvider::queueRefresh() {
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    ++refreshCount_;
    router_->refresh();
  });
}

}  // namespace orvane
