#pragma once

#include <QObject>

#include <memory>
#include <optional>

#include "models/playlist_profile.h"

namespace orvane {

class AppStorage;
class PlaylistsController;

// The active profile: the loaded profile whose id is stored as active, else the first loaded
// profile; none while the list is empty, loading or failed. Follows the playlist list (choosing
// a profile stores its id and reloads the list); the stored id is read, not watched.
// Both arguments must outlive this object.
class ActivePlaylistProvider : public QObject {
  Q_OBJECT
 public:
  ActivePlaylistProvider(PlaylistsController& playlists, std::shared_ptr<AppStorage> storage,
                         QObject* parent = nullptr);

  const std::optional<PlaylistProfile>& state() const { return state_; }

 Q_SIGNALS:
  void activePlaylistChanged();

 private:
  void recompute();

  PlaylistsController& playlists_;
  std::shared_ptr<AppStorage> storage_;
  std::optional<PlaylistProfile> state_;
};

}  // namespace orvane
