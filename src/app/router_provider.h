#pragma once

#include <QObject>

#include <memory>

#include "app/app_routes.h"
#include "ui/routing/app_router.h"

namespace orvane {

class PlaylistsController;
class SessionReadyProvider;

// Owns the app's one router: the route table, the redirect over the playlist list and the
// session flag, and a refresh whenever either changes. Both arguments must outlive it.
class RouterProvider : public QObject {
  Q_OBJECT
 public:
  RouterProvider(RouteDeps deps, PlaylistsController& playlists, SessionReadyProvider& sessionReady,
                 QObject* parent = nullptr);
  ~RouterProvider() override;

  AppRouter& router() { return *router_; }
  // How often the redirect was evaluated again because its inputs changed.
  int refreshCount() const { return refreshCount_; }

 private:
  void queueRefresh();

  std::unique_ptr<AppRouter> router_;
  int refreshCount_ = 0;
  bool refreshQueued_ = false;
};

}  // namespace orvane
