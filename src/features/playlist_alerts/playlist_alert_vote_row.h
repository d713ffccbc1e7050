#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <chrono>
#include <optional>

#include "core/utils/l10n.h"
#include "data/playlist_alerts/playlist_alert_snapshot.h"

namespace orvane {

class FocusableTile;
class PlaylistAlertController;
class PlaylistAlertFpProvider;

// The three community vote chips of the active playlist ("works elsewhere", "down", "working"),
// the viewer's own vote selected. Hidden while the active playlist has no fingerprint.
// Activating a chip casts that vote and reports the outcome as a 3-second notice over the
// row's window. Banner style uses the app's teal; overlay style (over video) uses white.
// `alerts` and `fingerprint` must outlive the row.
class PlaylistAlertVoteRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSpacing = 6;
  static constexpr std::chrono::milliseconds kNoticeDuration{3000};

  PlaylistAlertVoteRow(std::optional<PlaylistAlertSnapshot> snapshot, bool overlay,
                       PlaylistAlertController& alerts, PlaylistAlertFpProvider& fingerprint,
                       L10n l10n, QWidget* parent = nullptr);

  // The snapshot whose own vote is shown; without one (or without a vote in it) the
  // controller's current vote is shown.
  void setSnapshot(std::optional<PlaylistAlertSnapshot> snapshot);
  void setL10n(L10n l10n);

  // The chips in the order offered; a chip's selection is its "selected" property.
  const QList<FocusableTile*>& chips() const { return chips_; }
  // The vote kind shown as this viewer's, if any.
  std::optional<QString> ownVote() const;

  // The key of the notice that reports a vote's outcome.
  static QString noticeKey(const std::optional<PlaylistAlertSnapshot>& voted);

 private:
  QCoro::Task<void> vote(QString kind);
  void refresh();

  PlaylistAlertController& alerts_;
  PlaylistAlertFpProvider& fingerprint_;
  std::optional<PlaylistAlertSnapshot> snapshot_;
  bool overlay_;
  L10n l10n_;
  QList<FocusableTile*> chips_;
  bool voting_ = false;
  bool hiddenForNoFingerprint_ = false;
};

}  // namespace orvane
