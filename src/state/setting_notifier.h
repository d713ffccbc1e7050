#pragma once

#include <QObject>

namespace orvane {

// The signal every setting controller shares (templates cannot declare signals).
class SettingNotifier : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 Q_SIGNALS:
  void valueChanged();
};

}  // namespace orvane
