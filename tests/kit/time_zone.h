#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <time.h>

namespace orvane::testkit {

// The device's zone (TZ) for one scope, as a viewer who travels or a daylight saving change would
// set it; the zone before it comes back at the end.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone)
      : saved_(qgetenv("TZ")), hadZone_(qEnvironmentVariableIsSet("TZ")) {
    set(zone);
  }
  ~ScopedTimeZone() {
    if (hadZone_)
      qputenv("TZ", saved_);
    else
      qunsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  void set(const char* zone) {
    qputenv("TZ", zone);
    tzset();
  }

 private:
  QByteArray saved_;
  bool hadZone_;
};

}  // namespace orvane::testkit
