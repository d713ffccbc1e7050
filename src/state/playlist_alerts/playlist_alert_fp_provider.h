#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orvane {

class ActivePlaylistProvider;

// The community-alert fingerprint of the active profile; none without an active profile and for
// a profile that has no shared source (an M3U file). Announces real changes only.
// `active` must outlive this object.
class PlaylistAlertFpProvider : public QObject {
  Q_OBJECT
 public:
  explicit PlaylistAlertFpProvider(ActivePlaylistProvider& active, QObject* parent = nullptr);

  const std::optional<QString>& state() const { return state_; }

 Q_SIGNALS:
  void fingerprintChanged();

 private:
  void recompute();

  ActivePlaylistProvider& active_;
  std::optional<QString> state_;
};

}  // namespace orvane
