#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/utils/date_time.h"

namespace orvane {

class Clock;
class ClockTimer;

// The titles of the programmes on air on some channels, each kept only until its programme
// ends: then it is dropped and `expired` names the channels, so that their next programme can be
// asked for. A programme that has already ended is not kept. UI thread only.
class OnAirTitles : public QObject {
  Q_OBJECT
 public:
  explicit OnAirTitles(Clock& clock, QObject* parent = nullptr);

  void put(const QString& channelId, const QString& title, const DateTime& end);
  bool contains(const QString& channelId) const { return titles_.contains(channelId); }
  std::optional<QString> titleOf(const QString& channelId) const;
  // Channel id to title; shared, so copies are cheap.
  const QHash<QString, QString>& titles() const { return titles_; }
  // Forgets every title (another profile's channels may share the ids).
  void clear();

 Q_SIGNALS:
  void expired(const QStringList& channelIds);

 private:
  void schedule();
  void expire();

  Clock& clock_;
  ClockTimer* timer_ = nullptr;
  QHash<QString, QString> titles_;
  QHash<QString, DateTime> ends_;
};

}  // namespace orvane
