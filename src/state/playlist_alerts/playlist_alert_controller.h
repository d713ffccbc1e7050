#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <QCoroTask>

#include <chrono>
#include <optional>

#include "data/playlist_alerts/playlist_alert_snapshot.h"

namespace orvane {

class BackendApi;
class Clock;
class PlaylistAlertFpProvider;

// The community alert state of the active playlist: none, or the backend's latest snapshot for
// its fingerprint. Once started it refreshes at once and every 90 s on the clock, and again
// whenever the fingerprint changes (the state is cleared first, so no host shows the previous
// playlist's alert). Nothing is stored on this computer.
//
// Answers are applied in the order their requests were made: an answer for another fingerprint,
// or one older than the last applied, is dropped (a slow refresh never undoes a newer vote).
// Everything runs on the UI thread. `backend` may be null (no backend client: the state stays
// none); it, `fingerprint` and `clock` must outlive this object. Tasks still running when it is
// destroyed drop their answers.
class PlaylistAlertController : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::seconds kPollInterval{90};

  PlaylistAlertController(BackendApi* backend, PlaylistAlertFpProvider& fingerprint, Clock& clock,
                          QObject* parent = nullptr);

  const std::optional<PlaylistAlertSnapshot>& state() const { return state_; }

  // Starts polling: one refresh now, then one every 90 s while this object lives. Once only.
  void start();

  // Fetches the snapshot of the current fingerprint; without one the state becomes none. A failed
  // call leaves the state as it was; an unreadable answer (ParseException) is passed on.
  QCoro::Task<void> refresh();
  // Casts this viewer's vote of `kind` (one of playlist_vote::all) for the current fingerprint
  // and gives the backend's new snapshot; none when nothing was sent or the call failed. An
  // unreadable answer (ParseException) is passed on.
  QCoro::Task<std::optional<PlaylistAlertSnapshot>> vote(QString kind);

 Q_SIGNALS:
  void snapshotChanged();

 private:
  void fingerprintChanged();
  void schedulePoll();
  void refreshInBackground();
  void apply(quint64 request, const QString& fingerprint, PlaylistAlertSnapshot snapshot);
  void setState(std::optional<PlaylistAlertSnapshot> state);

  BackendApi* backend_;
  PlaylistAlertFpProvider& fingerprintSource_;
  Clock& clock_;
  std::optional<QString> fingerprint_;
  std::optional<PlaylistAlertSnapshot> state_;
  quint64 lastIssued_ = 0;
  quint64 lastApplied_ = 0;
  bool started_ = false;
};

}  // namespace orvane
