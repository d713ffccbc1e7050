/*
 * Derives the alert fingerprint from the active profile whenever ActivePlaylistProvider signals.
 * It emits fingerprintChanged only when the derived value differs, so a profile change that keeps
 * the same fingerprint stays silent.
 */
#include "state/playlist_alerts/playlist_alert_fp_provider.h"

#include "catalog/playlist_fingerprint.h"
#include "state/playlist_alerts/active_playlist_provider.h"

namespace orvane {

PlaylistAlertFpProvider::PlaylistAlertFpProvider(ActivePlaylistProvider& active, QObject* parent)
    : QObject(parent), active_(active) {
  connect(&active_, &ActivePlaylistProvider::activePlaylistChanged, this,
          &PlaylistAlertFpProvider::recompute);
  recompute();
}

void PlaylistAlertFpProvider::recompute() {
  const std::optional<PlaylistProfile>& profile = active_.state();
  std::optional<QString> next = profile ? playlistAlertFingerprint(*profile) : std::nullopt;
  if (next == state_) return;
  state_ = std::move(next);
  Q_EMIT fingerprintChanged();
}

}  // namespace orvane
