/*
 * Wraps the backend's two community alert calls, fetching the current alerts for a fingerprint and
 * posting a vote of a given kind, and reads each JSON answer into a PlaylistAlertSnapshot.
 */
#include "data/playlist_alerts/playlist_alerts_api.h"

#include "backend/backend_api.h"

namespace orvane {

QCoro::Task<PlaylistAlertSnapshot> fetchPlaylistAlertSnapshot(BackendApi& api,
                                                              QString fingerprint) {
  // The fingerprint is moved into the call; any failure propagates out of the awaited task.
  const boost::json::object answer = co_await api.fetchPlaylistAlerts(std::move(fingerprint));
  co_return PlaylistAlertSnapshot::fromJson(answer);
}

QCoro::Task<PlaylistAlertSnapshot> postPlaylistAlertVote(BackendApi& api, QString fingerprint,
                                                         QString kind) {
  const boost::json::object answer =
      co_await api.postPlaylistAlert(std::move(fingerprint), std::move(kind));
  co_return PlaylistAlertSnapshot::fromJson(answer);
}

}  // namespace orvane
