/*
 * Builds the player's long-lived objects over the app state, in dependency order. The keep-awake
 * request and the history writer come first, because the playback controller holds references to
 * both; the controller is then made with a default engine factory when the inputs give none. Each
 * change of the playlists checks again whether the profile the session plays from is still stored
 * and still active, and stops playback if it is not. playerCoreDeps hands a full-screen player the
 * shared controller and history writer, together with the app state it reads.
 */
#include "player/player_root.h"

#include <algorithm>

#include "core/utils/guarded_task.h"
#include "core/utils/log.h"
#include "engine/player_session.h"
#include "player/screen_keep_awake.h"
#include "player/watch_history.h"
#include "state/catalog_controller.h"
#include "state/flag_provider.h"
#include "state/l10n_provider.h"
#include "state/playlists_controller.h"
#include "state/state_scope.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"

namespace orvane {

// The members are declared keepAwake_, watchHistory_, playback_. Destruction runs in reverse, so
// the controller goes before the objects it refers to.
PlayerRoot::PlayerRoot(StateScope& state, Inputs inputs)
    : state_(state), keepAwake_(std::make_unique<ScreenKeepAwake>(std::move(inputs.bus))) {
  watchHistory_ = std::make_unique<WatchHistory>(state.history(), state.clock());
  // An empty factory falls back to PlayerSession's engine for the given profile.
  PlaybackController::EngineFactory makeEngine = std::move(inputs.makeEngine);
  if (!makeEngine) {
    makeEngine = [](const QString& profile) { return PlayerSession::createPlayer(profile); };
  }
  // The lambda reads the active playlist id through the store at each call, so a later switch of
  // profile is seen.
  const ProfileStore* profiles = &state.appStorage().profiles();
  playback_ = std::make_unique<PlaybackController>(PlaybackController::Deps{
      std::move(makeEngine), state.bufferProfile(), state.hwDecode(), *watchHistory_,
      state.playbackActivity(), *keepAwake_, state.appLifecycle(), state.clock(),
      [profiles] { return profiles->activePlaylistId(); }});
  // playback_ is the connection's context, so the connection ends with the controller.
  QObject::connect(&state.playlists(), &PlaylistsController::playlistsChanged, playback_.get(),
                   [this] { stopIfProfileGone(); });
}

void PlayerRoot::stopIfProfileGone() {
  const std::optional<QString> id = playback_->profileId();
  // With no profile id or idle playback there is nothing to stop.
  if (!id || playback_->mode() == PlaybackMode::idle) return;
  // While the list loads or failed to load, nothing is known to be gone.
  const QList<PlaylistProfile>* profiles = state_.playlists().state().valueOrNull();
  if (!profiles) return;
  // Another profile made active counts as gone too: the session's item ids and addresses belong
  // to its own profile, and expanding the mini player would resolve them in the new one.
  const bool stillActive = state_.appStorage().profiles().activePlaylistId() == id;
  // The profile counts as stored when any loaded profile has the session's id.
  const bool stored = std::any_of(profiles->begin(), profiles->end(),
                                  [&](const PlaylistProfile& p) { return p.id == *id; });
  if (stored && stillActive) return;
  qCDebug(lcPlayer, "the profile the session plays from was %s: playback stops",
          stored ? "left for another" : "removed");
  // The stop runs detached; the playlists signal handler does not wait for it.
  fireAndForget(playback_->stop(), "stop the playback of a profile no longer active");
}

PlayerRoot::~PlayerRoot() = default;

PlayerCore::Deps PlayerRoot::playerCoreDeps() const {
  const StateScope& s = state_;
  const CatalogController* catalog = &s.catalog();
  const L10nProvider* l10n = &s.l10n();
  return PlayerCore::Deps{*playback_,
                          s.catalogRepository(),
                          s.backendApi(),
                          s.history(),
                          *watchHistory_,
                          s.appStorage(),
                          s.contentFilters(),
                          s.appSettings(),
                          [catalog]() -> std::optional<CatalogSnapshot> {
                            // The catalog is read at each call, giving no snapshot while it is
                            // loading or failed, and a copy of the current one otherwise.
                            const CatalogSnapshot* snapshot = catalog->state().valueOrNull();
                            if (!snapshot) return std::nullopt;
                            return *snapshot;
                          },
                          [l10n] { return l10n->state(); },
                          s.appLifecycle(),
                          s.clock()};
}

}  // namespace orvane
