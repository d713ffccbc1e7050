#pragma once

#include <QPointer>

#include <memory>

#include "app/boot_gate.h"
#include "state/state_scope.h"

class QWidget;

namespace orvane {

class AppRouter;
class OrvaneApp;
class PlaybackController;
class PlayerRoot;
class RouterProvider;
struct ParentalGate;

// The composition root: built once storage is open, it makes the app's objects in dependency
// order (the shared state, the player with the playback session, the parental gate, the router
// with the route table and the root element) and starts their work in start(). Screens and
// flows get the few objects they use from here; nothing else reaches them through this root.
class AppRoot : public MountedApp {
 public:
  explicit AppRoot(StateScope::Inputs inputs);
  ~AppRoot() override;

  QWidget* widget() override;
  // The state's work, then the first route ("/splash").
  void start() override;

  StateScope& state() { return *state_; }
  PlayerRoot& player() { return *player_; }
  PlaybackController& playbackController();
  ParentalGate& parentalGate() { return *gate_; }
  AppRouter& router();
  RouterProvider& routerOwner() { return *router_; }

 private:
  // In dependency order; the root element goes first of all (see the destructor).
  std::unique_ptr<StateScope> state_;
  std::unique_ptr<PlayerRoot> player_;
  std::unique_ptr<ParentalGate> gate_;
  std::unique_ptr<RouterProvider> router_;
  QPointer<OrvaneApp> root_;
};

}  // namespace orvane
