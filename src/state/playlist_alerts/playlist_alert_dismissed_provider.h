#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "data/playlist_alerts/playlist_alert_snapshot.h"

namespace orvane {

// The dismissal key of the community banner the viewer closed in this run, held in memory only:
// the banner stays closed on every host until its fingerprint or headline changes, and returns
// when the app starts again.
class PlaylistAlertDismissedProvider : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  const std::optional<QString>& state() const { return state_; }
  bool dismisses(const PlaylistAlertSnapshot& snapshot) const {
    return state_ == snapshot.dismissalKey();
  }
  void dismiss(const PlaylistAlertSnapshot& snapshot) {
    const QString key = snapshot.dismissalKey();
    if (state_ == key) return;
    state_ = key;
    Q_EMIT dismissedChanged();
  }

 Q_SIGNALS:
  void dismissedChanged();

 private:
  std::optional<QString> state_;
};

}  // namespace orvane
