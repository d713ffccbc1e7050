#include "player/player_root.h"

#include "engine/player_session.h"
#include "player/screen_keep_awake.h"
#include "player/watch_history.h"
#include "state/catalog_controller.h"
#include "state/flag_provider.h"
#include "state/l10n_provider.h"
#include "state/state_scope.h"

namespace orvane {

PlayerRoot::PlayerRoot(StateScope& state, Inputs inputs)
    : state_(state), keepAwake_(std::make_unique<ScreenKeepAwake>(std::move(inputs.bus))) {
  watchHistory_ = std::make_unique<WatchHistory>(state.history(), state.clock());
  PlaybackController::EngineFactory makeEngine = std::move(inputs.makeEngine);
  if (!makeEngine) {
    makeEngine = [](const QString& profile) { return PlayerSession::createPlayer(profile); };
  }
  playback_ = std::make_unique<PlaybackController>(
      PlaybackController::Deps{std::move(makeEngine), state.bufferProfile(),
                               state.hwDecode(), *watchHistory_, state.playbackActivity(),
                               *keepAwake_, state.appLifecycle(), state.clock()});
}

PlayerRoot::~PlayerRoot() = default;

PlayerCore::Deps PlayerRoot::playerCoreDeps() const {
  const StateScope& s = state_;
  const CatalogController* catalog = &s.catalog();
  const FlagProvider* unlocked = &s.parentalUnlocked();
  const L10nProvider* l10n = &s.l10n();
  return PlayerCore::Deps{*playback_,
                          s.catalogRepository(),
                          s.backendApi(),
                          s.history(),
                          *watchHistory_,
                          s.deadStreams(),
                          s.appStorage(),
                          s.resumePlayback(),
                          s.autoplayNext(),
                          s.hideDeadStreams(),
                          s.visibleCatalog(),
                          s.lockAdult(),
                          s.epgEnabled(),
                          s.bufferProfile(),
                          s.audioBoost(),
                          s.sleepTimer(),
                          s.lockedChannels(),
                          s.lockedCategories(),
                          [catalog]() -> std::optional<CatalogSnapshot> {
                            const CatalogSnapshot* snapshot = catalog->state().valueOrNull();
                            if (!snapshot) return std::nullopt;
                            return *snapshot;
                          },
                          [unlocked] { return unlocked->state(); },
                          [l10n] { return l10n->state(); },
                          s.appLifecycle(),
                          s.clock()};
}

}  // namespace orvane
