#pragma once

#include <memory>

#include "features/player/player_screen.h"
#include "player/player_core_fixture.h"
#include "state/favorites_controller.h"
#include "state/flag_provider.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "state/state_scope.h"

namespace orvane::testing {

// A player screen over the scripted session, driven by the manual clock.
class PlayerScreenTest : public PlayerCoreTest {
 protected:
  void TearDown() override {
    screen.reset();
    settle();
    PlayerCoreTest::TearDown();
  }

  // The player reads the run's unlock from the scope's filters, which a gate's PIN sets, as in
  // the app.
  PlayerScreen& open(PlayerArgs args, QSize size = {1280, 720}, ParentalGate* gate = nullptr) {
    PlayerCore::Deps core = deps();
    screen = std::make_unique<PlayerScreen>(PlayerScreen::Inputs{
        std::move(args), core, scope_->favorites(), scope_->appSettings(), scope_->playlistAlerts(),
        scope_->playlistAlertFingerprint(), scope_->l10n(), clock_, [this] { ++leaves; }, gate});
    screen->resize(size);
    screen->show();
    settle();
    return *screen;
  }

  template <typename T = QWidget>
  T* part(const char* name) const {
    return screen->findChild<T*>(QLatin1String(name));
  }
  bool shown(const char* name) const {
    QWidget* w = part(name);
    return w && w->isVisibleTo(screen.get());
  }

  std::unique_ptr<PlayerScreen> screen;
  int leaves = 0;
};

}  // namespace orvane::testing
