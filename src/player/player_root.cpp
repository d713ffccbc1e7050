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
  watchHistory_ = std::make_unique<WatchHistory>(state.historyProvider(), state.clock());
  PlaybackController::EngineFactory makeEngine = std::move(inputs.makeEngine);
  if (!makeEngine) {
    makeEngine = [](const QString& profile) { return PlayerSession::createPlayer(profile); };
  }
  playback_ = std::make_unique<PlaybackController>(
      PlaybackController::Deps{std::move(makeEngine), state.bufferProfileProvider(),
                               state.hwDecodeProvider(), *watchHistory_, state.playbackActivity(),
                               *keepAwake_, state.appLifecycleProvider(), state.clock()});
}

PlayerRoot::~PlayerRoot() = default;

PlayerCore::Deps PlayerRoot::playerCoreDeps() const {
  const StateScope& s = state_;
  const CatalogController* catalog = &s.catalogProvider();
  const FlagProvider* unlocked = &s.parentalUnlockedProvider();
  const L10nProvider* l10n = &s.l10nProvider();
  return PlayerCore::Deps{*playback_,
                          s.catalogRepositoryProvider(),
                          s.backendApiProvider(),
                          s.historyProvider(),
                          *watchHistory_,
                          s.deadStreamKeysProvider(),
                          s.appStorageProvider(),
                          s.resumePlaybackProvider(),
                          s.autoplayNextProvider(),
                          s.hideDeadStreamsProvider(),
                          s.lockAdultProvider(),
                          s.epgEnabledProvider(),
                          s.bufferProfileProvider(),
                          s.audioBoostProvider(),
                          s.sleepTimerMinutesProvider(),
                          s.lockedChannelsProvider(),
                          s.lockedCategoriesProvider(),
                          [catalog]() -> std::optional<CatalogSnapshot> {
                            const CatalogSnapshot* snapshot = catalog->state().valueOrNull();
                            if (!snapshot) return std::nullopt;
                            return *snapshot;
                          },
                          [unlocked] { return unlocked->state(); },
                          [l10n] { return l10n->state(); },
                          s.appLifecycleProvider(),
                          s.clock()};
}

}  // namespace orvane
