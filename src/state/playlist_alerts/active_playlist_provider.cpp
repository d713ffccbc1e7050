/*
 * Keeps the active playlist profile in step with the playlist list. Each playlistsChanged runs
 * recompute, which picks the profile whose id storage names as active, or else the first loaded
 * one. It signals only when the chosen profile differs from the one it held.
 */
#include "state/playlist_alerts/active_playlist_provider.h"

#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "state/playlists_controller.h"

namespace orvane {

ActivePlaylistProvider::ActivePlaylistProvider(PlaylistsController& playlists,
                                               std::shared_ptr<AppStorage> storage, QObject* parent)
    : QObject(parent), playlists_(playlists), storage_(std::move(storage)) {
  connect(&playlists_, &PlaylistsController::playlistsChanged, this, &ActivePlaylistProvider::recompute);
  // Runs once at construction so state() is right before any list change arrives.
  recompute();
}

void ActivePlaylistProvider::recompute() {
  std::optional<PlaylistProfile> next;
  if (const QList<PlaylistProfile>* profiles = playlists_.state().valueOrNull();
      profiles && !profiles->isEmpty()) {
    next = profiles->first();
    // A stored id that matches no loaded profile keeps the first profile. For example, with a
    // stored id that is not in profiles a and b, the result is a.
    if (const std::optional<QString> id = storage_->profiles().activePlaylistId()) {
      for (const PlaylistProfile& profile : *profiles) {
        if (profile.id == *id) {
          next = profile;
          break;
        }
      }
    }
  }
  // Profile equality leaves the password out; a changed password still replaces the value.
  const bool changed = next.has_value() != state_.has_value() || (next && !(*next == *state_));
  state_ = std::move(next);
  if (changed) Q_EMIT activePlaylistChanged();
}

}  // namespace orvane
