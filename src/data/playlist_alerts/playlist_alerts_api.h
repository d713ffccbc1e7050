#pragma once

#include <QString>

#include <QCoroTask>

#include "data/playlist_alerts/playlist_alert_snapshot.h"

namespace orvane {

class BackendApi;

// The community alert calls of the backend, read into snapshots. Only the fingerprint (and the
// vote kind) describes the playlist; nothing of the account is sent. Both fail with
// BackendApiException when the call fails and with ParseException when the answer is unreadable.
// `api` must outlive the returned task.
QCoro::Task<PlaylistAlertSnapshot> fetchPlaylistAlertSnapshot(BackendApi& api, QString fingerprint);
QCoro::Task<PlaylistAlertSnapshot> postPlaylistAlertVote(BackendApi& api, QString fingerprint,
                                                         QString kind);

}  // namespace orvane
