#pragma once

#include <QObject>

namespace orvane {

// A flag kept in memory for the run (false at every start); anyone holding it may set it, and
// watchers hear of real changes only.
class FlagProvider : public QObject {
  Q_OBJECT
 public:
  explicit FlagProvider(QObject* parent = nullptr) : QObject(parent) {}

  bool state() const { return value_; }
  void set(bool value) {
    if (value == value_) return;
    value_ = value;
    Q_EMIT flagChanged(value);
  }

 Q_SIGNALS:
  void flagChanged(bool value);

 private:
  bool value_ = false;
};

}  // namespace orvane
