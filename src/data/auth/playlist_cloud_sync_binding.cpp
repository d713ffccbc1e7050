#include "data/auth/playlist_cloud_sync_binding.h"

namespace orvane {

namespace {
// Deliberately not a static unique_ptr: nothing of the sync runs during static destruction.
PlaylistCloudSync* bound = nullptr;
}  // namespace

PlaylistCloudSync* PlaylistCloudSyncBinding::current() { return bound; }

void PlaylistCloudSyncBinding::bind(std::unique_ptr<PlaylistCloudSync> sync) {
  delete bound;
  bound = sync.release();
}

void PlaylistCloudSyncBinding::clear() { bind(nullptr); }

}  // namespace orvane
