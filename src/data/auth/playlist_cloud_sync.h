#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <memory>

#include "models/playlist_profile.h"

namespace orvane {

class AppStorage;
class BackendApi;

// Keeps the playlist profiles of a backend account in step with the local ones while a backend
// session is held: pulls and merges the account's copy when the session begins, and pushes the
// local list after each change. M3U file profiles name files on this computer and never travel.
//
// Uploads run one at a time; while one is on the wire only the newest list waits, so an older
// list can never land after a newer one. Destroying the object (the session ended) drops the
// waiting list; work already started finishes without touching the destroyed object.
class PlaylistCloudSync {
 public:
  PlaylistCloudSync(AppStorage& storage, BackendApi& api);
  ~PlaylistCloudSync();
  PlaylistCloudSync(const PlaylistCloudSync&) = delete;
  PlaylistCloudSync& operator=(const PlaylistCloudSync&) = delete;

  // The local list after merging the account's copy into it. When the account's copy cannot be
  // fetched, the stored list as it is, with nothing written or sent; a failed upload of the
  // merged list is ignored. Only a failure of local storage itself propagates.
  QCoro::Task<QList<PlaylistProfile>> pullAndMerge();
  // Uploads the list's profiles that are not M3U files; completes once that list, or a newer
  // one, has been sent (or has failed, which is ignored). Never fails.
  QCoro::Task<void> push(QList<PlaylistProfile> local);

  struct UploadQueue;  // internal: shared with the uploads in flight

 private:
  static QList<PlaylistProfile> cloudSafe(const QList<PlaylistProfile>& profiles);

  AppStorage* storage_;
  std::shared_ptr<UploadQueue> uploads_;
};

// The local list with the cloud profiles merged in: local profiles keep their place and win,
// only their gaps are filled from the cloud; new cloud sources are appended unless tombstoned;
// cloud M3U file profiles are ignored.
QList<PlaylistProfile> mergePlaylists(const QList<PlaylistProfile>& local,
                                      const QList<PlaylistProfile>& cloud,
                                      const QSet<QString>& tombstones);

}  // namespace orvane
