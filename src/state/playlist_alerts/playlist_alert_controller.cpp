/*
 * Drives the community alert state. start arms a clock timer that renews itself and fires a first
 * refresh. A fingerprint change clears the state and refreshes again. Both refresh and vote route
 * their answers through apply, which uses the counters lastIssued_ and lastApplied_ to keep only
 * the newest answer for the current fingerprint.
 */
#include "state/playlist_alerts/playlist_alert_controller.h"

#include "backend/backend_api.h"
#include "core/utils/clock.h"
#include "core/utils/guarded_task.h"
#include "data/playlist_alerts/playlist_alerts_api.h"
#include "state/playlist_alerts/playlist_alert_fp_provider.h"

namespace orvane {

PlaylistAlertController::PlaylistAlertController(BackendApi* backend,
                                                 PlaylistAlertFpProvider& fingerprint, Clock& clock,
                                                 QObject* parent)
    : QObject(parent),
      backend_(backend),
      fingerprintSource_(fingerprint),
      clock_(clock),
      fingerprint_(fingerprint.state()) {
  connect(&fingerprintSource_, &PlaylistAlertFpProvider::fingerprintChanged, this,
          &PlaylistAlertController::fingerprintChanged);
}

void PlaylistAlertController::start() {
  if (started_) return;
  started_ = true;
  schedulePoll();
  refreshInBackground();
}

void PlaylistAlertController::schedulePoll() {
  // Re-arms the next poll before refreshing, so the next poll is scheduled whatever this refresh
  // does.
  clock_.callLater(kPollInterval, this, [this] {
    schedulePoll();
    refreshInBackground();
  });
}

// Polls and fingerprint changes start refreshes nobody awaits; their only failure that is not
// absorbed is an unreadable answer, which is worth a line on the console and nothing more.
void PlaylistAlertController::refreshInBackground() {
  fireAndForget(refresh(), "community alert refresh");
}

void PlaylistAlertController::fingerprintChanged() {
  fingerprint_ = fingerprintSource_.state();
  setState(std::nullopt);
  if (started_) refreshInBackground();
}

QCoro::Task<void> PlaylistAlertController::refresh() {
  // Copied before any co_await. The answer is applied under this copy, so apply drops it if the
  // fingerprint changes meanwhile.
  const std::optional<QString> fingerprint = fingerprint_;
  if (!fingerprint || fingerprint->isEmpty()) {
    setState(std::nullopt);
    co_return;
  }
  if (!backend_) co_return;
  // Numbered before awaiting. For example, a refresh takes 5, then a vote takes 6 and answers
  // first; lastApplied_ becomes 6 and the refresh's 5 is dropped.
  const quint64 request = ++lastIssued_;
  BackendApi& backend = *backend_;
  const QString fp = *fingerprint;
  PlaylistAlertSnapshot snapshot;
  try {
    snapshot = co_await guarded(this, fetchPlaylistAlertSnapshot(backend, fp));
  } catch (const BackendApiException&) {
    co_return;  // the last snapshot stays; the next poll tries again
  }
  apply(request, fp, std::move(snapshot));
}

QCoro::Task<std::optional<PlaylistAlertSnapshot>> PlaylistAlertController::vote(QString kind) {
  const std::optional<QString> fingerprint = fingerprint_;
  if (!fingerprint || fingerprint->isEmpty() || !playlist_vote::isKind(kind) || !backend_)
    co_return std::nullopt;
  const quint64 request = ++lastIssued_;
  BackendApi& backend = *backend_;
  const QString fp = *fingerprint;
  std::optional<PlaylistAlertSnapshot> snapshot;
  try {
    snapshot = co_await guarded(this, postPlaylistAlertVote(backend, fp, kind));
  } catch (const BackendApiException&) {
    co_return std::nullopt;
  }
  // The caller still gets the snapshot when apply drops it for being older or for another
  // fingerprint.
  apply(request, fp, *snapshot);
  co_return snapshot;
}

void PlaylistAlertController::apply(quint64 request, const QString& fingerprint,
                                    PlaylistAlertSnapshot snapshot) {
  if (fingerprint_ != fingerprint || request <= lastApplied_) return;
  lastApplied_ = request;
  setState(std::move(snapshot));
}

void PlaylistAlertController::setState(std::optional<PlaylistAlertSnapshot> state) {
  // Equal snapshots emit nothing, so a poll that brings the same answer raises no signal.
  if (state == state_) return;
  state_ = std::move(state);
  Q_EMIT snapshotChanged();
}

}  // namespace orvane
