#pragma once

#include <QObject>

namespace orvane {

// Whether a playback session holds a media player right now. The player sets it (on creating its
// media player and on disposing it); background work that should not compete with playback reads
// it. Lives below the player so readers need not know the player; the state root owns the one
// instance and hands it to both sides.
class PlaybackActivity : public QObject {
  Q_OBJECT
 public:
  explicit PlaybackActivity(QObject* parent = nullptr) : QObject(parent) {}

  bool sessionActive() const { return active_; }
  void setSessionActive(bool active) {
    if (active == active_) return;
    active_ = active;
    Q_EMIT sessionActiveChanged(active);
  }

 Q_SIGNALS:
  void sessionActiveChanged(bool active);

 private:
  bool active_ = false;
};

}  // namespace orvane
