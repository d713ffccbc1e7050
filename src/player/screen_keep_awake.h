#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

// Keeps the display from blanking while something plays, through the freedesktop ScreenSaver
// service on the session bus. One request is held at a time: holding again while held does
// nothing, releasing without a hold does nothing. Without a session bus or the service, both
// complete quietly; no call ever fails or blocks the caller. Lives on the UI thread.
class ScreenKeepAwake : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kService = "org.freedesktop.ScreenSaver";
  static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

  // `bus` is the session bus in the app; tests give a private one.
  explicit ScreenKeepAwake(QDBusConnection bus = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);
  ~ScreenKeepAwake() override;

  QCoro::Task<void> hold();
  QCoro::Task<void> release();
  bool held() const { return cookie_.has_value(); }

 private:
  QDBusConnection bus_;
  std::optional<uint> cookie_;
  bool holding_ = false;        // an Inhibit call is on its way
  bool releaseWanted_ = false;  // release asked while the Inhibit call was on its way
};

}  // namespace orvane
