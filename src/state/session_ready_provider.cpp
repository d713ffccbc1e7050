/*
 * Keeps a session-ready flag, worked out again on every playlist change, and signals only when it
 * flips.
 */
#include "state/session_ready_provider.h"

#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "state/playlists_controller.h"

namespace orvane {

SessionReadyProvider::SessionReadyProvider(PlaylistsController& playlists,
                                           std::shared_ptr<AppStorage> storage, QObject* parent)
    : QObject(parent), playlists_(playlists), storage_(std::move(storage)) {
  connect(&playlists_, &PlaylistsController::playlistsChanged, this,
          &SessionReadyProvider::recompute);
  recompute();
}

void SessionReadyProvider::recompute() {
  bool ready = false;
  const QList<PlaylistProfile>* profiles = playlists_.state().valueOrNull();
  if (profiles && !profiles->isEmpty()) {
    const std::optional<QString> active = storage_->profiles().activePlaylistId();
    // No stored active id makes any non-empty list ready; otherwise one profile must carry that
    // id.
    ready = !active;
    for (qsizetype i = 0; !ready && i < profiles->size(); ++i) ready = profiles->at(i).id == *active;
  }
  // ready_ starts false, so the constructor's first recompute signals only a ready session.
  if (ready == ready_) return;
  ready_ = ready;
  Q_EMIT sessionReadyChanged(ready);
}

}  // namespace orvane
