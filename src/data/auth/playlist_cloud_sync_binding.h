#pragma once

#include <memory>

#include "data/auth/playlist_cloud_sync.h"

namespace orvane {

// The one cloud sync of the process: set while a backend session is held, none otherwise.
// Whoever establishes and ends the session binds and clears it; the playlists controller pushes
// through it. UI thread only.
class PlaylistCloudSyncBinding {
 public:
  static PlaylistCloudSync* current();
  // Replaces (and ends) any sync bound before.
  static void bind(std::unique_ptr<PlaylistCloudSync> sync);
  static void clear();
};

}  // namespace orvane
