#pragma once

#include <QObject>

namespace orvane {

// Whether a playback session holds a media engine right now. The playback session sets it when
// it makes its engine and clears it when it lets the engine go; the catalogue's background
// refresh reads it and waits while it is set.
class PlaybackActivity : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  bool sessionActive() const { return active_; }
  void setSessionActive(bool active) {
    if (active == active_) return;
    active_ = active;
    Q_EMIT changed();
  }

 Q_SIGNALS:
  void changed();

 private:
  bool active_ = false;
};

}  // namespace orvane
