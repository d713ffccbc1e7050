#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

namespace orvane {

// The broadcast of native player and casting events ("com.orvane.app/player_native_events").
// Events are maps with a "type" key ("cast": "connected", "device"; "castFailed").
class PlayerNativeEvents : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kChannel = "com.orvane.app/player_native_events";
  using QObject::QObject;

 Q_SIGNALS:
  void event(QVariantMap event);
};

// The bridge to native player events and casting. No native side sends events on the desktop,
// so the stream stays silent, and casting is not offered.
class PlayerNative {
 public:
  // Made on first use and shared afterwards.
  static PlayerNativeEvents& events();
  static QCoro::Task<bool> castAvailable();
  static QCoro::Task<bool> showCastPicker(bool live, QString streamUrl, QString mimeType,
                                          QString title);
};

}  // namespace orvane
