#pragma once

#include <QObject>

#include <memory>

namespace orvane {

class AppStorage;
class PlaylistsController;

// True once the playlist list is loaded and not empty, and the stored active profile, if any, is
// among it. Worked out once per change of the playlist state; the active id is read, not
// watched. Both arguments must outlive this object.
class SessionReadyProvider : public QObject {
  Q_OBJECT
 public:
  SessionReadyProvider(PlaylistsController& playlists, std::shared_ptr<AppStorage> storage,
                       QObject* parent = nullptr);

  bool state() const { return ready_; }

 Q_SIGNALS:
  void sessionReadyChanged(bool ready);

 private:
  void recompute();

  PlaylistsController& playlists_;
  std::shared_ptr<AppStorage> storage_;
  bool ready_ = false;
};

}  // namespace orvane
